#include "test_data_loader.h"

#include "core/errors/app_exception.h"
#include "core/errors/error_text.h"
#include "core/logging/log_categories.h"
#include "core/utils/csv_parser.h"
#include "core/utils/every_page.h"
#include "core/utils/number_text.h"

#include "core/security/secure_storage_service.h"
#include "core/security/session_event_controller.h"
#include "core/utils/capture.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/api_service.h"

#include <QCoroFuture>
#include <QFile>
#include <QHash>
#include <QJsonObject>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>
#include <cstring>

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
    return NumberText::finiteReal(json.value(key)).value_or(0);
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
    f.itmVATPctg = NumberText::finiteReal(json.value(QLatin1String("ItmVATPctg")));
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
// A client of its own for one call, dropped afterwards.
std::unique_ptr<ApiService> makeApiService() {
    // A walk over several pages can outlive the application around it (closed meanwhile).
    if (!ProviderRegistry::hasCurrent())
        throw AppException(QStringLiteral("The application was closed"));
    return privateApiService();
}

QCoro::Task<QJsonArray> clientsPage(int page) {
    std::unique_ptr<ApiService> api = makeApiService();
    QJsonArray clients = co_await api->getClients(page);
    co_return clients;
}

QCoro::Task<QJsonArray> itemsPage(int page) {
    std::unique_ptr<ApiService> api = makeApiService();
    QJsonArray items = co_await api->getItems(page);
    co_return items;
}
} // namespace

QCoro::Task<QList<CustomerModel>> TestDataLoader::loadCustomers() {
    return loadEveryPage<CustomerModel>(&TestDataLoader::loadCustomersPage);
}

QCoro::Task<QList<ItemModel>> TestDataLoader::loadItems() {
    return loadEveryPage<ItemModel>(&TestDataLoader::loadItemsPage);
}

QCoro::Task<TestDataLoader::Page<CustomerModel>> TestDataLoader::loadCustomersPage(int page) {
    Captured<QJsonArray> answer = co_await capture(clientsPage(page));
    if (!answer) {
        qCWarning(lcApi) << "loading the customers failed:" << errorText(answer.error());
        // The same words either way; the lists still tell an unreachable back end apart.
        if (isConnectionError(answer.error()))
            throw UnreachableException(QStringLiteral("Failed to load customers from cloud"));
        throw AppException(QStringLiteral("Failed to load customers from cloud"));
    }
    const QJsonArray clients = answer.takeValue();
    Page<CustomerModel> result;
    result.sent = clients.size();
    result.records = customersFromJson(clients, QDateTime::currentDateTime());
    // custBarcode keeps the back end's id as sent.
    for (const CustomerModel &customer : result.records)
        result.ids.append(customer.custBarcode());
    co_return result;
}

QCoro::Task<TestDataLoader::Page<ItemModel>> TestDataLoader::loadItemsPage(int page) {
    Captured<QJsonArray> answer = co_await capture(itemsPage(page));
    if (!answer) {
        qCWarning(lcApi) << "loading the items failed:" << errorText(answer.error());
        // The same words either way; the lists still tell an unreachable back end apart.
        if (isConnectionError(answer.error()))
            throw UnreachableException(QStringLiteral("Failed to load items from cloud"));
        throw AppException(QStringLiteral("Failed to load items from cloud"));
    }
    const QJsonArray items = answer.takeValue();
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

namespace {

// The dates of one file, each distinct text read once. A statement repeats a few hundred dates
// over thousands of lines, and turning a date into local midnight (a time-zone conversion) used
// to be most of a line's cost. Texts of digits and slashes (all of them in practice) are keyed
// by a number packed from their characters, others by a copy of the text.
class JournalDates {
public:
    explicit JournalDates(QDateTime now)
        : m_now(std::move(now)) {}

    const QDateTime &operator()(QStringView text) {
        // A date not written year/month/day (an ISO "2024-03-07", say) would otherwise be read as
        // day 2024 of March of year 7; it dates the line at loading time instead.
        if (text.count(u'/') != 2)
            return m_now;
        if (const std::optional<quint64> key = packed(text)) {
            if (*key == m_lastKey)
                return m_last;
            auto it = m_packed.constFind(*key);
            if (it == m_packed.cend())
                it = m_packed.insert(*key, read(text));
            m_lastKey = *key;
            m_last = it.value();
            return m_last;
        }
        const QString owned = text.toString();
        auto it = m_other.constFind(owned);
        if (it == m_other.cend())
            it = m_other.insert(owned, read(text));
        return it.value();
    }

private:
    // Four bits a character, never zero, so texts of different lengths differ too; up to 15
    // characters, digits and '/' only.
    static std::optional<quint64> packed(QStringView text) {
        if (text.size() > 15)
            return std::nullopt;
        quint64 key = 0;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            const quint64 nibble = u >= u'0' && u <= u'9' ? u - u'0' + 1 : u == u'/' ? 11 : 0;
            if (nibble == 0)
                return std::nullopt;
            key = key << 4 | nibble;
        }
        return key;
    }

    QDateTime read(QStringView text) const {
        return readDateDDMMYYYY(TestDataLoader::journalDateToDDMMYYYY(text.toString())).value_or(m_now);
    }

    QDateTime m_now;
    QHash<quint64, QDateTime> m_packed;
    QHash<QString, QDateTime> m_other;
    quint64 m_lastKey = ~quint64(0); // no text packs to this (no character packs to 15)
    QDateTime m_last;
};

// The statement lines of the rows of one or more tables in file order; the first row of all is
// the header. One clock read for the whole file: every line is created (and undated ones dated)
// at that instant.
class JournalBuilder {
public:
    JournalBuilder()
        : m_now(QDateTime::currentDateTime())
        , m_dates(m_now) {}

    void reserve(qsizetype lines) { m_lines.reserve(lines); }
    qsizetype size() const { return m_lines.size(); }

    void add(const CsvTable &rows) {
        for (const CsvTable::Row row : rows) {
            if (!m_headerSeen) {
                m_headerSeen = true;
                continue;
            }
            if (row.size() < 9)
                continue;
            // As JournalModel::fromCsv reads them, straight from the table's views.
            JournalModel::Fields f;
            f.jourDate = m_dates(row[1]);
            f.joursCustID = NumberText::parseInt(row[4]).value_or(0);
            f.jourDesc = row[7].toString();
            f.jourDoc = row[8].toString();
            f.jourAmt = NumberText::parseReal(row[2]).value_or(0);
            f.jourCreatedDateTime = m_now;
            f.jourModifiedDateTime = m_now;
            m_lines.emplaceBack(std::move(f));
        }
    }

    QList<JournalModel> take() { return std::move(m_lines); }

private:
    QDateTime m_now;
    JournalDates m_dates;
    bool m_headerSeen = false;
    QList<JournalModel> m_lines;
};

// UTF-8 that follows a line end, decoded as it is in the middle of the whole text: a byte order
// mark there is a character (QString::fromUtf8 drops one at the start of what it is given).
QString decodeAfterLineEnd(QByteArrayView bytes) {
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

} // namespace

QList<JournalModel> TestDataLoader::journalFromCsv(const QString &text) {
    const CsvTable rows = parseCsv(text);
    JournalBuilder builder;
    builder.reserve(std::max<qsizetype>(rows.size() - 1, 0));
    builder.add(rows);
    return builder.take();
}

QList<JournalModel> TestDataLoader::readJournalFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    // A block of whole lines at a time (no field spans lines): the decoded text and the parsed
    // table of a block stay small and in cache, where the whole file's would be three times its
    // size in fresh memory. Decoding and parsing block by block gives the rows of the whole text.
    constexpr qsizetype kBlock = 256 * 1024;
    const qint64 fileSize = file.size();
    JournalBuilder builder;
    // Whole lines in [0, cut), the start of the next line in [cut, filled); grows only for a
    // line longer than a block.
    QByteArray buffer(kBlock, Qt::Uninitialized);
    qsizetype filled = 0;
    bool first = true;
    for (bool atEnd = false; !atEnd;) {
        if (filled == buffer.size())
            buffer.resize(buffer.size() * 2);
        const qint64 read = file.read(buffer.data() + filled, buffer.size() - filled);
        atEnd = read <= 0;
        filled += std::max<qint64>(read, 0);
        const QByteArrayView bytes = QByteArrayView(buffer).first(filled);
        const qsizetype cut = atEnd ? filled : bytes.lastIndexOf('\n') + 1;
        if (cut == 0)
            continue;
        const CsvTable rows =
            parseCsv(first ? QString::fromUtf8(bytes.first(cut)) : decodeAfterLineEnd(bytes.first(cut)));
        if (first && !atEnd && fileSize > cut) {
            // Room for the whole file's lines, as long as the first block's.
            builder.reserve(qsizetype(double(rows.size()) * double(fileSize) / double(cut) * 1.05) + 16);
        }
        first = false;
        builder.add(rows);
        std::memmove(buffer.data(), buffer.constData() + cut, size_t(filled - cut));
        filled -= cut;
    }
    return builder.take();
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
