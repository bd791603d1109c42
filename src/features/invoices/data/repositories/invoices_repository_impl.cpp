/*
 * Combines the back end's invoices with those still queued on this computer. Both getters ask the
 * back end first and turn its failure into a Failure without reading the queue; queuedOrNone()
 * then supplies the queued ones, and merge() removes duplicates, sorts and converts. The getters
 * capture only the remote call, so a store failure that queuedOrNone() rethrows leaves them as an
 * exception, not as a result.
 */
#include "invoices_repository_impl.h"

#include "core/errors/error_text.h"
#include "core/errors/failure_mapper.h"
#include "core/logging/log_categories.h"
#include "core/utils/capture.h"
#include "core/utils/provisional_number.h"
#include "data/services/database_service.h"
#include "features/invoices/data/datasources/invoices_local_data_source.h"
#include "features/invoices/data/datasources/invoices_remote_data_source.h"
#include "features/invoices/data/mappers/invoice_mappers.h"

#include <QHash>
#include <algorithm>
#include <vector>

InvoicesRepositoryImpl::InvoicesRepositoryImpl(InvoicesRemoteDataSource *remote,
                                               InvoicesLocalDataSource *local)
    : m_remote(remote)
    , m_local(local) {}

// The invoices still queued on this computer. When the store's file is damaged the list shows
// what the back end has, and the store's own note says why the queued ones are missing; other
// failures of the store (busy, unreadable folder) fail the list as before.
QCoro::Task<QList<InvoiceModel>> InvoicesRepositoryImpl::queuedOrNone() {
    Captured<QList<InvoiceModel>> queued = co_await capture(m_local->getPendingInvoices());
    if (queued)
        co_return queued.takeValue();
    if (!DatabaseException::isDamage(queued.error()))
        queued.rethrow();
    qCWarning(lcDb) << "the queued invoices could not be read from a damaged store; the list shows the back "
                       "end's:"
                    << errorText(queued.error());
    co_return QList<InvoiceModel>();
}

QCoro::Task<InvoicesResult> InvoicesRepositoryImpl::getInvoices(int page) {
    Captured<QList<InvoiceModel>> answer = co_await capture(m_remote->getInvoices(page));
    if (!answer)
        co_return InvoicesResult(FailureMapper::fromException(answer.error()));
    const QList<InvoiceModel> remote = answer.takeValue();
    const QList<InvoiceModel> queued = co_await queuedOrNone();
    co_return InvoicesResult(merge(remote, queued));
}

QCoro::Task<InvoicesPageResult> InvoicesRepositoryImpl::getInvoicesPage(int page) {
    Captured<QList<InvoiceModel>> answer = co_await capture(m_remote->getInvoices(page));
    if (!answer)
        co_return InvoicesPageResult(FailureMapper::fromException(answer.error()));
    const QList<InvoiceModel> remote = answer.takeValue();
    InvoicesPage result;
    // Counted before the merge: 20 invoices sent plus 2 new queued ones make 22 in the result, yet
    // sent stays 20.
    result.sent = remote.size();
    for (const InvoiceModel &invoice : remote)
        result.remoteIds.append(invoice.id);
    // The queue joins the first page only; on later pages the same queued invoices would appear
    // again. Those pages keep the back end's order, since only merge() sorts.
    if (page <= 1) {
        const QList<InvoiceModel> queued = co_await queuedOrNone();
        result.invoices = merge(remote, queued);
    } else {
        result.invoices.reserve(remote.size());
        for (const InvoiceModel &invoice : remote)
            result.invoices.append(InvoiceModelMapper::toEntity(invoice));
    }
    co_return InvoicesPageResult(std::move(result));
}

QList<Invoice> InvoicesRepositoryImpl::merge(const QList<InvoiceModel> &remote,
                                             const QList<InvoiceModel> &queued) {
    // Pointers into remote and queued avoid copying the models; both lists must stay unchanged
    // until the last loop has converted them.
    std::vector<const InvoiceModel *> merged;
    merged.reserve(remote.size() + queued.size());
    QHash<QString, qsizetype> position;
    position.reserve(remote.size() + queued.size());
    for (const QList<InvoiceModel> *source : {&remote, &queued}) {
        for (const InvoiceModel &invoice : *source) {
            const auto it = position.constFind(invoice.id);
            if (it != position.constEnd()) {
                // The back end's list is walked first, so a queued edit replaces the sent version
                // in its place: A, B with queued B', C gives A, B', C.
                merged[*it] = &invoice;
            } else {
                position.insert(invoice.id, qsizetype(merged.size()));
                merged.push_back(&invoice);
            }
        }
    }
    // Sort on the instants once: comparing local date-times converts them on every comparison.
    // Those made here and not sent yet come first, whatever their date.
    std::vector<std::pair<std::pair<bool, qint64>, const InvoiceModel *>> keyed;
    keyed.reserve(merged.size());
    for (const InvoiceModel *invoice : merged)
        keyed.push_back(
            {{ProvisionalNumber::isProvisional(invoice->invoiceNumber), invoice->date.toMSecsSinceEpoch()},
             invoice});
    // Descending on the pair, where true ranks above false: (false, 2000), (true, 1000), (false,
    // 3000) become (true, 1000), (false, 3000), (false, 2000). Being stable, the sort leaves equal
    // keys in merged order.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<Invoice> result;
    result.reserve(qsizetype(keyed.size()));
    for (const auto &entry : keyed)
        result.append(InvoiceModelMapper::toEntity(*entry.second));
    return result;
}
