#include "invoice_payments.h"

#include "core/utils/page_walk.h"
#include "data/services/api_service.h"
#include "features/payments/data/datasources/payments_remote_data_source.h"

#include <QJsonArray>
#include <QJsonObject>

double InvoicePayments::paidTowards(const QString &invoiceId, const QList<PaymentModel> &payments) {
    double paid = 0.0;
    for (const PaymentModel &payment : payments) {
        if (payment.invoiceId == invoiceId && payment.type == QLatin1String("received") &&
            payment.status == QLatin1String("completed"))
            paid += payment.amount;
    }
    return paid;
}

InvoicePayments::Standing InvoicePayments::of(const InvoiceModel &invoice,
                                              const QList<PaymentModel> &payments) {
    const double paid = paidTowards(invoice.id, payments);
    return Standing{.paid = paid, .outstanding = invoice.total - paid};
}

QCoro::Task<QList<PaymentModel>> InvoicePayments::loadAll(ApiService *api) {
    PageWalk walk;
    QList<PaymentModel> payments;
    while (walk.hasNext()) {
        const QJsonArray page = co_await api->getPayments(walk.nextPage());
        // One payment that does not read leaves the sum unknown: the whole walk fails.
        const QList<PaymentModel> records = PaymentsRemoteDataSourceImpl::readList(page);
        QStringList ids;
        for (const PaymentModel &payment : records)
            ids.append(payment.id);
        const QList<bool> fresh = walk.take(ids, page.size());
        payments.append(PageWalk::keep(records, fresh));
    }
    co_return payments;
}
