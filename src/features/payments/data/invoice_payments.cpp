#include "invoice_payments.h"

#include "core/utils/page_walk.h"
#include "data/services/api_service.h"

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
        QList<PaymentModel> records;
        QStringList ids;
        for (const QJsonValue &element : page) {
            try {
                records.append(PaymentModel::fromJson(element.toObject()));
                ids.append(records.last().id);
            } catch (const std::exception &) {
                // Not a payment this screen can count.
            }
        }
        const QList<bool> fresh = walk.take(ids, page.size());
        payments.append(PageWalk::keep(records, fresh));
    }
    co_return payments;
}
