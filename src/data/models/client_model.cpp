/*
 * Converts a client record to and from the back end's JSON, and to a printable text and a hash.
 * Reading treats members in two ways: texts go through the strict JsonFields readers, so a wrong
 * JSON type stops the whole read, while amounts and the date go through the two lenient parsers
 * and merely end up without a value. Writing turns each absent value back into an explicit null.
 * Reading, writing, printing and hashing each list the fields by hand, so a field added to the
 * struct needs a line in all four; only the defaulted equality picks it up by itself.
 */
#include "client_model.h"

#include "core/utils/iso8601.h"
#include "core/utils/number_text.h"
#include "core/utils/record_text.h"
#include "data/models/json_fields.h"

#include <QHashFunctions>

using namespace JsonFields;

namespace {

// Text or null; null and missing give the empty text.
QString textOrEmpty(const QJsonObject &json, QLatin1StringView key) {
    // Null and empty text become the same here: a client read with a null name is written back by
    // toJson as "" and not as null.
    return optionalString(json, key).value_or(QString());
}

QJsonValue optionalJson(const std::optional<QString> &text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QJsonValue optionalJson(const std::optional<double> &number) {
    return number ? QJsonValue(*number) : QJsonValue(QJsonValue::Null);
}

QString optionalReal(const std::optional<double> &number) {
    return number ? realText(*number) : QStringLiteral("null");
}

} // namespace

std::optional<double> ClientModel::parseDoubleOrNull(const QJsonValue &value) {
    return NumberText::finiteReal(value);
}

std::optional<QDateTime> ClientModel::parseDateTimeOrNull(const QJsonValue &value) {
    // Null or missing gives no text, and text that is not ISO-8601 gives no date, so a bad date
    // costs the record only this one field.
    const std::optional<QString> text = NumberText::jsonText(value);
    if (!text)
        return std::nullopt;
    return Iso8601::parse(*text);
}

ClientModel ClientModel::fromJson(const QJsonObject &json) {
    // Designated initializers must follow the declaration order of the struct. If a strict reader
    // raises, the exception leaves from here and the caller gets no partial record.
    return ClientModel{
        .id = requireString(json, QLatin1StringView("id")),
        .name = textOrEmpty(json, QLatin1StringView("name")),
        .phoneNumber = textOrEmpty(json, QLatin1StringView("phone_number")),
        .email = optionalString(json, QLatin1StringView("email")),
        .address = optionalString(json, QLatin1StringView("address")),
        .city = optionalString(json, QLatin1StringView("city")),
        .company = optionalString(json, QLatin1StringView("company")),
        .totalPurchases = parseDoubleOrNull(json.value(QLatin1StringView("total_purchases"))),
        .outstandingBalance = parseDoubleOrNull(json.value(QLatin1StringView("outstanding_balance"))),
        .lastPurchaseDate = parseDateTimeOrNull(json.value(QLatin1StringView("last_purchase_date"))),
        .notes = optionalString(json, QLatin1StringView("notes")),
    };
}

QJsonObject ClientModel::toJson() const {
    QJsonObject json;
    json.insert(QStringLiteral("id"), id);
    json.insert(QStringLiteral("name"), name);
    json.insert(QStringLiteral("phone_number"), phoneNumber);
    json.insert(QStringLiteral("email"), optionalJson(email));
    json.insert(QStringLiteral("address"), optionalJson(address));
    json.insert(QStringLiteral("city"), optionalJson(city));
    json.insert(QStringLiteral("company"), optionalJson(company));
    json.insert(QStringLiteral("total_purchases"), optionalJson(totalPurchases));
    json.insert(QStringLiteral("outstanding_balance"), optionalJson(outstandingBalance));
    // The optionalJson overloads cover only text and numbers, so the null case of the date is
    // spelled out here.
    json.insert(QStringLiteral("last_purchase_date"), lastPurchaseDate
                                                          ? QJsonValue(Iso8601::format(*lastPurchaseDate))
                                                          : QJsonValue(QJsonValue::Null));
    json.insert(QStringLiteral("notes"), optionalJson(notes));
    return json;
}

QString ClientModel::toString() const {
    QString out = QStringLiteral("ClientModel(");
    RecordText::append(out, "id", id);
    RecordText::append(out, "name", name);
    RecordText::append(out, "phoneNumber", phoneNumber);
    RecordText::append(out, "email", email);
    RecordText::append(out, "address", address);
    RecordText::append(out, "city", city);
    RecordText::append(out, "company", company);
    // Amounts are turned into text first, so that they print through realText and an absent one
    // prints as the word null.
    RecordText::append(out, "totalPurchases", optionalReal(totalPurchases));
    RecordText::append(out, "outstandingBalance", optionalReal(outstandingBalance));
    RecordText::append(out, "lastPurchaseDate", lastPurchaseDate);
    RecordText::append(out, "notes", notes);
    return out + u')';
}

size_t qHash(const ClientModel &c, size_t seed) {
    size_t h = qHashMulti(seed, c.id, c.name, c.phoneNumber);
    // The list holds pointers so that the optional texts are not copied, and each result is the
    // seed of the next hash.
    for (const auto *text : {&c.email, &c.address, &c.city, &c.company, &c.notes})
        h = RecordText::hashOptional(*text, h);
    h = RecordText::hashOptional(c.totalPurchases, h);
    h = RecordText::hashOptional(c.outstandingBalance, h);
    return RecordText::hashOptional(c.lastPurchaseDate, h);
}
