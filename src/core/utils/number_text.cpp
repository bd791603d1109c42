#include "number_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <charconv>
#include <cmath>
#include <limits>

namespace NumberText {

namespace {
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

QStringView trimmed(QStringView text) {
    return text.trimmed();
}
} // namespace

std::optional<qint64> parseInt(QStringView text) {
    const QStringView t = trimmed(text);
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        negative = t[i] == u'-';
        ++i;
    }
    if (i == t.size())
        return std::nullopt;
    // Accumulate as a negative number so the most negative value fits too.
    qint64 value = 0;
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    for (; i < t.size(); ++i) {
        if (!isDigit(t[i]))
            return std::nullopt;
        const int digit = t[i].unicode() - u'0';
        if (value < (kMin + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == kMin)
            return std::nullopt;
        value = -value;
    }
    return value;
}

std::optional<double> parseReal(QStringView text) {
    const QStringView t = trimmed(text);
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < t.size() && isDigit(t[i]))
        ++i, ++digits;
    if (i < t.size() && t[i] == u'.') {
        ++i;
        while (i < t.size() && isDigit(t[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        qsizetype exponentDigits = 0;
        while (i < t.size() && isDigit(t[i]))
            ++i, ++exponentDigits;
        if (exponentDigits == 0)
            return std::nullopt;
    }
    if (i != t.size())
        return std::nullopt;
    // The text is now plain ASCII notation: the standard reader gives the same correctly rounded
    // value as Qt's without its locale machinery (a statement file reads one per line). Anything
    // it reports out of range (overflow, underflow) goes the long way for Qt's answer.
    char ascii[64];
    const qsizetype skip = t.startsWith(u'+') ? 1 : 0;
    if (t.size() - skip <= qsizetype(sizeof ascii)) {
        char *end = ascii;
        for (qsizetype k = skip; k < t.size(); ++k)
            *end++ = char(t[k].unicode());
        double value = 0;
        if (const auto [ptr, error] = std::from_chars(ascii, end, value); error == std::errc() && ptr == end)
            return value;
    }
    bool ok = false;
    const double value = t.toDouble(&ok);
    // toDouble refuses values out of range, and so does this: an overflowing exponent ("1e400")
    // has no value, as an infinite amount would total to "inf" and be sent as null.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool notFinite(QStringView text) {
    QStringView t = trimmed(text);
    if (t.startsWith(u'+') || t.startsWith(u'-'))
        t = t.mid(1);
    for (const char *word : {"inf", "infinity", "nan"}) {
        if (t.compare(QLatin1StringView(word), Qt::CaseInsensitive) == 0)
            return true;
    }
    if (parseReal(text))
        return false;
    // Decimal notation that parseReal refused only for its size.
    bool ok = false;
    const double value = t.toDouble(&ok);
    return !ok && std::isinf(value);
}

std::optional<double> finiteReal(const QJsonValue &value) {
    const std::optional<QString> text = jsonText(value);
    if (!text)
        return std::nullopt;
    return parseReal(*text);
}

std::optional<QString> jsonText(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return std::nullopt;
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = value.toDouble();
        if (const std::optional<qint64> whole = truncatedInt64(d);
            whole && std::trunc(d) == d && std::fabs(d) < 9007199254740992.0)
            return QString::number(*whole);
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return std::nullopt;
}

// A decimal whole number written as text or as a JSON number; nothing otherwise. (A JSON
// number has no textual form of its own after parsing: 4 and 4.0 read the same.)
std::optional<qint64> wholeNumber(const QJsonValue &value) {
    if (value.isDouble()) {
        const double number = value.toDouble();
        constexpr double limit = 9007199254740992.0; // 2^53: beyond it doubles skip integers
        if (number != std::trunc(number) || std::fabs(number) > limit)
            return std::nullopt;
        return truncatedInt64(number);
    }
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    qsizetype digitsFrom = text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (digitsFrom >= text.size())
        return std::nullopt;
    for (qsizetype i = digitsFrom; i < text.size(); ++i)
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

std::optional<qint64> truncatedInt64(double value) {
    // 2^63 is exact as a double; every double below it and at least -2^63 converts exactly.
    constexpr double kLimit = 9223372036854775808.0;
    const double whole = std::trunc(value);
    if (!(whole >= -kLimit && whole < kLimit)) // false for NaN too
        return std::nullopt;
    return static_cast<qint64>(whole);
}

std::optional<qint64> roundedInt64(double value) {
    return truncatedInt64(std::round(value));
}

QString realLiteral(double value) {
    if (!std::isfinite(value))
        return QStringLiteral("null");
    const double magnitude = std::fabs(value);
    const bool positional = magnitude == 0 || (magnitude >= 1e-6 && magnitude < 1e21);
    QString digits = QString::number(value, positional ? 'f' : 'e', QLocale::FloatingPointShortest);
    if (positional && !digits.contains(u'.'))
        digits += QStringLiteral(".0");
    return digits;
}

QString fixed(double value, int decimals) {
    // Negative zero (a sum of opposite amounts, for instance) is shown as zero.
    return QString::number(value == 0 ? 0.0 : value, 'f', decimals);
}

} // namespace NumberText
