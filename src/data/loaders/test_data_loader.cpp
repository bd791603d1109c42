#include "test_data_loader.h"

#include "core/errors/app_exception.h"
#include "core/errors/error_text.h"
#include "core/logging/log_categories.h"
#include "core/utils/csv_parser.h"
#include "core/utils/number_text.h"

#include "core/security/secure_storage_service.h"
#include "core/security/session_event_controller.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/api_service.h"

#include <QCoroFuture>
#include <QFile>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>

namespace {

QString textOrEmpty(const QJsonObject &json, QLatin1String key) {
    return NumberText::jsonText(json.value(key)).value_or(QString());
}

std::optional<QString> trimmedOrNone(const QJsonObject &json, QLatin1String key) {
    const std::optional<QString> text = NumberText::jsonText(json.value(key));
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

double realOrZero(const QJsonObject &json, QLatin1String key) {
    const std::optional<QString> text = NumberText::jsonText(json.value(key));
    return text ? NumberText::parseReal(*text).value_or(0) : 0;
}

} // namespace

QList<CustomerModel> TestDataLoader::customersFromJson(const QJsonArray &clients, const QDateTime &now) {
    QList<CustomerModel> customers;
    customers.reserve(clients.size());
    for (const QJsonValue &element : clients) {
        if (!element.isObject())
            continue;
        const QJsonObject client = element.toObject();
        const std::optional<QString> id = NumberText::jsonText(client.value(QLatin1String("id")));
        CustomerModel::Fields f;
        f.custID = id ? NumberText::parseInt(*id).value_or(0) : 0;
        f.custBarcode = id.value_or(QString());
        f.custName = textOrEmpty(client, QLatin1String("name"));
        f.custPhones = textOrEmpty(client, QLatin1String("phone_number"));
        f.custAddress = textOrEmpty(client, QLatin1String("address"));
        f.custBalance = realOrZero(client, QLatin1String("outstanding_balance"));
        f.custRemarks = trimmedOrNone(client, QLatin1String("notes"));
        f.custCreatedDateTime = now;
        f.custModifiedDateTime = now;
        customers.append(CustomerModel(std::move(f)));
    }
    return customers;
}

ItemModel TestDataLoader::itemFromJsonLenient(const QJsonObject &json, const QDateTime &now) {
    auto firstText = [&json](const char *key, const char *fallback) -> std::optional<QString> {
        if (auto text = NumberText::jsonText(json.value(QLatin1String(key))))
            return text;
        return NumberText::jsonText(json.value(QLatin1String(fallback)));
    };
    ItemModel::Fields f;
    f.itmID = firstText("ItmID", "id").value_or(QString());
    f.itmBarcode = firstText("ItmBarcode", "barcode").value_or(f.itmID);
    f.itmName = firstText("ItmName", "name").value_or(QString());
    f.itmPrice = realOrZero(json, QLatin1String("ItmPrice"));
    f.itmQty = realOrZero(json, QLatin1String("ItmQty"));
    const std::optional<QString> vat = NumberText::jsonText(json.value(QLatin1String("ItmVATPctg")));
    if (vat && !vat->trimmed().isEmpty())
        f.itmVATPctg = NumberText::parseReal(*vat);
    f.itmRemarks = trimmedOrNone(json, QLatin1String("ItmRemarks"));
    f.itmCreatedDateTime = now;
    f.itmModifiedDateTime = now;
    return ItemModel(std::move(f));
}

QList<ItemModel> TestDataLoader::itemsFromJson(const QJsonArray &items, const QDateTime &now) {
    QList<ItemModel> result;
    result.reserve(items.size());
    for (const QJsonValue &element : items) {
        if (!element.isObject())
            continue;
        const QJsonObject object = element.toObject();
        try {
            result.append(ItemModel::fromJson(object));
        } catch (const AppException &) {
            result.append(itemFromJsonLenient(object, now));
        }
    }
    return result;
}

namespace {
// A client of its own for one call (dropped afterwards, with its own refresh state), on the
// shared secure store and session events and at the address of the application's shared
// client, so a registry pointed at another back end (tests) moves the loader along with it.
std::unique_ptr<ApiService> makeApiService() {
    ProviderRegistry &registry = ProviderRegistry::current();
    QString base = registry.read(apiServiceProvider)->baseAddress();
    const QLatin1String version("/v1");
    if (base.endsWith(version))
        base.chop(version.size());
    return std::make_unique<ApiService>(registry.read(secureStorageProvider),
                                        registry.read(sessionEventControllerProvider), base, nullptr);
}
} // namespace

QCoro::Task<QList<CustomerModel>> TestDataLoader::loadCustomers() {
    Page<CustomerModel> first = co_await loadCustomersPage(1);
    co_return std::move(first.records);
}

QCoro::Task<QList<ItemModel>> TestDataLoader::loadItems() {
    Page<ItemModel> first = co_await loadItemsPage(1);
    co_return std::move(first.records);
}

QCoro::Task<TestDataLoader::Page<CustomerModel>> TestDataLoader::loadCustomersPage(int page) {
    QJsonArray clients;
    bool failed = false;
    try {
        std::unique_ptr<ApiService> api = makeApiService();
        clients = co_await api->getClients(page);
    } catch (...) {
        failed = true;
        qCWarning(lcApi) << "loading the customers failed:" << errorText(std::current_exception());
    }
    if (failed)
        throw AppException(QStringLiteral("Failed to load customers from cloud"));
    Page<CustomerModel> result;
    result.sent = clients.size();
    result.records = customersFromJson(clients, QDateTime::currentDateTime());
    // custBarcode keeps the back end's id as sent.
    for (const CustomerModel &customer : result.records)
        result.ids.append(customer.custBarcode());
    co_return result;
}

QCoro::Task<TestDataLoader::Page<ItemModel>> TestDataLoader::loadItemsPage(int page) {
    QJsonArray items;
    bool failed = false;
    try {
        std::unique_ptr<ApiService> api = makeApiService();
        items = co_await api->getItems(page);
    } catch (...) {
        failed = true;
        qCWarning(lcApi) << "loading the items failed:" << errorText(std::current_exception());
    }
    if (failed)
        throw AppException(QStringLiteral("Failed to load items from cloud"));
    Page<ItemModel> result;
    result.sent = items.size();
    result.records = itemsFromJson(items, QDateTime::currentDateTime());
    for (const ItemModel &item : result.records)
        result.ids.append(item.itmID());
    co_return result;
}

QString TestDataLoader::journalDateToDDMMYYYY(const QString &text) {
    const QStringList parts = text.split(u'/');
    if (parts.size() != 3)
        return text;
    return parts[2] + u'-' + parts[1] + u'-' + parts[0];
}

QList<JournalModel> TestDataLoader::journalFromCsv(const QString &text) {
    const CsvTable rows = parseCsv(text);
    QList<JournalModel> lines;
    if (rows.isEmpty())
        return lines;
    lines.reserve(rows.size() - 1);
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const CsvTable::Row row = rows[i];
        if (row.size() < 9)
            continue;
        // A date not written year/month/day (an ISO "2024-03-07", say) would otherwise be read as
        // day 2024 of March of year 7; it dates the line at loading time instead.
        const QString date = row[1].count(u'/') == 2 ? journalDateToDDMMYYYY(row[1].toString()) : QString();
        lines.append(JournalModel::fromCsv(
            {date, row[4].toString(), row[7].toString(), row[8].toString(), row[2].toString()}));
    }
    return lines;
}

QList<JournalModel> TestDataLoader::readJournalFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return journalFromCsv(QString::fromUtf8(file.readAll()));
}

QList<JournalModel> TestDataLoader::linesOf(const QList<JournalModel> &lines, const CustomerModel &customer) {
    const std::optional<qint64> code = NumberText::parseInt(customer.custBarcode());
    QList<JournalModel> result;
    for (const JournalModel &line : lines) {
        if (line.joursCustID() == customer.custID() || (code && line.joursCustID() == *code))
            result.append(line);
    }
    return result;
}

QCoro::Task<QList<JournalModel>> TestDataLoader::loadJournal() {
    co_return co_await QtConcurrent::run(&TestDataLoader::readJournalFile, kJournalAsset);
}

QCoro::Task<QList<JournalModel>> TestDataLoader::loadJournalForCustomer(CustomerModel customer) {
    co_return co_await loadJournalForCustomerFrom(kJournalAsset, std::move(customer));
}

namespace {
QList<JournalModel> readLinesOf(const QString &path, const CustomerModel &customer) {
    return TestDataLoader::linesOf(TestDataLoader::readJournalFile(path), customer);
}
} // namespace

QCoro::Task<QList<JournalModel>> TestDataLoader::loadJournalForCustomerFrom(QString path,
                                                                            CustomerModel customer) {
    // Filtered on the worker too, so only the customer's lines travel back to the UI thread.
    co_return co_await QtConcurrent::run(&readLinesOf, path, customer);
}

namespace {
bool opensForReading(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}
} // namespace

QCoro::Task<bool> TestDataLoader::journalFileReadable(QString path) {
    co_return co_await QtConcurrent::run(&opensForReading, path);
}
