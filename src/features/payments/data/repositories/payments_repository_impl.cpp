/*
 * Fetches a page of payments from the remote source and returns either domain entities or a mapped
 * failure.
 */
#include "payments_repository_impl.h"

#include "core/errors/failure_mapper.h"
#include "features/payments/data/datasources/payments_remote_data_source.h"
#include "features/payments/data/mappers/payment_mappers.h"

PaymentsRepositoryImpl::PaymentsRepositoryImpl(PaymentsRemoteDataSource *remote,
                                               PaymentsLocalDataSource *local)
    : m_remote(remote)
    , m_local(local) {}

QCoro::Task<PaymentsResult> PaymentsRepositoryImpl::getPayments(int page) {
    QList<PaymentModel> remote;
    std::exception_ptr error;
    try {
        remote = co_await m_remote->getPayments(page);
    } catch (...) {
        // Catches every type, so a failed fetch comes back as a result and not as an exception.
        error = std::current_exception();
    }
    if (error)
        co_return PaymentsResult(FailureMapper::fromException(error));
    QList<Payment> payments;
    payments.reserve(remote.size());
    // The const view keeps the loop from detaching, and so copying, a shared QList.
    for (const PaymentModel &model : std::as_const(remote))
        payments.append(PaymentModelMapper::toEntity(model));
    co_return PaymentsResult(std::move(payments));
}
