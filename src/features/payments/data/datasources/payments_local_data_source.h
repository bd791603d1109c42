#pragma once

#include "data/models/payment_model.h"

#include <QCoroTask>
#include <QList>

// Payments kept on this machine. The product keeps none: the only implementation hands out two
// fixed demonstration payments, which the repository never offers in place of the back end's
// list (a made-up payment must never pass for the user's own).
class PaymentsLocalDataSource {
public:
    virtual ~PaymentsLocalDataSource() = default;
    virtual QCoro::Task<QList<PaymentModel>> getCachedPayments() = 0;
};

class PaymentsLocalDataSourceImpl : public PaymentsLocalDataSource {
public:
    // Two demonstration payments, built anew (dated now) on every call.
    QCoro::Task<QList<PaymentModel>> getCachedPayments() override;

    static QList<PaymentModel> demoPayments();
};
