#pragma once

#include "screen_state.h"

#include <QAbstractItemModel>
#include <QSortFilterProxyModel>
#include <QString>
#include <QTimer>
#include <functional>

// The rows a list screen shows: its source model narrowed by a predicate over the source row
// (the list's own static filter rule), in the source's order.
class ListFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using Predicate = std::function<bool(int sourceRow)>;

    explicit ListFilterModel(QObject *parent = nullptr);

    void setPredicate(Predicate predicate) { m_predicate = std::move(predicate); }
    // Applies the predicate again (the search text changed).
    void refilter();
    int count() const { return rowCount(); }
    // The source row of a shown row (-1 when out of range).
    Q_INVOKABLE int sourceRow(int row) const;

signals:
    void countChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    Predicate m_predicate;
};

// What every list screen shares on top of the screen state: the loaded rows as a source model,
// the shown rows through `items` (a proxy filtered by `searchText`), Empty / NoResults / Ready
// from the counts, and an optional debounce of the search text.
//
// A subclass sets its source model once (`setSourceModel`), implements `acceptsRow` with its
// static filter rule, and in `load()` fills its source model, then calls `finishLoad()`.
class ListScreenState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A list state is created by its page as a subclass")
    // Bound to the search field. Applied after `searchDelayMs` of quiet (at once when 0).
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    // The text the shown rows are filtered by now.
    Q_PROPERTY(QString appliedSearch READ appliedSearch NOTIFY appliedSearchChanged)
    Q_PROPERTY(ListFilterModel *items READ items CONSTANT)
    Q_PROPERTY(int loadedCount READ loadedCount NOTIFY countsChanged)
    Q_PROPERTY(int shownCount READ shownCount NOTIFY countsChanged)

public:
    explicit ListScreenState(QObject *parent = nullptr, int searchDelayMs = 0);

    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    QString appliedSearch() const { return m_appliedSearch; }
    // Applies the search text at once (the clear button, Enter).
    Q_INVOKABLE void applySearchNow();

    ListFilterModel *items() { return &m_filter; }
    int loadedCount() const;
    int shownCount() const { return m_filter.rowCount(); }

signals:
    void searchTextChanged();
    void appliedSearchChanged();
    void countsChanged();

protected:
    void setSourceModel(QAbstractItemModel *model);
    // The list's filter rule for one row of the source model and the applied search text.
    virtual bool acceptsRow(int sourceRow, const QString &search) const;
    // After the source model was filled: Empty, NoResults or Ready from the counts.
    void finishLoad();
    // Recomputes the phase from the counts, unless the screen shows Loading or Error.
    void updatePhaseFromCounts();

private:
    void applySearch(const QString &text);

    ListFilterModel m_filter;
    QString m_searchText;
    QString m_appliedSearch;
    QTimer m_debounce;
};
