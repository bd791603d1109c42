#pragma once

#include "data/models/payment_model.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QList>

class ApiService;

// The back end's payments.
class PaymentsRemoteDataSource {
public:
    virtual ~PaymentsRemoteDataSource() = default;
    // Page `page` (from 1) of the back end's payments, in the back end's order. Any failure (of
    // the call or of reading one element) propagates unchanged.
    virtual QCoro::Task<QList<PaymentModel>> getPayments(int page) = 0;
};

class PaymentsRemoteDataSourceImpl : public PaymentsRemoteDataSource {
public:
    explicit PaymentsRemoteDataSourceImpl(ApiService *api);
    QCoro::Task<QList<PaymentModel>> getPayments(int page) override;

    // Every element must be an object that reads as a PaymentModel; one that does not fails the list.
    static QList<PaymentModel> readList(const QJsonArray &elements);

private:
    ApiService *m_api;
};
