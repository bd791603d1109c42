/*
 * Awaits one page from the API service and turns its array into models. The reading is a static
 * step of its own that needs neither the service nor a coroutine.
 */
#include "invoices_remote_data_source.h"

#include "data/models/json_fields.h"
#include "data/services/api_service.h"

InvoicesRemoteDataSourceImpl::InvoicesRemoteDataSourceImpl(ApiService *api)
    : m_api(api) {}

QCoro::Task<QList<InvoiceModel>> InvoicesRemoteDataSourceImpl::getInvoices(int page) {
    const QJsonArray elements = co_await m_api->getInvoices(page);
    co_return readList(elements);
}

QList<InvoiceModel> InvoicesRemoteDataSourceImpl::readList(const QJsonArray &elements) {
    QList<InvoiceModel> invoices;
    invoices.reserve(elements.size());
    // The first element that raises ends the loop, so callers get the full page or an exception.
    for (const QJsonValue &element : elements)
        invoices.append(
            InvoiceModel::fromJson(JsonFields::requireObject(element, QLatin1StringView("invoice"))));
    return invoices;
}
