/*
 * Keeps the list of the payments tab: pages of payments go from a use case into a cards model, and
 * the base list screen reads rows back from that model by source row. fetch() packs a page with
 * its ids, showPage() stores the records picked by the fresh flags, and clearRows() empties the
 * model. For offline use keptRows() and keptPage() turn payments into JSON texts and back, and
 * withUnsent() merges in those still queued. The row callbacks index the model directly, so they
 * need a row that it holds.
 */
#include "payments_list.h"

#include "core/errors/app_exception.h"
#include "core/registry/provider_registry.h"
#include "core/utils/formatters.h"
#include "core/utils/provisional_number.h"
#include "core/utils/search_folding.h"
#include "features/payments/data/datasources/payments_local_data_source.h"
#include "features/payments/data/mappers/payment_mappers.h"
#include "features/payments/data/payments_providers.h"
#include "features/payments/domain/usecases/get_payments_use_case.h"

PaymentsList::PaymentsList(QObject *parent)
    : ListScreenState(parent)
    , m_cards(this) {
    DateFormatter::prepareInBackground(); // the cards show dates
    setSourceModel(&m_cards);
    declareColumns();
    // Without a current registry both pointers stay null: fetch() then throws, and withUnsent()
    // hands the kept page back unchanged.
    if (ProviderRegistry::hasCurrent()) {
        ProviderRegistry &registry = ProviderRegistry::current();
        m_useCase = registry.read(getPaymentsUseCaseProvider);
        m_local = registry.read(paymentsLocalDataSourceProvider);
        registry.read(paymentsListProvider)->attach(this);
    }
}

// The watch holds guarded pointers, so a list that goes away leaves it by itself.
PaymentsList::~PaymentsList() = default;

bool PaymentsList::matches(const QString &paymentNumber, const QString &search) {
    return FoldedSearch(search).matches(SearchKey{foldForSearch(paymentNumber), {}});
}

ListScreenState::RowSearchText PaymentsList::rowSearchText(int sourceRow) const {
    return {m_cards.payments().at(sourceRow).paymentNumber, {}};
}

QDateTime PaymentsList::rowInstant(int sourceRow) const {
    return m_cards.payments().at(sourceRow).date;
}

bool PaymentsList::hasType(const Payment &payment, const QString &type) {
    if (type.isEmpty())
        return true;
    // A type other than "received" asks for the payments not received, so an unknown type acts
    // like "issued". For an issued payment and the type "issued" both sides are false, which is a
    // match.
    return payment.isReceived() == (type == QLatin1StringView("received"));
}

bool PaymentsList::filtersAccept(int sourceRow) const {
    return hasType(m_cards.payments().at(sourceRow), m_typeFilter);
}

void PaymentsList::setTypeFilter(const QString &type) {
    // Setting the value already held ends here, so ownFiltersChanged() runs only on a real change.
    if (type == m_typeFilter)
        return;
    m_typeFilter = type;
    ownFiltersChanged();
}

QVariantList PaymentsList::typeChoices() {
    // The empty value of the first choice is the one that hasType() accepts for every payment and
    // that ownFiltersSet() reads as no filter.
    return {filterChoice({}, QStringLiteral("all")),
            filterChoice(QStringLiteral("received"), QStringLiteral("payment_received")),
            filterChoice(QStringLiteral("issued"), QStringLiteral("payment_issued"))};
}

QCoro::Task<Result<ListPage>> PaymentsList::fetch(int page) {
    // This is a coroutine, so the exception is held in the task and comes out where the caller
    // awaits it.
    if (!m_useCase)
        throw AppException(QStringLiteral("No payments source"));
    // The parameters and the task get statements of their own (g++ 12 and braced temporaries).
    GetPaymentsParams params;
    params.page = page;
    QCoro::Task<PaymentsResult> call = m_useCase->call(params);
    const PaymentsResult result = co_await call;
    // A failed call is passed on as a failure value, unlike the missing source above, which
    // throws.
    if (result.isFailure())
        co_return result.failure();
    // The ids follow the order of the records, so the two lists match index by index.
    QStringList ids;
    for (const Payment &payment : result.value())
        ids.append(payment.id);
    co_return ListPage(result.value(), ids);
}

void PaymentsList::showPage(int page, const ListPage &fetched, const QList<bool> &fresh) {
    const QList<Payment> kept = PageWalk::keep(fetched.records<Payment>(), fresh);
    // Page 1 replaces the model's content, which is how a reload drops the previous payments;
    // later pages go below what is there.
    if (page == 1)
        m_cards.setPayments(kept);
    else
        m_cards.appendPayments(kept);
}

void PaymentsList::clearRows() {
    m_cards.setPayments({});
}

QStringList PaymentsList::keptRows() const {
    // The rows come from the model and not from the filtered view, so payments hidden by a search
    // or filter are kept too.
    return keptTexts(m_cards.payments(),
                     [](const Payment &record) { return PaymentModelMapper::toModel(record).toJson(); });
}

// Reads back what keptRows() wrote, through the same mapper in reverse. It is static and uses no
// list state, because keptReader() hands out its address alone.
ListPage PaymentsList::keptPage(const QStringList &rows) {
    QList<Payment> records = fromKeptTexts<Payment>(rows, [](const QJsonObject &json) {
        return PaymentModelMapper::toEntity(PaymentModel::fromJson(json));
    });
    // The ids are copied out before the records are moved into the page; after the move the list
    // must not be read.
    QStringList ids;
    for (const Payment &record : records)
        ids.append(record.id);
    return ListPage(std::move(records), std::move(ids));
}

QCoro::Task<ListPage> PaymentsList::withUnsent(ListPage kept) {
    if (!m_local)
        co_return kept;
    QCoro::Task<QList<PaymentModel>> reading = m_local->getUnsentPayments();
    const QList<PaymentModel> queued = co_await reading;
    // Newest first, as page 1 shows them.
    QList<Payment> unsent;
    unsent.reserve(queued.size());
    // The queue is walked from its end: payments queued as 1, 2, 3 come out as 3, 2, 1.
    for (auto it = queued.crbegin(); it != queued.crend(); ++it)
        unsent.append(PaymentModelMapper::toEntity(*it));
    // The merge works through these two callbacks: one gives a payment's identity, the other tells
    // whether its number is still provisional.
    QList<Payment> merged = mergeUnsent(
        kept.records<Payment>(), unsent, [](const Payment &payment) { return payment.id; },
        [](const Payment &payment) { return ProvisionalNumber::isProvisional(payment.paymentNumber); });
    // The ids are collected anew from the merged list, because those in the kept page were made
    // before the merge.
    QStringList ids;
    for (const Payment &payment : merged)
        ids.append(payment.id);
    co_return ListPage(std::move(merged), std::move(ids));
}

void PaymentsList::declareColumns() {
    // The explicit reference return type avoids copying a Payment for each cell. The column
    // functions copy this lambda and with it the `this` pointer, so they read the model when
    // called and must not outlive the list.
    const auto at = [this](int row) -> const Payment & { return m_cards.payments().at(row); };
    setColumns(
        {
            {.titleKey = QStringLiteral("column_number"),
             .text = [at](int row) { return at(row).paymentNumber; },
             .share = 1.2,
             .ltr = true,
             .key = true},
            {.titleKey = QStringLiteral("date"),
             .text = [at](int row) { return ListColumn::dayText(at(row).date); },
             .number = [at](int row) { return ListColumn::timeValue(at(row).date); }},
            {.titleKey = QStringLiteral("payment_type"),
             .text =
                 [at](int row) {
                     // Whatever is not received is named as issued, the same split as in
                     // hasType(), so the column and the filter agree.
                     return ListColumn::translated(at(row).isReceived() ? QStringLiteral("payment_received")
                                                                        : QStringLiteral("payment_issued"));
                 },
             .share = 1.2},
            {.titleKey = QStringLiteral("column_counterparty"),
             .text = [at](int row) { return PaymentCardsModel::counterparty(at(row)); },
             .share = 2,
             .key = true},
            {.titleKey = QStringLiteral("payment_method"),
             .text = [at](int row) { return ListColumn::translated(at(row).paymentMethod); }},
            {.titleKey = QStringLiteral("amount"),
             .text = [at](int row) { return CurrencyFormatter::format(at(row).amount); },
             .number = [at](int row) { return std::optional<double>(at(row).amount); },
             .decimals = 2,
             .end = true,
             .ltr = true,
             .key = true},
        },
        [at](int row) { return at(row).id; });
}
