#pragma once

#include "core/errors/app_exception.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

// A JSON value of the wrong type, or a missing one, where a record requires it.
class JsonTypeError : public AppException {
public:
    using AppException::AppException;
    QString toString() const override { return QStringLiteral("TypeError: ") + message(); }
};

// A JSON text that does not have the required format (a date that is not ISO-8601).
class JsonFormatError : public AppException {
public:
    using AppException::AppException;
    QString toString() const override { return QStringLiteral("FormatException: ") + message(); }
};

// The strict readers of the wire records: no value is converted from another JSON type.
namespace JsonFields {

QString requireString(const QJsonObject &object, QLatin1StringView key);
// Missing or null: no value; text: the text; anything else is a type error.
std::optional<QString> optionalString(const QJsonObject &object, QLatin1StringView key);
// Any JSON number as a real.
double requireReal(const QJsonObject &object, QLatin1StringView key);
// Any JSON number with the fraction dropped (toward zero); out of range is a type error.
int requireInt(const QJsonObject &object, QLatin1StringView key);
// ISO-8601 text; a text that does not parse is a format error.
QDateTime requireDateTime(const QJsonObject &object, QLatin1StringView key);
QJsonArray requireArray(const QJsonObject &object, QLatin1StringView key);
// An element that must itself be an object.
QJsonObject requireObject(const QJsonValue &value, QLatin1StringView what);

// The name of a JSON value's type, for error messages ("null", "a number", "text", ...).
QString typeName(const QJsonValue &value);
// Reals in a record's textual form: always with a fraction ("100.0").
QString realText(double value);
// Optional texts in a record's textual form: "null" when absent.
QString optionalText(const std::optional<QString> &value);

} // namespace JsonFields
