/*
 * Supplies payments from two places: a fixed demonstration pair and the queue of changes waiting
 * to be sent. Queue entries are narrowed down to payment creates with a provisional number, then
 * read from their stored JSON. Both kinds pass through PaymentModel::fromJson(). The two service
 * pointers are only borrowed and must outlive the object and its running tasks.
 */
#include "payments_local_data_source.h"

#include "core/errors/error_text.h"
#include "core/logging/log_categories.h"
#include "core/utils/capture.h"
#include "core/utils/iso8601.h"
#include "core/utils/provisional_number.h"
#include "data/services/database_service.h"
#include "data/services/sync_service.h"

#include <QJsonDocument>
#include <QJsonObject>

PaymentsLocalDataSourceImpl::PaymentsLocalDataSourceImpl(DatabaseService *database, SyncService *sync)
    : m_database(database)
    , m_sync(sync) {}

QCoro::Task<QList<PaymentModel>> PaymentsLocalDataSourceImpl::getCachedPayments() {
    co_return demoPayments();
}

QCoro::Task<QList<PaymentModel>> PaymentsLocalDataSourceImpl::getUnsentPayments() {
    // The database decides first: without one the answer is empty, even when a sync service was
    // given.
    if (!m_database)
        co_return {};
    // Only one source is read: the sync service when there is one, otherwise the database
    // directly.
    QCoro::Task<QList<SyncQueueEntry>> read =
        m_sync ? m_sync->pendingEntries() : m_database->getPendingCachedTransactions();
    const QList<SyncQueueEntry> entries = co_await read;
    QList<PaymentModel> payments;
    for (const SyncQueueEntry &entry : entries) {
        if (entry.tableName != QLatin1String("payments") || entry.operation != QLatin1String("create"))
            continue;
        // Text that does not parse raises nothing here. It becomes an empty object, whose payment
        // number then reads as an empty string.
        const QJsonObject data = QJsonDocument::fromJson(entry.data.toUtf8()).object();
        if (!ProvisionalNumber::isProvisional(data.value(QLatin1String("payment_number")).toString()))
            continue;
        // Each entry is captured on its own, so one that fails to read is logged and left out
        // while the rest still come through.
        Captured<PaymentModel> payment = captureCall([&data] { return PaymentModel::fromJson(data); });
        if (payment)
            payments.append(payment.takeValue());
        else
            qCWarning(lcDb) << "a queued payment does not read:" << errorText(payment.error());
    }
    co_return payments;
}

QList<PaymentModel> PaymentsLocalDataSourceImpl::demoPayments() {
    // Taken once, so that both payments carry the same date.
    const QString now = Iso8601::format(QDateTime::currentDateTime());
    const QJsonObject first{
        {"id", "pay-1"},
        {"payment_number", "PAY-2026-001"},
        {"type", "received"},
        {"amount", 10350.0},
        {"date", now},
        {"customer_name", QStringLiteral("شركة التقنية الحديثة")},
        {"supplier_name", QJsonValue::Null},
        {"reference", "INV-2026-001"},
        {"payment_method", "bank_transfer"},
        {"bank_account", QJsonValue::Null},
        {"check_number", QJsonValue::Null},
        {"notes", QJsonValue::Null},
        {"status", "completed"},
        {"invoice_id", "inv-1"},
    };
    const QJsonObject second{
        {"id", "pay-2"},
        {"payment_number", "PAY-2026-002"},
        {"type", "received"},
        {"amount", 2875.0},
        {"date", now},
        {"customer_name", QStringLiteral("مؤسسة البناء المتقدم")},
        {"supplier_name", QJsonValue::Null},
        {"reference", QJsonValue::Null},
        {"payment_method", "cash"},
        {"bank_account", QJsonValue::Null},
        {"check_number", QJsonValue::Null},
        {"notes", QJsonValue::Null},
        {"status", "completed"},
        {"invoice_id", "inv-2"},
    };
    return {PaymentModel::fromJson(first), PaymentModel::fromJson(second)};
}
