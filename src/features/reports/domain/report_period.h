#pragma once

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

// The days a report covers: whole local calendar days from `first` to `last`, both included.
// "This month" and "this year" end today: a report shows what has happened, not empty days ahead.
struct ReportPeriod {
    enum Kind { Today, Yesterday, ThisMonth, ThisYear, Range };

    Kind kind = Today;
    QDate first;
    QDate last;

    // The period of `kind` around `today` (the zone's calendar day now). A range is given by its
    // days; given backwards, they are swapped.
    static ReportPeriod of(Kind kind, QDate today);
    static ReportPeriod range(QDate from, QDate to);

    bool isValid() const { return first.isValid() && last.isValid() && first <= last; }
    // One day: the chart counts hours instead of days.
    bool isOneDay() const { return first == last; }
    qint64 dayCount() const { return isValid() ? first.daysTo(last) + 1 : 0; }
    // Whether the instant falls on one of the period's days in `zone`.
    bool contains(const QDateTime &instant, const QTimeZone &zone) const;
    // "5/1/2026", or "1/1/2026 - 5/1/2026" for more than one day.
    QString text() const;

    bool operator==(const ReportPeriod &) const = default;
};
