/*
 * Builds the default page from getInvoices: its invoices double as the back end's records, so
 * `sent` equals the rows shown, and a failure passes through unchanged.
 */
#include "invoices_repository.h"

QCoro::Task<InvoicesPageResult> InvoicesRepository::getInvoicesPage(int page) {
    QCoro::Task<InvoicesResult> call = getInvoices(page);
    const InvoicesResult result = co_await call;
    if (result.isFailure())
        co_return InvoicesPageResult(result.failure());
    InvoicesPage out;
    out.invoices = result.value();
    for (const Invoice &invoice : out.invoices)
        out.remoteIds.append(invoice.id);
    out.sent = out.invoices.size();
    co_return InvoicesPageResult(std::move(out));
}
