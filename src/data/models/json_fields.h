#pragma once

#include "core/utils/record_text.h"
#include "json_type_error.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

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
// The records' textual forms (kept here for the readers' callers).
using RecordText::optionalText;
using RecordText::realText;

} // namespace JsonFields
