#include "invoices_list.h"

#include "core/errors/app_exception.h"
#include "core/errors/error_text.h"
#include "data/repositories/provider_registry.h"
#include "features/invoices/data/invoices_providers.h"
#include "features/invoices/domain/usecases/get_invoices_use_case.h"

InvoicesList::InvoicesList(QObject *parent)
    : QObject(parent)
    , m_cards(this) {
    if (ProviderRegistry::hasCurrent()) {
        ProviderRegistry &registry = ProviderRegistry::current();
        m_useCase = registry.read(getInvoicesUseCaseProvider);
        registry.read(invoicesListProvider)->attach(this);
    }
}

// The watch holds guarded pointers, so a list that goes away leaves it by itself.
InvoicesList::~InvoicesList() = default;

void InvoicesList::componentComplete() {
    build();
}

QString InvoicesList::view() const {
    if (m_status == Error || (m_status == Loading && m_hasError))
        return QStringLiteral("error");
    if (m_status == Data || m_hasData)
        return QStringLiteral("data");
    return QStringLiteral("loading");
}

QCoro::Task<> InvoicesList::build() {
    return fetch(false);
}

QCoro::Task<> InvoicesList::reload() {
    return fetch(true);
}

void InvoicesList::load() {
    reload();
}

QCoro::Task<> InvoicesList::fetch(bool keepPrevious) {
    QPointer<InvoicesList> self(this);
    m_status = Loading;
    if (!keepPrevious) {
        m_hasData = false;
        m_hasError = false;
        m_cards.setInvoices({});
    }
    if (keepPrevious) {
        ++m_reloads;
        emit refreshingChanged();
    }
    emit stateChanged();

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
    if (keepPrevious) {
        --m_reloads;
        emit refreshingChanged();
    }
    if (error) {
        // A failed read of the local queue: shown as an error like any other, with retry.
        setError(std::nullopt, errorText(error));
    } else if (result->isFailure()) {
        setError(result->failure(), result->failure().toString());
    } else {
        setData(result->value());
    }
}

void InvoicesList::upsertInvoice(const Invoice &invoice) {
    QList<Invoice> current = m_hasData ? m_cards.invoices() : QList<Invoice>();
    const auto found = std::find_if(current.begin(), current.end(),
                                    [&](const Invoice &other) { return other.id == invoice.id; });
    if (found == current.end())
        current.prepend(invoice);
    else
        *found = invoice;
    setData(std::move(current));
}

void InvoicesList::setData(QList<Invoice> invoices) {
    m_status = Data;
    m_hasData = true;
    m_hasError = false;
    m_failure.reset();
    m_errorMessage.clear();
    m_cards.setInvoices(std::move(invoices));
    emit stateChanged();
}

void InvoicesList::setError(std::optional<Failure> failure, QString message) {
    m_status = Error;
    m_hasError = true;
    m_hasData = false;
    m_failure = std::move(failure);
    m_errorMessage = std::move(message);
    m_cards.setInvoices({});
    emit stateChanged();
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
