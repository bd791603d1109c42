/*
 * Applies the receivables rules to payments in their wire form. Records are first mapped to domain
 * entities, and Receivables then decides what counts as paid and when an invoice is settled.
 * loadAll() gathers the payments for such a sum by walking the pages through paymentsPage().
 */
#include "invoice_payments.h"

#include "core/utils/every_page.h"
#include "data/services/api_service.h"
#include "features/invoices/domain/receivables.h"
#include "features/payments/data/datasources/payments_remote_data_source.h"
#include "features/payments/data/mappers/payment_mappers.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

struct PaymentsPage {
    QList<PaymentModel> records;
    QStringList ids;
    qsizetype sent = 0;
};

QCoro::Task<PaymentsPage> paymentsPage(ApiService *api, int page) {
    const QJsonArray answer = co_await api->getPayments(page);
    // One payment that does not read leaves the sum unknown: the whole walk fails.
    PaymentsPage read{PaymentsRemoteDataSourceImpl::readList(answer), {}, answer.size()};
    // The const view keeps the loop from detaching the shared list, which would copy it.
    for (const PaymentModel &payment : std::as_const(read.records))
        read.ids.append(payment.id);
    co_return read;
}

} // namespace

double InvoicePayments::paidTowards(const QString &invoiceId, const QList<PaymentModel> &payments) {
    QList<Payment> entities;
    entities.reserve(payments.size());
    for (const PaymentModel &payment : payments)
        entities.append(PaymentModelMapper::toEntity(payment));
    return Receivables::paidTowards(invoiceId, entities);
}

InvoicePayments::Standing InvoicePayments::of(const InvoiceModel &invoice,
                                              const QList<PaymentModel> &payments) {
    const double paid = paidTowards(invoice.id, payments);
    // The difference is not cut off at zero: a total of 100 with 120 paid leaves -20, which
    // cleared() is then given as it is.
    return Standing{.paid = paid, .outstanding = invoice.total - paid};
}

bool InvoicePayments::cleared(double outstanding) {
    return Receivables::isSettled(outstanding);
}

QCoro::Task<QList<PaymentModel>> InvoicePayments::loadAll(ApiService *api) {
    // The pointer is captured by value, but the service itself must live until the walk ends.
    return loadEveryPage<PaymentModel>([api](int page) { return paymentsPage(api, page); });
}
