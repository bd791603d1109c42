#pragma once

#include "data/models/payment_model.h"

#include <QCoroTask>
#include <QList>

class DatabaseService;
class SyncService;

// Payments kept on this machine: those made here while the back end could not be reached, as
// they wait in the sync queue, and two fixed demonstration payments, which the repository never
// offers in place of the back end's list (a made-up payment must never pass for the user's own).
class PaymentsLocalDataSource {
public:
    virtual ~PaymentsLocalDataSource() = default;
    virtual QCoro::Task<QList<PaymentModel>> getCachedPayments() = 0;
    // The payments made here and not sent yet (queued creates with a provisional number), oldest
    // first; entries that do not read as a payment are left out.
    virtual QCoro::Task<QList<PaymentModel>> getUnsentPayments() { co_return {}; }
};

class PaymentsLocalDataSourceImpl : public PaymentsLocalDataSource {
public:
    // Without a store there are no unsent payments. With a synchroniser the queue is read as the
    // signed-in account's.
    explicit PaymentsLocalDataSourceImpl(DatabaseService *database = nullptr, SyncService *sync = nullptr);

    // Two demonstration payments, built anew (dated now) on every call.
    QCoro::Task<QList<PaymentModel>> getCachedPayments() override;
    QCoro::Task<QList<PaymentModel>> getUnsentPayments() override;

    static QList<PaymentModel> demoPayments();

private:
    DatabaseService *m_database;
    SyncService *m_sync;
};
