#pragma once

#include "core/utils/page_walk.h"
#include "screen_state.h"

#include <QAbstractItemModel>
#include <QList>
#include <QPointer>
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
//
// Paging: the back end answers a page at a time. `load()` calls `resetPaging()` first, fetches
// page 1 and shows the records `takeFirstPage(ids)` keeps, then calls `continuePaging()`. While
// the pages come back full, the next ones are fetched one after the other (`fetchPage`) and
// appended (`appendPage`), so the first page shows at once and the search reaches every record.
// `loadingMore` while a page is on its way; a failed page leaves what was loaded and sets
// `moreError`, and `retryMore()` asks for that page again and goes on. A walk stopped at its cap
// (PageWalk::kMaxPages / kMaxRecords) sets `capped`: the footer says more records exist.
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
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY pagingChanged)
    Q_PROPERTY(QString moreError READ moreError NOTIFY pagingChanged)
    Q_PROPERTY(bool capped READ capped NOTIFY pagingChanged)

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

    bool loadingMore() const { return m_loadingMore; }
    QString moreError() const { return m_moreError; }
    bool capped() const { return m_capped; }
    // Asks again for the page that failed and goes on with the next ones.
    Q_INVOKABLE void retryMore();
    // Ends once no page is on its way (all fetched, one failed, or a reload dropped the walk).
    QCoro::Task<> pagesSettled();
    const PageWalk &pageWalk() const { return m_walk; }

signals:
    void searchTextChanged();
    void appliedSearchChanged();
    void countsChanged();
    void pagingChanged();

protected:
    void setSourceModel(QAbstractItemModel *model);
    // The list's filter rule for one row of the source model and the applied search text.
    virtual bool acceptsRow(int sourceRow, const QString &search) const;
    // After the source model was filled: Empty, NoResults or Ready from the counts.
    void finishLoad();
    // Recomputes the phase from the counts, unless the screen shows Loading or Error.
    void updatePhaseFromCounts();

    // Drops the walk in progress: pages still on their way are ignored when they arrive.
    void resetPaging();
    // Page 1 arrived (its records' ids, and how many records the back end sent): which to show.
    QList<bool> takeFirstPage(const QStringList &ids, qsizetype sent = -1);
    // Page 1 is shown: fetches the next pages while they come back full.
    void continuePaging();
    // Fetches page `page` (2 or later), keeps its records until `appendPage`, and answers their
    // ids and how many records the back end sent. Failures are thrown.
    struct FetchedPage {
        QStringList ids;
        qsizetype sent = -1;
    };
    virtual QCoro::Task<FetchedPage> fetchPage(int page);
    // Appends the records of the page fetched last that `fresh` marks as new.
    virtual void appendPage(const QList<bool> &fresh);

private:
    void applySearch(const QString &text);
    QCoro::Task<> walkPages(quint64 generation);
    void setPaging(bool loadingMore, QString error);

    ListFilterModel m_filter;
    QString m_searchText;
    QString m_appliedSearch;
    QTimer m_debounce;
    PageWalk m_walk;
    quint64 m_pagingGeneration = 0;
    bool m_loadingMore = false;
    QString m_moreError;
    bool m_capped = false;
};

// Who watches a list: the list of the screen that shows it now, if any (the newest one attached
// that still exists). A screen that changed that list's records through the back end calls
// `markStale()` as soon as the back end accepted the change, even when that screen has gone
// since, so the list shows the change when the user comes back to it.
template <typename List>
class ListWatch {
public:
    List *list() const {
        for (auto it = m_lists.crbegin(); it != m_lists.crend(); ++it) {
            if (*it)
                return *it;
        }
        return nullptr;
    }
    void attach(List *list) {
        m_lists.removeAll(nullptr);
        m_lists.append(list);
    }
    // Nothing to do when no screen watches one: the next visit loads afresh anyway.
    void markStale() const {
        if (List *watched = list())
            watched->markStale();
    }

private:
    QList<QPointer<List>> m_lists;
};
