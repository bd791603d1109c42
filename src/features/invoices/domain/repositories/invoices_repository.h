#pragma once

#include "core/errors/failures.h"
#include "core/errors/result.h"
#include "features/invoices/domain/entities/invoice.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>

using InvoicesResult = Result<QList<Invoice>>;

// One page of the back end's invoices. `invoices` are what the list shows of it; `remoteIds`
// are the ids of the back end's records on the page, in its order, and `sent` how many there
// were (what paging compares: a queued copy is not a record of the page).
struct InvoicesPage {
    QList<Invoice> invoices;
    QStringList remoteIds;
    qsizetype sent = 0;
    bool operator==(const InvoicesPage &) const = default;
};
using InvoicesPageResult = Result<InvoicesPage>;

class InvoicesRepository {
public:
    virtual ~InvoicesRepository() = default;
    // The back end's invoices with the queued ones merged in, newest first, or the failure of
    // the back-end read.
    virtual QCoro::Task<InvoicesResult> getInvoices(int page) = 0;
    // Page `page` of the list: page 1 as getInvoices (the queued invoices merged in), later
    // pages the back end's invoices of that page in its order (their queued copies, if any,
    // came with page 1). By default the page's invoices stand for the back end's records.
    virtual QCoro::Task<InvoicesPageResult> getInvoicesPage(int page);
};
