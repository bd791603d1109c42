#include "list_screen_state.h"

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
