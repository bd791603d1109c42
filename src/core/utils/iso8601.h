#pragma once

#include <QDateTime>
#include <QStringView>
#include <optional>

// ISO-8601 date-times as the back end and the secret store exchange them.
namespace Iso8601 {

// Reads a date alone ("2024-03-01", "20240301") or a date and a time separated by "T" or a blank,
// extended or compact ("10:15:30", "101530"), with an optional fraction of any length and an
// optional zone: "Z" or a signed offset gives a UTC instant, no zone gives local time. A date
// alone is local midnight. Instants whose UTC day is outside 0001-01-02 … 9999-12-30 give no value
// (their text in some zone would not have four-digit years). Anything else gives no value.
std::optional<QDateTime> parse(QStringView text);

// Writes "YYYY-MM-DDTHH:MM:SS.mmm", microseconds after the milliseconds when they are not zero
// (never, at the millisecond precision of QDateTime), and "Z" only for UTC instants.
QString format(const QDateTime &dateTime);

} // namespace Iso8601
