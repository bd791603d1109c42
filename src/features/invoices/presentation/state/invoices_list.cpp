#include "invoices_list.h"

#include "core/errors/app_exception.h"
#include "core/errors/error_text.h"
#include "core/registry/provider_registry.h"
#include "features/invoices/data/invoices_providers.h"
#include "features/invoices/domain/usecases/get_invoices_use_case.h"

InvoicesList::InvoicesList(QObject *parent)
    : ListScreenState(parent)
    , m_cards(this) {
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

QCoro::Task<> InvoicesList::load() {
    QPointer<InvoicesList> self(this);
    std::optional<InvoicesResult> result;
    std::exception_ptr error;
    try {
        if (!m_useCase)
            throw AppException(QStringLiteral("No invoices source"));
        result = co_await m_useCase->call(GetInvoicesParams{});
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error) {
        // A failed read of the local queue: shown as an error like any other, with retry.
        setFailed(std::nullopt, errorText(error));
    } else if (result->isFailure()) {
        setFailed(result->failure(), result->failure().toString());
    } else {
        setData(result->value());
    }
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

InvoicesList *InvoicesListWatch::list() const {
    for (auto it = m_lists.crbegin(); it != m_lists.crend(); ++it) {
        if (*it)
            return *it;
    }
    return nullptr;
}

void InvoicesListWatch::attach(InvoicesList *list) {
    m_lists.removeAll(nullptr);
    m_lists.append(list);
}
