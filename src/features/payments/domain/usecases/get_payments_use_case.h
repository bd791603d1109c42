#pragma once

#include "core/usecases/use_case.h"
#include "features/payments/domain/repositories/payments_repository.h"

// The payments list asks for page 1, then the next ones; the page is all that travels on.
struct GetPaymentsParams {
    int page = 1;
};

class GetPaymentsUseCase : public UseCase<PaymentsResult, GetPaymentsParams> {
public:
    explicit GetPaymentsUseCase(PaymentsRepository *repository)
        : m_repository(repository) {}
    QCoro::Task<PaymentsResult> call(GetPaymentsParams params) override {
        return m_repository->getPayments(params.page);
    }

private:
    PaymentsRepository *m_repository;
};
