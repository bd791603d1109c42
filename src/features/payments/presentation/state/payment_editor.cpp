#include "payment_editor.h"

#include "core/errors/error_text.h"
#include "core/localization/app_localizations.h"
#include "core/logging/log_categories.h"
#include "core/registry/provider_registry.h"
#include "core/utils/iso8601.h"
#include "core/utils/number_text.h"
#include "data/loaders/test_data_loader.h"
#include "data/models/json_fields.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/api_service.h"
#include "data/services/sync_service.h"
#include "features/payments/data/payments_providers.h"
#include "features/payments/presentation/state/payments_list.h"

#include <QJsonDocument>
#include <QPointer>
#include <algorithm>

PaymentEditor::PaymentEditor(QObject *parent)
    : QObject(parent) {}

void PaymentEditor::componentComplete() {
    loadCustomers();
}

QCoro::Task<> PaymentEditor::loadCustomers() {
    QPointer<PaymentEditor> self(this);
    QList<CustomerModel> customers;
    try {
        customers = co_await TestDataLoader::loadCustomers();
    } catch (...) {
        // No customers to offer; the form works without them.
        co_return;
    }
    if (!self)
        co_return;
    m_customers = std::move(customers);
    emit customersChanged();
}

QString PaymentEditor::dateText() const {
    const QDate d = m_date.toLocalTime().date();
    return QStringLiteral("%1/%2/%3").arg(d.day()).arg(d.month()).arg(d.year());
}

QStringList PaymentEditor::customerLabels() const {
    QStringList labels;
    labels.reserve(m_customers.size());
    for (const CustomerModel &customer : m_customers)
        labels.append(customer.custName() + QStringLiteral(" (") + QString::number(customer.custID()) +
                      QLatin1Char(')'));
    return labels;
}

void PaymentEditor::pickDay(QDate day) {
    if (!day.isValid() || day < firstDay() || day > lastDay())
        return;
    m_date = QDateTime(day, QTime(0, 0), Qt::LocalTime);
    emit changed();
}

QDate PaymentEditor::pickerStartDay() const {
    return std::clamp(day(), firstDay(), lastDay());
}

QVariantList PaymentEditor::pickerStartParts() const {
    const QDate start = pickerStartDay();
    return {start.year(), start.month(), start.day()};
}

void PaymentEditor::selectCustomer(int index) {
    if (index < 0 || index >= m_customers.size()) {
        m_selectedCustomer = -1;
        emit changed();
        return;
    }
    const CustomerModel &customer = m_customers.at(index);
    m_selectedCustomer = index;
    m_customerName = customer.custName();
    m_reference = QStringLiteral("Balance: ") + NumberText::fixed(customer.custBalance(), 2);
    emit changed();
}

PaymentEditor::Form PaymentEditor::form() const {
    return Form{
        .type = m_paymentType,
        .amountText = m_amountText,
        .date = m_date,
        .paymentMethod = m_paymentMethod,
        .customerName = m_customerName,
        .supplierName = m_supplierName,
        .reference = m_reference,
        .bankAccount = m_bankAccount,
        .checkNumber = m_checkNumber,
        .notes = m_notes,
    };
}

QCborMap PaymentEditor::payload(const Form &form) {
    const std::optional<double> amount = NumberText::parseReal(form.amountText);
    if (!amount)
        throw JsonFormatError(QStringLiteral("Invalid double: %1").arg(form.amountText));
    QCborMap body{
        {QStringLiteral("type"), form.type},
        {QStringLiteral("amount"), *amount},
        {QStringLiteral("date"), Iso8601::format(form.date.toUTC())},
        {QStringLiteral("payment_method"), form.paymentMethod},
        {QStringLiteral("status"), QStringLiteral("completed")},
    };
    const std::pair<const char *, const QString *> texts[] = {
        {"customer_name", &form.customerName}, {"supplier_name", &form.supplierName},
        {"reference", &form.reference},        {"bank_account", &form.bankAccount},
        {"check_number", &form.checkNumber},   {"notes", &form.notes},
    };
    for (const auto &[key, text] : texts) {
        if (!text->isEmpty())
            body.insert(QString::fromLatin1(key), *text);
    }
    return body;
}

QString PaymentEditor::recordId(const QJsonObject &answer, qint64 nowMs) {
    for (const char *key : {"id", "payment_id", "number"}) {
        const QJsonValue value = answer.value(QLatin1StringView(key));
        if (value.isUndefined() || value.isNull())
            continue;
        const QString text = NumberText::jsonText(value).value_or(QString());
        if (!text.isEmpty())
            return text;
        break;
    }
    return QString::number(nowMs);
}

bool PaymentEditor::amountNotFinite() const {
    return NumberText::notFinite(m_amountText);
}

void PaymentEditor::save() {
    saveAndWait();
}

QCoro::Task<bool> PaymentEditor::saveAndWait() {
    if (m_saving)
        co_return false;
    m_amountMissing = m_amountText.isEmpty();
    emit changed();
    if (m_amountMissing || amountNotFinite())
        co_return false;
    QPointer<PaymentEditor> self(this);
    m_saving = true;
    emit savingChanged();

    // Everything the save needs after the screen may have gone is taken now.
    ProviderRegistry &registry = ProviderRegistry::current();
    ApiService *api = registry.read(apiServiceProvider);
    SyncService *sync = registry.read(syncServiceProvider);
    PaymentsListWatch *watch = registry.read(paymentsListProvider);
    const Form typed = form();

    std::exception_ptr error;
    bool accepted = false;
    try {
        const QCborMap body = payload(typed);
        QCoro::Task<QJsonObject> created = api->createPayment(body);
        const QJsonObject answer = co_await created;
        accepted = true;
        const QString id = recordId(answer, QDateTime::currentMSecsSinceEpoch());
        const QString data = QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
        const QString operation = QStringLiteral("create");
        const QString table = QStringLiteral("payments");
        QCoro::Task<> queued = sync->enqueue(operation, table, id, data);
        co_await queued;
    } catch (...) {
        error = std::current_exception();
    }
    const ApiService::WriteOutcome outcome =
        accepted ? ApiService::WriteOutcome::applied
                 : (error ? ApiService::writeOutcomeOf(error) : ApiService::WriteOutcome::notApplied);
    if (error && outcome != ApiService::WriteOutcome::notApplied) {
        // The back end holds the payment, or may: saving again could make a second one. The list
        // reloads to show what the back end holds.
        qCWarning(lcUi) << "a sent payment was not queued:" << errorText(error);
        watch->markStale();
        if (!self)
            co_return false;
        emit closedWithWarning(
            outcome == ApiService::WriteOutcome::applied
                ? savedButNotKeptText(error)
                : AppLocalizations::instance()->translate(QStringLiteral("may_have_been_saved")));
        m_saving = false;
        emit savingChanged();
        co_return false;
    }
    if (!self)
        co_return !error;
    if (error) {
        const QString reason =
            ApiService::isConnectionError(error)
                ? AppLocalizations::instance()->translate(QStringLiteral("connection_error"))
                : errorText(error);
        emit saveFailed(QStringLiteral("Error: ") + reason);
    } else {
        watch->markStale();
        emit saved();
    }
    m_saving = false;
    emit savingChanged();
    co_return !error;
}
