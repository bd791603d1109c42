#pragma once

#include "features/invoices/domain/entities/invoice.h"
#include "features/payments/domain/entities/payment.h"
#include "report_period.h"

#include <QList>
#include <QString>
#include <QTimeZone>

// The figures of a report: a pure function of the records and the period (compute()), computed in
// the period's zone. Amounts are summed as the records carry them, never rounded.
//
// Which records count:
// - Sales, the VAT summary, the top items and the chart's bars are the invoices issued in the
//   period: every status but "draft" (not issued yet) and "cancelled" (no longer a sale).
// - The by-status block counts every invoice of the period, drafts and cancelled ones included.
// - Money is every payment of the period but a "cancelled" one; a method outside the four known
//   ones is kept under "other", so no amount goes missing from the totals.
struct ReportFigures {
    struct StatusLine {
        QString status;
        int count = 0;
        double total = 0.0;
        bool operator==(const StatusLine &) const = default;
    };
    struct MethodLine {
        QString method; // "cash", "bank_transfer", "check", "credit_card" or "other"
        int count = 0;
        double amount = 0.0;
        bool operator==(const MethodLine &) const = default;
    };
    struct VatLine {
        double rate = 0.0; // percent, as the invoices carry it
        int count = 0;
        double taxable = 0.0; // the subtotals the tax was computed on
        double vat = 0.0;
        bool operator==(const VatLine &) const = default;
    };
    struct ItemLine {
        QString description;
        qint64 quantity = 0;
        double amount = 0.0;
        bool operator==(const ItemLine &) const = default;
    };
    // One bar: an hour of the day (a one-day period) or a day.
    struct Bucket {
        int hour = -1; // 0..23 for hours, -1 for days
        QDate day;
        double sales = 0.0;    // totals of the invoices issued
        double received = 0.0; // payments received
        bool operator==(const Bucket &) const = default;
    };

    static constexpr int kTopItems = 10;

    ReportPeriod period;

    int invoiceCount = 0;
    double subtotal = 0.0;
    double vat = 0.0;
    double discount = 0.0;
    double total = 0.0;
    // draft, sent, paid, overdue, cancelled (always, in this order), then any other status met.
    QList<StatusLine> byStatus;

    // cash, bank_transfer, check, credit_card (always), then "other" when one was met.
    QList<MethodLine> received;
    QList<MethodLine> issued;
    double receivedTotal = 0.0;
    double issuedTotal = 0.0;
    double net = 0.0; // received less issued

    // By rate, lowest first.
    QList<VatLine> vatByRate;
    double taxableTotal = 0.0;

    // At most kTopItems each: by amount (then quantity), by quantity (then amount); ties by name.
    QList<ItemLine> topByAmount;
    QList<ItemLine> topByQuantity;

    // 24 hours for one day, else one bucket per day of the period.
    QList<Bucket> chart;

    static ReportFigures compute(const QList<Invoice> &invoices, const QList<Payment> &payments,
                                 const ReportPeriod &period, const QTimeZone &zone);

    // Whether a status counts as a sale, and the payment methods in their shown order.
    static bool isSale(const QString &status);
    static const QStringList &knownStatuses();
    static const QStringList &knownMethods();

    bool operator==(const ReportFigures &) const = default;
};
