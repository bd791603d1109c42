/*
 * Adds up invoices and payments into the figures of one report. compute() first lays out the fixed
 * lines and the empty chart, then makes one pass over the invoices and one over the payments, and
 * last turns its lookup tables into sorted lists. Both passes drop records outside the period
 * before they touch the chart, because a chart bucket is found by plain index. The fixed lines
 * follow the order of knownStatuses() and knownMethods(), and values outside those lists go behind
 * them.
 */
#include "report_figures.h"

#include <QHash>
#include <QMap>
#include <algorithm>

namespace {

// Returns an index and not a reference, because appending may move the lines in memory. A status
// not met before is added at the end, so the known ones keep their places.
int indexOrAppend(QList<ReportFigures::StatusLine> &lines, const QString &status) {
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines.at(i).status == status)
            return int(i);
    lines.append({status, 0, 0.0});
    return int(lines.size() - 1);
}

QList<ReportFigures::MethodLine> emptyMethods() {
    QList<ReportFigures::MethodLine> lines;
    for (const QString &method : ReportFigures::knownMethods())
        lines.append({method, 0, 0.0});
    return lines;
}

// Needs lines made by emptyMethods(): a method's index in knownMethods() is then also its line's
// index.
void addPayment(QList<ReportFigures::MethodLine> &lines, const QString &method, double amount) {
    qsizetype at = ReportFigures::knownMethods().indexOf(method);
    if (at < 0) {
        const QString other = QStringLiteral("other");
        // With four known methods "other" belongs at index 4. The first unknown method finds 4
        // lines and appends it; the next finds 5 and reuses that line.
        at = ReportFigures::knownMethods().size();
        if (lines.size() <= at)
            lines.append({other, 0, 0.0});
    }
    ++lines[at].count;
    lines[at].amount += amount;
}

} // namespace

bool ReportFigures::isSale(const QString &status) {
    // Only these two are excluded, so a status outside knownStatuses() counts as a sale.
    return status != QLatin1StringView("draft") && status != QLatin1StringView("cancelled");
}

const QStringList &ReportFigures::knownStatuses() {
    static const QStringList statuses = {QStringLiteral("draft"), QStringLiteral("sent"),
                                         QStringLiteral("paid"), QStringLiteral("overdue"),
                                         QStringLiteral("cancelled")};
    return statuses;
}

const QStringList &ReportFigures::knownMethods() {
    static const QStringList methods = {QStringLiteral("cash"), QStringLiteral("bank_transfer"),
                                        QStringLiteral("check"), QStringLiteral("credit_card")};
    return methods;
}

ReportFigures ReportFigures::compute(const QList<Invoice> &invoices, const QList<Payment> &payments,
                                     const ReportPeriod &period, const QTimeZone &zone) {
    ReportFigures f;
    f.period = period;
    for (const QString &status : knownStatuses())
        f.byStatus.append({status, 0, 0.0});
    f.received = emptyMethods();
    f.issued = emptyMethods();
    // An invalid period still gets its zero lines, but an empty chart; the day loop and the bucket
    // index below rely on valid, ordered days.
    if (!period.isValid())
        return f;

    const bool hourly = period.isOneDay();
    if (hourly) {
        for (int h = 0; h < 24; ++h)
            f.chart.append({h, period.first, 0.0, 0.0});
    } else {
        f.chart.reserve(period.dayCount());
        for (QDate d = period.first; d <= period.last; d = d.addDays(1))
            f.chart.append({-1, d, 0.0, 0.0});
    }
    // The bucket of an instant already known to fall in the period.
    const auto bucketOf = [&](const QDateTime &local) -> Bucket & {
        // The index is not checked. In a period from the 1st to the 5th, the 3rd gives index 2; a
        // day outside the period would miss the list.
        return hourly ? f.chart[local.time().hour()] : f.chart[period.first.daysTo(local.date())];
    };

    // QMap iterates in key order, which is what puts vatByRate lowest rate first. Rates share a
    // line only when their doubles are equal.
    QMap<double, VatLine> vat;
    struct ItemSum {
        qint64 quantity = 0;
        double amount = 0.0;
    };
    QHash<QString, ItemSum> items;

    for (const Invoice &invoice : invoices) {
        if (!invoice.date.isValid())
            continue;
        // The day is taken after the conversion, since the same instant can fall on different days
        // in different zones.
        const QDateTime local = invoice.date.toTimeZone(zone);
        const QDate day = local.date();
        if (day < period.first || day > period.last)
            continue;
        // This comes before the sale check so that drafts and cancelled invoices reach their
        // status lines.
        StatusLine &line = f.byStatus[indexOrAppend(f.byStatus, invoice.status)];
        ++line.count;
        line.total += invoice.total;
        if (!isSale(invoice.status))
            continue;
        ++f.invoiceCount;
        f.subtotal += invoice.subtotal;
        f.vat += invoice.taxAmount;
        f.discount += invoice.discount;
        f.total += invoice.total;
        // A rate not met before gets a zeroed line here, whose rate must then be filled in from
        // the invoice.
        VatLine &rate = vat[invoice.taxRate];
        rate.rate = invoice.taxRate;
        ++rate.count;
        rate.taxable += invoice.subtotal;
        rate.vat += invoice.taxAmount;
        for (const InvoiceLineItem &item : invoice.items) {
            // Items are joined by description without outer spaces: "Tea " and "Tea" are one item,
            // "tea" is another.
            ItemSum &sum = items[item.description.trimmed()];
            sum.quantity += item.quantity;
            sum.amount += item.total;
        }
        bucketOf(local).sales += invoice.total;
    }

    for (const Payment &payment : payments) {
        // contains() also turns down an invalid date, so bucketOf() below gets an instant inside
        // the period.
        if (payment.status == QLatin1StringView("cancelled") || !period.contains(payment.date, zone))
            continue;
        if (payment.isReceived()) {
            addPayment(f.received, payment.paymentMethod, payment.amount);
            f.receivedTotal += payment.amount;
            bucketOf(payment.date.toTimeZone(zone)).received += payment.amount;
        } else {
            addPayment(f.issued, payment.paymentMethod, payment.amount);
            f.issuedTotal += payment.amount;
        }
    }
    f.net = f.receivedTotal - f.issuedTotal;

    for (const VatLine &line : std::as_const(vat)) {
        f.vatByRate.append(line);
        f.taxableTotal += line.taxable;
    }

    QList<ItemLine> all;
    all.reserve(items.size());
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        all.append({it.key(), it->quantity, it->amount});
    // Works on a copy, as the items are ranked twice. Only the first n places are sorted: 25 items
    // give n = 10, 3 items give n = 3.
    const auto top = [&](auto better) {
        QList<ItemLine> sorted = all;
        const qsizetype n = std::min<qsizetype>(kTopItems, sorted.size());
        std::partial_sort(sorted.begin(), sorted.begin() + n, sorted.end(), better);
        sorted.resize(n);
        return sorted;
    };
    f.topByAmount = top([](const ItemLine &a, const ItemLine &b) {
        if (a.amount != b.amount)
            return a.amount > b.amount;
        if (a.quantity != b.quantity)
            return a.quantity > b.quantity;
        // Descriptions are unique here, being the keys of the hash, so this last comparison
        // settles every tie and the result does not depend on the hash's order.
        return a.description < b.description;
    });
    f.topByQuantity = top([](const ItemLine &a, const ItemLine &b) {
        if (a.quantity != b.quantity)
            return a.quantity > b.quantity;
        if (a.amount != b.amount)
            return a.amount > b.amount;
        return a.description < b.description;
    });
    return f;
}
