/*
 * Fills, checks and saves the form of one invoice, new, edited or duplicated. load() reads the
 * source invoice if there is one, then the customers and the catalogue, and fillFrom() matches the
 * invoice against those two lists, so they have to be in place first. Changes to lines go through
 * m_lines, whose linesChanged is passed on as totalsChanged. prepareSave() copies the form into an
 * InvoiceSave; the request (creationPayload) and the record kept on this computer (visibleInvoice)
 * are both built from that copy, so later typing does not reach a save under way.
 */
#include "invoice_editor.h"

#include "core/errors/error_text.h"
#include "core/localization/app_localizations.h"
#include "core/registry/provider_registry.h"
#include "core/utils/capture.h"
#include "core/utils/formatters.h"
#include "core/utils/iso8601.h"
#include "core/utils/number_text.h"
#include "data/loaders/test_data_loader.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/api_service.h"
#include "data/services/database_service.h"
#include "data/services/sync_batch.h"
#include "features/invoices/data/invoices_providers.h"
#include "features/invoices/presentation/state/invoices_list.h"
#include "features/mobile_point/presentation/state/customers_list_state.h"
#include "features/mobile_point/presentation/state/items_list_state.h"
#include "presentation/record_screen_state.h"
#include "presentation/transient_messenger.h"

#include <QCborArray>
#include <QCoroFuture>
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
    // QJsonObject::value() gives Undefined for a missing key, so a missing key and an explicit
    // null count alike. An empty text or a 0 is present.
    return !value.isUndefined() && !value.isNull();
}

// The text of the first present value of `keys`, no value when none is.
std::optional<QString> firstText(const QJsonObject &object, std::initializer_list<const char *> keys) {
    for (const char *key : keys) {
        const QJsonValue value = object.value(QLatin1String(key));
        // The order of `keys` is their priority. A present value ends the search even if
        // jsonText() has no text for it; later keys are not tried then.
        if (present(value))
            return NumberText::jsonText(value);
    }
    return std::nullopt;
}

// Adds the totals stored in the lines, not quantity times price, so whoever changes a quantity or
// price has to store a new total as well. Lines of 20.0 and 17.5 give 37.5; no lines give 0.
double subtotalOf(const QList<InvoiceLinesModel::Line> &lines) {
    double sum = 0.0;
    for (const InvoiceLinesModel::Line &line : lines)
        sum += line.item.total;
    return sum;
}

// One save, with its own constant copy of the form and status. Two fields of the form decide its
// kind: an empty editId is a new invoice, and a filled unsentNumber beside an editId is an edit of
// an invoice still waiting in the queue.
class InvoiceSave : public EditorSave {
public:
    // `watch`: the invoices list to tell, when it is not the screen that opened the editor.
    InvoiceSave(InvoiceEditor::Form form, QString status, InvoicesListWatch *watch)
        : m_form(std::move(form))
        , m_status(std::move(status))
        , m_watch(watch) {}

    // An edit sends the whole invoice in the same shape as a create, which is what repeatable()
    // rests on. Only the create passes createKey().
    QCoro::Task<QJsonObject> send(ApiService *api) override {
        const QCborMap payload = InvoiceEditor::creationPayload(m_form, m_status);
        return editing() ? api->updateInvoiceInOrder(m_form.editId, payload)
                         : api->createInvoiceInOrder(payload, createKey());
    }
    // An edit keeps the id it was opened with, whatever id the answer holds. For a create the id
    // is looked up in the answer, and the id of the visible invoice is handed over beside it.
    EditorQueueEntry queueEntry(const QJsonObject &answer) const override {
        const InvoiceModel visible = InvoiceEditor::visibleInvoice(m_form, m_status, answer);
        // An accepted edit is held there already: the invoice's entry is settled, not queued.
        return EditorQueueEntry{
            .operation = editing() ? QStringLiteral("update") : QStringLiteral("create"),
            .table = QStringLiteral("invoices"),
            .recordId = editing() ? m_form.editId
                                  : EditorState::recordId(answer, InvoiceEditor::kRecordIdKeys, visible.id),
            .data = QString::fromUtf8(visible.toJsonText()),
            .settled = editing(),
        };
    }
    void markListStale() const override {
        if (m_watch)
            m_watch->markStale();
    }
    // The same whole invoice sent twice leaves it as once.
    bool repeatable() const override { return editing(); }
    // A new invoice is kept here while the back end cannot be reached; an edit is not.
    std::optional<EditorQueueEntry> offlineRecord(const QString &recordId,
                                                  const QString &number) const override {
        if (editing())
            return std::nullopt;
        return keptHere(recordId, number);
    }
    // An invoice made here and not sent yet changes only here.
    std::optional<EditorQueueEntry> unsentEdit() const override {
        // load() fills unsentNumber only for an edit whose invoice came from the queue, so an
        // empty number means there is no queued create to change.
        if (!editing() || m_form.unsentNumber.isEmpty())
            return std::nullopt;
        // Keeps the id and number the invoice already has. The entry is a create again, not an
        // update, because the back end does not know this invoice yet.
        return keptHere(m_form.editId, m_form.unsentNumber);
    }

private:
    bool editing() const { return !m_form.editId.isEmpty(); }
    // The invoice as a create kept on this computer under `recordId` and its provisional number.
    EditorQueueEntry keptHere(const QString &recordId, const QString &number) const {
        // Takes the place of the back end's answer in visibleInvoice(): the id and number come
        // from here, and the other fields fall back to the form and the status. It has no "data"
        // key, so _extractInvoicePayload() uses it as it stands.
        const QJsonObject provisional{{QStringLiteral("id"), recordId},
                                      {QStringLiteral("invoice_number"), number}};
        QJsonObject record = InvoiceEditor::visibleInvoice(m_form, m_status, provisional).toJson();
        // Marks the record as made here, under a number the back end has not given. queueEntry()
        // writes its record without this mark.
        record.insert(SyncBatches::kProvisional, true);
        return EditorQueueEntry{
            .operation = QStringLiteral("create"),
            .table = QStringLiteral("invoices"),
            .recordId = recordId,
            .data = QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)),
        };
    }

    const InvoiceEditor::Form m_form;
    const QString m_status;
    // Not owned. Null for a new invoice or without a registry, and markListStale() then does
    // nothing.
    InvoicesListWatch *const m_watch;
};

// One task for both steps, so an exception from the request and one from fromJson() reach the
// caller's capture() the same way. The id is taken by value because a coroutine's reference
// parameter could dangle once it is suspended.
QCoro::Task<InvoiceModel> fetchInvoice(ApiService *api, QString id) {
    const QJsonObject answer = co_await api->getInvoice(id);
    co_return InvoiceModel::fromJson(answer);
}

} // namespace

InvoiceEditor::InvoiceEditor(QObject *parent)
    : EditorState(parent)
    , m_lines(this) {
    m_invoiceDate = QDateTime::currentDateTime();
    // Days are counted as 24 hours of 3600 seconds from the moment of the invoice date, time of
    // day included.
    m_dueDate = m_invoiceDate.addSecs(kDueDays * 24 * 3600);
    connect(&m_lines, &InvoiceLinesModel::linesChanged, this, &InvoiceEditor::totalsChanged);
    _addItem();
}

InvoiceEditor::~InvoiceEditor() = default;

// Without a source id only the lists are loaded. With one, the order is invoice, lists, fill. The
// screen may be destroyed while this is suspended, so `self` is tested after a co_await before a
// member is touched again; a new co_await in here needs the same test.
QCoro::Task<> InvoiceEditor::load() {
    QPointer<ScreenState> self = guard();
    const QString id = sourceId();
    if (id.isEmpty() || !ProviderRegistry::hasCurrent()) {
        co_await _loadCsvData();
        co_return;
    }
    setLoading();
    ApiService *api = ProviderRegistry::current().read(apiServiceProvider);
    // The invoice, then the customers and the catalogue its lines are matched against. One made
    // here and not sent yet is read from the queue.
    QCoro::Task<std::optional<QJsonObject>> reading =
        RecordScreenState::unsentRecord(QStringLiteral("invoices"), id);
    const std::optional<QJsonObject> unsent = co_await std::move(reading);
    if (!self)
        co_return;
    // Holds either the invoice or the exception. A failure is not acted on until the lists are
    // loaded, so the form gets its choices in both cases.
    Captured<InvoiceModel> invoice;
    if (unsent) {
        // A queued record that cannot be read as an invoice becomes a captured failure like that
        // of a failed fetch, and both are handled in one place below.
        invoice = captureCall([&unsent] { return InvoiceModel::fromJson(*unsent); });
    } else {
        QCoro::Task<InvoiceModel> invoiceTask = fetchInvoice(api, id);
        invoice = co_await capture(std::move(invoiceTask));
        if (!self)
            co_return;
    }
    // Kept for an edit only. A duplicate of an unsent invoice is a new invoice and must not take
    // over its number or its queue entry.
    m_unsentNumber = unsent && editMode() && invoice ? invoice.value().invoiceNumber : QString();
    co_await _loadCsvData();
    if (!self)
        co_return;
    // A key of the message texts, not the text itself. While it is set, validate() refuses to
    // save. It is assigned anew here, so a later load that succeeds clears it.
    m_sourceRefusal = invoice ? QString() : QStringLiteral("error_loading_invoice");
    if (!invoice) {
        TransientMessenger::instance()->failure(translate("error_loading_invoice"),
                                                "the invoice to fill from", invoice.error());
        co_return;
    }
    // Only a draft is corrected; a sent invoice reached here by its address stays as it is.
    if (editMode() && invoice.value().status != QLatin1String("draft"))
        m_sourceRefusal = QStringLiteral("only_drafts_editable");
    // The refusal is told here, yet the fields are still filled so the invoice can be seen;
    // validate() repeats the message when a save is tried.
    if (!m_sourceRefusal.isEmpty())
        TransientMessenger::instance()->failure(AppLocalizations::instance()->translate(m_sourceRefusal));
    fillFrom(invoice.value(), !editMode());
}

void InvoiceEditor::setEditId(const QString &id) {
    if (id == m_editId)
        return;
    m_editId = id;
    emit sourceChanged();
}

void InvoiceEditor::setDuplicateOf(const QString &id) {
    if (id == m_duplicateOf)
        return;
    m_duplicateOf = id;
    emit sourceChanged();
}

// The customer and the lines are matched by exact name against m_customers and m_catalogue, so
// setChoices() has to have run. The editor's own signals are emitted at the end, when the fields
// hold the new invoice.
void InvoiceEditor::fillFrom(const InvoiceModel &invoice, bool duplicate) {
    m_customerName = invoice.customerName;
    m_phone = invoice.customerPhone.value_or(QString());
    // The address field travels as customer_email: creationPayload() writes m_address under that
    // key, so it is read back from there.
    m_address = invoice.customerEmail.value_or(QString());
    // -1 means the customer is not in the list; checkCustomer() then goes by the name alone. Of
    // several customers with the same name the first is taken.
    m_customerIndex = -1;
    for (qsizetype i = 0; i < m_customers.size(); ++i) {
        if (m_customers.at(i).custName() == invoice.customerName) {
            m_customerIndex = int(i);
            break;
        }
    }
    m_customerError.clear();
    if (duplicate) {
        m_invoiceDate = QDateTime::currentDateTime();
        m_dueDate = m_invoiceDate.addSecs(kDueDays * 24 * 3600);
    } else {
        // Held in local time, as the date setters do; creationPayload() turns both dates back to
        // UTC.
        m_invoiceDate = invoice.date.toLocalTime();
        m_dueDate = invoice.dueDate.toLocalTime();
    }
    QList<InvoiceLinesModel::Line> lines;
    // One stamp serves all lines, and the position makes each id differ, as lines made in the same
    // millisecond would otherwise share one: a stamp of 1700000000000 gives 1700000000000-1, then
    // 1700000000000-2.
    const QString stamp = nowMillisText();
    for (qsizetype i = 0; i < invoice.items.size(); ++i) {
        InvoiceItem item = invoice.items.at(i);
        // A duplicate's lines are new lines.
        if (duplicate)
            item.id = stamp + QLatin1Char('-') + QString::number(i + 1);
        // Stays -1, without an itmQty(), when no catalogue name equals the description. An index
        // found here is what addByCode() later finds the row by, so scanning that item raises this
        // line instead of adding another.
        int catalogIndex = -1;
        for (qsizetype c = 0; c < m_catalogue.size(); ++c) {
            if (m_catalogue.at(c).itmName() == item.description) {
                catalogIndex = int(c);
                break;
            }
        }
        lines.append(
            {item, catalogIndex,
             catalogIndex >= 0 ? std::optional(m_catalogue.at(catalogIndex).itmQty()) : std::nullopt});
    }
    m_lines.reset(std::move(lines));
    m_taxRate = invoice.taxRate;
    m_discount = invoice.discount;
    // The amounts now come from the invoice, so a text refused earlier no longer counts against
    // them.
    m_taxRateRefused = false;
    m_discountRefused = false;
    m_notes = invoice.notes.value_or(QString());
    m_paymentTerms = invoice.paymentTerms.value_or(kPaymentTerms);
    // An edit and a duplicate both start out to be saved as a draft, whatever the status of the
    // source; saveInvoice() sets another where one is asked for.
    m_saveStatus = QStringLiteral("draft");
    emit customerChanged();
    emit datesChanged();
    emit notesChanged();
    // Needed although changes of the lines are passed on already: the tax rate and discount were
    // set after the lines were reset.
    emit totalsChanged();
    emit filled();
}

// Ends in the Ready phase on every path, unless the screen has gone, so a failed load still leaves
// a form to work in. The two lists are set together or not at all: if one fails, the other is not
// used either.
QCoro::Task<> InvoiceEditor::_loadCsvData() {
    QPointer<ScreenState> self = guard();
    if (!ProviderRegistry::hasCurrent()) {
        // Nothing to load from (a screen built without the application around it).
        setPhase(Ready);
        co_return;
    }
    // Both start at once and are awaited together; offline, the kept lists are offered.
    QCoro::Task<QList<CustomerModel>> customersTask = ListScreenState::orKept(
        TestDataLoader::loadCustomers(), CustomersListState::keptListName(), &CustomersListState::keptPage);
    QCoro::Task<QList<ItemModel>> itemsTask = ListScreenState::orKept(
        TestDataLoader::loadItems(), ItemsListState::keptListName(), &ItemsListState::keptPage);
    // capture() holds back an exception of the first task, so this coroutine goes on to await the
    // second instead of ending while it still runs.
    Captured<QList<CustomerModel>> customers = co_await capture(std::move(customersTask));
    Captured<QList<ItemModel>> items = co_await capture(std::move(itemsTask));
    if (!self)
        co_return;
    if (customers && items) {
        setChoices(customers.takeValue(), items.takeValue());
        setPhase(Ready);
        co_return;
    }
    // Out of reach with nothing kept, or refused: both stay empty, without a message; saving then
    // stops at the check.
    setPhase(Ready);
}

// The lines and m_customerIndex hold positions in these lists, and nothing here moves them to the
// new positions. That is why load() calls fillFrom() after the lists are set.
void InvoiceEditor::setChoices(QList<CustomerModel> customers, QList<ItemModel> catalogue) {
    m_customers = std::move(customers);
    m_catalogue = std::move(catalogue);
    m_codes.clear();
    m_codes.reserve(m_catalogue.size() * 2);
    for (qsizetype i = 0; i < m_catalogue.size(); ++i) {
        // The first entry of a code wins, with the barcode of an item before its id. If item 0 has
        // the id 7 and item 1 the barcode 7, the code 7 leads to item 0. Blank codes are left out,
        // so items without a barcode do not collide.
        for (const QString &code : {m_catalogue.at(i).itmBarcode(), m_catalogue.at(i).itmID()}) {
            const QString key = codeKey(code);
            if (!key.isEmpty() && !m_codes.contains(key))
                m_codes.insert(key, int(i));
        }
    }
    emit choicesChanged();
}

// Keeps the order of m_customers, so a row's position here is the index chooseCustomer() takes.
QVariantList InvoiceEditor::customers() const {
    QVariantList out;
    for (const CustomerModel &c : m_customers)
        out.append(QVariantMap{{QStringLiteral("name"), c.custName()}, {QStringLiteral("id"), c.custID()}});
    return out;
}

// Keeps the order of m_catalogue, so a row's position here is the index chooseCatalogItem() takes.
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
    // QDateTime compares moments, so the same instant given in another time zone is no change. The
    // due date does not move along with the invoice date.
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
    return DateFormatter::numericDay(date.toLocalTime().date());
}

QString InvoiceEditor::realText(double value) {
    // The shortest text that reads back as the same real, with at least one decimal.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    // 15 comes out as "15" and becomes "15.0"; 37.5 has its point already. An infinite value or
    // NaN gets no suffix.
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

double InvoiceEditor::_subtotal() const {
    return subtotalOf(m_lines.lines());
}

double InvoiceEditor::_taxAmount() const {
    return _subtotal() * (m_taxRate / 100);
}

// The discount comes off after the tax and does not lower the taxed amount: 100.0 at 15 percent
// with a discount of 10.0 gives 105.0. Nothing is rounded. creationPayload() and visibleInvoice()
// repeat this formula, so a change has to be made in all three.
double InvoiceEditor::_total() const {
    const double subtotal = _subtotal();
    return subtotal + subtotal * (m_taxRate / 100) - m_discount;
}

// The empty description is what lets addByCode() recognise a line it may fill.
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
    // Text that is no whole number, or one outside the range of int, counts as 1: "abc" and
    // "3000000000" both give 1. A parsed 0 or negative number is kept. The range is tested before
    // the cast, which would otherwise change the value.
    const std::optional<qint64> parsed = NumberText::parseInt(text);
    const int quantity =
        parsed && *parsed >= std::numeric_limits<int>::min() && *parsed <= std::numeric_limits<int>::max()
            ? int(*parsed)
            : 1;
    // The total is stored anew with the quantity because the subtotal reads only stored totals: 3
    // at 12.5 makes 37.5.
    const InvoiceItem &old = m_lines.lines().at(index).item;
    _updateItem(index,
                InvoiceItem{old.id, old.description, quantity, old.unitPrice, quantity * old.unitPrice});
}

void InvoiceEditor::chooseCatalogItem(int index, int catalogIndex) {
    // An index outside the catalogue is passed on as no item, which leaves the line as it was.
    if (catalogIndex < 0 || catalogIndex >= m_catalogue.size()) {
        _onCatalogItemSelected(index, std::nullopt);
        return;
    }
    // First ties the line to the catalogue entry and its itmQty(), still with the old item. The
    // call below then puts in name and price; it hands over an item only, so the tie has to be
    // made here.
    if (index >= 0 && index < m_lines.count())
        m_lines.replace(index, InvoiceLinesModel::Line{m_lines.lines().at(index).item, catalogIndex,
                                                       m_catalogue.at(catalogIndex).itmQty()});
    _onCatalogItemSelected(index, m_catalogue.at(catalogIndex));
}

void InvoiceEditor::_onCatalogItemSelected(int index, std::optional<ItemModel> item) {
    if (!item || index < 0 || index >= m_lines.count())
        return;
    // The line keeps its id but starts over at quantity 1, so its total equals the price. A
    // quantity typed before is lost.
    const InvoiceItem &old = m_lines.lines().at(index).item;
    _updateItem(index, InvoiceItem{old.id, item->itmName(), 1, item->itmPrice(), item->itmPrice()});
}

void InvoiceEditor::setTaxRateText(const QString &text) {
    // A value that is not finite is refused (the field says so) and the rate stays as it was.
    const bool refused = NumberText::notFinite(text);
    const double rate = refused ? m_taxRate : NumberText::parseReal(text).value_or(15.0);
    // A change of the refusal alone has to be told too: the rate is the same, but the field must
    // show or drop its message.
    if (rate == m_taxRate && refused == m_taxRateRefused)
        return;
    m_taxRateRefused = refused;
    m_taxRate = rate;
    emit totalsChanged();
}

// Works like the tax rate, except that text which is no number means no discount, 0.0, where the
// rate falls back to 15.0.
void InvoiceEditor::setDiscountText(const QString &text) {
    const bool refused = NumberText::notFinite(text);
    const double discount = refused ? m_discount : NumberText::parseReal(text).value_or(0.0);
    if (discount == m_discount && refused == m_discountRefused)
        return;
    m_discountRefused = refused;
    m_discount = discount;
    emit totalsChanged();
}

// An index out of range keeps the earlier choice. Phone and address are replaced even by empty
// texts, so nothing of the former customer stays in the form.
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

// An index or a name is enough: a loaded invoice whose customer is not in the list has index -1
// but still its name. The signal goes out only when the error appears or disappears.
bool InvoiceEditor::checkCustomer() {
    const bool ok = m_customerIndex >= 0 || !m_customerName.isEmpty();
    const QString error = ok ? QString() : QStringLiteral("field_required");
    if (error != m_customerError) {
        m_customerError = error;
        emit customerChanged();
    }
    return ok;
}

// A refused source stops the save first, since the form may not hold the invoice it was opened
// for. Then a customer and at least one line are needed, and last the tax rate and discount must
// not be refused. Lines are counted here, not looked into.
bool InvoiceEditor::validate() {
    if (!m_sourceRefusal.isEmpty()) {
        TransientMessenger::instance()->failure(AppLocalizations::instance()->translate(m_sourceRefusal));
        return false;
    }
    // Besides giving the answer, this marks the customer field, in addition to the general message
    // below.
    const bool customerOk = checkCustomer();
    if (!customerOk || m_lines.count() == 0) {
        TransientMessenger::instance()->failure(translate("fill_required_fields"));
        return false;
    }
    // The refused field shows its message.
    return !amountsRefused();
}

// Texts are copied as typed; creationPayload() and visibleInvoice() do the trimming.
InvoiceEditor::Form InvoiceEditor::form() const {
    return Form{
        .customerName = m_customerName,
        .phone = m_phone,
        .address = m_address,
        .notes = m_notes,
        .invoiceDate = m_invoiceDate,
        .dueDate = m_dueDate,
        .taxRate = m_taxRate,
        .discount = m_discount,
        .lines = m_lines.lines(),
        .paymentTerms = m_paymentTerms,
        .editId = m_editId,
        .unsentNumber = m_unsentNumber,
    };
}

std::unique_ptr<EditorSave> InvoiceEditor::prepareSave() const {
    // The list opened a new invoice and reloads on its own; an edit or a duplicate comes from
    // the details, so the list is told.
    InvoicesListWatch *watch = !sourceId().isEmpty() && ProviderRegistry::hasCurrent()
                                   ? ProviderRegistry::current().read(invoicesListProvider)
                                   : nullptr;
    return std::make_unique<InvoiceSave>(form(), m_saveStatus, watch);
}

QString InvoiceEditor::savedText() const {
    return translate(editMode() ? "invoice_updated" : "invoice_created");
}

// A connection failure has a text of its own. For other failures the reason from the back end
// follows the action's message after a space.
QString InvoiceEditor::failureText(const std::exception_ptr &error) const {
    return ApiService::isConnectionError(error)
               ? connectionErrorText()
               : translate(editMode() ? "error_updating_invoice" : "error_creating_invoice") +
                     QLatin1Char(' ') + ApiService::messageFromError(error);
}

void InvoiceEditor::saveInvoice(const QString &status) {
    // prepareSave() reads the status from this member, so it has to be set before the save starts.
    m_saveStatus = status;
    save();
}

// Brings a code to the form used as key in m_codes: trimmed, with Arabic-Indic and Persian digits
// as 0 to 9, and without regard to case. setChoices() and addByCode() must both go through it, or
// codes that look alike would not meet.
QString InvoiceEditor::codeKey(const QString &code) {
    QString key = code.trimmed();
    for (QChar &c : key) {
        const char16_t u = c.unicode();
        // The offset in the block of ten digits is the digit's value: U+0663 gives 0x0663 - 0x0660
        // = 3, so it becomes "3".
        if (u >= 0x0660 && u <= 0x0669)
            c = QChar(u'0' + (u - 0x0660));
        else if (u >= 0x06F0 && u <= 0x06F9)
            c = QChar(u'0' + (u - 0x06F0));
    }
    return key.toCaseFolded();
}

// Tries three places in turn: the row that already holds the item, the first empty line, a new row
// at the end. True means a line was changed or added, and lineAdded carries its row; for a blank
// or unknown code the lines stay untouched.
bool InvoiceEditor::addByCode(const QString &code) {
    const QString key = codeKey(code);
    if (key.isEmpty())
        return false;
    // m_codes is empty until the lists have loaded, so until then a code is reported as unknown.
    const int catalogIndex = m_codes.value(key, -1);
    if (catalogIndex < 0) {
        // Keeps the trimmed text as it came in, not the folded key used for the search.
        m_unknownCode = code.trimmed();
        emit unknownCodeChanged();
        return false;
    }
    forgetUnknownCode();
    const ItemModel &entry = m_catalogue.at(catalogIndex);
    int row = m_lines.rowOf(catalogIndex);
    if (row >= 0) {
        // Raises the quantity at the line's own price, which may differ from the catalogue's: 2 at
        // 5.0 becomes 3 with a total of 15.0.
        const InvoiceItem &old = m_lines.lines().at(row).item;
        const int quantity = old.quantity + 1;
        _updateItem(row,
                    InvoiceItem{old.id, old.description, quantity, old.unitPrice, quantity * old.unitPrice});
    } else {
        // The empty line a new invoice starts with (or one added by hand) takes the item.
        const QList<InvoiceLinesModel::Line> &lines = m_lines.lines();
        row = -1;
        // Both conditions are needed: a line typed by hand has no catalogue entry either, but its
        // description shows it is in use. `row < 0` ends the loop at the first hit.
        for (qsizetype i = 0; i < lines.size() && row < 0; ++i) {
            if (lines.at(i).catalogIndex < 0 && lines.at(i).item.description.isEmpty())
                row = int(i);
        }
        // A reused line keeps its id. A new one adds its row number to the time, so two codes read
        // in the same millisecond still get different ids: with 2 lines present the id ends in -3.
        const QString id = row >= 0 ? lines.at(row).item.id
                                    : nowMillisText() + QLatin1Char('-') + QString::number(lines.size() + 1);
        const InvoiceLinesModel::Line line{
            InvoiceItem{id, entry.itmName(), 1, entry.itmPrice(), entry.itmPrice()}, catalogIndex,
            entry.itmQty()};
        if (row >= 0) {
            m_lines.replace(row, line);
        } else {
            // Read before append(), when the count is still the index the new line will get.
            row = m_lines.count();
            m_lines.append(line);
        }
    }
    emit lineAdded(row);
    return true;
}

void InvoiceEditor::forgetUnknownCode() {
    if (m_unknownCode.isEmpty())
        return;
    m_unknownCode.clear();
    emit unknownCodeChanged();
}

// Gives positions in m_customers, not in the shortened list, so a hit can go straight to
// chooseCustomer().
QList<int> InvoiceEditor::customerMatches(const QString &text) const {
    // The customers list's own rule, so a picker finds what the list finds.
    const QString query = text.trimmed();
    QList<int> out;
    for (qsizetype i = 0; i < m_customers.size(); ++i) {
        if (CustomersListState::matches(m_customers.at(i), query))
            out.append(int(i));
    }
    return out;
}

// Gives positions in m_catalogue, as chooseCatalogItem() expects them.
QList<int> InvoiceEditor::catalogueMatches(const QString &text) const {
    const QString query = text.trimmed();
    QList<int> out;
    for (qsizetype i = 0; i < m_catalogue.size(); ++i) {
        if (ItemsListState::matches(m_catalogue.at(i), query))
            out.append(int(i));
    }
    return out;
}

// Does the same as saveInvoice(), but as a task the caller can await.
QCoro::Task<> InvoiceEditor::_saveInvoice(QString status) {
    m_saveStatus = std::move(status);
    co_await saveAndWait();
}

// Builds the request for a create and an edit alike, with the amounts worked out again from the
// form. A QCborMap keeps whole numbers and reals apart: a price of 15.0 stays a real, and the
// quantity stays an integer.
QCborMap InvoiceEditor::creationPayload(const Form &form, const QString &status) {
    const double subtotal = subtotalOf(form.lines);
    const double taxRate = form.taxRate;
    QCborArray items;
    for (const InvoiceLinesModel::Line &line : form.lines) {
        QCborMap item;
        item.insert(QStringLiteral("description"), line.item.description);
        item.insert(QStringLiteral("quantity"), line.item.quantity);
        item.insert(QStringLiteral("unit_price"), line.item.unitPrice);
        item.insert(QStringLiteral("total"), line.item.total);
        items.append(item);
    }
    QCborMap payload;
    payload.insert(QStringLiteral("customer_name"), form.customerName.trimmed());
    // Sent as a moment in UTC, whose calendar day can differ from the one in the form: 1 May 01:00
    // at UTC+3 goes out as 30 April 22:00. fillFrom() turns it back to local time.
    payload.insert(QStringLiteral("date"), Iso8601::format(form.invoiceDate.toUTC()));
    payload.insert(QStringLiteral("due_date"), Iso8601::format(form.dueDate.toUTC()));
    payload.insert(QStringLiteral("items"), items);
    payload.insert(QStringLiteral("subtotal"), subtotal);
    payload.insert(QStringLiteral("tax_rate"), taxRate);
    payload.insert(QStringLiteral("tax_amount"), subtotal * (taxRate / 100));
    payload.insert(QStringLiteral("discount"), form.discount);
    payload.insert(QStringLiteral("total"), subtotal + subtotal * (taxRate / 100) - form.discount);
    payload.insert(QStringLiteral("status"), status);
    payload.insert(QStringLiteral("payment_terms"), form.paymentTerms);
    // A blank optional text is left out instead of being sent as an empty one, because the details
    // screen counts an empty text as present.
    if (!form.phone.trimmed().isEmpty())
        payload.insert(QStringLiteral("customer_phone"), form.phone.trimmed());
    if (!form.address.trimmed().isEmpty())
        payload.insert(QStringLiteral("customer_email"), form.address.trimmed());
    if (!form.notes.trimmed().isEmpty())
        payload.insert(QStringLiteral("notes"), form.notes.trimmed());
    return payload;
}

// Accepts the invoice itself or one wrapped in "data". If "data" is missing or is no object, the
// answer is used as it stands.
QJsonObject InvoiceEditor::_extractInvoicePayload(const QJsonObject &answer) {
    const QJsonValue data = answer.value(QLatin1String("data"));
    return data.isObject() ? data.toObject() : answer;
}

// A blank text counts as missing, so "  " gives the fallback. A text from the answer is returned
// trimmed, the fallback as it was passed.
QString InvoiceEditor::_stringValue(const QJsonValue &value, const QString &fallback) {
    if (present(value)) {
        const QString text = NumberText::jsonText(value).value_or(QString()).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return fallback;
}

// Gives null, not an empty text, when the value and the fallback are both blank.
QJsonValue InvoiceEditor::_nullableStringValue(const QJsonValue &value, const QString &fallback) {
    const QString text = _stringValue(value, fallback.trimmed());
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

// A text that is not blank is passed on unchanged, without being parsed here. Otherwise the form's
// date is written in UTC, as in the request.
QString InvoiceEditor::_resolveIsoDate(const QJsonValue &value, const QDateTime &date) {
    if (value.isString() && !value.toString().trimmed().isEmpty())
        return value.toString();
    return Iso8601::format(date.toUTC());
}

// Takes a number or a number written as text. A 0 is a value and is kept; null, a missing key or
// unreadable text gives the fallback.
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
        // Casting a NaN, an infinite or a too large real to qint64 is undefined in C++, so these
        // take the fallback. The limit lies below 2^53, up to which a double holds every whole
        // number exactly.
        if (!std::isfinite(number) || std::fabs(number) > 9.0e15)
            return fallback;
        // Cuts the fraction off towards zero: 2.9 gives 2 and -2.9 gives -2.
        return qint64(std::trunc(number));
    }
    if (value.isString())
        return NumberText::parseInt(value.toString()).value_or(fallback);
    return fallback;
}

// The order of `texts` is their priority. A blank text is passed over like a missing one, and null
// is given when none is left.
QJsonValue InvoiceEditor::_firstNonEmptyString(const QList<std::optional<QString>> &texts) {
    for (const std::optional<QString> &text : texts) {
        if (text && !text->trimmed().isEmpty())
            return text->trimmed();
    }
    return QJsonValue(QJsonValue::Null);
}

// Answers with more items than the form has lines reuse the last line: with 2 lines, index 2 gets
// the line at index 1. Without lines a new empty one serves, so last() is not called on an empty
// list. The index must not be negative.
InvoiceItem InvoiceEditor::_itemFallbackAt(const QList<InvoiceLinesModel::Line> &lines, int index) {
    if (lines.isEmpty())
        return newLine();
    return index < lines.size() ? lines.at(index).item : lines.last().item;
}

QJsonArray InvoiceEditor::_resolveInvoiceItems(const QJsonValue &value,
                                               const QList<InvoiceLinesModel::Line> &lines) {
    QJsonArray out;
    // A filled list in the answer decides how many lines there are, each completed from the form's
    // line at the same position. An empty list counts as none, and the form's lines are used.
    if (value.isArray() && !value.toArray().isEmpty()) {
        const QJsonArray elements = value.toArray();
        for (qsizetype i = 0; i < elements.size(); ++i) {
            const InvoiceItem fallback = _itemFallbackAt(lines, int(i));
            // An element that is no object is replaced by the form's whole line rather than
            // skipped, so later elements still meet the line of their own position.
            if (!elements.at(i).isObject()) {
                out.append(fallback.toJson());
                continue;
            }
            const QJsonObject element = elements.at(i).toObject();
            // Taken when present, without the test for blank text that the description gets from
            // _stringValue().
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
    for (const InvoiceLinesModel::Line &line : lines)
        out.append(line.item.toJson());
    return out;
}

// Merges the answer with the form field by field, the answer first, so a sparse answer still gives
// a whole invoice. The result is put together as JSON and read by fromJson(), so it passes through
// the same reading as a fetched invoice.
InvoiceModel InvoiceEditor::visibleInvoice(const Form &form, const QString &status,
                                           const QJsonObject &answer) {
    const QJsonObject payload = _extractInvoicePayload(answer);
    const QString now = nowMillisText();
    const double subtotal = subtotalOf(form.lines);
    const double taxRate = form.taxRate;
    const auto value = [&payload](const char *key) { return payload.value(QLatin1String(key)); };
    const std::optional<QString> notes =
        present(value("notes")) ? NumberText::jsonText(value("notes")) : std::nullopt;
    const std::optional<QString> terms =
        present(value("payment_terms")) ? NumberText::jsonText(value("payment_terms")) : std::nullopt;

    QJsonObject json;
    // Without an id in the answer the current time in milliseconds stands in, and the number below
    // falls back in the same way behind "INV-".
    json.insert(QStringLiteral("id"), firstText(payload, {"id", "invoice_id"}).value_or(now));
    json.insert(
        QStringLiteral("invoice_number"),
        firstText(payload, {"invoice_number", "number"}).value_or(QStringLiteral("INV-") + nowMillisText()));
    json.insert(QStringLiteral("customer_name"),
                _stringValue(value("customer_name"), form.customerName.trimmed()));
    json.insert(QStringLiteral("customer_phone"),
                _nullableStringValue(value("customer_phone"), form.phone.trimmed()));
    json.insert(QStringLiteral("customer_email"),
                _nullableStringValue(value("customer_email"), form.address.trimmed()));
    json.insert(QStringLiteral("date"), _resolveIsoDate(value("date"), form.invoiceDate));
    json.insert(QStringLiteral("due_date"), _resolveIsoDate(value("due_date"), form.dueDate));
    json.insert(QStringLiteral("items"), _resolveInvoiceItems(value("items"), form.lines));
    // The fallbacks use the same formulas as creationPayload(), so an answer without amounts
    // leaves what was sent: 100.0 at 15 percent less 10.0 gives a tax of 15.0 and a total of
    // 105.0.
    json.insert(QStringLiteral("subtotal"), _doubleValue(value("subtotal"), subtotal));
    json.insert(QStringLiteral("tax_rate"), _doubleValue(value("tax_rate"), taxRate));
    json.insert(QStringLiteral("tax_amount"), _doubleValue(value("tax_amount"), subtotal * (taxRate / 100)));
    json.insert(QStringLiteral("discount"), _doubleValue(value("discount"), form.discount));
    json.insert(QStringLiteral("total"),
                _doubleValue(value("total"), subtotal + subtotal * (taxRate / 100) - form.discount));
    // The status in the answer wins over the one asked for.
    json.insert(QStringLiteral("status"), _stringValue(value("status"), status));
    json.insert(QStringLiteral("notes"), _firstNonEmptyString({notes, form.notes.trimmed()}));
    json.insert(QStringLiteral("payment_terms"), _firstNonEmptyString({terms, form.paymentTerms}));
    return InvoiceModel::fromJson(json);
}
