/*
 * Reads and writes ISO 8601 date-times. parse() moves one position through the trimmed text, from
 * date to time to fraction to zone, and gives no value as soon as a part does not fit or text is
 * left over. A text with a zone becomes a UTC QDateTime, one without becomes local time. format()
 * mirrors this with a Z for UTC and no suffix for local time, which is how parse() tells the two
 * apart again.
 */
#include "iso8601.h"

#include <QTimeZone>

namespace {

// Reads exactly `count` ASCII digits starting at `pos`; -1 when they are not there.
int digits(QStringView s, qsizetype pos, int count) {
    // Checked first, so callers may pass a position at or near the end of the text.
    if (pos + count > s.size())
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = s[pos + i];
        // Compared by range because QChar::isDigit would also accept the digits of other scripts.
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// Only instants that Iso8601::format can write in any zone: a day's margin inside the four-digit
// years keeps them there in UTC and in every local time ("9999-12-31T24:00" would be read as the
// year 10000 and written as a text nothing reads).
std::optional<QDateTime> writable(const QDateTime &value) {
    static const QDate kFirstDay(1, 1, 2);
    static const QDate kLastDay(9999, 12, 30);
    if (!value.isValid())
        return std::nullopt;
    // Judged by the UTC day, while the value goes back with its own time spec.
    if (const QDate utcDay = value.toUTC().date(); utcDay < kFirstDay || utcDay > kLastDay)
        return std::nullopt;
    return value;
}

} // namespace

namespace Iso8601 {

std::optional<QDateTime> parse(QStringView text) {
    const QStringView s = text.trimmed();
    qsizetype pos = 0;

    // Date: YYYY-MM-DD or YYYYMMDD.
    const int year = digits(s, pos, 4);
    if (year < 0)
        return std::nullopt;
    pos += 4;
    const bool extendedDate = pos < s.size() && s[pos] == u'-';
    if (extendedDate)
        ++pos;
    const int month = digits(s, pos, 2);
    if (month < 0)
        return std::nullopt;
    pos += 2;
    // The first dash decides the form, so the second must match: 2024-0131 is refused.
    if (extendedDate) {
        if (pos >= s.size() || s[pos] != u'-')
            return std::nullopt;
        ++pos;
    }
    const int day = digits(s, pos, 2);
    if (day < 0)
        return std::nullopt;
    pos += 2;
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    // A date alone means midnight local time.
    if (pos == s.size())
        return writable(QDateTime(date, QTime(0, 0), Qt::LocalTime));

    if (s[pos] != u'T' && s[pos] != u't' && s[pos] != u' ')
        return std::nullopt;
    ++pos;

    // Time: HH[:MM[:SS]] or HH[MM[SS]], then an optional fraction.
    const int hour = digits(s, pos, 2);
    if (hour < 0)
        return std::nullopt;
    pos += 2;
    int minute = 0;
    int second = 0;
    qint64 fractionMs = 0;
    const bool extendedTime = pos < s.size() && s[pos] == u':';
    // Reads the minute, then the second. False means a malformed part; true with `out` untouched
    // means the part is absent and stays 0. In the form without colons, a stray digit as in T103
    // is left unread, and the check for leftover text refuses it.
    auto readPart = [&](int &out) -> bool {
        if (extendedTime) {
            if (pos >= s.size() || s[pos] != u':')
                return true; // absent part
            ++pos;
            out = digits(s, pos, 2);
            if (out < 0)
                return false;
            pos += 2;
            return true;
        }
        const int v = digits(s, pos, 2);
        if (v >= 0) {
            out = v;
            pos += 2;
        }
        return true;
    };
    if (!readPart(minute) || !readPart(second))
        return std::nullopt;
    if (pos < s.size() && (s[pos] == u'.' || s[pos] == u',')) {
        ++pos;
        const qsizetype start = pos;
        qint64 scaled = 0; // first three digits, as milliseconds
        int taken = 0;
        while (pos < s.size() && s[pos] >= u'0' && s[pos] <= u'9') {
            // Digits past the third are skipped, not rounded: .1239 gives 123.
            if (taken < 3) {
                scaled = scaled * 10 + (s[pos].unicode() - u'0');
                ++taken;
            }
            ++pos;
        }
        if (pos == start)
            return std::nullopt;
        // Short fractions are scaled up: .5 becomes 500 ms.
        while (taken < 3) {
            scaled *= 10;
            ++taken;
        }
        fractionMs = scaled;
    }
    if (hour > 24 || minute > 59 || second > 59)
        return std::nullopt;
    // 24:00:00 is the end of the day.
    const bool endOfDay = hour == 24;
    if (endOfDay && (minute != 0 || second != 0 || fractionMs != 0))
        return std::nullopt;
    // QTime holds no hour 24, so the end of the day is stored as 0:00 here and a day is added
    // below.
    const QTime time(endOfDay ? 0 : hour, minute, second, int(fractionMs));

    // Zone.
    std::optional<int> offsetSeconds;
    // A character other than Z, z, + or - is not consumed, so the check after this block refuses
    // the text.
    if (pos < s.size()) {
        const QChar z = s[pos];
        if (z == u'Z' || z == u'z') {
            offsetSeconds = 0;
            ++pos;
        } else if (z == u'+' || z == u'-') {
            ++pos;
            const int oh = digits(s, pos, 2);
            if (oh < 0)
                return std::nullopt;
            pos += 2;
            int om = 0;
            if (pos < s.size() && s[pos] == u':')
                ++pos;
            if (pos < s.size()) {
                om = digits(s, pos, 2);
                if (om < 0)
                    return std::nullopt;
                pos += 2;
            }
            if (oh > 23 || om > 59)
                return std::nullopt;
            offsetSeconds = (oh * 3600 + om * 60) * (z == u'-' ? -1 : 1);
        }
    }
    if (pos != s.size())
        return std::nullopt;

    QDateTime result;
    if (offsetSeconds) {
        // The offset is subtracted to reach UTC: 12:00+02:00 gives 7200 seconds and so 10:00 UTC.
        // The offset itself is not kept.
        result = QDateTime(date, time, Qt::UTC).addSecs(-*offsetSeconds);
    } else {
        result = QDateTime(date, time, Qt::LocalTime);
    }
    // 2024-01-31T24:00Z becomes 2024-02-01T00:00Z.
    if (endOfDay)
        result = result.addDays(1);
    return writable(result);
}

QString format(const QDateTime &dateTime) {
    // A fixed offset of zero counts as UTC; other offsets are converted to local time and written
    // without a suffix.
    const bool utc = dateTime.timeSpec() == Qt::UTC ||
                     (dateTime.timeSpec() == Qt::OffsetFromUTC && dateTime.offsetFromUtc() == 0);
    const QDateTime shown = utc ? dateTime.toUTC() : dateTime.toLocalTime();
    const QDate d = shown.date();
    const QTime t = shown.time();
    // Zero padding gives the fixed widths that digits() reads: year 7 is written 0007.
    QString out = QStringLiteral("%1-%2-%3T%4:%5:%6.%7")
                      .arg(d.year(), 4, 10, QLatin1Char('0'))
                      .arg(d.month(), 2, 10, QLatin1Char('0'))
                      .arg(d.day(), 2, 10, QLatin1Char('0'))
                      .arg(t.hour(), 2, 10, QLatin1Char('0'))
                      .arg(t.minute(), 2, 10, QLatin1Char('0'))
                      .arg(t.second(), 2, 10, QLatin1Char('0'))
                      .arg(t.msec(), 3, 10, QLatin1Char('0'));
    if (utc)
        out += QLatin1Char('Z');
    return out;
}

} // namespace Iso8601
