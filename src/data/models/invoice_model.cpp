/*
 * Reads invoices and their lines from the back end's JSON and writes them back out. Reading is
 * strict: one missing or mistyped required field, in the invoice or in any line, fails the whole
 * invoice. Writing has a single field list per type, in toCbor, from which both the JSON object
 * and the JSON text are derived. CBOR is the middle form because it keeps the insertion order of
 * keys and the difference between whole and real numbers, which a QJsonObject does not.
 */
#include "invoice_model.h"

#include "core/utils/iso8601.h"
#include "core/utils/json_text.h"
#include "data/models/json_fields.h"
#include "features/invoices/domain/entities/invoice_fields.h"

#include <QCborArray>
#include <QHash>
#include <QStringList>

using namespace JsonFields;

namespace {

// An absent text is stored as null rather than skipped, so the set of keys is the same for every
// invoice.
QCborValue optionalCbor(const std::optional<QString> &text) {
    return text ? QCborValue(*text) : QCborValue(QCborValue::Null);
}

} // namespace

InvoiceItem InvoiceItem::fromJson(const QJsonObject &json) {
    return InvoiceItem{
        .id = requireString(json, QLatin1StringView("id")),
        .description = requireString(json, QLatin1StringView("description")),
        .quantity = requireInt(json, QLatin1StringView("quantity")),
        .unitPrice = requireReal(json, QLatin1StringView("unit_price")),
        .total = requireReal(json, QLatin1StringView("total")),
    };
}

QCborMap InvoiceItem::toCbor() const {
    QCborMap map;
    map.insert(QStringLiteral("id"), id);
    map.insert(QStringLiteral("description"), description);
    // Stored as an integer, while the prices below are stored as reals: 2 pieces at 5.0 remain an
    // integer 2 and a real 5.0 in the map.
    map.insert(QStringLiteral("quantity"), qint64(quantity));
    map.insert(QStringLiteral("unit_price"), QCborValue(unitPrice));
    map.insert(QStringLiteral("total"), QCborValue(total));
    return map;
}

QJsonObject InvoiceItem::toJson() const {
    // The conversion sorts the keys by name, so the order set in toCbor is lost in this form.
    return toCbor().toJsonObject();
}

QString InvoiceItem::toString() const {
    // All five values go into one arg call, which replaces the markers in a single pass. With
    // chained calls, a description containing "%3" would itself be filled in with the quantity.
    return QStringLiteral("InvoiceItem(id: %1, description: %2, quantity: %3, unitPrice: %4, total: %5)")
        .arg(id, description, QString::number(quantity), realText(unitPrice), realText(total));
}

size_t qHash(const InvoiceItem &item, size_t seed) {
    return qHashMulti(seed, item.id, item.description, item.quantity, item.unitPrice, item.total);
}

InvoiceModel InvoiceModel::fromJson(const QJsonObject &json) {
    QList<InvoiceItem> items;
    const QJsonArray elements = requireArray(json, QLatin1StringView("items"));
    items.reserve(elements.size());
    // The lines are read before the invoice's own fields, so a bad line is reported even when the
    // invoice's id is wrong too. Their order is kept, and an empty array gives an invoice without
    // lines.
    for (const QJsonValue &element : elements)
        items.append(InvoiceItem::fromJson(requireObject(element, QLatin1StringView("items[]"))));
    return InvoiceModel{
        .id = requireString(json, QLatin1StringView("id")),
        .invoiceNumber = requireString(json, QLatin1StringView("invoice_number")),
        .customerName = requireString(json, QLatin1StringView("customer_name")),
        .customerPhone = optionalString(json, QLatin1StringView("customer_phone")),
        .customerEmail = optionalString(json, QLatin1StringView("customer_email")),
        .date = requireDateTime(json, QLatin1StringView("date")),
        .dueDate = requireDateTime(json, QLatin1StringView("due_date")),
        .items = std::move(items),
        .subtotal = requireReal(json, QLatin1StringView("subtotal")),
        .taxRate = requireReal(json, QLatin1StringView("tax_rate")),
        .taxAmount = requireReal(json, QLatin1StringView("tax_amount")),
        .discount = requireReal(json, QLatin1StringView("discount")),
        .total = requireReal(json, QLatin1StringView("total")),
        .status = requireString(json, QLatin1StringView("status")),
        .notes = optionalString(json, QLatin1StringView("notes")),
        .paymentTerms = optionalString(json, QLatin1StringView("payment_terms")),
    };
}

QCborMap InvoiceModel::toCbor() const {
    QCborArray lines;
    // Lines are added as CBOR maps, not through their toJson, so their key order and number types
    // survive inside the invoice as well.
    for (const InvoiceItem &item : items)
        lines.append(item.toCbor());
    QCborMap map;
    map.insert(QStringLiteral("id"), id);
    map.insert(QStringLiteral("invoice_number"), invoiceNumber);
    map.insert(QStringLiteral("customer_name"), customerName);
    map.insert(QStringLiteral("customer_phone"), optionalCbor(customerPhone));
    map.insert(QStringLiteral("customer_email"), optionalCbor(customerEmail));
    map.insert(QStringLiteral("date"), Iso8601::format(date));
    map.insert(QStringLiteral("due_date"), Iso8601::format(dueDate));
    map.insert(QStringLiteral("items"), lines);
    map.insert(QStringLiteral("subtotal"), QCborValue(subtotal));
    map.insert(QStringLiteral("tax_rate"), QCborValue(taxRate));
    map.insert(QStringLiteral("tax_amount"), QCborValue(taxAmount));
    map.insert(QStringLiteral("discount"), QCborValue(discount));
    map.insert(QStringLiteral("total"), QCborValue(total));
    map.insert(QStringLiteral("status"), status);
    map.insert(QStringLiteral("notes"), optionalCbor(notes));
    map.insert(QStringLiteral("payment_terms"), optionalCbor(paymentTerms));
    return map;
}

QJsonObject InvoiceModel::toJson() const {
    return toCbor().toJsonObject();
}

QByteArray InvoiceModel::toJsonText() const {
    // Encodes the map directly; going through toJson first would sort the keys and turn a real
    // such as 5.0 into the integer 5.
    return JsonText::encode(toCbor());
}

QString InvoiceModel::toString() const {
    return InvoiceFields::text(QLatin1StringView("InvoiceModel"), *this);
}

size_t qHash(const InvoiceModel &m, size_t seed) {
    // Whatever the helper mixes in must be equal for invoices that compare equal, or lookups in a
    // QHash or QSet would miss them.
    return InvoiceFields::hash(m, seed);
}
