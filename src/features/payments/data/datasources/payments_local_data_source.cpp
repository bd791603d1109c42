/*
 * Builds two fixed sample payments in memory and reads no storage. getCachedPayments() is a
 * coroutine only to satisfy the interface: it has nothing to wait for and returns the list from
 * demoPayments(). The samples are written as JSON and read by PaymentModel::fromJson(), the same
 * reader that the back end's payments go through.
 */
#include "payments_local_data_source.h"

#include "core/utils/iso8601.h"

#include <QJsonObject>

QCoro::Task<QList<PaymentModel>> PaymentsLocalDataSourceImpl::getCachedPayments() {
    co_return demoPayments();
}

QList<PaymentModel> PaymentsLocalDataSourceImpl::demoPayments() {
    // Taken once, so both payments carry exactly the same date.
    const QString now = Iso8601::format(QDateTime::currentDateTime());
    // Absent values are written as explicit nulls, so the key is present in the object.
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
