/*
 * Answers a page of payments from the back end and, on the first page, puts the payments still
 * waiting to be sent above it. The remote answer decides success or failure; the local part can
 * only add rows.
 */
#include "payments_repository_impl.h"

#include "core/errors/error_text.h"
#include "core/errors/failure_mapper.h"
#include "core/logging/log_categories.h"
#include "core/utils/capture.h"
#include "features/payments/data/datasources/payments_local_data_source.h"
#include "features/payments/data/datasources/payments_remote_data_source.h"
#include "features/payments/data/mappers/payment_mappers.h"

#include <QSet>

PaymentsRepositoryImpl::PaymentsRepositoryImpl(PaymentsRemoteDataSource *remote,
                                               PaymentsLocalDataSource *local)
    : m_remote(remote)
    , m_local(local) {}

QCoro::Task<PaymentsResult> PaymentsRepositoryImpl::getPayments(int page) {
    Captured<QList<PaymentModel>> answer = co_await capture(m_remote->getPayments(page));
    // A failed remote call ends here, before the queue is read, so unsent payments are not shown
    // on their own.
    if (!answer)
        co_return PaymentsResult(FailureMapper::fromException(answer.error()));
    const QList<PaymentModel> remote = answer.takeValue();
    QList<Payment> payments;
    // Only the first page takes them; otherwise they would show again on every later page.
    if (page <= 1 && m_local) {
        // One the back end holds already (its answer was lost) shows as the back end has it.
        QSet<QString> remoteIds;
        for (const PaymentModel &model : remote)
            remoteIds.insert(model.id);
        Captured<QList<PaymentModel>> unsent = co_await capture(m_local->getUnsentPayments());
        if (!unsent)
            qCWarning(lcDb) << "the unsent payments could not be read:" << errorText(unsent.error());
        const QList<PaymentModel> kept = unsent ? unsent.takeValue() : QList<PaymentModel>();
        // The queue runs oldest first, so it is walked backwards: A, B, C are shown as C, B, A,
        // followed by the remote page in its own order.
        for (auto it = kept.crbegin(); it != kept.crend(); ++it) {
            if (!remoteIds.contains(it->id))
                payments.append(PaymentModelMapper::toEntity(*it));
        }
    }
    payments.reserve(payments.size() + remote.size());
    for (const PaymentModel &model : std::as_const(remote))
        payments.append(PaymentModelMapper::toEntity(model));
    co_return PaymentsResult(std::move(payments));
}
