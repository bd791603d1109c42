#pragma once

#include "data/models/invoice_model.h"

#include <QCoroTask>
#include <QList>

class DatabaseService;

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
    explicit InvoicesLocalDataSourceImpl(DatabaseService *database);
    QCoro::Task<QList<InvoiceModel>> getPendingInvoices() override;

private:
    DatabaseService *m_database;
};
