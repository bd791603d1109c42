#pragma once

#include "data/models/invoice_model.h"
#include "data/models/payment_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>

class ApiService;

// What has been paid towards an invoice, over the wire records the screens hold. The rule itself
// is the receivables' (invoices/domain/receivables.h): the completed received payments that name
// it by `invoice_id`; what is left is its total less that, and within half a cent of zero (or
// below it) nothing is left to pay.
class InvoicePayments {
public:
    struct Standing {
        double paid = 0.0;
        double outstanding = 0.0;
    };

    static double paidTowards(const QString &invoiceId, const QList<PaymentModel> &payments);
    static Standing of(const InvoiceModel &invoice, const QList<PaymentModel> &payments);
    static bool cleared(double outstanding);

    // Every payment the back end holds, page after page as the lists walk them. A failed page, or
    // an element that does not read as a payment, fails all.
    static QCoro::Task<QList<PaymentModel>> loadAll(ApiService *api);
};
