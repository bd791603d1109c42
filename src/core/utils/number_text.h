#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringView>
#include <optional>

// Numbers read from texts that come from the back end or from exported files: decimal notation
// only (no "inf", "nan", hex or grouping), an optional sign, white space around ignored.
namespace NumberText {

// Decimal digits with an optional leading sign; no value when the text does not fit or overflows.
std::optional<qint64> parseInt(QStringView text);

// Decimal notation with an optional sign, fraction and exponent; no value when it does not fit
// or is too large for a double ("1e400"): every value read is finite.
std::optional<double> parseReal(QStringView text);

// Whether an amount typed by the user spells a value that is not finite: a decimal notation too
// large for a double ("1e400"), or an infinity or NaN as C and Qt spell them ("inf", "-Infinity",
// "nan"). Such an amount is refused with its field's message instead of being read as infinity.
bool notFinite(QStringView text);

// The value's text (jsonText) read with parseReal, as the records read their amounts: no value for
// null, text that does not read, or a number too large for a double ("1e999" is not an infinite
// price, and an infinity would not survive being written back as JSON).
std::optional<double> finiteReal(const QJsonValue &value);

// The value written as text: a number 42 gives "42", 2.5 gives "2.5", a string itself, true/false,
// arrays and objects as compact JSON. Null and undefined give no value.
std::optional<QString> jsonText(const QJsonValue &value);

// A decimal whole number written as text ("+12", "-3"; digits only after the sign) or as a JSON
// number without a fraction (within 2^53); nothing otherwise.
std::optional<qint64> wholeNumber(const QJsonValue &value);

// `value` truncated toward zero as a 64-bit whole number; nothing for NaN, the infinities and
// anything outside [-2^63, 2^63) (a plain cast of those is undefined behaviour). Every double to
// qint64 conversion goes through this or a check of its own before the cast.
std::optional<qint64> truncatedInt64(double value);
// The same, rounded to the nearest (halves away from zero).
std::optional<qint64> roundedInt64(double value);

// A real as JSON and the records' textual forms write it: always marked as a real ("15.0",
// "200000.0", "0.0005"), positional from a millionth up to 1e21 and in exponent form beyond
// ("1e+21", "1e-07"), as JavaScript writes numbers; "null" for NaN and the infinities.
QString realLiteral(double value);

// Exactly `decimals` digits after ".", no grouping, "-" for negative values (not for negative zero).
QString fixed(double value, int decimals);

} // namespace NumberText
