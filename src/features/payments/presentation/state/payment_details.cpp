/*
 * Loads one payment for its details screen, looking first among the records not sent yet and
 * asking the API only when it is not there. Either way the result lands in m_payment, and m_unsent
 * remembers where it came from, which later decides how removal() deletes it. The screen may be
 * destroyed during any wait in load(), so members are touched only after the guard has been tested
 * again.
 */
#include "payment_details.h"

#include "core/registry/provider_registry.h"
#include "core/utils/formatters.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/api_service.h"
#include "features/payments/data/payments_providers.h"
#include "features/payments/presentation/state/payments_list.h"

#include <QJsonObject>

namespace {

// The id is taken by value so that the coroutine keeps its own copy while it waits. A failed
// request and an answer that does not parse both leave through this one task, so a single capture
// handles them.
QCoro::Task<PaymentModel> fetch(ApiService *api, QString id) {
    const QJsonObject answer = co_await api->getPayment(id);
    co_return PaymentModel::fromJson(answer);
}

} // namespace

PaymentDetails::PaymentDetails(QObject *parent)
    : RecordScreenState(parent) {}

QString PaymentDetails::amountText(double amount) {
    // QString::number ignores the user's locale: 1234.5 gives "1234.50", with a point and no
    // grouping.
    return QString::number(amount, 'f', 2);
}

QVariantMap PaymentDetails::toMap(const PaymentModel &p) {
    QVariantMap map{
        {QStringLiteral("id"), p.id},
        {QStringLiteral("paymentNumber"), p.paymentNumber},
        {QStringLiteral("received"), p.type == QLatin1StringView("received")},
        {QStringLiteral("amountText"), amountText(p.amount)},
        {QStringLiteral("dateText"), DateFormatter::numericDay(p.date.toLocalTime().date())},
        {QStringLiteral("paymentMethod"), p.paymentMethod},
        {QStringLiteral("status"), p.status},
    };
    const std::pair<const char *, const std::optional<QString> *> optionals[] = {
        {"customerName", &p.customerName}, {"supplierName", &p.supplierName}, {"reference", &p.reference},
        {"bankAccount", &p.bankAccount},   {"checkNumber", &p.checkNumber},   {"notes", &p.notes},
        {"paysInvoice", &p.invoiceId},
    };
    for (const auto &[key, value] : optionals) {
        // An absent field gets no key at all, while a present but empty text is still inserted.
        if (*value)
            map.insert(QString::fromLatin1(key), **value);
    }
    return map;
}

// A failed load shows the failure with a retry; no stand-in payment is ever shown under the
// requested id.
QCoro::Task<> PaymentDetails::load() {
    QPointer<ScreenState> self = guard();
    // A reload drops the previous payment first, so it cannot stay on screen beside a failure.
    if (m_payment) {
        m_payment.reset();
        emit recordChanged();
    }
    setLoading();
    // One made here and not sent yet is shown as kept; the back end does not know it.
    QCoro::Task<std::optional<QJsonObject>> reading = unsentRecord(QStringLiteral("payments"), recordId());
    const std::optional<QJsonObject> unsent = co_await std::move(reading);
    if (!self)
        co_return;
    // Written on each load that gets this far, so a payment sent since the last load loses its
    // mark.
    m_unsent = unsent.has_value();
    if (unsent) {
        m_payment = PaymentModel::fromJson(*unsent);
        emit recordChanged();
        setPhase(Ready);
        co_return;
    }
    ApiService *api = ProviderRegistry::current().read(apiServiceProvider);
    Captured<PaymentModel> answer = co_await capture(fetch(api, recordId()));
    if (!self)
        co_return;
    if (!answer) {
        failLoad(answer.error());
        co_return;
    }
    // The record is stored and announced before the phase turns Ready, so whoever reacts to Ready
    // finds it in place.
    m_payment = answer.takeValue();
    emit recordChanged();
    setPhase(Ready);
}

std::optional<RecordScreenState::Removal> PaymentDetails::removal() {
    if (!m_payment)
        return std::nullopt;
    ProviderRegistry &registry = ProviderRegistry::current();
    ApiService *api = registry.read(apiServiceProvider);
    PaymentsListWatch *watch = registry.read(paymentsListProvider);
    // A copy, because the callback and the Removal may outlive m_payment, which clearRecord()
    // resets.
    const QString id = m_payment->id;
    // For a sent payment deletePayment is called right here, while the Removal is being built, so
    // removal() is no harmless query. For an unsent one the call is only wrapped in a function and
    // handed over.
    QCoro::Task<> request =
        m_unsent ? keptHereOnly(QStringLiteral("payments"), id, [api, id] { return api->deletePayment(id); })
                 : api->deletePayment(id);
    return Removal{QStringLiteral("payments"), id, std::move(request), QStringLiteral("payment_deleted"),
                   [watch] { watch->markStale(); }};
}
