/*
 * Turns computed report figures into titled blocks of text rows in one language. build() goes
 * through the figures in a fixed order and appends one Section after another, with two private
 * helpers for the payment and item tables, while the small functions before it word the labels and
 * format the numbers. No state is kept between calls. Money totals are taken from the figures as
 * given; only counts are added up here.
 */
#include "report_sections.h"

#include "core/localization/app_localizations.h"
#include "core/utils/number_text.h"

#include <QLocale>

namespace ReportSections {

QString label(const QString &language, const QString &key) {
    return AppLocalizations::lookup(language, key).value_or(key);
}

// The known list is checked first, so free text in a record is never used as a localization key.
QString statusLabel(const QString &language, const QString &status) {
    if (ReportFigures::knownStatuses().contains(status))
        return label(language, status);
    return status;
}

// Unlike statusLabel(), which keeps an unknown value, a method outside the known list loses its
// own name here and takes the shared "other_method" text.
QString methodLabel(const QString &language, const QString &method) {
    if (ReportFigures::knownMethods().contains(method))
        return label(language, method);
    return label(language, QStringLiteral("other_method"));
}

QString amount(double value) {
    return NumberText::fixed(value, 2);
}

QString rate(double percent) {
    return QString::number(percent, 'g', QLocale::FloatingPointShortest) + QLatin1Char('%');
}

// An hour of 0 or more marks an hourly bucket, so midnight counts too: 0 gives "00:00" and 9 gives
// "09:00". A negative hour means a whole day, written day first without padding or year.
QString bucketLabel(const ReportFigures::Bucket &bucket) {
    if (bucket.hour >= 0)
        return QStringLiteral("%1:00").arg(bucket.hour, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1/%2").arg(bucket.day.day()).arg(bucket.day.month());
}

namespace {

Section methods(const QString &lang, const QString &titleKey, const QList<ReportFigures::MethodLine> &lines,
                double total) {
    Section s{label(lang, titleKey),
              {label(lang, QStringLiteral("payment_method")), label(lang, QStringLiteral("count")),
               label(lang, QStringLiteral("amount"))},
              {}};
    // The count is summed over the lines, while the money total comes from the caller. Lines of 3
    // and 2 payments end in a row with 5; with no lines the row is still written, with 0 and the
    // passed total.
    int count = 0;
    for (const ReportFigures::MethodLine &line : lines) {
        s.rows.append({methodLabel(lang, line.method), QString::number(line.count), amount(line.amount)});
        count += line.count;
    }
    s.rows.append({label(lang, QStringLiteral("total")), QString::number(count), amount(total)});
    return s;
}

// Item tables have no total row; order and descriptions stay as the figures give them.
Section items(const QString &lang, const QString &titleKey, const QList<ReportFigures::ItemLine> &lines) {
    Section s{label(lang, titleKey),
              {label(lang, QStringLiteral("item")), label(lang, QStringLiteral("quantity")),
               label(lang, QStringLiteral("amount"))},
              {}};
    for (const ReportFigures::ItemLine &line : lines)
        s.rows.append({line.description, QString::number(line.quantity), amount(line.amount)});
    return s;
}

} // namespace

QList<Section> build(const ReportFigures &f, const QString &lang) {
    QList<Section> sections;
    sections.append({label(lang, QStringLiteral("sales")),
                     {},
                     {{label(lang, QStringLiteral("invoices")), QString::number(f.invoiceCount)},
                      {label(lang, QStringLiteral("subtotal")), amount(f.subtotal)},
                      {label(lang, QStringLiteral("vat")), amount(f.vat)},
                      {label(lang, QStringLiteral("discount")), amount(f.discount)},
                      {label(lang, QStringLiteral("total_revenue")), amount(f.total)}}});

    Section status{label(lang, QStringLiteral("by_status")),
                   {label(lang, QStringLiteral("invoice_status")), label(lang, QStringLiteral("count")),
                    label(lang, QStringLiteral("total"))},
                   {}};
    for (const ReportFigures::StatusLine &line : f.byStatus)
        status.rows.append({statusLabel(lang, line.status), QString::number(line.count), amount(line.total)});
    sections.append(status);

    sections.append(methods(lang, QStringLiteral("payment_received"), f.received, f.receivedTotal));
    sections.append(methods(lang, QStringLiteral("payment_issued"), f.issued, f.issuedTotal));
    sections.append({label(lang, QStringLiteral("cash_flow")),
                     {},
                     {{label(lang, QStringLiteral("payment_received")), amount(f.receivedTotal)},
                      {label(lang, QStringLiteral("payment_issued")), amount(f.issuedTotal)},
                      {label(lang, QStringLiteral("net")), amount(f.net)}}});

    Section vat{label(lang, QStringLiteral("vat_summary")),
                {label(lang, QStringLiteral("tax_rate")), label(lang, QStringLiteral("count")),
                 label(lang, QStringLiteral("taxable_amount")), label(lang, QStringLiteral("vat"))},
                {}};
    int vatCount = 0;
    for (const ReportFigures::VatLine &line : f.vatByRate) {
        vat.rows.append(
            {rate(line.rate), QString::number(line.count), amount(line.taxable), amount(line.vat)});
        vatCount += line.count;
    }
    // The VAT cell is f.vat, the value the sales block shows as well, so the two blocks agree; the
    // rate lines are not added up for it.
    vat.rows.append({label(lang, QStringLiteral("total")), QString::number(vatCount), amount(f.taxableTotal),
                     amount(f.vat)});
    sections.append(vat);

    sections.append(items(lang, QStringLiteral("top_items_by_amount"), f.topByAmount));
    sections.append(items(lang, QStringLiteral("top_items_by_quantity"), f.topByQuantity));

    // One flag picks the title, the first heading and the row labels, so these must change
    // together. Longer periods use the ISO date, such as 2026-03-01, where bucketLabel() would
    // give "1/3" without a year.
    const bool hourly = f.period.isOneDay();
    Section chart{label(lang, hourly ? QStringLiteral("sales_per_hour") : QStringLiteral("sales_per_day")),
                  {label(lang, hourly ? QStringLiteral("hour") : QStringLiteral("date")),
                   label(lang, QStringLiteral("sales")), label(lang, QStringLiteral("payment_received"))},
                  {}};
    for (const ReportFigures::Bucket &bucket : f.chart)
        chart.rows.append({hourly ? bucketLabel(bucket) : bucket.day.toString(Qt::ISODate),
                           amount(bucket.sales), amount(bucket.received)});
    sections.append(chart);
    return sections;
}

} // namespace ReportSections
