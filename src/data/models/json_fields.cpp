/*
 * Fetches typed values out of JSON objects and throws when a value does not fit. The readers share
 * one pattern: look up the key, test the JSON type, and hand a mismatch to typeError, which words
 * the message with typeName. A missing key arrives as an undefined value and so fails the same
 * test as a wrong type, except in optionalString.
 */
#include "json_fields.h"

#include "core/utils/iso8601.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace {

// Never returns, so the readers can go straight on to the conversion after their check. A text
// under "debit" gives "'debit' must be a number, got text".
[[noreturn]] void typeError(QLatin1StringView key, const QJsonValue &value, const char *expected) {
    throw JsonTypeError(QStringLiteral("'%1' must be %2, got %3")
                            .arg(key, QLatin1String(expected), JsonFields::typeName(value)));
}

} // namespace

namespace JsonFields {

QString typeName(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("text");
    case QJsonValue::Array:
        return QStringLiteral("a list");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        // A missing key is reported as "nothing", which tells it apart from an explicit null.
        break;
    }
    return QStringLiteral("nothing");
}

QString requireString(const QJsonObject &object, QLatin1StringView key) {
    const QJsonValue value = object.value(key);
    if (!value.isString())
        typeError(key, value, "text");
    return value.toString();
}

std::optional<QString> optionalString(const QJsonObject &object, QLatin1StringView key) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        typeError(key, value, "text or null");
    return value.toString();
}

double requireReal(const QJsonObject &object, QLatin1StringView key) {
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        typeError(key, value, "a number");
    return value.toDouble();
}

int requireInt(const QJsonObject &object, QLatin1StringView key) {
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        typeError(key, value, "a number");
    const double truncated = std::trunc(value.toDouble());
    // Truncating first lets 2147483647.9 pass as 2147483647. The negated test also rejects NaN,
    // for which both comparisons are false, and it must precede the cast, which is undefined
    // outside the range of int.
    if (!(truncated >= double(std::numeric_limits<int>::min()) &&
          truncated <= double(std::numeric_limits<int>::max())))
        typeError(key, value, "a whole number in range");
    return int(truncated);
}

// Fails in two ways: JsonTypeError from requireString when there is no text, JsonFormatError when
// the text is not a date. The result is not converted to local time.
QDateTime requireDateTime(const QJsonObject &object, QLatin1StringView key) {
    const QString text = requireString(object, key);
    const std::optional<QDateTime> parsed = Iso8601::parse(text);
    if (!parsed)
        throw JsonFormatError(QStringLiteral("Invalid date format for '%1': %2").arg(key, text));
    return *parsed;
}

// Only the list itself is checked; its elements are left to the caller, and an empty list passes.
QJsonArray requireArray(const QJsonObject &object, QLatin1StringView key) {
    const QJsonValue value = object.value(key);
    if (!value.isArray())
        typeError(key, value, "a list");
    return value.toArray();
}

// Takes the value itself because a list element has no key; the label serves only the error
// message.
QJsonObject requireObject(const QJsonValue &value, QLatin1StringView what) {
    if (!value.isObject())
        typeError(what, value, "an object");
    return value.toObject();
}

} // namespace JsonFields
