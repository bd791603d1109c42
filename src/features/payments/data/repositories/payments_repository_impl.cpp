#include "payments_repository_impl.h"

#include "core/errors/failure_mapper.h"
#include "core/utils/capture.h"
#include "features/payments/data/datasources/payments_remote_data_source.h"
#include "features/payments/data/mappers/payment_mappers.h"

PaymentsRepositoryImpl::PaymentsRepositoryImpl(PaymentsRemoteDataSource *remote,
                                               PaymentsLocalDataSource *local)
    : m_remote(remote)
    , m_local(local) {}

QCoro::Task<PaymentsResult> PaymentsRepositoryImpl::getPayments(int page) {
    Captured<QList<PaymentModel>> answer = co_await capture(m_remote->getPayments(page));
    if (!answer)
        co_return PaymentsResult(FailureMapper::fromException(answer.error()));
    const QList<PaymentModel> remote = answer.takeValue();
    QList<Payment> payments;
    payments.reserve(remote.size());
    for (const PaymentModel &model : std::as_const(remote))
        payments.append(PaymentModelMapper::toEntity(model));
    co_return PaymentsResult(std::move(payments));
}
