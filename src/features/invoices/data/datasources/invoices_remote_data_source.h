#pragma once

#include "data/models/invoice_model.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QList>

class ApiService;

// The back end's invoices.
class InvoicesRemoteDataSource {
public:
    virtual ~InvoicesRemoteDataSource() = default;
    // Page `page` (from 1) of the back end's invoices, in the back end's order. Any failure (of
    // the call or of reading one element) propagates unchanged.
    virtual QCoro::Task<QList<InvoiceModel>> getInvoices(int page) = 0;
};

class InvoicesRemoteDataSourceImpl : public InvoicesRemoteDataSource {
public:
    explicit InvoicesRemoteDataSourceImpl(ApiService *api);
    QCoro::Task<QList<InvoiceModel>> getInvoices(int page) override;

    // Every element must be an object that reads as an InvoiceModel; one that does not fails the list.
    static QList<InvoiceModel> readList(const QJsonArray &elements);

private:
    ApiService *m_api;
};
