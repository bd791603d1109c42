/*
 * Awaits the pending entries of the sync queue, turns each into a JSON row and lets QueuedInvoices
 * pick out and read the invoices.
 */
#include "invoices_local_data_source.h"

#include "data/services/database_service.h"
#include "features/invoices/data/datasources/queued_invoices.h"

InvoicesLocalDataSourceImpl::InvoicesLocalDataSourceImpl(DatabaseService *database)
    : m_database(database) {}

QCoro::Task<QList<InvoiceModel>> InvoicesLocalDataSourceImpl::getPendingInvoices() {
    const QList<SyncQueueEntry> entries = co_await m_database->getPendingCachedTransactions();
    QList<QJsonObject> rows;
    rows.reserve(entries.size());
    // Entries of every table are passed on, in order; the filtering by table and operation happens
    // in fromRows.
    for (const SyncQueueEntry &entry : entries)
        rows.append(entry.toJson());
    co_return QueuedInvoices::fromRows(rows);
}
