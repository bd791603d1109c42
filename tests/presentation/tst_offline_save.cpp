// Saving while the back end cannot be reached: against the development back end, stopped and
// started again at the same address with the same database, an invoice and a payment saved by
// their editors are kept on this computer with provisional numbers and head their lists with the
// tag; one sync run afterwards makes each once at the back end, numbered there, and the lists
// show the back end's records.
#include "core/localization/app_localizations.h"
#include "data/services/database_service.h"
#include "data/services/sync_service.h"
#include "features/invoices/presentation/state/invoice_cards_model.h"
#include "features/invoices/presentation/state/invoice_details.h"
#include "features/invoices/presentation/state/invoice_editor.h"
#include "features/invoices/presentation/state/invoices_list.h"
#include "features/payments/presentation/state/payment_cards_model.h"
#include "features/payments/presentation/state/payment_details.h"
#include "features/payments/presentation/state/payment_editor.h"
#include "features/payments/presentation/state/payments_list.h"
#include "presentation/transient_messenger.h"
#include "signed_in_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>

namespace {

// The requested time is ignored and the coroutine finishes at once, so waits that the sync service
// makes through this delay add nothing to the run.
QCoro::Task<> noWait(std::chrono::milliseconds) {
    co_return;
}

// The text is "off-" plus the first eight hex digits of a random UUID, such as off-3fa91c07. A
// fresh one per record lets marked() pick out that record in a database that both tests share. The
// lower case keeps it distinct from the OFF- of provisional numbers, as startsWith() is
// case-sensitive here.
QString marker() {
    return QStringLiteral("off-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
}

// Text that does not parse, or is not an object, gives an empty object. Members then read as empty
// strings, and the comparisons in the test fail instead of crashing.
QJsonObject dataOf(const SyncQueueEntry &entry) {
    return QJsonDocument::fromJson(entry.data.toUtf8()).object();
}

} // namespace

// The two tests share one server database, one local queue and one signed-in registry, and run in
// the order they are declared. The first leaves the back end running and the queue empty; the
// second counts exactly two pending entries after its own two saves, so it depends on that.
class TestOfflineSave : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir and so destroyed before it: the directory holding server.db outlives
    // the object that runs the server.
    DevServerProcess m_server;
    // Zero until the first successful start, then the port that every later start asks for again.
    int m_port = 0;
    std::unique_ptr<SignedInRegistry> m_signedIn;
    // The registry gets this same object as its override in initTestCase(), so pending() reads the
    // queue through the service that the registry hands out.
    std::shared_ptr<DatabaseService> m_database;

    ApiService *api() { return m_signedIn->registry->read(apiServiceProvider); }
    SyncService *sync() { return m_signedIn->registry->read(syncServiceProvider); }
    QList<SyncQueueEntry> pending() {
        return TestSupport::finish(m_database->getPendingCachedTransactions());
    }

    // The first start passes no port and remembers the one reported; a failed start leaves m_port
    // at 0, so a next call would again pass none. Every start names the same server.db, so records
    // outlast a stop.
    bool startServer() {
        const QStringList args{"--db", m_dir.filePath("server.db")};
        if (m_port == 0) {
            if (!m_server.start(args))
                return false;
            m_port = m_server.port();
            return true;
        }
        // The same address again: the queue's books are kept per back end address.
        return m_server.start(args + QStringList{"--port", QString::number(m_port)});
    }

    // The records of a list carrying `mark` in `member`, over every page.
    QList<QJsonObject> marked(bool invoices, const QString &member, const QString &mark) {
        QList<QJsonObject> found;
        // Pages count from 1. The bound of 99 pages ends the loop even if the back end kept
        // returning full pages.
        for (int page = 1; page < 100; ++page) {
            const QJsonArray records =
                TestSupport::finish(invoices ? api()->getInvoices(page) : api()->getPayments(page));
            for (const QJsonValue &record : records) {
                // A record without this member yields an undefined value, which does not equal the
                // text, so it is passed over.
                if (record[member] == mark)
                    found << record.toObject();
            }
            // A page below the limit is the last one. When the records fill their pages exactly,
            // one more request returns an empty page and ends the loop.
            if (records.size() < ApiService::kPageLimit)
                break;
        }
        return found;
    }

private slots:
    // The order matters: the base URL is known once the server has started, and the database
    // override is in place before sync() first reads its provider here, so the queue under test is
    // the one in m_dir.
    void initTestCase() {
        QVERIFY2(startServer(), qPrintable(m_server.errorString()));
        m_signedIn = std::make_unique<SignedInRegistry>(m_server.baseUrl());
        m_database = std::make_shared<DatabaseService>(m_dir.filePath("tallyvane.db"));
        m_signedIn->registry->overrideWith(databaseServiceProvider, m_database);
        sync()->setDelayForTesting(noWait);
        m_signedIn->signIn();
        AppLocalizations::instance()->setLanguage(QStringLiteral("en"));
    }
    // The registry goes first; m_database keeps its own reference to the database service until
    // the test object is destroyed.
    void cleanupTestCase() { m_signedIn.reset(); }

    void savedOfflineThenSentOnce() {
        // Stopping leaves server.db and m_port as they are, which lets startServer() bring the
        // same back end back later.
        m_server.stop();
        // Set up before either editor exists, so it records the messages of both saves.
        QSignalSpy messages(TransientMessenger::instance(), &TransientMessenger::showRequested);
        const QString customer = marker();
        const QString reference = marker();
        {
            InvoiceEditor invoice;
            invoice.setAutoLoad(false);
            // The choices are handed over directly because the back end is stopped. The marker
            // serves as the customer's name, by which the invoice is found at the back end later.
            invoice.setChoices({CustomerModel({.custID = 7, .custName = customer})},
                               {ItemModel({.itmID = "chair", .itmName = "Chair", .itmPrice = 50})});
            invoice.chooseCustomer(0);
            invoice.chooseCatalogItem(0, 0);
            QSignalSpy finished(&invoice, &InvoiceEditor::finished);
            // The outcome is read from the finished signal: one emission, whose argument must be
            // Saved although nothing could be reached.
            TestSupport::finish(invoice._saveInvoice(QStringLiteral("draft")), 20000);
            QCOMPARE(finished.size(), 1);
            QCOMPARE(finished.first().first().value<EditorState::Result>(), EditorState::Saved);
        }
        {
            PaymentEditor payment;
            payment.setProperty("amountText", "5");
            // This payment is given no customer, so the reference carries its marker.
            payment.setProperty("reference", reference);
            QSignalSpy finished(&payment, &PaymentEditor::finished);
            QVERIFY(TestSupport::finish(payment.saveAndWait(), 20000));
            QCOMPARE(finished.size(), 1);
            QCOMPARE(finished.first().first().value<EditorState::Result>(), EditorState::Saved);
        }
        QCOMPARE(messages.size(), 2);
        for (const QList<QVariant> &message : messages)
            QCOMPARE(message.first().toString(),
                     AppLocalizations::instance()->translate(QStringLiteral("saved_offline")));

        // Kept here: one create each, under an id made here, with an OFF- number.
        const QList<SyncQueueEntry> kept = pending();
        QCOMPARE(kept.size(), 2);
        QHash<QString, QString> ids; // table → record id
        for (const SyncQueueEntry &entry : kept) {
            QCOMPARE(entry.operation, QStringLiteral("create"));
            const QJsonObject data = dataOf(entry);
            const QString number =
                data[entry.tableName == QLatin1String("invoices") ? "invoice_number" : "payment_number"]
                    .toString();
            // The prefix is four characters long, so the size check rejects a bare "OFF-" with
            // nothing after it.
            QVERIFY2(number.startsWith(QLatin1String("OFF-")) && number.size() > 4, qPrintable(number));
            // The stored body and the queue entry must agree on the id, since the back end's
            // record is expected under this same id after the sync.
            QCOMPARE(data["id"].toString(), entry.recordId);
            ids.insert(entry.tableName, entry.recordId);
        }
        // Together with the count of two, this proves one entry per table: two invoice entries
        // would leave just "invoices" in the set.
        QCOMPARE(QSet<QString>(ids.keyBegin(), ids.keyEnd()), QSet<QString>({"invoices", "payments"}));

        // The back end returns (a restart signs everyone out): one run sends both.
        QVERIFY2(startServer(), qPrintable(m_server.errorString()));
        m_signedIn->signIn();
        // Until it is sent, the invoice heads its list with the tag.
        {
            InvoicesList list;
            // The back end answers again but syncNow() has not run, so the list has to combine its
            // rows with the queued invoice. The check relies on nothing having sent the queue
            // since the sign-in.
            TestSupport::finish(list.reloadAndWait());
            const QModelIndex head = list.items()->index(0, 0);
            QCOMPARE(head.data(InvoiceCardsModel::IdRole).toString(), ids["invoices"]);
            QVERIFY(head.data(InvoiceCardsModel::NotSentRole).toBool());
            // One invoice is queued, so the tag must stop at row 0.
            QVERIFY(!list.items()->index(1, 0).data(InvoiceCardsModel::NotSentRole).toBool());
        }
        {
            PaymentsList list;
            TestSupport::finish(list.reloadAndWait());
            const QModelIndex head = list.items()->index(0, 0);
            QCOMPARE(head.data(PaymentCardsModel::IdRole).toString(), ids["payments"]);
            QVERIFY(head.data(PaymentCardsModel::NotSentRole).toBool());
            QVERIFY(!list.items()->index(1, 0).data(PaymentCardsModel::NotSentRole).toBool());
        }
        const SyncResult result = TestSupport::finish(sync()->syncNow(), 20000);
        // One for each queued create, the invoice and the payment.
        QCOMPARE(result.syncedCount, 2);
        QCOMPARE(pending().size(), 0);
        // A second run sends nothing again.
        TestSupport::finish(sync()->syncNow(), 20000);

        const QList<QJsonObject> invoices = marked(true, "customer_name", customer);
        // Searched after the second run and over every page, so a record created twice would show
        // as 2 here.
        QCOMPARE(invoices.size(), 1);
        // The back end keeps the id made on this computer; the number is what it replaces, from
        // OFF- to INV-.
        QCOMPARE(invoices.first()["id"].toString(), ids["invoices"]);
        QVERIFY2(invoices.first()["invoice_number"].toString().startsWith(QLatin1String("INV-")),
                 qPrintable(invoices.first()["invoice_number"].toString()));
        // The list now shows the back end's record and number, without the tag.
        {
            InvoicesList list;
            TestSupport::finish(list.reloadAndWait());
            // Looked up by id, as the row's place is not assumed once it is sent. The -1 asks for
            // all matches, so a leftover local row beside the back end's would give 2.
            const QModelIndexList rows = list.items()->match(
                list.items()->index(0, 0), InvoiceCardsModel::IdRole, ids["invoices"], -1, Qt::MatchExactly);
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows.first().data(InvoiceCardsModel::InvoiceNumberRole).toString(),
                     invoices.first()["invoice_number"].toString());
            QVERIFY(!rows.first().data(InvoiceCardsModel::NotSentRole).toBool());
        }
        const QList<QJsonObject> payments = marked(false, "reference", reference);
        QCOMPARE(payments.size(), 1);
        QCOMPARE(payments.first()["id"].toString(), ids["payments"]);
        QVERIFY2(payments.first()["payment_number"].toString().startsWith(QLatin1String("PAY-")),
                 qPrintable(payments.first()["payment_number"].toString()));
        {
            PaymentsList list;
            TestSupport::finish(list.reloadAndWait());
            // As for the invoice, all rows with the id are collected, so the payment must appear
            // once, under the back end's number.
            const QModelIndexList rows = list.items()->match(
                list.items()->index(0, 0), PaymentCardsModel::IdRole, ids["payments"], -1, Qt::MatchExactly);
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows.first().data(PaymentCardsModel::PaymentNumberRole).toString(),
                     payments.first()["payment_number"].toString());
            QVERIFY(!rows.first().data(PaymentCardsModel::NotSentRole).toBool());
        }
    }

    // Made offline, opened in their details screens, deleted before the connection returns:
    // nothing about them ever reaches the back end.
    void unsentRecordsDeletedReachNothing() {
        // The previous test left the server running with its port remembered, so the restart
        // further down returns to the same address.
        m_server.stop();
        const QString customer = marker();
        {
            InvoiceEditor invoice;
            invoice.setAutoLoad(false);
            invoice.setChoices({CustomerModel({.custID = 8, .custName = customer})},
                               {ItemModel({.itmID = "desk", .itmName = "Desk", .itmPrice = 80})});
            invoice.chooseCustomer(0);
            invoice.chooseCatalogItem(0, 0);
            TestSupport::finish(invoice._saveInvoice(QStringLiteral("draft")), 20000);
        }
        {
            PaymentEditor payment;
            payment.setProperty("amountText", "7");
            QVERIFY(TestSupport::finish(payment.saveAndWait(), 20000));
        }
        QCOMPARE(pending().size(), 2);
        // Taking the first entry as the invoice and the last as the payment relies on the queue
        // being returned in the order of saving.
        const QString id = pending().first().recordId;
        const QString paymentId = pending().last().recordId;

        InvoiceDetails details;
        details.setRecordId(id);
        // The back end is still stopped, so the record shown can come from nowhere but this
        // computer.
        TestSupport::finish(details.reloadAndWait(), 20000);
        QVERIFY(details.hasRecord());
        QVERIFY(details.unsent());
        QVERIFY(details.invoiceNumber().startsWith(QLatin1String("OFF-")));
        QCOMPARE(details.customerName(), customer);
        // Sending waits for the connection, with a message, and queues nothing.
        QSignalSpy messages(TransientMessenger::instance(), &TransientMessenger::showRequested);
        // Neither call is awaited and the event loop does not run before the count, so both
        // messages must be shown before the calls return.
        details.sendInvoice();
        details.markAsPaid();
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages.first().first().toString(),
                 AppLocalizations::instance()->translate(QStringLiteral("waits_for_connection")));
        QCOMPARE(pending().size(), 2);
        // Removing an unsent record takes its create out of the queue and adds no delete: the
        // count goes from 2 to 1 here, and to 0 after the payment.
        QVERIFY(TestSupport::finish(details.removeRecordAndWait(), 20000));
        QCOMPARE(pending().size(), 1);
        {
            PaymentDetails payment;
            payment.setRecordId(paymentId);
            TestSupport::finish(payment.reloadAndWait(), 20000);
            QVERIFY(payment.unsent());
            QVERIFY(payment.payment()->paymentNumber.startsWith(QLatin1String("OFF-")));
            QVERIFY(TestSupport::finish(payment.removeRecordAndWait(), 20000));
        }
        QCOMPARE(pending().size(), 0);

        QVERIFY2(startServer(), qPrintable(m_server.errorString()));
        m_signedIn->signIn();
        // Cleared after the sign-in and before the sync, so the requests examined below start with
        // this run.
        QVERIFY(m_server.clearRequests());
        TestSupport::finish(sync()->syncNow(), 20000);
        for (const QJsonValue &request : m_server.requests()) {
            // Methods other than POST pass. A POST is accepted under /v1/auth or at /v1/sync
            // exactly, so one to /v1/invoices would fail with its path as the message.
            QVERIFY2(request["method"] != "POST" || request["path"].toString().startsWith("/v1/auth") ||
                         request["path"] == "/v1/sync",
                     qPrintable(request["path"].toString()));
            // The body is searched as serialized text, which finds an id at any depth, for
            // instance inside a batch sent to /v1/sync. A request without an object body becomes
            // an empty object and matches nothing.
            const QByteArray body = QJsonDocument(request["body"].toObject()).toJson();
            QVERIFY2(!body.contains(id.toUtf8()) && !body.contains(paymentId.toUtf8()),
                     "a deleted record was sent");
        }
        // This asks the back end's own records as well, by the customer name that belongs to the
        // deleted invoice alone.
        QCOMPARE(marked(true, "customer_name", customer).size(), 0);
    }
};

TALLYVANE_TEST_MAIN(TestOfflineSave)
#include "tst_offline_save.moc"
