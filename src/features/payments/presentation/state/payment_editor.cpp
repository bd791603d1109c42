#include "payment_editor.h"

#include "core/errors/error_text.h"
#include "core/localization/app_localizations.h"
#include "core/registry/provider_registry.h"
#include "core/utils/capture.h"
#include "core/utils/formatters.h"
#include "core/utils/iso8601.h"
#include "core/utils/number_text.h"
#include "data/loaders/test_data_loader.h"
#include "data/models/json_fields.h"
#include "data/services/api_service.h"
#include "features/payments/data/payments_providers.h"
#include "features/payments/presentation/state/payments_list.h"

#include <QJsonDocument>
#include <QPointer>
#include <algorithm>

namespace {

class PaymentSave : public EditorSave {
public:
    PaymentSave(PaymentEditor::Form form, PaymentsListWatch *watch)
        : m_form(std::move(form))
        , m_watch(watch) {}

    QCoro::Task<QJsonObject> send(ApiService *api) override {
        // An amount that does not read throws here, before anything is sent.
        const QCborMap body = PaymentEditor::payload(m_form);
        return api->createPayment(body);
    }
    EditorQueueEntry queueEntry(const QJsonObject &answer) const override {
        return EditorQueueEntry{
            .operation = QStringLiteral("create"),
            .table = QStringLiteral("payments"),
            .recordId =
                EditorState::recordId(answer, PaymentEditor::kRecordIdKeys, EditorState::nowMillisText()),
            .data = QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)),
        };
    }
    void markListStale() const override {
        if (m_watch)
            m_watch->markStale();
    }

private:
    const PaymentEditor::Form m_form;
    PaymentsListWatch *const m_watch;
};

} // namespace

PaymentEditor::PaymentEditor(QObject *parent)
    : EditorState(parent) {}

PaymentEditor::~PaymentEditor() = default;

QCoro::Task<> PaymentEditor::load() {
    QPointer<ScreenState> self = guard();
    Captured<QList<CustomerModel>> customers = co_await capture(TestDataLoader::loadCustomers());
    if (!self)
        co_return;
    // Without customers to offer the form still works.
    if (customers) {
        m_customers = customers.takeValue();
        emit customersChanged();
    }
    setPhase(Ready);
}

QString PaymentEditor::dateText() const {
    return DateFormatter::numericDay(m_date.toLocalTime().date());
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

bool PaymentEditor::amountNotFinite() const {
    return NumberText::notFinite(m_amountText);
}

bool PaymentEditor::validate() {
    m_amountMissing = m_amountText.isEmpty();
    emit changed();
    return !m_amountMissing && !amountNotFinite();
}

std::unique_ptr<EditorSave> PaymentEditor::prepareSave() const {
    PaymentsListWatch *watch =
        ProviderRegistry::hasCurrent() ? ProviderRegistry::current().read(paymentsListProvider) : nullptr;
    return std::make_unique<PaymentSave>(form(), watch);
}

QString PaymentEditor::savedText() const {
    return AppLocalizations::instance()->translate(QStringLiteral("payment_created"));
}

QString PaymentEditor::failureText(const std::exception_ptr &error) const {
    return QStringLiteral("Error: ") +
           (ApiService::isConnectionError(error) ? connectionErrorText() : errorText(error));
}
