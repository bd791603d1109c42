/*
 * Reads the queued sync entries, turns each into a JSON row and lets QueuedInvoices pick out the
 * invoices.
 */
#include "invoices_local_data_source.h"

#include "data/services/database_service.h"
#include "data/services/sync_service.h"
#include "features/invoices/data/datasources/queued_invoices.h"

InvoicesLocalDataSourceImpl::InvoicesLocalDataSourceImpl(DatabaseService *database, SyncService *sync)
    : m_database(database)
    , m_sync(sync) {}

QCoro::Task<QList<InvoiceModel>> InvoicesLocalDataSourceImpl::getPendingInvoices() {
    // m_sync may be null, as the constructor's default leaves it; the queue is then read straight
    // from m_database, which must be set.
    QCoro::Task<QList<SyncQueueEntry>> read =
        m_sync ? m_sync->pendingEntries() : m_database->getPendingCachedTransactions();
    const QList<SyncQueueEntry> entries = co_await read;
    QList<QJsonObject> rows;
    rows.reserve(entries.size());
    for (const SyncQueueEntry &entry : entries)
        rows.append(entry.toJson());
    co_return QueuedInvoices::fromRows(rows);
}
