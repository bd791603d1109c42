#pragma once

#include "data/models/invoice_model.h"

#include <QCoroTask>
#include <QList>

class DatabaseService;
class SyncService;

// The invoices that wait in the local sync queue until the synchroniser has sent them.
class InvoicesLocalDataSource {
public:
    virtual ~InvoicesLocalDataSource() = default;
    // The queued creations and updates of invoices, in queue order (see QueuedInvoices).
    // A failure of the database propagates.
    virtual QCoro::Task<QList<InvoiceModel>> getPendingInvoices() = 0;
};

class InvoicesLocalDataSourceImpl : public InvoicesLocalDataSource {
public:
    // With `sync`, only the entries of the current books (this back end, the signed-in account).
    explicit InvoicesLocalDataSourceImpl(DatabaseService *database, SyncService *sync = nullptr);
    QCoro::Task<QList<InvoiceModel>> getPendingInvoices() override;

private:
    DatabaseService *m_database;
    SyncService *m_sync;
};
