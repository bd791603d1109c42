/*
 * Turns dates into Arabic text through one shared ICU formatter, and amounts into text assembled
 * by hand. The first use of the formatter pays for building it, and preparing it early is no more
 * than making that first call ahead of time. Amounts touch neither ICU nor shared state.
 */
#include "formatters.h"

#include "number_text.h"

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <QThreadPool>
#include <atomic>
#include <cmath>
#include <memory>

namespace {

QString fromUnicode(const icu::UnicodeString &text) {
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// Built once: the pattern ICU chooses for the skeleton in Arabic, formatting in UTC so the given
// calendar fields come out unchanged.
icu::SimpleDateFormat *arabicFormat() {
    // A function-local static is initialised under a lock: if the pool thread and the interface
    // thread arrive together, one builds and the other waits. A failed build is stored as null and
    // isn't tried again, so callers must check for null.
    static const std::unique_ptr<icu::SimpleDateFormat> format =
        []() -> std::unique_ptr<icu::SimpleDateFormat> {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale locale("ar");
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(locale, status));
        if (U_FAILURE(status))
            return nullptr;
        const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(u"yMMMd"), status);
        if (U_FAILURE(status))
            return nullptr;
        auto fmt = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
        if (U_FAILURE(status))
            return nullptr;
        // The formatter takes ownership of the zone. It must be UTC because formatDate passes an
        // instant computed in UTC; a local zone could move it to a neighbouring day.
        fmt->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString(u"UTC")));
        return fmt;
    }();
    return format.get();
}

} // namespace

void DateFormatter::prepare() {
    (void)arabicFormat();
}

void DateFormatter::prepareInBackground() {
    static std::atomic_bool started = false;
    // exchange returns the old value, so of several simultaneous callers just one sees false and
    // queues the job.
    if (!started.exchange(true))
        QThreadPool::globalInstance()->start(&DateFormatter::prepare);
}

QString DateFormatter::formatDate(const QDateTime &date) {
    return formatDate(date.date());
}

QString DateFormatter::formatDate(const QDate &date) {
    icu::SimpleDateFormat *fmt = arabicFormat();
    // Without a formatter the date is shown as ISO text, such as 2026-01-05; an invalid date gives
    // an empty string.
    if (!fmt || !date.isValid())
        return date.toString(Qt::ISODate);
    const double ms = double(QDateTime(date, QTime(12, 0), Qt::UTC).toMSecsSinceEpoch());
    icu::UnicodeString out;
    fmt->format(ms, out);
    return fromUnicode(out);
}

QString CurrencyFormatter::format(double amount) {
    const QString symbol = QString::fromUtf16(kSymbol);
    QString digits;
    if (std::isnan(amount)) {
        digits = QStringLiteral("NaN");
    } else if (std::isinf(amount)) {
        digits = QStringLiteral("\u221E");
    } else {
        // The sign is left out here and added in front at the end, so the grouping below counts
        // digits only.
        const QString plain = QString::number(std::fabs(amount), 'f', 2);
        const qsizetype dot = plain.indexOf(QLatin1Char('.'));
        const QString whole = plain.left(dot);
        for (qsizetype i = 0; i < whole.size(); ++i) {
            // A comma goes in wherever the number of digits still to come is a multiple of three:
            // 1234567 gets one before index 1 (6 left) and index 4 (3 left), giving 1,234,567.
            if (i > 0 && (whole.size() - i) % 3 == 0)
                digits.append(QLatin1Char(','));
            digits.append(whole.at(i));
        }
        digits.append(plain.mid(dot));
    }
    return QStringLiteral("\u200F") +
           (std::signbit(amount) && !std::isnan(amount) ? QStringLiteral("-") : QString()) + digits +
           QChar(0x00A0) + symbol;
}

Formatters::Formatters(QObject *parent)
    : QObject(parent) {}

QString Formatters::amountError(const QString &text) const {
    return NumberText::notFinite(text) ? QStringLiteral("amount_not_finite") : QString();
}

QString DateFormatter::numericDay(const QDate &day) {
    if (!day.isValid())
        return QString();
    return QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year());
}
