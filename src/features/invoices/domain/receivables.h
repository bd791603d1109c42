#pragma once

#include "features/invoices/domain/entities/invoice.h"
#include "features/payments/domain/entities/payment.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <array>

// What customers owe on their invoices, from the invoices and payments loaded: pure rules, no I/O.
//
// An invoice is owed once issued and until settled: drafts, cancelled and paid invoices owe
// nothing. What it still owes is its total less the completed received payments that name it
// (`invoice_id`); within half a cent of zero (or below) it is settled. Open invoices are aged by
// their due date's local calendar day against today's: not due yet, 1–30, 31–60, 61–90 and over
// 90 days past due.
namespace Receivables {

// Half a cent: what is left below it is settled.
inline constexpr double kHalfCent = 0.005;

enum class Bucket { NotDue, Days1To30, Days31To60, Days61To90, Over90 };
inline constexpr int kBucketCount = 5;

// The completed received payments whose invoice_id is `invoiceId`, summed.
double paidTowards(const QString &invoiceId, const QList<Payment> &payments);
// Nothing left to pay (within half a cent), or paid beyond the total.
bool isSettled(double outstanding);
// Whether an invoice of this status can be owed: neither a draft nor cancelled nor paid.
bool isOwedStatus(const QString &status);
// Local calendar days from the due day to `today`: 0 on the due day, negative before it.
int daysPastDue(const QDateTime &dueDate, const QDate &today);
Bucket bucketOf(int daysPastDue);
// The localization key of a bucket's label.
QString bucketKey(Bucket bucket);
// One customer's name as two records carry it: blanks around and inside folded, Latin case ignored.
bool sameCustomer(const QString &a, const QString &b);
// The name as sameCustomer compares it ("" for a blank name, which names no customer).
QString customerKey(const QString &name);

struct OpenInvoice {
    QString id;
    QString invoiceNumber;
    QDateTime dueDate;
    double total = 0;
    double paid = 0;
    double outstanding = 0;
    int daysPastDue = 0;
    Bucket bucket = Bucket::NotDue;
    bool operator==(const OpenInvoice &) const = default;
};

struct Ageing {
    // Oldest due first.
    QList<OpenInvoice> invoices;
    std::array<double, kBucketCount> outstanding{};
    std::array<int, kBucketCount> count{};
    double total = 0;

    QList<OpenInvoice> inBucket(Bucket bucket) const;
};

// The open invoices of the customer named `customerName` and their ageing on `today`.
Ageing ageing(const QString &customerName, const QList<Invoice> &invoices, const QList<Payment> &payments,
              const QDate &today);
// The ageing of every customer the invoices name, by customerKey: each what ageing() gives for
// that name, in one pass over the records (a customer named nowhere owes nothing).
QHash<QString, Ageing> ageingByCustomer(const QList<Invoice> &invoices, const QList<Payment> &payments,
                                        const QDate &today);

} // namespace Receivables
