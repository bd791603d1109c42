/*
 * Builds the span of days for a report, tests whether an instant falls in it, and writes it as
 * text.
 */
#include "report_period.h"

#include "core/utils/formatters.h"

ReportPeriod ReportPeriod::of(Kind kind, QDate today) {
    switch (kind) {
    case Today:
        return {Today, today, today};
    case Yesterday:
        return {Yesterday, today.addDays(-1), today.addDays(-1)};
    case ThisMonth:
        return {ThisMonth, QDate(today.year(), today.month(), 1), today};
    case ThisYear:
        return {ThisYear, QDate(today.year(), 1, 1), today};
    // A range has no days of its own here, so it starts out as today alone.
    case Range:
        break;
    }
    return {Range, today, today};
}

ReportPeriod ReportPeriod::range(QDate from, QDate to) {
    // Only two valid days are swapped; a missing one stays in place and makes isValid() false.
    if (from.isValid() && to.isValid() && to < from)
        std::swap(from, to);
    return {Range, from, to};
}

bool ReportPeriod::contains(const QDateTime &instant, const QTimeZone &zone) const {
    if (!instant.isValid())
        return false;
    // The zone decides the day: 23:30 UTC on the 1st is already the 2nd at UTC+2.
    const QDate day = instant.toTimeZone(zone).date();
    return day >= first && day <= last;
}

QString ReportPeriod::text() const {
    if (isOneDay())
        return DateFormatter::numericDay(first);
    return DateFormatter::numericDay(first) + QStringLiteral(" - ") + DateFormatter::numericDay(last);
}
