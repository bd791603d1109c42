/*
 * Holds the form of a new payment and turns it into a save. load() fetches the customers and, when
 * an invoice is set, the invoice and its payments, from which the form is prefilled. On saving,
 * validate() checks the amount, and prepareSave() copies the form into a PaymentSave that no
 * longer depends on the editor. That object builds its body with payload(), both for sending and
 * for keeping the payment offline, and after a successful creation may also mark the invoice paid.
 */
#include "payment_editor.h"

#include "core/errors/error_text.h"
#include "core/localization/app_localizations.h"
#include "core/logging/log_categories.h"
#include "core/registry/provider_registry.h"
#include "core/utils/capture.h"
#include "core/utils/formatters.h"
#include "core/utils/iso8601.h"
#include "core/utils/number_text.h"
#include "data/loaders/test_data_loader.h"
#include "data/models/json_fields.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/api_service.h"
#include "data/services/sync_batch.h"
#include "features/invoices/data/invoices_providers.h"
#include "features/invoices/presentation/state/invoices_list.h"
#include "features/mobile_point/presentation/state/customers_list_state.h"
#include "features/payments/data/invoice_payments.h"
#include "features/payments/data/payments_providers.h"
#include "features/payments/presentation/state/payments_list.h"
#include "presentation/record_screen_state.h"
#include "presentation/transient_messenger.h"

#include <QJsonDocument>
#include <QPointer>
#include <algorithm>

namespace {

// One save of one payment. It works on its own copy of the form, so edits made on the page while
// the request runs change neither the body nor the test for a paid invoice.
class PaymentSave : public EditorSave {
public:
    PaymentSave(PaymentEditor::Form form, PaymentsListWatch *watch, InvoicesListWatch *invoices)
        : m_form(std::move(form))
        , m_watch(watch)
        , m_invoices(invoices) {}

    QCoro::Task<QJsonObject> send(ApiService *api) override {
        // An amount that does not read throws here, before anything is sent.
        const QCborMap body = PaymentEditor::payload(m_form);
        // The payment is created before the invoice is touched: if this throws, the invoice keeps
        // its status.
        QJsonObject answer = co_await api->createPayment(body, createKey());
        // Read back from the body, so the sum compared below is exactly the one that was sent.
        const double amount = body.value(QStringLiteral("amount")).toDouble();
        // The remainder counts from what was outstanding when the editor loaded: with 100
        // outstanding, a payment of 100 passes 0 to cleared() and one of 40 passes 60. If the
        // standing could not be loaded, outstanding is empty and the invoice is left alone.
        if (!m_form.invoiceId.isEmpty() && m_form.outstanding &&
            InvoicePayments::cleared(*m_form.outstanding - amount)) {
            // Whatever happens to the invoice, the payment is made: its save goes on.
            const Captured<void> marked = co_await capture(markInvoicePaid(api));
            if (!marked)
                qCWarning(lcUi) << "the paid invoice was not marked paid:" << errorText(marked.error());
        }
        co_return answer;
    }
    // The entry stores the back end's answer, not the form, so it carries the fields the back end
    // returned.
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
        // The watch is null when the save was prepared without a current registry.
        if (m_watch)
            m_watch->markStale();
    }
    // Kept here while the back end cannot be reached. An invoice it pays is marked paid only
    // once the back end answers (from its details screen).
    std::optional<EditorQueueEntry> offlineRecord(const QString &recordId,
                                                  const QString &number) const override {
        // Built by the same payload() as the request, so an amount that does not read throws here
        // too. The id inside the record and the entry's recordId are the same value, which keeps
        // the two in step.
        QJsonObject record = PaymentEditor::payload(m_form).toJsonObject();
        record.insert(QStringLiteral("id"), recordId);
        record.insert(QStringLiteral("payment_number"), number);
        record.insert(SyncBatches::kProvisional, true);
        return EditorQueueEntry{
            .operation = QStringLiteral("create"),
            .table = QStringLiteral("payments"),
            .recordId = recordId,
            .data = QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)),
        };
    }

private:
    // One update of the invoice's status, its queue entry settled with the answer. A refusal
    // leaves the invoice as it was (its details still offer to mark it paid).
    QCoro::Task<> markInvoicePaid(ApiService *api) {
        const QJsonObject changes{{QStringLiteral("status"), QStringLiteral("paid")}};
        QCoro::Task<QJsonObject> request = api->updateInvoice(m_form.invoiceId, changes);
        const Captured<QJsonObject> marked = co_await RecordScreenState::change(
            std::move(request), QStringLiteral("invoices"), m_form.invoiceId);
        // The failure arrives as a value and is thrown again, so the invoices list is marked stale
        // only after a successful update. The capture in send() catches it and logs it.
        if (!marked)
            marked.rethrow();
        if (m_invoices)
            m_invoices->markStale();
    }

    const PaymentEditor::Form m_form;
    PaymentsListWatch *const m_watch;
    InvoicesListWatch *const m_invoices;
};

// Takes the id by value for the coroutine's own use, and reports request and parsing errors
// through the same task.
QCoro::Task<InvoiceModel> fetchInvoice(ApiService *api, QString id) {
    const QJsonObject answer = co_await api->getInvoice(id);
    co_return InvoiceModel::fromJson(answer);
}

} // namespace

PaymentEditor::PaymentEditor(QObject *parent)
    : EditorState(parent) {}

PaymentEditor::~PaymentEditor() = default;

// The customers are loaded before the invoice because fillFromInvoice() looks for the invoice's
// customer among them. Each step is captured separately, so a failure in one does not stop the
// next.
QCoro::Task<> PaymentEditor::load() {
    QPointer<ScreenState> self = guard();
    // Offline, the kept customers are offered.
    QCoro::Task<QList<CustomerModel>> loading = ListScreenState::orKept(
        TestDataLoader::loadCustomers(), CustomersListState::keptListName(), &CustomersListState::keptPage);
    Captured<QList<CustomerModel>> customers = co_await capture(std::move(loading));
    if (!self)
        co_return;
    // Without customers to offer the form still works.
    if (customers) {
        m_customers = customers.takeValue();
        emit customersChanged();
    }
    if (!m_invoiceId.isEmpty()) {
        // Only an invoice puts the form into the loading phase here; the customers alone do not.
        setLoading();
        ApiService *api = ProviderRegistry::current().read(apiServiceProvider);
        const QString id = m_invoiceId;
        Captured<InvoiceModel> invoice = co_await capture(fetchInvoice(api, id));
        if (!self)
            co_return;
        // Requested even when the invoice failed to load; the two results are sorted out together
        // below.
        Captured<QList<PaymentModel>> payments = co_await capture(InvoicePayments::loadAll(api));
        if (!self)
            co_return;
        // With both results the form gets customer, reference and amount. With the invoice alone
        // it gets customer and reference, and the amount stays as it was. Without the invoice
        // nothing is filled in.
        if (invoice) {
            std::optional<InvoicePayments::Standing> standing;
            if (payments)
                standing = InvoicePayments::of(invoice.value(), payments.value());
            fillFromInvoice(invoice.value(), standing);
        }
        if (!invoice || !payments) {
            // Without the invoice's standing the payment is still made against it, but nothing
            // marks the invoice paid.
            const std::exception_ptr error = invoice ? payments.error() : invoice.error();
            TransientMessenger::instance()->failure(
                AppLocalizations::instance()->translate(QStringLiteral("error_loading_invoice")),
                "the invoice to pay", error);
        }
    }
    // Reached after failures as well, since a payment can still be typed in by hand.
    setPhase(Ready);
}

void PaymentEditor::setInvoiceId(const QString &id) {
    if (id == m_invoiceId)
        return;
    // Only the id is stored here; the invoice behind it is read by load().
    m_invoiceId = id;
    emit invoiceChanged();
}

void PaymentEditor::fillFromInvoice(const InvoiceModel &invoice,
                                    std::optional<InvoicePayments::Standing> standing) {
    m_paymentType = QStringLiteral("received");
    m_customerName = invoice.customerName;
    m_selectedCustomer = -1;
    // The first customer whose name matches exactly is selected, so of two with the same name the
    // earlier one wins. Without a match the selection stays -1, but the payment still carries the
    // invoice's customer name.
    for (qsizetype i = 0; i < m_customers.size(); ++i) {
        if (m_customers.at(i).custName() == invoice.customerName) {
            m_selectedCustomer = int(i);
            break;
        }
    }
    if (standing) {
        // The raw figure is kept for the later paid test, while the field never proposes a
        // negative amount: an invoice overpaid by 20 holds -20 here and shows "0.00".
        m_outstanding = standing->outstanding;
        m_amountText = NumberText::fixed(std::max(standing->outstanding, 0.0), 2);
    }
    m_reference = invoice.invoiceNumber;
    m_invoiceNumber = invoice.invoiceNumber;
    emit invoiceChanged();
    emit changed();
}

QString PaymentEditor::dateText() const {
    return DateFormatter::numericDay(m_date.toLocalTime().date());
}

QStringList PaymentEditor::customerLabels() const {
    QStringList labels;
    labels.reserve(m_customers.size());
    // Labels follow the order of m_customers, so a position in this list is a valid argument for
    // selectCustomer(). The id tells customers with the same name apart.
    for (const CustomerModel &customer : m_customers)
        labels.append(customer.custName() + QStringLiteral(" (") + QString::number(customer.custID()) +
                      QLatin1Char(')'));
    return labels;
}

void PaymentEditor::pickDay(QDate day) {
    // Both end days can be picked. A refused day changes nothing and emits nothing.
    if (!day.isValid() || day < firstDay() || day > lastDay())
        return;
    // Since payload() converts to UTC, a picked day can go out under another date: 5 January at
    // UTC+2 is sent as 4 January, 22:00.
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
    // Every index outside the list counts as no choice, not only -1. The name and reference
    // already in the form stay.
    if (index < 0 || index >= m_customers.size()) {
        m_selectedCustomer = -1;
        emit changed();
        return;
    }
    const CustomerModel &customer = m_customers.at(index);
    m_selectedCustomer = index;
    m_customerName = customer.custName();
    // Replaces whatever reference was there, typed text included: a balance of 12.5 gives
    // "Balance: 12.50".
    m_reference = QStringLiteral("Balance: ") + NumberText::fixed(customer.custBalance(), 2);
    emit changed();
}

PaymentEditor::Form PaymentEditor::form() const {
    // Designated initializers must follow the order in which Form declares its members. A new
    // field belongs here and in payload(), or it will not be sent.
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
        .invoiceId = m_invoiceId,
        .outstanding = m_outstanding,
    };
}

QCborMap PaymentEditor::payload(const Form &form) {
    // validate() does not establish that the text reads as a number, so that is decided here,
    // before any of the body is built.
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
    // The table holds pointers into the caller's form, which is enough because they are used only
    // within this call.
    const std::pair<const char *, const QString *> texts[] = {
        {"customer_name", &form.customerName}, {"supplier_name", &form.supplierName},
        {"reference", &form.reference},        {"bank_account", &form.bankAccount},
        {"check_number", &form.checkNumber},   {"notes", &form.notes},
    };
    for (const auto &[key, text] : texts) {
        // An empty text leaves its key out of the body instead of sending an empty string. Text of
        // spaces only is not empty and is sent.
        if (!text->isEmpty())
            body.insert(QString::fromLatin1(key), *text);
    }
    if (!form.invoiceId.isEmpty())
        body.insert(QStringLiteral("invoice_id"), form.invoiceId);
    return body;
}

bool PaymentEditor::amountNotFinite() const {
    return NumberText::notFinite(m_amountText);
}

bool PaymentEditor::validate() {
    // Stored, because the message should appear only once a save was tried. The not-finite state
    // is worked out from the text each time and needs no flag.
    m_amountMissing = m_amountText.isEmpty();
    // Emitted whatever the outcome, so that a message from an earlier attempt disappears once an
    // amount is there.
    emit changed();
    return !m_amountMissing && !amountNotFinite();
}

std::unique_ptr<EditorSave> PaymentEditor::prepareSave() const {
    // Without a current registry both watches are null, and PaymentSave then skips marking the
    // lists stale.
    PaymentsListWatch *watch =
        ProviderRegistry::hasCurrent() ? ProviderRegistry::current().read(paymentsListProvider) : nullptr;
    InvoicesListWatch *invoices =
        ProviderRegistry::hasCurrent() ? ProviderRegistry::current().read(invoicesListProvider) : nullptr;
    return std::make_unique<PaymentSave>(form(), watch, invoices);
}

QString PaymentEditor::savedText() const {
    return AppLocalizations::instance()->translate(QStringLiteral("payment_created"));
}

QString PaymentEditor::failureText(const std::exception_ptr &error) const {
    // Connection errors are told apart first and get their own wording; other errors go through
    // errorText().
    return QStringLiteral("Error: ") +
           (ApiService::isConnectionError(error) ? connectionErrorText() : errorText(error));
}
