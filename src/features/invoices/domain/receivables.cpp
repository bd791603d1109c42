/*
 * Works out what customers still owe by netting completed received payments against invoices and
 * ageing the remainder by due date. Both entry points first total the payments per invoice, then
 * pass each matching invoice through a filter that drops unowed statuses and settled balances and
 * assigns a bucket to the rest. Sorting and bucket sums come last, once a customer's list is
 * complete. Customers are matched by a normalised name, not by an id. No state is kept between
 * calls.
 */
#include "receivables.h"

#include <QHash>
#include <algorithm>

namespace Receivables {

namespace {
// A payment that settles part of the invoice it names.
bool counts(const Payment &payment) {
    // The invoiceId test also guards the callers, which dereference it once this returns true.
    return payment.isReceived() && payment.status == QLatin1StringView("completed") && payment.invoiceId;
}
} // namespace

double paidTowards(const QString &invoiceId, const QList<Payment> &payments) {
    double paid = 0;
    for (const Payment &payment : payments) {
        if (counts(payment) && *payment.invoiceId == invoiceId)
            paid += payment.amount;
    }
    return paid;
}

bool isSettled(double outstanding) {
    // A little room for the sums of reals (0.1 + 0.2): half a cent itself is settled.
    return outstanding <= kHalfCent + 1e-9;
}

// Exact, case-sensitive match: a status other than these three, even an unfamiliar one, counts as
// owed.
bool isOwedStatus(const QString &status) {
    return status != QLatin1StringView("draft") && status != QLatin1StringView("cancelled") &&
           status != QLatin1StringView("paid");
}

int daysPastDue(const QDateTime &dueDate, const QDate &today) {
    // The day the screens show for the instant, as the invoice's dates everywhere.
    return int(dueDate.toLocalTime().date().daysTo(today));
}

// The tests run upwards, so each needs just its upper edge: 30 gives Days1To30, 31 fails that test
// and gives Days31To60, and 91 falls through to Over90.
Bucket bucketOf(int days) {
    if (days <= 0)
        return Bucket::NotDue;
    if (days <= 30)
        return Bucket::Days1To30;
    if (days <= 60)
        return Bucket::Days31To60;
    if (days <= 90)
        return Bucket::Days61To90;
    return Bucket::Over90;
}

QString bucketKey(Bucket bucket) {
    switch (bucket) {
    case Bucket::NotDue:
        return QStringLiteral("ageing_not_due");
    case Bucket::Days1To30:
        return QStringLiteral("ageing_1_30");
    case Bucket::Days31To60:
        return QStringLiteral("ageing_31_60");
    case Bucket::Days61To90:
        return QStringLiteral("ageing_61_90");
    case Bucket::Over90:
        break;
    }
    return QStringLiteral("ageing_over_90");
}

bool sameCustomer(const QString &a, const QString &b) {
    return customerKey(a) == customerKey(b);
}

QList<OpenInvoice> Ageing::inBucket(Bucket bucket) const {
    QList<OpenInvoice> out;
    for (const OpenInvoice &invoice : invoices)
        if (invoice.bucket == bucket)
            out.append(invoice);
    return out;
}

namespace {
// Payments by the invoice they name, summed once.
QHash<QString, double> paidByInvoice(const QList<Payment> &payments) {
    QHash<QString, double> paid;
    for (const Payment &payment : payments) {
        if (counts(payment))
            paid[*payment.invoiceId] += payment.amount;
    }
    return paid;
}

// Adds the invoice to `result` when it is still owed.
void addIfOpen(Ageing &result, const Invoice &invoice, const QHash<QString, double> &paid,
               const QDate &today) {
    if (!isOwedStatus(invoice.status))
        return;
    OpenInvoice open;
    open.id = invoice.id;
    open.invoiceNumber = invoice.invoiceNumber;
    open.dueDate = invoice.dueDate;
    open.total = invoice.total;
    // An invoice no payment names is absent from the hash, and value() then gives 0.
    open.paid = paid.value(invoice.id);
    open.outstanding = invoice.total - open.paid;
    // Overpaid invoices leave here too: 120 paid on 100 gives -20, which must not reduce what the
    // customer owes on other invoices.
    if (isSettled(open.outstanding))
        return;
    open.daysPastDue = daysPastDue(invoice.dueDate, today);
    open.bucket = bucketOf(open.daysPastDue);
    result.invoices.append(open);
}

// Orders the open invoices and sums the buckets.
void finish(Ageing &result) {
    std::stable_sort(
        result.invoices.begin(), result.invoices.end(),
        [](const OpenInvoice &a, const OpenInvoice &b) { return a.daysPastDue > b.daysPastDue; });
    for (const OpenInvoice &open : std::as_const(result.invoices)) {
        // The enumerators count from 0 in order, so the bucket serves as array index; a new one
        // needs kBucketCount raised with it.
        const auto b = size_t(open.bucket);
        result.outstanding[b] += open.outstanding;
        result.count[b] += 1;
        result.total += open.outstanding;
    }
}
} // namespace

QString customerKey(const QString &name) {
    // "  ACME   Ltd " becomes "acme ltd".
    return name.simplified().toCaseFolded();
}

Ageing ageing(const QString &customerName, const QList<Invoice> &invoices, const QList<Payment> &payments,
              const QDate &today) {
    Ageing result;
    // A record without a name names no customer.
    if (customerName.simplified().isEmpty())
        return result;
    const QHash<QString, double> paid = paidByInvoice(payments);
    for (const Invoice &invoice : invoices) {
        if (sameCustomer(invoice.customerName, customerName))
            addIfOpen(result, invoice, paid, today);
    }
    // Call once per result: the sums are added to what is there, so a second call would double
    // them.
    finish(result);
    return result;
}

QHash<QString, Ageing> ageingByCustomer(const QList<Invoice> &invoices, const QList<Payment> &payments,
                                        const QDate &today) {
    const QHash<QString, double> paid = paidByInvoice(payments);
    QHash<QString, Ageing> out;
    for (const Invoice &invoice : invoices) {
        const QString key = customerKey(invoice.customerName);
        // out[key] creates the entry before the invoice is checked, so a customer whose invoices
        // are all settled still appears, with an empty ageing.
        if (!key.isEmpty())
            addIfOpen(out[key], invoice, paid, today);
    }
    for (Ageing &each : out)
        finish(each);
    return out;
}

} // namespace Receivables
