#pragma once

#include "core/errors/failures.h"
#include "core/errors/result.h"
#include "features/payments/domain/entities/payment.h"

#include <QCoroTask>
#include <QList>

using PaymentsResult = Result<QList<Payment>>;

class PaymentsRepository {
public:
    virtual ~PaymentsRepository() = default;
    // The back end's payments in its order, or the failure of the read.
    virtual QCoro::Task<PaymentsResult> getPayments(int page) = 0;
};
