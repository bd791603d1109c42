#pragma once

#include "features/payments/domain/repositories/payments_repository.h"

class PaymentsRemoteDataSource;
class PaymentsLocalDataSource;

class PaymentsRepositoryImpl : public PaymentsRepository {
public:
    // `local` is held for the chain's shape only: its demonstration payments never stand in for
    // the back end's list, whatever the failure.
    PaymentsRepositoryImpl(PaymentsRemoteDataSource *remote, PaymentsLocalDataSource *local);

    // The back end's payments in the back end's order (neither sorted nor filtered), or
    // FailureMapper::fromException of the read's error.
    QCoro::Task<PaymentsResult> getPayments(int page) override;

private:
    PaymentsRemoteDataSource *m_remote;
    PaymentsLocalDataSource *m_local;
};
