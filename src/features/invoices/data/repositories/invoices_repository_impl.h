#pragma once

#include "features/invoices/domain/repositories/invoices_repository.h"

#include "data/models/invoice_model.h"

class InvoicesRemoteDataSource;
class InvoicesLocalDataSource;

class InvoicesRepositoryImpl : public InvoicesRepository {
public:
    InvoicesRepositoryImpl(InvoicesRemoteDataSource *remote, InvoicesLocalDataSource *local);

    // A failed back-end read gives its failure and the queue is not read; a failed queue read
    // propagates as an error.
    QCoro::Task<InvoicesResult> getInvoices(int page) override;
    // Page 1 is getInvoices's list; later pages are the back end's page alone (the queue was
    // merged in with page 1). Every page carries the back end's ids.
    QCoro::Task<InvoicesPageResult> getInvoicesPage(int page) override;

    // Merge by id (first-seen order; a queued invoice replaces a remote or earlier queued one in
    // place), then newest date first, then the domain form.
    static QList<Invoice> merge(const QList<InvoiceModel> &remote, const QList<InvoiceModel> &queued);

private:
    QCoro::Task<QList<InvoiceModel>> queuedOrNone();

    InvoicesRemoteDataSource *m_remote;
    InvoicesLocalDataSource *m_local;
};
