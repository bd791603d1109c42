#include "list_screen_state.h"

#include "core/errors/app_exception.h"
#include "core/errors/error_text.h"
#include "core/logging/log_categories.h"
#include "core/utils/capture.h"

#include <QCoroSignal>
#include <QPointer>

ListFilterModel::ListFilterModel(QObject *parent)
    : QSortFilterProxyModel(parent) {
    connect(this, &QAbstractItemModel::rowsInserted, this, &ListFilterModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &ListFilterModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &ListFilterModel::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &ListFilterModel::countChanged);
}

void ListFilterModel::refilter() {
    invalidateFilter();
    emit countChanged();
}

int ListFilterModel::sourceRow(int row) const {
    if (row < 0 || row >= rowCount())
        return -1;
    return mapToSource(index(row, 0)).row();
}

bool ListFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const {
    if (sourceParent.isValid())
        return false;
    return !m_predicate || m_predicate(sourceRow);
}

ListScreenState::ListScreenState(QObject *parent, int searchDelayMs)
    : ScreenState(parent)
    , m_filter(this) {
    m_filter.setPredicate([this](int row) { return acceptsRow(row, m_appliedSearch); });
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(searchDelayMs);
    // A coarse timer may fire up to 5 % early.
    m_debounce.setTimerType(Qt::PreciseTimer);
    connect(&m_debounce, &QTimer::timeout, this, [this] { applySearch(m_searchText); });
    connect(&m_filter, &ListFilterModel::countChanged, this, [this] {
        emit countsChanged();
        updatePhaseFromCounts();
    });
}

void ListScreenState::setSearchText(const QString &text) {
    if (text == m_searchText)
        return;
    m_searchText = text;
    emit searchTextChanged();
    if (m_debounce.interval() <= 0)
        applySearch(text);
    else
        m_debounce.start();
}

void ListScreenState::applySearchNow() {
    m_debounce.stop();
    applySearch(m_searchText);
}

void ListScreenState::applySearch(const QString &text) {
    if (text == m_appliedSearch)
        return;
    m_appliedSearch = text;
    m_filter.refilter();
    emit appliedSearchChanged();
}

int ListScreenState::loadedCount() const {
    const QAbstractItemModel *source = m_filter.sourceModel();
    return source ? source->rowCount() : 0;
}

void ListScreenState::setSourceModel(QAbstractItemModel *model) {
    m_filter.setSourceModel(model);
    emit countsChanged();
}

bool ListScreenState::acceptsRow(int, const QString &) const {
    return true;
}

void ListScreenState::finishLoad() {
    m_failure.reset();
    m_filter.refilter();
    emit countsChanged();
    setPhase(loadedCount() == 0 ? Empty : shownCount() == 0 ? NoResults : Ready);
}

void ListScreenState::updatePhaseFromCounts() {
    if (phase() == Loading || phase() == Error)
        return;
    const Phase next = loadedCount() == 0 ? Empty : shownCount() == 0 ? NoResults : Ready;
    if (next != phase())
        setPhase(next);
}

void ListScreenState::markStale() {
    resetPaging();
    m_failure.reset();
    clearRows();
    setLoading();
    reload();
}

QCoro::Task<> ListScreenState::load() {
    QPointer<ListScreenState> self(this);
    if (m_loadingOnRetry)
        setLoadingFromErrorOrEmpty();
    resetPaging();
    const quint64 generation = m_generation;
    const Captured<Result<ListPage>> answer = co_await capture(fetch(1));
    // The screen may be gone, or a newer load or a stale mark may have replaced this one.
    if (!self || generation != m_generation)
        co_return;
    // A failed read of a local store is shown as an error like any other, with retry.
    if (!answer) {
        showLoadError(std::nullopt, errorText(answer.error()));
        co_return;
    }
    if (answer.value().isFailure()) {
        showLoadError(answer.value().failure(), answer.value().failure().toString());
        co_return;
    }
    const ListPage &first = answer.value().value();
    const QList<bool> fresh = m_walk.take(first.ids, first.sent);
    showPage(1, first, fresh);
    finishLoad();
    if (m_walk.hasNext())
        walkPages(generation);
}

void ListScreenState::showLoadError(std::optional<Failure> failure, QString message) {
    m_failure = std::move(failure);
    setError(std::move(message));
    clearRows();
}

void ListScreenState::resetPaging() {
    ++m_generation;
    m_walk = PageWalk();
    setPaging(false, QString());
}

void ListScreenState::retryMore() {
    if (m_moreError.isEmpty() || m_loadingMore || !m_walk.hasNext())
        return;
    walkPages(m_generation);
}

QCoro::Task<> ListScreenState::walkPages(quint64 generation) {
    QPointer<ListScreenState> self(this);
    while (m_walk.hasNext()) {
        const int page = m_walk.nextPage();
        setPaging(true, QString());
        const Captured<Result<ListPage>> answer = co_await capture(fetch(page));
        if (!self || generation != m_generation)
            co_return;
        QString error;
        if (!answer)
            error = errorText(answer.error());
        else if (answer.value().isFailure())
            // Worded as the plain error of the page's call ("Exception: Failure…"), as the footer
            // has always read it.
            error = AppException(answer.value().failure().toString()).toString();
        if (!error.isEmpty()) {
            qCWarning(lcUi) << "page" << page << "of a list failed:" << error;
            setPaging(false, error);
            co_return;
        }
        const ListPage &fetched = answer.value().value();
        const QList<bool> fresh = m_walk.take(fetched.ids, fetched.sent);
        showPage(page, fetched, fresh);
        if (m_walk.stoppedAtRepeat())
            qCWarning(lcUi) << "page" << page << "of a list repeats what was loaded; no further pages asked";
        if (m_walk.capped())
            qCWarning(lcUi) << "a list stopped at" << m_walk.pagesTaken() << "pages and"
                            << m_walk.recordsKept() << "records; more are not shown";
    }
    setPaging(false, QString());
}

void ListScreenState::setPaging(bool loadingMore, QString error) {
    if (loadingMore == m_loadingMore && error == m_moreError && m_walk.capped() == m_capped)
        return;
    m_capped = m_walk.capped();
    m_loadingMore = loadingMore;
    m_moreError = std::move(error);
    emit pagingChanged();
}

QCoro::Task<> ListScreenState::pagesSettled() {
    QPointer<ListScreenState> self(this);
    while (self && m_loadingMore)
        co_await qCoro(this, &ListScreenState::pagingChanged);
}
