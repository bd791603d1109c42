#include "invoices_list.h"

#include "core/errors/app_exception.h"
#include "core/registry/provider_registry.h"
#include "core/utils/formatters.h"
#include "core/utils/provisional_number.h"
#include "features/invoices/data/invoices_providers.h"
#include "features/invoices/data/mappers/invoice_mappers.h"
#include "features/invoices/domain/usecases/get_invoices_use_case.h"

#include <QSet>

InvoicesList::InvoicesList(QObject *parent)
    : ListScreenState(parent)
    , m_cards(this) {
    DateFormatter::prepareInBackground(); // the cards show dates
    setSourceModel(&m_cards);
    declareColumns();
    if (ProviderRegistry::hasCurrent()) {
        ProviderRegistry &registry = ProviderRegistry::current();
        m_useCase = registry.read(getInvoicesUseCaseProvider);
        registry.read(invoicesListProvider)->attach(this);
    }
}

// The watch holds guarded pointers, so a list that goes away leaves it by itself.
InvoicesList::~InvoicesList() = default;

bool InvoicesList::acceptsRow(int sourceRow, const QString &search) const {
    return InvoiceCardsModel::matches(m_cards.lowerNumberAt(sourceRow), search);
}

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
    for (qsizetype i = 0; i < invoices.size() && i < fresh.size(); ++i) {
        if (fresh.at(i) && !shown.contains(invoices.at(i).id))
            added.append(invoices.at(i));
    }
    m_cards.appendInvoices(added);
}

void InvoicesList::clearRows() {
    m_cards.setInvoices({});
}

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
    return ListPage(std::move(records), std::move(ids));
}

void InvoicesList::upsertInvoice(const Invoice &invoice) {
    // After an error there are no cards, so the saved invoice stands alone.
    QList<Invoice> current = m_cards.invoices();
    const auto found = std::find_if(current.begin(), current.end(),
                                    [&](const Invoice &other) { return other.id == invoice.id; });
    if (found == current.end())
        current.prepend(invoice);
    else
        *found = invoice;
    m_cards.setInvoices(std::move(current));
    finishLoad();
}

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
            {.titleKey = QStringLiteral("status"),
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
                     return ProvisionalNumber::isProvisional(at(row).invoiceNumber)
                                ? ListColumn::translated(QStringLiteral("not_sent_yet"))
                                : QString();
                 }},
        },
        [at](int row) { return at(row).id; });
}
