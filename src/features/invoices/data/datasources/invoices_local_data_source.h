#pragma once

#include "data/models/invoice_model.h"

#include <QCoroTask>
#include <QList>

// The invoices that wait in the local sync queue until the synchroniser has sent them.
class InvoicesLocalDataSource {
public:
    virtual ~InvoicesLocalDataSource() = default;
    // The queued creations and updates of invoices, in queue order (see QueuedInvoices).
    // A failure of the database propagates.
    virtual QCoro::Task<QList<InvoiceModel>> getPendingInvoices() = 0;
};
