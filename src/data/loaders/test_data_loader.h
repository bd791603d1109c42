#pragma once

#include "data/models/customer_model.h"
#include "data/models/item_model.h"
#include "data/models/journal_model.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QString>

// Fills the customers list, the item catalogue and the customer statement. Customers and items
// come from the back end a page at a time and are turned into the desktop-layout records;
// statement lines come from the CSV file shipped with the application. No state, no cache:
// every call reads its source again.
class TestDataLoader {
public:
    static inline const QString kJournalAsset = QStringLiteral(":/datasample/Journal.csv");

    // One page of records as read, with their back-end ids (in order) and how many records the
    // back end sent (elements that are not objects are skipped but counted).
    template <typename T>
    struct Page {
        QList<T> records;
        QStringList ids;
        qsizetype sent = 0;
    };

    // Every page, as the lists walk them (PageWalk): each record once, in the back end's order.
    // Raise AppException "Failed to load customers from cloud" / "... items from cloud" when any
    // page fails.
    static QCoro::Task<QList<CustomerModel>> loadCustomers();
    static QCoro::Task<QList<ItemModel>> loadItems();
    // Page `page` (from 1), failing like the two above.
    static QCoro::Task<Page<CustomerModel>> loadCustomersPage(int page);
    static QCoro::Task<Page<ItemModel>> loadItemsPage(int page);
    // Never fail: a missing or unreadable file gives no lines. Read and parsed off the UI thread.
    static QCoro::Task<QList<JournalModel>> loadJournal();
    static QCoro::Task<QList<JournalModel>> loadJournalForCustomer(CustomerModel customer);

    // The mappings behind loadCustomers and loadItems; `now` is the one creation time of a call.
    static QList<CustomerModel> customersFromJson(const QJsonArray &clients, const QDateTime &now);
    static QList<ItemModel> itemsFromJson(const QJsonArray &items, const QDateTime &now);
    // The lenient item mapping used when ItemModel::fromJson refuses an object.
    static ItemModel itemFromJsonLenient(const QJsonObject &json, const QDateTime &now);

    // The statement lines of a CSV text (header first) and of a file read as UTF-8. Blocking:
    // call off the UI thread for large files.
    static QList<JournalModel> journalFromCsv(const QString &text);
    static QList<JournalModel> readJournalFile(const QString &path);
    // Lines of `customer`: its number, or the integer value of its code when it has one.
    static QList<JournalModel> linesOf(const QList<JournalModel> &lines, const CustomerModel &customer);
    // Like loadJournalForCustomer, from any file (tests and benchmarks point it at their own).
    static QCoro::Task<QList<JournalModel>> loadJournalForCustomerFrom(QString path, CustomerModel customer);
    // True when the statement file opens for reading (checked off the UI thread): the statement
    // screen tells a missing file apart from a customer without lines.
    static QCoro::Task<bool> journalFileReadable(QString path);

    // "year/month/day" to "day-month-year", digits untouched; any other text is returned as is.
    static QString journalDateToDDMMYYYY(const QString &text);
};
