#include "payments_list.h"

#include "core/errors/app_exception.h"
#include "core/registry/provider_registry.h"
#include "core/utils/formatters.h"
#include "features/payments/data/payments_providers.h"
#include "features/payments/domain/usecases/get_payments_use_case.h"

PaymentsList::PaymentsList(QObject *parent)
    : ListScreenState(parent)
    , m_cards(this) {
    DateFormatter::prepareInBackground(); // the cards show dates
    setSourceModel(&m_cards);
    if (ProviderRegistry::hasCurrent()) {
        ProviderRegistry &registry = ProviderRegistry::current();
        m_useCase = registry.read(getPaymentsUseCaseProvider);
        registry.read(paymentsListProvider)->attach(this);
    }
}

// The watch holds guarded pointers, so a list that goes away leaves it by itself.
PaymentsList::~PaymentsList() = default;

bool PaymentsList::matches(const QString &paymentNumber, const QString &search) {
    return search.isEmpty() || paymentNumber.toLower().contains(search.toLower());
}

bool PaymentsList::acceptsRow(int sourceRow, const QString &search) const {
    return matches(m_cards.payments().at(sourceRow).paymentNumber, search);
}

void PaymentsList::markStale() {
    ++m_generation;
    resetPaging();
    m_failure.reset();
    m_cards.setPayments({});
    setLoading();
    reload();
}

QCoro::Task<> PaymentsList::load() {
    QPointer<ScreenState> self = guard();
    const quint64 generation = ++m_generation;
    resetPaging();
    if (!m_useCase)
        throw AppException(QStringLiteral("No payments source"));
    // The parameters and the task get statements of their own (g++ 12 and braced temporaries).
    GetPaymentsParams params;
    params.page = 1;
    QCoro::Task<PaymentsResult> call = m_useCase->call(params);
    const PaymentsResult result = co_await call;
    if (!self || generation != m_generation)
        co_return;
    if (result.isFailure()) {
        m_failure = result.failure();
        m_cards.setPayments({});
        setError(result.failure().toString());
        co_return;
    }
    m_failure.reset();
    QStringList ids;
    for (const Payment &payment : result.value())
        ids.append(payment.id);
    m_cards.setPayments(PageWalk::keep(result.value(), takeFirstPage(ids)));
    finishLoad();
    continuePaging();
}

QCoro::Task<ListScreenState::FetchedPage> PaymentsList::fetchPage(int page) {
    QPointer<ScreenState> self = guard();
    if (!m_useCase)
        throw AppException(QStringLiteral("No payments source"));
    GetPaymentsParams params;
    params.page = page;
    QCoro::Task<PaymentsResult> call = m_useCase->call(params);
    const PaymentsResult result = co_await call;
    if (result.isFailure())
        throw AppException(result.failure().toString());
    FetchedPage fetched;
    for (const Payment &payment : result.value())
        fetched.ids.append(payment.id);
    if (self)
        m_fetched = result.value();
    co_return fetched;
}

void PaymentsList::appendPage(const QList<bool> &fresh) {
    m_cards.appendPayments(PageWalk::keep(m_fetched, fresh));
    m_fetched.clear();
}
