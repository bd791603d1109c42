/*
 * Feeds the invoices screen: it asks the use case for pages, puts them into the card model and
 * answers the base class's questions about a row from that same model. Fetching and showing are
 * separate steps: fetch() only returns a ListPage, and showPage() is what changes the cards. The
 * kept-row methods turn the cards into JSON texts and back, and withUnsent() adds the queued
 * invoices to such a page. The filter hooks take source rows, which index m_cards.invoices()
 * directly.
 */
#include "invoices_list.h"

#include "core/errors/app_exception.h"
#include "core/registry/provider_registry.h"
#include "core/utils/formatters.h"
#include "core/utils/provisional_number.h"
#include "features/invoices/data/datasources/invoices_local_data_source.h"
#include "features/invoices/data/invoices_providers.h"
#include "features/invoices/data/mappers/invoice_mappers.h"
#include "features/invoices/data/repositories/invoices_repository_impl.h"
#include "features/invoices/domain/usecases/get_invoices_use_case.h"

#include <QSet>

InvoicesList::InvoicesList(QObject *parent)
    : ListScreenState(parent)
    , m_cards(this) {
    DateFormatter::prepareInBackground(); // the cards show dates
    setSourceModel(&m_cards);
    declareColumns();
    // Without a registry both pointers stay null: fetch() then throws, and withUnsent() hands the
    // kept page back as it came.
    if (ProviderRegistry::hasCurrent()) {
        ProviderRegistry &registry = ProviderRegistry::current();
        m_useCase = registry.read(getInvoicesUseCaseProvider);
        m_local = registry.read(invoicesLocalDataSourceProvider);
        registry.read(invoicesListProvider)->attach(this);
    }
}

// The watch holds guarded pointers, so a list that goes away leaves it by itself.
InvoicesList::~InvoicesList() = default;

ListScreenState::RowSearchText InvoicesList::rowSearchText(int sourceRow) const {
    return {m_cards.invoices().at(sourceRow).invoiceNumber, {}};
}

QDateTime InvoicesList::rowInstant(int sourceRow) const {
    return m_cards.invoices().at(sourceRow).date;
}

// The status must match exactly, letter case included.
bool InvoicesList::filtersAccept(int sourceRow) const {
    return m_statusFilter.isEmpty() || m_cards.invoices().at(sourceRow).status == m_statusFilter;
}

// The new value is stored before ownFiltersChanged(), because filtersAccept() and ownFiltersSet()
// read m_statusFilter.
void InvoicesList::setStatusFilter(const QString &status) {
    if (status == m_statusFilter)
        return;
    m_statusFilter = status;
    ownFiltersChanged();
}

// The first choice carries an empty value, which filtersAccept() takes as no filter.
QVariantList InvoicesList::statusChoices() {
    // A status's text has the status as its key.
    QVariantList choices{filterChoice({}, QStringLiteral("all"))};
    for (const char *status : {"draft", "sent", "paid", "overdue", "cancelled"})
        choices.append(filterChoice(QString::fromLatin1(status), QString::fromLatin1(status)));
    return choices;
}

// Trouble leaves here in two ways: a missing use case throws, while a failed answer is returned as
// its Failure.
QCoro::Task<Result<ListPage>> InvoicesList::fetch(int page) {
    if (!m_useCase)
        throw AppException(QStringLiteral("No invoices source"));
    GetInvoicesParams params;
    params.page = page;
    QCoro::Task<InvoicesPageResult> call = m_useCase->page(params);
    const InvoicesPageResult result = co_await call;
    if (result.isFailure())
        co_return result.failure();
    // Page 1 comes merged with the queue: its invoices are not the back end's page one for one.
    const InvoicesPage &answered = result.value();
    co_return ListPage(answered.invoices, answered.remoteIds, answered.sent);
}

// Page 1 replaces all cards, and a later page only adds at the end. With cards A and B and a later
// page of B, C and D flagged true, true and false, only C is added: B is shown already and D is
// not fresh.
void InvoicesList::showPage(int page, const ListPage &fetched, const QList<bool> &fresh) {
    const QList<Invoice> &invoices = fetched.records<Invoice>();
    if (page == 1) {
        m_cards.setInvoices(invoices);
        return;
    }
    // A later page's invoice whose queued copy came with page 1 is shown already.
    QSet<QString> shown;
    for (const Invoice &invoice : m_cards.invoices())
        shown.insert(invoice.id);
    QList<Invoice> added;
    // The flags belong to the invoices by position. The second bound leaves out an invoice that
    // has no flag instead of reading past the end of `fresh`.
    for (qsizetype i = 0; i < invoices.size() && i < fresh.size(); ++i) {
        if (fresh.at(i) && !shown.contains(invoices.at(i).id))
            added.append(invoices.at(i));
    }
    m_cards.appendInvoices(added);
}

void InvoicesList::clearRows() {
    m_cards.setInvoices({});
}

// Writes all loaded cards, not just those the filters let through, in the form keptPage() reads
// back.
QStringList InvoicesList::keptRows() const {
    return keptTexts(m_cards.invoices(),
                     [](const Invoice &record) { return InvoiceModelMapper::toModel(record).toJson(); });
}

ListPage InvoicesList::keptPage(const QStringList &rows) {
    QList<Invoice> records = fromKeptTexts<Invoice>(rows, [](const QJsonObject &json) {
        return InvoiceModelMapper::toEntity(InvoiceModel::fromJson(json));
    });
    QStringList ids;
    for (const Invoice &record : records)
        ids.append(record.id);
    // The ids are gathered before this line because the records are moved into the page here.
    return ListPage(std::move(records), std::move(ids));
}

// `kept` is taken by value, so the coroutine still has it after waiting for the queue.
QCoro::Task<ListPage> InvoicesList::withUnsent(ListPage kept) {
    if (!m_local)
        co_return kept;
    QCoro::Task<QList<InvoiceModel>> reading = m_local->getPendingInvoices();
    const QList<InvoiceModel> queued = co_await reading;
    // In the order page 1 shows them: those made here first, then by date.
    const QList<Invoice> unsent = InvoicesRepositoryImpl::merge({}, queued);
    QList<Invoice> merged = mergeUnsent(
        kept.records<Invoice>(), unsent, [](const Invoice &invoice) { return invoice.id; },
        [](const Invoice &invoice) { return ProvisionalNumber::isProvisional(invoice.invoiceNumber); });
    // The ids come from the merged list, so they include the queued invoices and match the records
    // one for one.
    QStringList ids;
    for (const Invoice &invoice : merged)
        ids.append(invoice.id);
    co_return ListPage(std::move(merged), std::move(ids));
}

void InvoicesList::upsertInvoice(const Invoice &invoice) {
    // After an error there are no cards, so the saved invoice stands alone.
    QList<Invoice> current = m_cards.invoices();
    // The search runs on a copy, so the match can be overwritten in place; the model learns of the
    // change only through setInvoices().
    const auto found = std::find_if(current.begin(), current.end(),
                                    [&](const Invoice &other) { return other.id == invoice.id; });
    if (found == current.end())
        current.prepend(invoice);
    else
        *found = invoice;
    m_cards.setInvoices(std::move(current));
    finishLoad();
}

// Each function looks its invoice up when it is called, so the columns stay right after the cards
// are replaced. They all hold `this` through `at`, so they must not be used after the list is
// gone. The date and the total give a plain number beside their formatted text.
void InvoicesList::declareColumns() {
    const auto at = [this](int row) -> const Invoice & { return m_cards.invoices().at(row); };
    setColumns(
        {
            {.titleKey = QStringLiteral("column_number"),
             .text = [at](int row) { return at(row).invoiceNumber; },
             .share = 1.3,
             .ltr = true,
             .key = true},
            {.titleKey = QStringLiteral("date"),
             .text = [at](int row) { return ListColumn::dayText(at(row).date); },
             .number = [at](int row) { return ListColumn::timeValue(at(row).date); }},
            {.titleKey = QStringLiteral("customer"),
             .text = [at](int row) { return at(row).customerName; },
             .share = 2.2,
             .key = true},
            {.titleKey = QStringLiteral("column_status"),
             .text = [at](int row) { return ListColumn::translated(at(row).status); }},
            {.titleKey = QStringLiteral("total"),
             .text = [at](int row) { return CurrencyFormatter::format(at(row).total); },
             .number = [at](int row) { return std::optional<double>(at(row).total); },
             .decimals = 2,
             .end = true,
             .ltr = true,
             .key = true},
            {.titleKey = QStringLiteral("not_sent_yet"),
             .text =
                 [at](int row) {
                     // The mark depends on the invoice number alone: the cell stays blank unless
                     // that number is provisional.
                     return ProvisionalNumber::isProvisional(at(row).invoiceNumber)
                                ? ListColumn::translated(QStringLiteral("not_sent_yet"))
                                : QString();
                 }},
        },
        [at](int row) { return at(row).id; });
}
