/*
 * Converts payments between the back end's JSON and the in-memory record. Reading passes every key
 * through a strict reader, so a bad record raises an error instead of yielding a half-filled
 * payment. Writing starts from one CBOR map, from which both the JSON object and the JSON text are
 * derived, so a key changed there changes in both.
 */
#include "payment_model.h"

#include "core/utils/iso8601.h"
#include "core/utils/json_text.h"
#include "data/models/json_fields.h"
#include "features/payments/domain/entities/payment_fields.h"

using namespace JsonFields;

namespace {

// An absent text becomes an explicit null, so its key stays in the map.
QCborValue optionalCbor(const std::optional<QString> &text) {
    return text ? QCborValue(*text) : QCborValue(QCborValue::Null);
}

} // namespace

// Braced initialisers run in the order written, so the first bad field is the one reported: a
// record lacking both "id" and "amount" fails on "id".
PaymentModel PaymentModel::fromJson(const QJsonObject &json) {
    return PaymentModel{
        .id = requireString(json, QLatin1StringView("id")),
        .paymentNumber = requireString(json, QLatin1StringView("payment_number")),
        .type = requireString(json, QLatin1StringView("type")),
        .amount = requireReal(json, QLatin1StringView("amount")),
        .date = requireDateTime(json, QLatin1StringView("date")),
        .customerName = optionalString(json, QLatin1StringView("customer_name")),
        .supplierName = optionalString(json, QLatin1StringView("supplier_name")),
        .reference = optionalString(json, QLatin1StringView("reference")),
        .paymentMethod = requireString(json, QLatin1StringView("payment_method")),
        .bankAccount = optionalString(json, QLatin1StringView("bank_account")),
        .checkNumber = optionalString(json, QLatin1StringView("check_number")),
        .notes = optionalString(json, QLatin1StringView("notes")),
        .status = requireString(json, QLatin1StringView("status")),
        .invoiceId = optionalString(json, QLatin1StringView("invoice_id")),
    };
}

// Insertion order matters here, since toJsonText writes the keys in the order of this map.
QCborMap PaymentModel::toCbor() const {
    QCborMap map;
    map.insert(QStringLiteral("id"), id);
    map.insert(QStringLiteral("payment_number"), paymentNumber);
    map.insert(QStringLiteral("type"), type);
    // Wrapped as a double, so 100.0 stays a real and does not turn into the integer 100.
    map.insert(QStringLiteral("amount"), QCborValue(amount));
    map.insert(QStringLiteral("date"), Iso8601::format(date));
    map.insert(QStringLiteral("customer_name"), optionalCbor(customerName));
    map.insert(QStringLiteral("supplier_name"), optionalCbor(supplierName));
    map.insert(QStringLiteral("reference"), optionalCbor(reference));
    map.insert(QStringLiteral("payment_method"), paymentMethod);
    map.insert(QStringLiteral("bank_account"), optionalCbor(bankAccount));
    map.insert(QStringLiteral("check_number"), optionalCbor(checkNumber));
    map.insert(QStringLiteral("notes"), optionalCbor(notes));
    map.insert(QStringLiteral("status"), status);
    map.insert(QStringLiteral("invoice_id"), optionalCbor(invoiceId));
    return map;
}

// QJsonObject sorts its keys, so the field order is lost in this form.
QJsonObject PaymentModel::toJson() const {
    return toCbor().toJsonObject();
}

QByteArray PaymentModel::toJsonText() const {
    return JsonText::encode(toCbor());
}

QString PaymentModel::toString() const {
    return PaymentFields::text(QLatin1StringView("PaymentModel"), *this);
}

// Must agree with operator==: payments that compare equal need equal hashes, or QHash and QSet
// lookups miss them.
size_t qHash(const PaymentModel &m, size_t seed) {
    return PaymentFields::hash(m, seed);
}
