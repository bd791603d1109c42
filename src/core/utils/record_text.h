#pragma once

#include "core/utils/iso8601.h"
#include "core/utils/number_text.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QLocale>
#include <QString>
#include <cmath>
#include <optional>

// Helpers shared by the records' textual forms ("Name(field: value, ...)") and hashes.
namespace RecordText {

inline QString value(const QString &text) {
    return text;
}
inline QString value(qint64 number) {
    return QString::number(number);
}
inline QString value(double number) {
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}
inline QString value(const QDateTime &dateTime) {
    return Iso8601::format(dateTime);
}
template <typename T>
QString value(const std::optional<T> &optional) {
    return optional ? value(*optional) : QStringLiteral("null");
}

// Appends "name: value", preceded by ", " unless it is the first field.
template <typename T>
void append(QString &out, const char *name, const T &field) {
    if (!out.endsWith(u'('))
        out += QStringLiteral(", ");
    out += QLatin1String(name) + QStringLiteral(": ") + value(field);
}

// Reals in a record's textual form: always with a fraction ("100.0").
inline QString realText(double value) {
    if (!std::isfinite(value))
        return QString::number(value, 'g', QLocale::FloatingPointShortest);
    return NumberText::realLiteral(value);
}
// Optional texts in a record's textual form: "null" when absent.
inline QString optionalText(const std::optional<QString> &value) {
    return value ? *value : QStringLiteral("null");
}

template <typename T>
size_t hashOptional(const std::optional<T> &optional, size_t seed = 0) {
    return optional ? qHash(*optional, seed) : qHash(-1, seed);
}

} // namespace RecordText
