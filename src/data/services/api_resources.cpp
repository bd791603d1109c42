/*
 * Turns each API call into path segments, an optional body and an optional failure prefix, and
 * runs it through a few shared coroutines. An inner coroutine builds the request, awaits send and
 * checks the shape of the answer; an outer one captures its failure and words it for the caller.
 * Wrapping a failure in a prefix replaces its exception type, so calls whose caller must know
 * whether a write took effect go without a prefix or inspect the error first. Creates of invoices,
 * payments and journal entries also carry an idempotency key.
 */
#include "api_service.h"

#include "api_wire.h"
#include "core/errors/error_text.h"
#include "core/utils/capture.h"
#include "core/utils/iso8601.h"
#include "core/utils/json_text.h"

#include <QCborArray>
#include <QUrl>
#include <QUuid>

// The resource calls: lists a page at a time, records read, written and deleted, and the sync
// exchange, each with its own wording of a failure.

using ApiWire::kindName;
using ApiWire::makeRequest;

namespace {

// Each identifier becomes exactly one path segment: "/" "?" "#" and "%" are encoded, and
// segments that a server would resolve ("", ".", "..") are refused.
QString pathOf(const QStringList &segments) {
    // For example, the segments "invoices" and "a/b" give "/invoices/a%2Fb".
    QString path;
    for (const QString &segment : segments) {
        // Percent-encoding leaves dots as they are, so these segments have to be refused by
        // comparison. An empty id would otherwise turn the path of one record into that of its
        // collection with a trailing slash.
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            throw AppException(QStringLiteral("Invalid identifier \"%1\"").arg(segment));
        path += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(segment));
    }
    return path;
}

QList<QPair<QString, QString>> pageQuery(int page) {
    return {{QStringLiteral("page"), QString::number(page)},
            {QStringLiteral("limit"), QString::number(ApiService::kPageLimit)}};
}

QJsonObject expectObject(const QJsonValue &body) {
    if (!body.isObject())
        throw AppException(QStringLiteral("Invalid response: expected a JSON object, got ") + kindName(body));
    return body.toObject();
}

// The list sits under "data" in an outer object. An object with "data" missing or null counts as
// an empty list, while a bare top-level array or a "data" of another type is an error.
QJsonArray expectList(const QJsonValue &body) {
    if (!body.isObject())
        throw AppException(QStringLiteral("Invalid response: expected a JSON object, got ") + kindName(body));
    const QJsonValue data = body.toObject().value(QLatin1String("data"));
    if (data.isUndefined() || data.isNull())
        return {};
    if (!data.isArray())
        throw AppException(QStringLiteral("Invalid response: expected \"data\" to be a list, got ") +
                           kindName(data));
    return data.toArray();
}

} // namespace

// Drops null members from an object and from the objects nested in it. For example, {"a": null,
// "b": {"c": null, "d": 1}} becomes {"b": {"d": 1}}. An object left without members stays as {}.
QJsonValue ApiService::removeNulls(QJsonValue value) {
    if (value.isObject()) {
        QJsonObject out;
        const QJsonObject in = value.toObject();
        for (auto it = in.begin(); it != in.end(); ++it) {
            if (it.value().isNull() || it.value().isUndefined())
                continue;
            out.insert(it.key(), removeNulls(it.value()));
        }
        return out;
    }
    if (value.isArray()) {
        QJsonArray out;
        // Elements are not dropped, even when null, so the positions in the array do not shift.
        for (const QJsonValue &element : value.toArray())
            out.append(element.isObject() ? removeNulls(element) : element);
        return out;
    }
    return value;
}

// ---- Resource calls ---------------------------------------------------------------------

QCoro::Task<QJsonArray> ApiService::readList(QStringList segments, int page) {
    // Pages count from 1. The check sits inside the coroutine, so a bad page is captured by
    // fetchList and gets the same prefix as a failed request.
    if (page < 1)
        throw AppException(QStringLiteral("Invalid page %1").arg(page));
    TransportRequest request = makeRequest("GET", pathOf(segments), std::nullopt, pageQuery(page));
    const Response response = co_await send(std::move(request));
    co_return expectList(response.body);
}

// The parameters are taken by value so that they live in the coroutine's own frame across the
// co_await. Whatever readList raises leaves here as an AppException with the prefix in front.
QCoro::Task<QJsonArray> ApiService::fetchList(QStringList segments, int page, QString failurePrefix) {
    Captured<QJsonArray> answer = co_await capture(readList(std::move(segments), page));
    if (!answer)
        throw AppException(failurePrefix + errorText(answer.error()));
    co_return answer.takeValue();
}

// Not a coroutine itself: the body is converted and encoded before the task is returned, so the
// reference may point to a temporary. With a co_await in here, that reference could dangle after
// the first suspension. The JSON value loses the key order, which is why the encoded text goes
// along with it.
QCoro::Task<QJsonObject> ApiService::fetchObject(QByteArray method, QStringList segments,
                                                 const QCborValue &body, std::optional<QString> failurePrefix,
                                                 QString createKey) {
    return fetchObject(std::move(method), std::move(segments), body.toJsonValue(), std::move(failurePrefix),
                       JsonText::encode(body), std::move(createKey));
}

QCoro::Task<QJsonObject> ApiService::fetchObject(QByteArray method, QStringList segments,
                                                 std::optional<QJsonValue> body,
                                                 std::optional<QString> failurePrefix, QByteArray encodedBody,
                                                 QString createKey) {
    Captured<QJsonObject> answer =
        co_await capture(readObject(std::move(method), std::move(segments), std::move(body),
                                    std::move(encodedBody), std::move(createKey)));
    if (answer)
        co_return answer.takeValue();
    // Without a prefix the original exception goes on with its type intact, which createPayment
    // and createJournalEntry need for writeOutcomeOf. The dereference below relies on rethrow not
    // returning.
    if (!failurePrefix)
        answer.rethrow();
    throw AppException(*failurePrefix + errorText(answer.error()));
}

QCoro::Task<QJsonObject> ApiService::readObject(QByteArray method, QStringList segments,
                                                std::optional<QJsonValue> body, QByteArray encodedBody,
                                                QString createKey) {
    TransportRequest request = makeRequest(method, pathOf(segments), std::move(body));
    // Empty when the caller gave only a JSON value or no body.
    request.encodedBody = std::move(encodedBody);
    // Only creates pass a key; it lets the back end recognise a repeated request as the same
    // create.
    if (!createKey.isEmpty())
        request.setHeader(QByteArrayLiteral("Idempotency-Key"), createKey.toUtf8());
    const Response response = co_await send(std::move(request));
    // A write answered with something other than an object may still have taken effect, so it gets
    // an exception type of its own. A GET changes nothing, so it falls through to the plain error
    // of expectObject.
    if (!response.body.isObject() && method != "GET")
        throw UnreadableAnswerException(QStringLiteral("Invalid response: expected a JSON object, got ") +
                                        kindName(response.body));
    co_return expectObject(response.body);
}

QCoro::Task<> ApiService::deleteRecord(QStringList segments, QString failurePrefix) {
    const Captured<void> answer = co_await capture(removeRecord(std::move(segments)));
    if (!answer)
        throw AppException(failurePrefix + errorText(answer.error()));
}

// The answer's body is not looked at, so a delete succeeds whenever send returns without raising,
// even with an empty body.
QCoro::Task<> ApiService::removeRecord(QStringList segments) {
    TransportRequest request = makeRequest("DELETE", pathOf(segments));
    co_await send(std::move(request));
}

QCoro::Task<QJsonArray> ApiService::getClients(int page) {
    return fetchList({QStringLiteral("clients")}, page, QStringLiteral("Failed to fetch clients: "));
}

// The id is a path segment of its own, so an empty one is refused in pathOf before anything is
// sent.
QCoro::Task<QJsonObject> ApiService::getClient(QString id) {
    return fetchObject("GET", {QStringLiteral("clients"), id}, std::nullopt,
                       QStringLiteral("Failed to fetch client: "));
}

QCoro::Task<QJsonArray> ApiService::getInvoices(int page) {
    return fetchList({QStringLiteral("invoices")}, page, QStringLiteral("Failed to fetch invoices: "));
}

QCoro::Task<QJsonObject> ApiService::getInvoice(QString id) {
    return fetchObject("GET", {QStringLiteral("invoices"), id}, std::nullopt,
                       QStringLiteral("Failed to fetch invoice: "));
}

// A random UUID as 36 characters, hyphens included.
QString ApiService::newCreateKey() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

namespace {
// To repeat a create, the caller has to pass the key of the first attempt. With an empty key each
// call gets a fresh one, so two such calls count as two separate creates.
QString keyOrNew(const QString &key) {
    return key.isEmpty() ? ApiService::newCreateKey() : key;
}
} // namespace

// No prefix is given, so failures reach the caller with their original type.
QCoro::Task<QJsonObject> ApiService::createInvoice(QJsonObject invoice, QString key) {
    return fetchObject("POST", {QStringLiteral("invoices")}, removeNulls(invoice), std::nullopt, {},
                       keyOrNew(key));
}

namespace {
// The map without null members, at every depth, keys kept in their order.
QCborValue withoutNulls(const QCborValue &value) {
    // Undefined members are dropped along with null ones.
    if (value.isMap()) {
        QCborMap out;
        const QCborMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!it.value().isNull() && !it.value().isUndefined())
                out.insert(it.key(), withoutNulls(it.value()));
        }
        return out;
    }
    // Elements are cleaned but kept, arrays within arrays included: [null, {"a": null}] becomes
    // [null, {}].
    if (value.isArray()) {
        QCborArray out;
        for (const QCborValue &element : value.toArray())
            out.append(withoutNulls(element));
        return out;
    }
    return value;
}
} // namespace

// The same call as createInvoice, but the CBOR overload of fetchObject also passes on the text
// encoded in the map's own key order.
QCoro::Task<QJsonObject> ApiService::createInvoiceInOrder(QCborMap invoice, QString key) {
    return fetchObject("POST", {QStringLiteral("invoices")}, withoutNulls(invoice), std::nullopt,
                       keyOrNew(key));
}

// Null members are left out, so a field set to null is simply not mentioned in the request. No key
// is passed, as the id already names the record.
QCoro::Task<QJsonObject> ApiService::updateInvoice(QString id, QJsonObject invoice) {
    return fetchObject("PUT", {QStringLiteral("invoices"), id}, removeNulls(invoice), std::nullopt);
}

QCoro::Task<QJsonObject> ApiService::updateInvoiceInOrder(QString id, QCborMap invoice) {
    return fetchObject("PUT", {QStringLiteral("invoices"), id}, withoutNulls(invoice), std::nullopt);
}

QCoro::Task<> ApiService::deleteInvoice(QString id) {
    return deleteRecord({QStringLiteral("invoices"), id}, QStringLiteral("Failed to delete invoice: "));
}

// An absent email or phone is left out, and with neither the body is {}. An empty but present text
// is still sent.
QCoro::Task<QJsonObject> ApiService::sendInvoice(QString id, std::optional<QString> email,
                                                 std::optional<QString> phone) {
    QJsonObject body;
    if (email)
        body.insert(QStringLiteral("email"), *email);
    if (phone)
        body.insert(QStringLiteral("phone"), *phone);
    return fetchObject("POST", {QStringLiteral("invoices"), id, QStringLiteral("send")}, body,
                       QStringLiteral("Failed to send invoice: "));
}

QCoro::Task<QJsonArray> ApiService::getPayments(int page) {
    return fetchList({QStringLiteral("payments")}, page, QStringLiteral("Failed to fetch payments: "));
}

QCoro::Task<QJsonObject> ApiService::getPayment(QString id) {
    return fetchObject("GET", {QStringLiteral("payments"), id}, std::nullopt,
                       QStringLiteral("Failed to fetch payment: "));
}

QCoro::Task<QJsonObject> ApiService::createPayment(QCborMap payment, QString key) {
    QStringList segments{QStringLiteral("payments")};
    const QCborValue body = withoutNulls(payment);
    QString createKey = keyOrNew(key);
    Captured<QJsonObject> answer =
        co_await capture(fetchObject("POST", std::move(segments), body, std::nullopt, std::move(createKey)));
    if (answer)
        co_return answer.takeValue();
    // Only a write known not to have been applied is reduced to a plain message. In any other case
    // the original exception goes up, so the caller can still tell that the payment may exist and
    // repeat with the same key.
    if (writeOutcomeOf(answer.error()) != WriteOutcome::notApplied)
        answer.rethrow();
    throw AppException(messageFromError(answer.error()));
}

QCoro::Task<> ApiService::deletePayment(QString id) {
    return deleteRecord({QStringLiteral("payments"), id}, QStringLiteral("Failed to delete payment: "));
}

QCoro::Task<QJsonObject> ApiService::getJournalEntry(QString id) {
    return fetchObject("GET", {QStringLiteral("journal-entries"), id}, std::nullopt,
                       QStringLiteral("Failed to fetch journal entry: "));
}

QCoro::Task<QJsonObject> ApiService::createJournalEntry(QCborMap entry, QString key) {
    QStringList segments{QStringLiteral("journal-entries")};
    // Unlike invoices and payments, a journal entry is sent with its nulls, so optional keys reach
    // the back end as null.
    const QCborValue body(std::move(entry));
    QString createKey = keyOrNew(key);
    Captured<QJsonObject> answer =
        co_await capture(fetchObject("POST", std::move(segments), body, std::nullopt, std::move(createKey)));
    if (answer)
        co_return answer.takeValue();
    // Same split as in createPayment: the prefix, which hides the type, is added only when the
    // entry was certainly not created.
    if (writeOutcomeOf(answer.error()) != WriteOutcome::notApplied)
        answer.rethrow();
    throw AppException(QStringLiteral("Failed to create journal entry: ") + errorText(answer.error()));
}

// Nulls are sent here too. The prefix turns every failure into an AppException, so the caller gets
// no outcome from its type.
QCoro::Task<QJsonObject> ApiService::updateJournalEntry(QString id, QCborMap entry) {
    return fetchObject("PUT", {QStringLiteral("journal-entries"), id}, QCborValue(std::move(entry)),
                       QStringLiteral("Failed to update journal entry: "));
}

QCoro::Task<> ApiService::deleteJournalEntry(QString id) {
    return deleteRecord({QStringLiteral("journal-entries"), id},
                        QStringLiteral("Failed to delete journal entry: "));
}

QCoro::Task<QJsonArray> ApiService::getItems(int page) {
    return fetchList({QStringLiteral("items")}, page, QStringLiteral("Failed to fetch items: "));
}

// Both members are optional: without a previous sync "last_sync" is left out, and without queued
// work "operations" is. With neither, the body is {}.
QCoro::Task<QJsonObject> ApiService::syncData(std::optional<QDateTime> lastSync, QJsonArray operations) {
    QJsonObject body;
    if (lastSync)
        body.insert(QStringLiteral("last_sync"), Iso8601::format(*lastSync));
    if (!operations.isEmpty())
        body.insert(QStringLiteral("operations"), operations);
    return fetchObject("POST", {QStringLiteral("sync")}, body, QStringLiteral("Sync failed: "));
}

// For a body the caller has already encoded as JSON text; failures get the same prefix as in
// syncData.
QCoro::Task<QJsonObject> ApiService::syncDataEncoded(QByteArray body) {
    Captured<QJsonObject> answer = co_await capture(exchangeEncoded(std::move(body)));
    if (!answer)
        throw AppException(QStringLiteral("Sync failed: ") + errorText(answer.error()));
    co_return answer.takeValue();
}

QCoro::Task<QJsonObject> ApiService::exchangeEncoded(QByteArray body) {
    // Errors keep a short stand-in, not the queued records.
    TransportRequest request =
        makeRequest("POST", pathOf({QStringLiteral("sync")}),
                    QJsonValue(QStringLiteral("<sync operations, %1 bytes>").arg(body.size())));
    request.encodedBody = std::move(body);
    const Response response = co_await send(std::move(request));
    co_return expectObject(response.body);
}
