#include "receivable_records.h"

#include "core/errors/app_exception.h"
#include "core/errors/failures.h"
#include "core/registry/provider_registry.h"
#include "core/utils/every_page.h"
#include "features/invoices/data/invoices_providers.h"
#include "features/invoices/domain/usecases/get_invoices_use_case.h"
#include "features/payments/data/payments_providers.h"
#include "features/payments/domain/usecases/get_payments_use_case.h"

#include <QStringList>

namespace {

// One page of a walk over every page (loadEveryPage): the records, their ids, how many were sent.
template <typename T>
struct WalkPage {
    QList<T> records;
    QStringList ids;
    qsizetype sent = 0;
};

ProviderRegistry &registryOrThrow() {
    // A walk over several pages can outlive the application around it (closed meanwhile).
    if (!ProviderRegistry::hasCurrent())
        throw AppException(QStringLiteral("The application was closed"));
    return ProviderRegistry::current();
}

// A failed page, thrown as what it was: an unreachable back end stays recognisable
// (isConnectionError), so a caller can fall back on the kept records.
[[noreturn]] void throwFailure(const Failure &failure) {
    if (failure.is<NetworkFailure>())
        throw UnreachableException(failure.message());
    throw AppException(failure.message());
}

// Their own ids mark the invoices seen, so a later page does not bring a queued invoice's older
// copy again.
QCoro::Task<WalkPage<Invoice>> invoicesPage(int page) {
    GetInvoicesUseCase *useCase = registryOrThrow().read(getInvoicesUseCaseProvider);
    GetInvoicesParams params;
    params.page = page;
    const InvoicesPageResult result = co_await useCase->page(params);
    if (result.isFailure())
        throwFailure(result.failure());
    WalkPage<Invoice> out;
    out.records = result.value().invoices;
    out.sent = result.value().sent;
    for (const Invoice &invoice : std::as_const(out.records))
        out.ids.append(invoice.id);
    co_return out;
}

QCoro::Task<WalkPage<Payment>> paymentsPage(int page) {
    GetPaymentsUseCase *useCase = registryOrThrow().read(getPaymentsUseCaseProvider);
    GetPaymentsParams params;
    params.page = page;
    const PaymentsResult result = co_await useCase->call(params);
    if (result.isFailure())
        throwFailure(result.failure());
    WalkPage<Payment> out;
    out.records = result.value();
    out.sent = out.records.size();
    for (const Payment &payment : std::as_const(out.records))
        out.ids.append(payment.id);
    co_return out;
}

} // namespace

namespace ReceivableRecords {

QCoro::Task<QList<Invoice>> everyInvoice() {
    co_return co_await loadEveryPage<Invoice>(&invoicesPage);
}

QCoro::Task<QList<Payment>> everyPayment() {
    co_return co_await loadEveryPage<Payment>(&paymentsPage);
}

} // namespace ReceivableRecords
