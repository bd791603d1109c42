#include "payment_details.h"

#include "core/errors/error_text.h"
#include "core/registry/provider_registry.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/api_service.h"
#include "data/services/sync_service.h"
#include "features/payments/data/payments_providers.h"
#include "features/payments/presentation/state/payments_list.h"

#include <QJsonObject>

PaymentDetails::PaymentDetails(QObject *parent)
    : ScreenState(parent) {}

void PaymentDetails::setPaymentId(const QString &id) {
    if (id == m_paymentId)
        return;
    m_paymentId = id;
    emit paymentIdChanged();
}

QString PaymentDetails::dayText(const QDateTime &date) {
    const QDate day = date.toLocalTime().date();
    return QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year());
}

QString PaymentDetails::amountText(double amount) {
    return QString::number(amount, 'f', 2);
}

QVariantMap PaymentDetails::toMap(const PaymentModel &p) {
    QVariantMap map{
        {QStringLiteral("id"), p.id},
        {QStringLiteral("paymentNumber"), p.paymentNumber},
        {QStringLiteral("received"), p.type == QLatin1StringView("received")},
        {QStringLiteral("amountText"), amountText(p.amount)},
        {QStringLiteral("dateText"), dayText(p.date)},
        {QStringLiteral("paymentMethod"), p.paymentMethod},
        {QStringLiteral("status"), p.status},
    };
    const std::pair<const char *, const std::optional<QString> *> optionals[] = {
        {"customerName", &p.customerName}, {"supplierName", &p.supplierName}, {"reference", &p.reference},
        {"bankAccount", &p.bankAccount},   {"checkNumber", &p.checkNumber},   {"notes", &p.notes},
    };
    for (const auto &[key, value] : optionals) {
        if (*value)
            map.insert(QString::fromLatin1(key), **value);
    }
    return map;
}

QVariantMap PaymentDetails::paymentMap() const {
    return m_payment ? toMap(*m_payment) : QVariantMap();
}

// A failed load shows the failure with a retry; no stand-in payment is ever shown under the
// requested id.
QCoro::Task<> PaymentDetails::load() {
    QPointer<ScreenState> self = guard();
    if (m_payment) {
        m_payment.reset();
        emit paymentChanged();
    }
    setLoading();
    ApiService *api = ProviderRegistry::current().read(apiServiceProvider);
    std::optional<PaymentModel> loaded;
    std::exception_ptr error;
    try {
        const QJsonObject answer = co_await api->getPayment(m_paymentId);
        loaded = PaymentModel::fromJson(answer);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error) {
        setError(errorText(error));
        co_return;
    }
    m_payment = std::move(loaded);
    emit paymentChanged();
    setPhase(Ready);
}

void PaymentDetails::deletePayment() {
    deletePaymentAndWait();
}

QCoro::Task<bool> PaymentDetails::deletePaymentAndWait() {
    if (!m_payment || m_deleting)
        co_return false;
    QPointer<PaymentDetails> self(this);
    const QString id = m_payment->id;
    ProviderRegistry &registry = ProviderRegistry::current();
    ApiService *api = registry.read(apiServiceProvider);
    PaymentsListWatch *watch = registry.read(paymentsListProvider);
    SyncService *sync = registry.read(syncServiceProvider);
    m_deleting = true;
    emit deletingChanged();
    std::exception_ptr error;
    try {
        co_await api->deletePayment(id);
        QCoro::Task<> settled = sync->settle(QStringLiteral("payments"), id, std::nullopt);
        co_await settled;
    } catch (...) {
        error = std::current_exception();
    }
    // The list learns of the deletion even when this screen has gone meanwhile.
    if (!error)
        watch->markStale();
    if (!self)
        co_return !error;
    m_deleting = false;
    emit deletingChanged();
    if (error) {
        emit deleteFailed(errorText(error));
        co_return false;
    }
    emit deleted();
    co_return true;
}
