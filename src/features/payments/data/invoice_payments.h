#pragma once

#include "data/models/invoice_model.h"
#include "data/models/payment_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>

class ApiService;

// What has been paid towards an invoice: the completed received payments that name it by
// `invoice_id`. What is left is the invoice's total less that; an amount within half a cent of
// zero (or below it) leaves nothing to pay.
class InvoicePayments {
public:
    static constexpr double kHalfCent = 0.005;

    struct Standing {
        double paid = 0.0;
        double outstanding = 0.0;
    };

    static double paidTowards(const QString &invoiceId, const QList<PaymentModel> &payments);
    static Standing of(const InvoiceModel &invoice, const QList<PaymentModel> &payments);
    static bool cleared(double outstanding) { return outstanding <= kHalfCent; }

    // Every payment the back end holds, page after page as the lists walk them. A failed page, or
    // an element that does not read as a payment, fails all.
    static QCoro::Task<QList<PaymentModel>> loadAll(ApiService *api);
};
