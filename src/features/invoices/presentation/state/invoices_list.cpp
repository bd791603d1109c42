#include "invoices_list.h"

#include "core/errors/app_exception.h"
#include "core/errors/error_text.h"
#include "core/registry/provider_registry.h"
#include "core/utils/formatters.h"
#include "features/invoices/data/invoices_providers.h"
#include "features/invoices/domain/usecases/get_invoices_use_case.h"

#include <QSet>

InvoicesList::InvoicesList(QObject *parent)
    : ListScreenState(parent)
    , m_cards(this) {
    DateFormatter::prepareInBackground(); // the cards show dates
    setSourceModel(&m_cards);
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

void InvoicesList::markStale() {
    ++m_generation;
    resetPaging();
    m_failure.reset();
    m_cards.setInvoices({});
    setLoading();
    reload();
}

QCoro::Task<> InvoicesList::load() {
    QPointer<InvoicesList> self(this);
    const quint64 generation = ++m_generation;
    resetPaging();
    std::optional<InvoicesPageResult> result;
    std::exception_ptr error;
    try {
        if (!m_useCase)
            throw AppException(QStringLiteral("No invoices source"));
        GetInvoicesParams params;
        params.page = 1;
        QCoro::Task<InvoicesPageResult> call = m_useCase->page(params);
        result = co_await call;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || generation != m_generation)
        co_return;
    if (error) {
        // A failed read of the local queue: shown as an error like any other, with retry.
        setFailed(std::nullopt, errorText(error));
    } else if (result->isFailure()) {
        setFailed(result->failure(), result->failure().toString());
    } else {
        const InvoicesPage &first = result->value();
        takeFirstPage(first.remoteIds, first.sent);
        setData(first.invoices);
        continuePaging();
    }
}

QCoro::Task<ListScreenState::FetchedPage> InvoicesList::fetchPage(int page) {
    QPointer<InvoicesList> self(this);
    if (!m_useCase)
        throw AppException(QStringLiteral("No invoices source"));
    GetInvoicesParams params;
    params.page = page;
    QCoro::Task<InvoicesPageResult> call = m_useCase->page(params);
    const InvoicesPageResult result = co_await call;
    if (result.isFailure())
        throw AppException(result.failure().toString());
    FetchedPage fetched;
    fetched.ids = result.value().remoteIds;
    fetched.sent = result.value().sent;
    if (self)
        m_fetched = result.value().invoices;
    co_return fetched;
}

void InvoicesList::appendPage(const QList<bool> &fresh) {
    // A later page's invoice whose queued copy came with page 1 is shown already.
    QSet<QString> shown;
    for (const Invoice &invoice : m_cards.invoices())
        shown.insert(invoice.id);
    QList<Invoice> added;
    for (qsizetype i = 0; i < m_fetched.size() && i < fresh.size(); ++i) {
        if (fresh.at(i) && !shown.contains(m_fetched.at(i).id))
            added.append(m_fetched.at(i));
    }
    m_fetched.clear();
    m_cards.appendInvoices(added);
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
    setData(std::move(current));
}

void InvoicesList::setData(QList<Invoice> invoices) {
    m_failure.reset();
    m_cards.setInvoices(std::move(invoices));
    finishLoad();
}

void InvoicesList::setFailed(std::optional<Failure> failure, QString message) {
    m_failure = std::move(failure);
    setError(std::move(message));
    m_cards.setInvoices({});
}
