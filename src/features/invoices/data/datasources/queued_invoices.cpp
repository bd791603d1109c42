/*
 * Turns rows of the sync queue into invoice models. fromRows first drops rows of other tables,
 * other operations or unreadable data, then rebuilds each payload with the keys and types
 * InvoiceModel::fromJson is given. Loosely typed values pass through the small converters, which
 * fall back to a default instead of raising. A line that is not an object does raise, and fromRows
 * then drops that invoice alone. The same `now` serves the whole call, so all defaults taken from
 * it agree.
 */
#include "queued_invoices.h"

#include "core/logging/log_categories.h"
#include "core/utils/iso8601.h"
#include "core/utils/number_text.h"
#include "data/models/json_fields.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <cmath>
#include <limits>

namespace {

// A missing key reads as undefined, so missing and null count alike as absent. An empty text is
// present: "invoice_number": "" stays empty and does not fall back to "number".
bool isPresent(const QJsonValue &value) {
    return !value.isUndefined() && !value.isNull();
}

// The first present value of `keys`, as text; nothing when none is present.
std::optional<QString> firstText(const QJsonObject &payload, std::initializer_list<const char *> keys) {
    for (const char *key : keys) {
        const QJsonValue value = payload.value(QLatin1String(key));
        if (isPresent(value))
            return QueuedInvoices::_textOf(value);
    }
    return std::nullopt;
}

// An absent value is written as an explicit null, which keeps the key in the output and keeps "not
// given" apart from an empty text.
QJsonValue textOrNull(const QJsonObject &payload, const char *key) {
    const std::optional<QString> text = firstText(payload, {key});
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

} // namespace

namespace QueuedInvoices {

QString _textOf(const QJsonValue &value) {
    // A value without a textual form becomes the word "null", never an empty text.
    return NumberText::jsonText(value).value_or(QStringLiteral("null"));
}

double _asNum(const QJsonValue &value) {
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double parsed = value.toString().trimmed().toDouble(&ok);
        return ok && std::isfinite(parsed) ? parsed : 0.0;
    }
    return 0.0;
}

int _asInt(const QJsonValue &value) {
    if (value.isDouble()) {
        // The range is checked before the cast because converting a double that does not fit an
        // int is undefined behaviour. 2.9 gives 2, -2.9 gives -2, and 3000000000 falls through to
        // 1.
        const double truncated = std::trunc(value.toDouble());
        if (truncated >= double(std::numeric_limits<int>::min()) &&
            truncated <= double(std::numeric_limits<int>::max()))
            return int(truncated);
        return 1;
    }
    if (value.isString()) {
        bool ok = false;
        // toInt rejects fractions and overflow, so the text "2.9" gives 1 although the number 2.9
        // gives 2.
        const int parsed = value.toString().trimmed().toInt(&ok, 10);
        return ok ? parsed : 1;
    }
    return 1;
}

QJsonArray _normalizeItems(const QJsonValue &value, const QDateTime &now) {
    QJsonArray lines;
    if (!value.isArray())
        return lines;
    // Computed once per list, so all lines without an id in one invoice get the same text.
    const QString fallbackId = QString::number(now.toMSecsSinceEpoch());
    for (const QJsonValue &element : value.toArray()) {
        // This raises out of the whole function: one element that is not an object gives up the
        // invoice, not just the line.
        const QJsonObject line = JsonFields::requireObject(element, QLatin1StringView("items[]"));
        lines.append(QJsonObject{
            {QStringLiteral("id"), firstText(line, {"id"}).value_or(fallbackId)},
            {QStringLiteral("description"), firstText(line, {"description"}).value_or(QString())},
            {QStringLiteral("quantity"), _asInt(line.value(QLatin1String("quantity")))},
            {QStringLiteral("unit_price"), _asNum(line.value(QLatin1String("unit_price")))},
            {QStringLiteral("total"), _asNum(line.value(QLatin1String("total")))},
        });
    }
    return lines;
}

QJsonObject _normalizeInvoicePayload(const QJsonObject &payload, const QString &recordId,
                                     const QDateTime &now) {
    const QString nowText = Iso8601::format(now);
    QJsonObject out;
    // The queue row's own id is the last resort. With record id "7" and an otherwise empty
    // payload, the id is "7" and the number "INV-7".
    out.insert(QStringLiteral("id"), firstText(payload, {"id", "invoice_id"}).value_or(recordId));
    out.insert(QStringLiteral("invoice_number"),
               firstText(payload, {"invoice_number", "number"}).value_or(QStringLiteral("INV-") + recordId));
    out.insert(QStringLiteral("customer_name"), firstText(payload, {"customer_name"}).value_or(QString()));
    out.insert(QStringLiteral("customer_phone"), textOrNull(payload, "customer_phone"));
    out.insert(QStringLiteral("customer_email"), textOrNull(payload, "customer_email"));
    out.insert(QStringLiteral("date"), firstText(payload, {"date"}).value_or(nowText));
    // The invoice's own date is tried before the current time, so an invoice without a due date is
    // due on its date.
    out.insert(QStringLiteral("due_date"), firstText(payload, {"due_date", "date"}).value_or(nowText));
    out.insert(QStringLiteral("items"), _normalizeItems(payload.value(QLatin1String("items")), now));
    // The amounts are taken as queued and not recomputed from the lines; a missing one becomes 0.0
    // even when the lines have totals.
    for (const char *key : {"subtotal", "tax_rate", "tax_amount", "discount", "total"})
        out.insert(QLatin1String(key), _asNum(payload.value(QLatin1String(key))));
    out.insert(QStringLiteral("status"), firstText(payload, {"status"}).value_or(QStringLiteral("draft")));
    out.insert(QStringLiteral("notes"), textOrNull(payload, "notes"));
    out.insert(QStringLiteral("payment_terms"), textOrNull(payload, "payment_terms"));
    return out;
}

QList<InvoiceModel> fromRows(const QList<QJsonObject> &rows, const QDateTime &now) {
    QList<InvoiceModel> invoices;
    for (const QJsonObject &row : rows) {
        if (row.value(QLatin1String("table_name")) != QLatin1String("invoices"))
            continue;
        const QString operation = _textOf(row.value(QLatin1String("operation")));
        if (operation != QLatin1String("create") && operation != QLatin1String("update"))
            continue;
        const QJsonValue data = row.value(QLatin1String("data"));
        // The record must be JSON held in a text; an object nested directly in the row is skipped.
        if (!data.isString() || data.toString().trimmed().isEmpty())
            continue;
        QJsonParseError parseError;
        const QJsonDocument decoded = QJsonDocument::fromJson(data.toString().toUtf8(), &parseError);
        if (parseError.error != QJsonParseError::NoError || !decoded.isObject())
            continue;
        // The try block covers one row, so a bad row does not cost the others. Only AppException
        // is caught; any other exception ends the whole read.
        try {
            const QString recordId = _textOf(row.value(QLatin1String("record_id")));
            invoices.append(
                InvoiceModel::fromJson(_normalizeInvoicePayload(decoded.object(), recordId, now)));
        } catch (const AppException &e) {
            // A row that does not read as an invoice is left out.
            qCWarning(lcDb) << "a queued invoice row does not read as an invoice and is left out:"
                            << e.toString();
        }
    }
    return invoices;
}

} // namespace QueuedInvoices
