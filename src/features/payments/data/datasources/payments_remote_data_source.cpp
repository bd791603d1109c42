/*
 * Fetches one page of payments as a JSON array and turns each element into a PaymentModel, keeping
 * the order.
 */
#include "payments_remote_data_source.h"

#include "data/models/json_fields.h"
#include "data/services/api_service.h"

PaymentsRemoteDataSourceImpl::PaymentsRemoteDataSourceImpl(ApiService *api)
    : m_api(api) {}

QCoro::Task<QList<PaymentModel>> PaymentsRemoteDataSourceImpl::getPayments(int page) {
    const QJsonArray elements = co_await m_api->getPayments(page);
    co_return readList(elements);
}

QList<PaymentModel> PaymentsRemoteDataSourceImpl::readList(const QJsonArray &elements) {
    QList<PaymentModel> payments;
    payments.reserve(elements.size());
    // Nothing is skipped: if one element of 20 throws, the 19 others are lost with it.
    for (const QJsonValue &element : elements)
        payments.append(
            PaymentModel::fromJson(JsonFields::requireObject(element, QLatin1StringView("payment"))));
    return payments;
}
