#pragma once

#include "features/payments/domain/repositories/payments_repository.h"

class PaymentsRemoteDataSource;
class PaymentsLocalDataSource;

class PaymentsRepositoryImpl : public PaymentsRepository {
public:
    // `local`'s demonstration payments never stand in for the back end's list, whatever the
    // failure; only its unsent payments are shown.
    PaymentsRepositoryImpl(PaymentsRemoteDataSource *remote, PaymentsLocalDataSource *local);

    // The back end's payments in the back end's order (neither sorted nor filtered), or
    // FailureMapper::fromException of the read's error. The first page starts with the payments
    // made here and not sent yet, newest first (one the back end already holds shows as the back end has it).
    QCoro::Task<PaymentsResult> getPayments(int page) override;

private:
    PaymentsRemoteDataSource *m_remote;
    PaymentsLocalDataSource *m_local;
};
