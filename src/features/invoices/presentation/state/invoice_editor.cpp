#include "invoice_editor.h"

#include "core/errors/error_text.h"
#include "core/localization/app_localizations.h"
#include "core/logging/log_categories.h"
#include "core/registry/provider_registry.h"
#include "core/theme/app_theme.h"
#include "core/utils/iso8601.h"
#include "core/utils/number_text.h"
#include "data/loaders/test_data_loader.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/api_service.h"
#include "data/services/sync_service.h"
#include "presentation/transient_messenger.h"

#include <QCborArray>
#include <QJsonDocument>
#include <QLocale>
#include <cmath>
#include <limits>

namespace {

QString translate(const char *key) {
    return AppLocalizations::instance()->translate(QString::fromLatin1(key));
}

// Present: the key exists with a value other than null.
bool present(const QJsonValue &value) {
    return !value.isUndefined() && !value.isNull();
}

// The text of the first present value of `keys`, no value when none is.
std::optional<QString> firstText(const QJsonObject &object, std::initializer_list<const char *> keys) {
    for (const char *key : keys) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (present(value))
            return NumberText::jsonText(value);
    }
    return std::nullopt;
}

QString nowMillisText() {
    return QString::number(QDateTime::currentMSecsSinceEpoch());
}

} // namespace

InvoiceEditor::InvoiceEditor(QObject *parent)
    : ScreenState(parent)
    , m_lines(this) {
    if (ProviderRegistry::hasCurrent()) {
        ProviderRegistry &registry = ProviderRegistry::current();
        m_api = registry.read(apiServiceProvider);
        m_sync = registry.read(syncServiceProvider);
    }
    m_invoiceDate = QDateTime::currentDateTime();
    m_dueDate = m_invoiceDate.addSecs(kDueDays * 24 * 3600);
    connect(&m_lines, &InvoiceLinesModel::linesChanged, this, &InvoiceEditor::totalsChanged);
    _addItem();
}

InvoiceEditor::~InvoiceEditor() = default;

QCoro::Task<> InvoiceEditor::load() {
    co_await _loadCsvData();
}

QCoro::Task<> InvoiceEditor::_loadCsvData() {
    QPointer<ScreenState> self = guard();
    if (!ProviderRegistry::hasCurrent()) {
        // Nothing to load from (a screen built without the application around it).
        setPhase(Ready);
        co_return;
    }
    // Both start at once and are awaited together.
    QCoro::Task<QList<CustomerModel>> customersTask = TestDataLoader::loadCustomers();
    QCoro::Task<QList<ItemModel>> itemsTask = TestDataLoader::loadItems();
    QList<CustomerModel> customers;
    QList<ItemModel> items;
    bool failed = false;
    try {
        customers = co_await std::move(customersTask);
    } catch (const std::exception &) {
        failed = true;
    }
    try {
        items = co_await std::move(itemsTask);
    } catch (const std::exception &) {
        failed = true;
    }
    if (!self)
        co_return;
    // Either failing leaves both lists empty, without a message: saving then stops at the check.
    if (!failed)
        setChoices(std::move(customers), std::move(items));
    setPhase(Ready);
}

void InvoiceEditor::setChoices(QList<CustomerModel> customers, QList<ItemModel> catalogue) {
    m_customers = std::move(customers);
    m_catalogue = std::move(catalogue);
    emit choicesChanged();
}

QVariantList InvoiceEditor::customers() const {
    QVariantList out;
    for (const CustomerModel &c : m_customers)
        out.append(QVariantMap{{QStringLiteral("name"), c.custName()}, {QStringLiteral("id"), c.custID()}});
    return out;
}

QVariantList InvoiceEditor::catalogue() const {
    QVariantList out;
    for (const ItemModel &item : m_catalogue)
        out.append(QVariantMap{{QStringLiteral("name"), item.itmName()},
                               {QStringLiteral("price"), item.itmPrice()}});
    return out;
}

void InvoiceEditor::setNotes(const QString &notes) {
    if (notes == m_notes)
        return;
    m_notes = notes;
    emit notesChanged();
}

void InvoiceEditor::setInvoiceDate(const QDateTime &date) {
    if (!date.isValid() || date == m_invoiceDate)
        return;
    m_invoiceDate = date.toLocalTime();
    emit datesChanged();
}

void InvoiceEditor::setDueDate(const QDateTime &date) {
    if (!date.isValid() || date == m_dueDate)
        return;
    m_dueDate = date.toLocalTime();
    emit datesChanged();
}

QString InvoiceEditor::dayText(const QDateTime &date) {
    // The local calendar day, whatever zone the value carries.
    const QDate day = date.toLocalTime().date();
    return QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year());
}

QString InvoiceEditor::realText(double value) {
    // The shortest text that reads back as the same real, with at least one decimal.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

double InvoiceEditor::_subtotal() const {
    double sum = 0.0;
    for (const InvoiceLinesModel::Line &line : m_lines.lines())
        sum += line.item.total;
    return sum;
}

double InvoiceEditor::_taxAmount() const {
    return _subtotal() * (m_taxRate / 100);
}

double InvoiceEditor::_total() const {
    const double subtotal = _subtotal();
    return subtotal + subtotal * (m_taxRate / 100) - m_discount;
}

InvoiceItem InvoiceEditor::newLine() {
    return InvoiceItem{nowMillisText(), QString(), 1, 0.0, 0.0};
}

void InvoiceEditor::_addItem() {
    m_lines.append(newLine());
}

void InvoiceEditor::_removeItem(int index) {
    m_lines.remove(index);
}

void InvoiceEditor::_updateItem(int index, const InvoiceItem &line) {
    m_lines.replace(index, line);
}

void InvoiceEditor::setQuantityText(int index, const QString &text) {
    if (index < 0 || index >= m_lines.count())
        return;
    const std::optional<qint64> parsed = NumberText::parseInt(text);
    const int quantity =
        parsed && *parsed >= std::numeric_limits<int>::min() && *parsed <= std::numeric_limits<int>::max()
            ? int(*parsed)
            : 1;
    const InvoiceItem &old = m_lines.lines().at(index).item;
    _updateItem(index,
                InvoiceItem{old.id, old.description, quantity, old.unitPrice, quantity * old.unitPrice});
}

void InvoiceEditor::chooseCatalogItem(int index, int catalogIndex) {
    if (catalogIndex < 0 || catalogIndex >= m_catalogue.size()) {
        _onCatalogItemSelected(index, std::nullopt);
        return;
    }
    if (index >= 0 && index < m_lines.count())
        m_lines.replace(index, m_lines.lines().at(index).item, catalogIndex);
    _onCatalogItemSelected(index, m_catalogue.at(catalogIndex));
}

void InvoiceEditor::_onCatalogItemSelected(int index, std::optional<ItemModel> item) {
    if (!item || index < 0 || index >= m_lines.count())
        return;
    const InvoiceItem &old = m_lines.lines().at(index).item;
    _updateItem(index, InvoiceItem{old.id, item->itmName(), 1, item->itmPrice(), item->itmPrice()});
}

void InvoiceEditor::setTaxRateText(const QString &text) {
    // A value that is not finite is refused (the field says so) and the rate stays as it was.
    const bool refused = NumberText::notFinite(text);
    const double rate = refused ? m_taxRate : NumberText::parseReal(text).value_or(15.0);
    if (rate == m_taxRate && refused == m_taxRateRefused)
        return;
    m_taxRateRefused = refused;
    m_taxRate = rate;
    emit totalsChanged();
}

void InvoiceEditor::setDiscountText(const QString &text) {
    const bool refused = NumberText::notFinite(text);
    const double discount = refused ? m_discount : NumberText::parseReal(text).value_or(0.0);
    if (discount == m_discount && refused == m_discountRefused)
        return;
    m_discountRefused = refused;
    m_discount = discount;
    emit totalsChanged();
}

void InvoiceEditor::chooseCustomer(int index) {
    if (index < 0 || index >= m_customers.size())
        return;
    const CustomerModel &customer = m_customers.at(index);
    m_customerIndex = index;
    m_customerName = customer.custName();
    m_phone = customer.custPhones();
    m_address = customer.custAddress();
    m_customerError.clear();
    emit customerChanged();
}

bool InvoiceEditor::validate() {
    const bool ok = m_customerIndex >= 0 || !m_customerName.isEmpty();
    const QString error = ok ? QString() : QStringLiteral("field_required");
    if (error != m_customerError) {
        m_customerError = error;
        emit customerChanged();
    }
    return ok;
}

void InvoiceEditor::setSaving(bool saving) {
    if (saving == m_saving)
        return;
    m_saving = saving;
    emit savingChanged();
}

void InvoiceEditor::showMessage(const QString &text, bool success) {
    TransientMessenger::instance()->show(text,
                                         success ? TransientMessenger::Success : TransientMessenger::Failure);
}

void InvoiceEditor::saveInvoice(const QString &status) {
    _saveInvoice(status);
}

QCborMap InvoiceEditor::creationPayload(const QString &status) const {
    const double subtotal = _subtotal();
    QCborArray items;
    for (const InvoiceLinesModel::Line &line : m_lines.lines()) {
        QCborMap item;
        item.insert(QStringLiteral("description"), line.item.description);
        item.insert(QStringLiteral("quantity"), line.item.quantity);
        item.insert(QStringLiteral("unit_price"), line.item.unitPrice);
        item.insert(QStringLiteral("total"), line.item.total);
        items.append(item);
    }
    QCborMap payload;
    payload.insert(QStringLiteral("customer_name"), m_customerName.trimmed());
    payload.insert(QStringLiteral("date"), Iso8601::format(m_invoiceDate.toUTC()));
    payload.insert(QStringLiteral("due_date"), Iso8601::format(m_dueDate.toUTC()));
    payload.insert(QStringLiteral("items"), items);
    payload.insert(QStringLiteral("subtotal"), subtotal);
    payload.insert(QStringLiteral("tax_rate"), m_taxRate);
    payload.insert(QStringLiteral("tax_amount"), subtotal * (m_taxRate / 100));
    payload.insert(QStringLiteral("discount"), m_discount);
    payload.insert(QStringLiteral("total"), subtotal + subtotal * (m_taxRate / 100) - m_discount);
    payload.insert(QStringLiteral("status"), status);
    payload.insert(QStringLiteral("payment_terms"), kPaymentTerms);
    if (!m_phone.trimmed().isEmpty())
        payload.insert(QStringLiteral("customer_phone"), m_phone.trimmed());
    if (!m_address.trimmed().isEmpty())
        payload.insert(QStringLiteral("customer_email"), m_address.trimmed());
    if (!m_notes.trimmed().isEmpty())
        payload.insert(QStringLiteral("notes"), m_notes.trimmed());
    return payload;
}

QCoro::Task<> InvoiceEditor::_saveInvoice(QString status) {
    const bool formOk = validate();
    if (!formOk || m_lines.count() == 0) {
        showMessage(translate("fill_required_fields"), false);
        co_return;
    }
    // The refused field shows its message.
    if (amountsRefused())
        co_return;
    if (m_saving)
        co_return;
    setSaving(true);
    QPointer<ScreenState> self = guard();
    // The services live for the whole run; the form may not (the user can close the editor).
    SyncService *const sync = m_sync;
    const std::unique_ptr<InvoiceEditor> form = formCopy();
    std::exception_ptr failure;
    bool created = false;
    try {
        if (!m_api || !sync)
            throw std::runtime_error("Exception: the back end is not set up");
        const QCborMap payload = creationPayload(status);
        const QJsonObject answer = co_await m_api->createInvoiceInOrder(payload);
        // The invoice exists on the back end now: it is queued even when the screen has gone.
        created = true;
        const InvoiceModel visible = form->_buildVisibleInvoice(status, answer);
        const QString recordId = queueRecordId(answer, visible);
        const QString data = QString::fromUtf8(visible.toJsonText());
        co_await sync->enqueue(QStringLiteral("create"), QStringLiteral("invoices"), recordId, data);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure && created) {
        // The back end holds the invoice; only this computer's copy is missing. Saving again
        // would create a second invoice, so the editor closes and the list shows the back end's.
        qCWarning(lcUi) << "a created invoice could not be queued:" << errorText(failure);
        showMessage(::savedButNotKeptText(failure), false);
        emit finished(QVariant(true));
        if (self)
            setSaving(false);
        co_return;
    }
    const ApiService::WriteOutcome outcome =
        failure ? ApiService::writeOutcomeOf(failure) : ApiService::WriteOutcome::notApplied;
    if (failure && outcome != ApiService::WriteOutcome::notApplied) {
        // The back end holds the invoice, or may: saving again could make a second one. The
        // editor closes and the list, reloaded, shows what the back end holds.
        qCWarning(lcUi) << "a sent invoice has no usable answer:" << errorText(failure);
        showMessage(outcome == ApiService::WriteOutcome::applied ? ::savedButNotKeptText(failure)
                                                                 : translate("may_have_been_saved"),
                    false);
        emit finished(QVariant(true));
        if (self)
            setSaving(false);
        co_return;
    }
    if (failure) {
        // The form keeps everything typed; nothing was queued.
        const QString text = ApiService::isConnectionError(failure)
                                 ? translate("connection_error")
                                 : translate("error_creating_invoice") + QLatin1Char(' ') +
                                       ApiService::messageFromError(failure);
        showMessage(text, false);
        setSaving(false);
        co_return;
    }
    showMessage(translate("invoice_created"), true);
    emit finished(QVariant(true));
    if (self)
        setSaving(false);
}

std::unique_ptr<InvoiceEditor> InvoiceEditor::formCopy() const {
    auto copy = std::make_unique<InvoiceEditor>();
    copy->setAutoLoad(false);
    copy->m_customerName = m_customerName;
    copy->m_phone = m_phone;
    copy->m_address = m_address;
    copy->m_notes = m_notes;
    copy->m_invoiceDate = m_invoiceDate;
    copy->m_dueDate = m_dueDate;
    copy->m_taxRate = m_taxRate;
    copy->m_discount = m_discount;
    while (copy->m_lines.count() > 0)
        copy->m_lines.remove(0);
    for (const InvoiceLinesModel::Line &line : m_lines.lines()) {
        copy->m_lines.append(line.item);
        copy->m_lines.replace(copy->m_lines.count() - 1, line.item, line.catalogIndex);
    }
    return copy;
}

QJsonObject InvoiceEditor::_extractInvoicePayload(const QJsonObject &answer) {
    const QJsonValue data = answer.value(QLatin1String("data"));
    return data.isObject() ? data.toObject() : answer;
}

QString InvoiceEditor::_stringValue(const QJsonValue &value, const QString &fallback) {
    if (present(value)) {
        const QString text = NumberText::jsonText(value).value_or(QString()).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return fallback;
}

QJsonValue InvoiceEditor::_nullableStringValue(const QJsonValue &value, const QString &fallback) {
    const QString text = _stringValue(value, fallback.trimmed());
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

QString InvoiceEditor::_resolveIsoDate(const QJsonValue &value, const QDateTime &date) {
    if (value.isString() && !value.toString().trimmed().isEmpty())
        return value.toString();
    return Iso8601::format(date.toUTC());
}

double InvoiceEditor::_doubleValue(const QJsonValue &value, double fallback) {
    if (value.isDouble())
        return value.toDouble();
    if (value.isString())
        return NumberText::parseReal(value.toString()).value_or(fallback);
    return fallback;
}

qint64 InvoiceEditor::_intValue(const QJsonValue &value, qint64 fallback) {
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (!std::isfinite(number) || std::fabs(number) > 9.0e15)
            return fallback;
        return qint64(std::trunc(number));
    }
    if (value.isString())
        return NumberText::parseInt(value.toString()).value_or(fallback);
    return fallback;
}

QJsonValue InvoiceEditor::_firstNonEmptyString(const QList<std::optional<QString>> &texts) {
    for (const std::optional<QString> &text : texts) {
        if (text && !text->trimmed().isEmpty())
            return text->trimmed();
    }
    return QJsonValue(QJsonValue::Null);
}

InvoiceItem InvoiceEditor::_itemFallbackAt(int index) const {
    const QList<InvoiceLinesModel::Line> &lines = m_lines.lines();
    if (lines.isEmpty())
        return newLine();
    return index < lines.size() ? lines.at(index).item : lines.last().item;
}

QJsonArray InvoiceEditor::_resolveInvoiceItems(const QJsonValue &value) const {
    QJsonArray out;
    if (value.isArray() && !value.toArray().isEmpty()) {
        const QJsonArray elements = value.toArray();
        for (qsizetype i = 0; i < elements.size(); ++i) {
            const InvoiceItem fallback = _itemFallbackAt(int(i));
            if (!elements.at(i).isObject()) {
                out.append(fallback.toJson());
                continue;
            }
            const QJsonObject element = elements.at(i).toObject();
            const QJsonValue id = element.value(QLatin1String("id"));
            QJsonObject line;
            line.insert(QStringLiteral("id"),
                        present(id) ? NumberText::jsonText(id).value_or(fallback.id) : fallback.id);
            line.insert(QStringLiteral("description"),
                        _stringValue(element.value(QLatin1String("description")), fallback.description));
            line.insert(QStringLiteral("quantity"),
                        _intValue(element.value(QLatin1String("quantity")), fallback.quantity));
            line.insert(QStringLiteral("unit_price"),
                        _doubleValue(element.value(QLatin1String("unit_price")), fallback.unitPrice));
            line.insert(QStringLiteral("total"),
                        _doubleValue(element.value(QLatin1String("total")), fallback.total));
            out.append(line);
        }
        return out;
    }
    for (const InvoiceLinesModel::Line &line : m_lines.lines())
        out.append(line.item.toJson());
    return out;
}

InvoiceModel InvoiceEditor::_buildVisibleInvoice(const QString &status, const QJsonObject &answer) const {
    const QJsonObject payload = _extractInvoicePayload(answer);
    const QString now = nowMillisText();
    const double subtotal = _subtotal();
    const auto value = [&payload](const char *key) { return payload.value(QLatin1String(key)); };
    const std::optional<QString> notes =
        present(value("notes")) ? NumberText::jsonText(value("notes")) : std::nullopt;
    const std::optional<QString> terms =
        present(value("payment_terms")) ? NumberText::jsonText(value("payment_terms")) : std::nullopt;

    QJsonObject json;
    json.insert(QStringLiteral("id"), firstText(payload, {"id", "invoice_id"}).value_or(now));
    json.insert(
        QStringLiteral("invoice_number"),
        firstText(payload, {"invoice_number", "number"}).value_or(QStringLiteral("INV-") + nowMillisText()));
    json.insert(QStringLiteral("customer_name"),
                _stringValue(value("customer_name"), m_customerName.trimmed()));
    json.insert(QStringLiteral("customer_phone"),
                _nullableStringValue(value("customer_phone"), m_phone.trimmed()));
    json.insert(QStringLiteral("customer_email"),
                _nullableStringValue(value("customer_email"), m_address.trimmed()));
    json.insert(QStringLiteral("date"), _resolveIsoDate(value("date"), m_invoiceDate));
    json.insert(QStringLiteral("due_date"), _resolveIsoDate(value("due_date"), m_dueDate));
    json.insert(QStringLiteral("items"), _resolveInvoiceItems(value("items")));
    json.insert(QStringLiteral("subtotal"), _doubleValue(value("subtotal"), subtotal));
    json.insert(QStringLiteral("tax_rate"), _doubleValue(value("tax_rate"), m_taxRate));
    json.insert(QStringLiteral("tax_amount"),
                _doubleValue(value("tax_amount"), subtotal * (m_taxRate / 100)));
    json.insert(QStringLiteral("discount"), _doubleValue(value("discount"), m_discount));
    json.insert(QStringLiteral("total"), _doubleValue(value("total"), _total()));
    json.insert(QStringLiteral("status"), _stringValue(value("status"), status));
    json.insert(QStringLiteral("notes"), _firstNonEmptyString({notes, m_notes.trimmed()}));
    json.insert(QStringLiteral("payment_terms"), _firstNonEmptyString({terms, kPaymentTerms}));
    return InvoiceModel::fromJson(json);
}

QString InvoiceEditor::queueRecordId(const QJsonObject &answer, const InvoiceModel &visible) {
    const std::optional<QString> id = firstText(answer, {"id", "invoice_id", "number"});
    return id && !id->isEmpty() ? *id : visible.id;
}
