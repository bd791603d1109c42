#pragma once

#include "core/errors/failures.h"
#include "core/errors/result.h"
#include "features/invoices/domain/entities/invoice.h"

#include <QCoroTask>
#include <QList>

using InvoicesResult = Result<QList<Invoice>>;

class InvoicesRepository {
public:
    virtual ~InvoicesRepository() = default;
    // The back end's invoices with the queued ones merged in, newest first, or the failure of
    // the back-end read.
    virtual QCoro::Task<InvoicesResult> getInvoices(int page) = 0;
};
