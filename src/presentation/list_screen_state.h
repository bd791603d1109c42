#pragma once

#include "core/errors/error_text.h"
#include "core/errors/failures.h"
#include "core/errors/result.h"
#include "core/registry/list_watch.h"
#include "core/utils/capture.h"
#include "core/utils/page_walk.h"
#include "core/utils/search_folding.h"
#include "list_table_model.h"
#include "screen_state.h"

#include <QAbstractItemModel>
#include <QCollatorSortKey>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <any>
#include <functional>
#include <optional>
#include <vector>

struct KeptList;

// The rows a list screen shows: its source model narrowed by a predicate over the source row
// (the list's own static filter rule), in the source's order unless sorted by a key.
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
    // The shown row of a source row (-1 when it is not shown).
    int shownRow(int sourceRow) const;

    // What the shown rows are sorted by: a number of the source row (nothing sorts first), else
    // its text in the collation of the interface language (digits as numbers). Each row's key is
    // read once per change of the source, so ten thousand rows sort within a frame.
    struct SortKey {
        std::function<std::optional<double>(int sourceRow)> number;
        std::function<QString(int sourceRow)> text;
    };
    // Sorts by `key`, kept as rows come and go; a key with neither: the source's order again.
    void sortRows(SortKey key, Qt::SortOrder order);

    void setSourceModel(QAbstractItemModel *model) override;

signals:
    void countChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    void forgetKeys();
    // Reads the keys of the source rows not read yet.
    void readKeys() const;

    Predicate m_predicate;
    SortKey m_sortKey;
    mutable std::vector<double> m_numberKeys;
    mutable std::vector<QCollatorSortKey> m_textKeys;
};

// One page of a list as its call answered it: the page's records, the back end's ids of its
// records in order (what the walk counts and compares), and how many records the back end sent
// (some may not have been readable; -1: as many as ids). The records keep the list's own type:
// the list that fetched them reads them back with `records<Record>()`.
class ListPage {
public:
    ListPage() = default;
    template <typename Record>
    ListPage(QList<Record> records, QStringList ids, qsizetype sent = -1)
        : ids(std::move(ids))
        , sent(sent)
        , m_records(std::move(records)) {}

    template <typename Record>
    const QList<Record> &records() const {
        return std::any_cast<const QList<Record> &>(m_records);
    }

    QStringList ids;
    qsizetype sent = -1;

private:
    std::any m_records;
};

// What every list screen shares on top of the screen state: the loaded rows as a source model,
// the shown rows through `items` (a proxy filtered by `searchText` and the list's filters),
// Empty / NoResults / Ready from the counts, an optional debounce of the search text, and the
// walk through the back end's pages.
//
// A subclass sets its source model once (`setSourceModel`), gives what the search looks in for a
// row (`rowSearchText`, folded by foldForSearch once per row and kept until the row changes), its own
// filters if any (`filtersAccept`, `ownFiltersSet`, `clearOwnFilters`, `ownFiltersChanged`) and,
// for rows that have a day, `rowInstant` (the day range compares its local calendar day), and the
// call for one page (`fetch(page)`) and how records become
// rows (`showPage`, `clearRows`). The base runs everything else: a load fetches page 1 and shows
// it at once (Error with the failure's text when it fails, and no rows); then, while the pages
// come back full, the next ones are fetched one after the other and appended, so the search
// reaches every record. `loadingMore` while a page is on its way; a failed page leaves what was
// loaded and sets `moreError`, and `retryMore()` asks for that page again and goes on. A walk
// stopped at its cap (PageWalk::kMaxPages / kMaxRecords) sets `capped`: the footer says more
// records exist. A list that names its kept rows (`keptName`) has them kept on this computer after
// each complete load (every page, bound to the back end and the account); when page 1 fails
// because the back end cannot be reached, those rows are shown instead of the error view
// (`offline`), searchable as ever, until a load succeeds. The first load of a screen shows them
// while its page 1 is on its way (Ready and `refreshing`, no banner): the back end's rows replace
// them when they come, the banner comes only when page 1 cannot reach the back end, and a
// refusal with an answer still shows its error; a page 1 answering within kKeptGraceMs shows
// no kept rows first. Kept rows are shown with the records this computer has not sent yet
// (`withUnsent`). Only the newest load reports, and only its walk goes on: a load started
// before a reload or a `markStale()` cannot bring back what they replaced.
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
    // The rows shown are those kept on this computer from the last complete load, because the
    // back end could not be reached; `keptAtText` is when they were loaded (local day and time).
    Q_PROPERTY(bool offline READ offline NOTIFY offlineChanged)
    Q_PROPERTY(QString keptAtText READ keptAtText NOTIFY offlineChanged)
    // The day range the shown rows fall in: local days, both included; an invalid end is open.
    // Only lists whose rows have a day (`rowInstant`) offer it. Kept while the screen lives.
    Q_PROPERTY(QDateTime fromDay READ fromDay NOTIFY filtersChanged)
    Q_PROPERTY(QDateTime toDay READ toDay NOTIFY filtersChanged)
    Q_PROPERTY(QString fromDayText READ fromDayText NOTIFY filtersChanged)
    Q_PROPERTY(QString toDayText READ toDayText NOTIFY filtersChanged)
    // Some filter beside the search narrows the rows (the day range or the list's own).
    Q_PROPERTY(bool filtered READ filtered NOTIFY filtersChanged)
    // The shown rows as a table of the list's declared columns (no columns: cards only).
    Q_PROPERTY(ListTableModel *table READ table CONSTANT)
    // A CSV export is choosing its file or writing it.
    Q_PROPERTY(bool exporting READ exporting NOTIFY exportingChanged)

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

    // Drops what is shown, goes back to Loading and loads afresh (the list's records were
    // changed on another screen).
    Q_INVOKABLE void markStale();
    // The failure of the error state, when page 1 answered a Failure.
    std::optional<Failure> failure() const { return m_failure; }

    bool loadingMore() const { return m_loadingMore; }
    QString moreError() const { return m_moreError; }
    bool capped() const { return m_capped; }
    // Asks again for the page that failed and goes on with the next ones.
    Q_INVOKABLE void retryMore();
    // Ends once no page is on its way (all fetched, one failed, or a reload dropped the walk).
    QCoro::Task<> pagesSettled();
    const PageWalk &pageWalk() const { return m_walk; }

    bool offline() const { return m_keptAt.isValid(); }
    QString keptAtText() const;
    // When rows were kept, as the offline texts show it (local day and time).
    static QString keptTimeText(const QDateTime &keptAt);
    // The rows kept under `name` for the signed-in books; nothing when none are kept or they
    // cannot be read (logged). Other screens read a list's rows through this and its reader.
    static QCoro::Task<std::optional<KeptList>> readKept(QString name);
    // Ends once the rows of the newest complete load are kept (at once when there is nothing
    // to keep).
    QCoro::Task<> keepingSettled();

    // Makes a page of kept texts again (texts it cannot read are left out). It runs off the UI
    // thread, so it is a plain function: it cannot reach the list.
    using KeptReader = ListPage (*)(const QStringList &rows);
    // The rows kept under `name`, read by `reader` beside the UI thread; nothing when none.
    static QCoro::Task<std::optional<ListPage>> keptPageOf(QString name, KeptReader reader);
    struct KeptShown {
        ListPage page;
        QDateTime loadedAt; // when they were kept
    };
    static QCoro::Task<std::optional<KeptShown>> keptShownOf(QString name, KeptReader reader);
    // Every record `load` gives or, when the back end cannot be reached, the rows kept under
    // `name` (what an editor offers to choose from while offline). A refusal, or an outage with
    // nothing kept, fails as `load` did.
    template <typename Record>
    static QCoro::Task<QList<Record>> orKept(QCoro::Task<QList<Record>> load, QString name,
                                             KeptReader reader) {
        Captured<QList<Record>> loaded = co_await capture(std::move(load));
        if (loaded)
            co_return loaded.takeValue();
        if (!isConnectionError(loaded.error()))
            loaded.rethrow();
        const std::optional<ListPage> kept = co_await keptPageOf(name, reader);
        if (!kept)
            loaded.rethrow();
        co_return QList<Record>(kept->records<Record>());
    }
    QDateTime fromDay() const { return m_fromDay.startOfDay(); }
    QDateTime toDay() const { return m_toDay.startOfDay(); }
    QString fromDayText() const;
    QString toDayText() const;
    // The local day of `day` starts or ends the range (an invalid one opens that end); a first
    // day after the last moves the other end to it, so the range is never backwards.
    Q_INVOKABLE void setFromDay(const QDateTime &day);
    Q_INVOKABLE void setToDay(const QDateTime &day);
    bool filtered() const { return m_fromDay.isValid() || m_toDay.isValid() || ownFiltersSet(); }
    // Every filter back to "all" (the search stays).
    Q_INVOKABLE void clearFilters();
    ListTableModel *table() { return &m_table; }
    bool exporting() const { return m_exporting; }
    // Asks for a file through the save dialog, then writes the shown rows there as CSV
    // (ListTableModel::csv); the outcome is a transient message.
    Q_INVOKABLE void exportCsv();
    // Writes the shown rows as CSV to `path`, with the messages of exportCsv(); the file's path,
    // or nothing when it could not be written.
    QCoro::Task<QString> exportCsvTo(QString path);
    // The file name offered: the list's kept name (else "list") and today, "invoices_2027-01-03.csv".
    QString exportFileName() const;
    // Exports straight into `folder`, without the dialog (tests).
    void setExportFolderForTesting(QString folder) { m_exportFolderForTesting = std::move(folder); }

signals:
    void searchTextChanged();
    void appliedSearchChanged();
    void countsChanged();
    void pagingChanged();
    void offlineChanged();
    void keepingChanged();
    void filtersChanged();
    void exportingChanged();

protected:
    // A list gives `fetch`, `showPage` and `clearRows`; the load is the base's.
    QCoro::Task<> load() final;

    // The call for page `page` (from 1). A Failure it answers or an error it throws is shown
    // (page 1: the error view; later pages: the footer).
    virtual QCoro::Task<Result<ListPage>> fetch(int page) = 0;
    // Shows the records of page `page`: page 1 in place of the rows, later pages appended.
    // `fresh` marks which of `fetched.ids` were not seen on an earlier page (PageWalk::keep).
    virtual void showPage(int page, const ListPage &fetched, const QList<bool> &fresh) = 0;
    // Drops every row (an error is shown, or the list went stale).
    virtual void clearRows() = 0;

    // The name this list's rows are kept under on this computer; empty (the default): never kept.
    virtual QString keptName() const { return {}; }
    // The loaded rows as texts to keep, in their order, and the reader that makes a page 1 of
    // such texts again.
    virtual QStringList keptRows() const { return {}; }
    virtual KeptReader keptReader() const { return nullptr; }
    // The kept page as it is shown: with the records queued on this computer and not sent yet
    // (see mergeUnsent). By default the kept page alone.
    virtual QCoro::Task<ListPage> withUnsent(ListPage kept) { co_return kept; }
    // Kept records with the queued ones: a queued copy takes the place of the kept one, the
    // queued ones not kept come first in their given order, and a kept record made here that is
    // no longer queued (sent since; the back end's copy comes with the next load) is left out.
    template <typename Record, typename IdOf, typename MadeHere>
    static QList<Record> mergeUnsent(const QList<Record> &kept, const QList<Record> &queued, IdOf idOf,
                                     MadeHere madeHere) {
        QHash<QString, qsizetype> queuedAt;
        for (qsizetype i = 0; i < queued.size(); ++i)
            queuedAt.insert(idOf(queued.at(i)), i);
        QList<bool> placed(queued.size(), false);
        QList<Record> rest;
        rest.reserve(kept.size());
        for (const Record &record : kept) {
            const auto it = queuedAt.constFind(idOf(record));
            if (it != queuedAt.constEnd()) {
                if (!placed.at(*it))
                    rest.append(queued.at(*it));
                placed[*it] = true;
            } else if (!madeHere(record)) {
                rest.append(record);
            }
        }
        QList<Record> merged;
        merged.reserve(queued.size() + rest.size());
        for (qsizetype i = 0; i < queued.size(); ++i) {
            if (!placed.at(i))
                merged.append(queued.at(i));
        }
        merged.append(rest);
        return merged;
    }
    // Records as compact JSON texts and back (a text that is not a readable JSON object is left
    // out); by default through Record::toJson and Record::fromJson.
    template <typename Record, typename ToJson>
    static QStringList keptTexts(const QList<Record> &records, ToJson toJson) {
        QStringList texts;
        texts.reserve(records.size());
        for (const Record &record : records)
            texts.append(QString::fromUtf8(QJsonDocument(toJson(record)).toJson(QJsonDocument::Compact)));
        return texts;
    }
    template <typename Record>
    static QStringList keptTexts(const QList<Record> &records) {
        return keptTexts(records, [](const Record &record) { return record.toJson(); });
    }
    template <typename Record, typename FromJson>
    static QList<Record> fromKeptTexts(const QStringList &texts, FromJson fromJson) {
        QList<Record> records;
        records.reserve(texts.size());
        for (const QString &text : texts) {
            const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
            if (!document.isObject())
                continue;
            // A record this version cannot read any more is left out, like any unreadable text.
            Captured<Record> record =
                captureCall([&fromJson, &document] { return fromJson(document.object()); });
            if (record)
                records.append(record.takeValue());
        }
        return records;
    }
    template <typename Record>
    static QList<Record> fromKeptTexts(const QStringList &texts) {
        return fromKeptTexts<Record>(texts, [](const QJsonObject &json) { return Record::fromJson(json); });
    }

    // A load started from the error or the empty view shows Loading (the centred busy
    // indicator) instead of keeping that view with its own busy look.
    void setLoadingOnRetry(bool loading) { m_loadingOnRetry = loading; }

    void setSourceModel(QAbstractItemModel *model);
    // What the search looks in for one row of the source model, unfolded (fields joined by '\n');
    // the base folds it once and keeps it until the row changes.
    struct RowSearchText {
        QString text;
        QString phones;
    };
    virtual RowSearchText rowSearchText(int sourceRow) const;
    static SearchKey searchKeyOf(const RowSearchText &row) {
        return SearchKey{foldForSearch(row.text), foldPhoneForSearch(row.phones)};
    }
    // The moment a row is of (invoice or payment date); invalid: the row has no day.
    virtual QDateTime rowInstant(int sourceRow) const;
    // The list's own filters (status, type, stock) for one row; every row by default.
    virtual bool filtersAccept(int sourceRow) const;
    virtual bool ownFiltersSet() const { return false; }
    virtual void clearOwnFilters() {}
    // A list's own filter changed: the rows are filtered again.
    void ownFiltersChanged();
    // One choice of a filter as its control lists it: the value and the key of its text.
    static QVariantMap filterChoice(const QString &value, const QString &key) {
        return {{QStringLiteral("value"), value}, {QStringLiteral("key"), key}};
    }
    // The columns of the list's table and of its export, and the back end's id of a source row
    // (what opening a row reads). Declared once, in the constructor.
    void setColumns(QList<ListColumn> columns, std::function<QString(int sourceRow)> recordId);
    // After the source model was filled: Empty, NoResults or Ready from the counts.
    void finishLoad();
    // Recomputes the phase from the counts, unless the screen shows Loading or Error.
    void updatePhaseFromCounts();

private:
    void applySearch(const QString &text);
    bool acceptsRow(int sourceRow) const;
    // The kept keys follow the source's rows; a changed row is folded again when next asked.
    void trackRows(QAbstractItemModel *model);
    struct RowKey {
        SearchKey search;
        QDate day;
        bool textReady = false;
        bool phonesReady = false;
        bool dayReady = false;
    };
    RowKey &rowKey(int sourceRow) const;
    void setDayRange(QDate from, QDate to);
    // The error view for a failed page 1, without rows.
    void showLoadError(std::optional<Failure> failure, QString message);
    // Drops the walk in progress: pages still on their way are ignored when they arrive.
    void resetPaging();
    QCoro::Task<> walkPages(quint64 generation);
    void setPaging(bool loadingMore, QString error);
    void setKeptAt(QDateTime keptAt);
    void onConnectivityChanged(bool online);
    // Keeps the loaded rows once every page is in.
    QCoro::Task<> keepRows();
    // Shows the kept rows for a page 1 that could not reach the back end; false when none.
    QCoro::Task<bool> showKept(quint64 generation);
    // Shows the kept rows while page 1 of the first load is on its way, unless it answered first
    // or within `grace` (rows replaced that soon would only flash).
    QCoro::Task<> showKeptEarly(quint64 generation, QDeadlineTimer grace);
    static constexpr int kKeptGraceMs = 200;

    // The kept rows read and made a page beside the UI thread, with the unsent records;
    // nothing when none are kept or the load they were read for was replaced meanwhile.
    QCoro::Task<std::optional<KeptShown>> readKeptPage(quint64 generation);
    void showKeptPage(const ListPage &page);
    void attachToConnectivity();

    void setExporting(bool exporting);
    QCoro::Task<> exportWithDialog();

    ListFilterModel m_filter;
    ListTableModel m_table;
    bool m_exporting = false;
    QString m_exportFolderForTesting;
    QString m_searchText;
    QString m_appliedSearch;
    QTimer m_debounce;
    PageWalk m_walk;
    // Counts loads, reloads and stale marks: an answer of an older one is dropped.
    quint64 m_generation = 0;
    bool m_loadingMore = false;
    QString m_moreError;
    bool m_capped = false;
    bool m_loadingOnRetry = false;
    std::optional<Failure> m_failure;
    QDateTime m_keptAt;
    int m_keeping = 0;
    bool m_firstLoad = true;
    // The newest load whose page 1 answered, and the load whose kept rows are shown early.
    quint64 m_answered = 0;
    quint64 m_shownEarly = 0;
    QDateTime m_earlyKeptAt;
    FoldedSearch m_query;
    QDate m_fromDay;
    QDate m_toDay;
    mutable QList<RowKey> m_keys;
};
