/*
 * Runs a searchable, filterable list whose rows arrive page by page and can fall back on rows kept
 * in a local store. load() moves m_generation on, fetches page 1, hands it to the subclass's
 * showPage() and leaves the remaining pages to walkPages(); keepRows() stores the rows when the
 * walk ends without an error. The loading coroutines carry the generation they began with and,
 * after a suspension, return without touching the list if it is gone or the number has moved on.
 * Search, day range and own filters meet in acceptsRow(), which the proxy calls per source row and
 * which caches its findings in m_keys. Changes of the proxy's count then drive the choice between
 * Empty, NoResults and Ready.
 */
#include "list_screen_state.h"

#include "core/errors/app_exception.h"
#include "core/errors/error_text.h"
#include "core/localization/app_localizations.h"
#include "core/logging/log_categories.h"
#include "core/registry/provider_registry.h"
#include "core/utils/capture.h"
#include "core/utils/formatters.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/connectivity_watch.h"
#include "data/services/database_service.h"
#include "data/services/sync_service.h"
#include "features/invoices/presentation/document/document_files.h"
#include "transient_messenger.h"

#include <QCollator>
#include <QCoroFuture>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QtConcurrent>
#include <limits>

namespace {
// The store and the books (back end and account) the kept rows belong to; nothing without an
// application around the list or a signed-in account.
struct KeptPlace {
    // Borrowed from the registry; nothing here deletes it.
    DatabaseService *database = nullptr;
    // Has both an account and a server when it comes from keptPlace(), which gives nothing
    // otherwise.
    QueueOwner owner;
};

// Null when no registry is current, so callers test the pointer before using it.
ConnectivityWatch *connectivity() {
    return ProviderRegistry::hasCurrent() ? ProviderRegistry::current().read(connectivityWatchProvider)
                                          : nullptr;
}

// Asks for the owner anew on each call and caches nothing, so rows are read and stored under the
// account that is current at that moment.
QCoro::Task<std::optional<KeptPlace>> keptPlace() {
    if (!ProviderRegistry::hasCurrent())
        co_return std::nullopt;
    ProviderRegistry &registry = ProviderRegistry::current();
    DatabaseService *database = registry.read(databaseServiceProvider);
    SyncService *sync = registry.read(syncServiceProvider);
    if (!database || !sync)
        co_return std::nullopt;
    // A lookup that throws ends the same way as no account: the caller gets nothing and goes on
    // without kept rows.
    const Captured<QueueOwner> owner = co_await capture(sync->currentOwner());
    if (!owner || owner.value().account.isEmpty() || owner.value().server.isEmpty())
        co_return std::nullopt;
    co_return KeptPlace{database, owner.value()};
}
} // namespace

// count is just rowCount(), so its notify signal is derived from the proxy's structural signals.
// Inserts and removals also fire when a filter change shows or hides rows. One change can raise
// countChanged more than once, so listeners must tolerate repeats.
ListFilterModel::ListFilterModel(QObject *parent)
    : QSortFilterProxyModel(parent) {
    connect(this, &QAbstractItemModel::rowsInserted, this, &ListFilterModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &ListFilterModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &ListFilterModel::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &ListFilterModel::countChanged);
}

// invalidateFilter() signals only rows whose visibility changes. The explicit signal lets
// listeners recompute even when the same rows stay shown.
void ListFilterModel::refilter() {
    invalidateFilter();
    emit countChanged();
}

int ListFilterModel::sourceRow(int row) const {
    if (row < 0 || row >= rowCount())
        return -1;
    return mapToSource(index(row, 0)).row();
}

int ListFilterModel::shownRow(int sourceRow) const {
    const QAbstractItemModel *source = sourceModel();
    if (!source || sourceRow < 0 || sourceRow >= source->rowCount())
        return -1;
    // A row the predicate hides maps to an invalid index, whose row() is -1, so hidden and
    // out-of-range rows give the same answer.
    return mapFromSource(source->index(sourceRow, 0)).row();
}

void ListFilterModel::setSourceModel(QAbstractItemModel *model) {
    // Cuts every connection from the old model to this proxy; otherwise its later changes would go
    // on clearing keys that belong to the new model.
    if (QAbstractItemModel *old = sourceModel())
        disconnect(old, nullptr, this, nullptr);
    // Connected before the proxy's own handlers, which sort the changed rows right away. Rows
    // appended (the next page) keep the keys read so far; their own are read when compared.
    if (model) {
        const auto forget = [this] { forgetKeys(); };
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, forget);
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, forget);
        connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, forget);
        // dataChanged has no "about to" form, so here only the connection order makes sure stale
        // keys are gone before the proxy compares again.
        connect(model, &QAbstractItemModel::dataChanged, this, forget);
        connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this,
                [this](const QModelIndex &, int first) {
                    // Only one of the two lists is filled at a time, so the larger size is the
                    // number of keys read. With 50 keys read, rows inserted at 50 leave them
                    // valid; rows inserted at 0 would shift every row away from its key, so all
                    // are dropped.
                    if (size_t(first) != std::max(m_numberKeys.size(), m_textKeys.size()))
                        forgetKeys();
                });
    }
    // Keys are found by row number alone, so those of the old model must go before the base call,
    // which may sort the new rows at once.
    forgetKeys();
    QSortFilterProxyModel::setSourceModel(model);
}

// Keys read through the previous functions are dropped before any comparison. A later call of
// sortRows() with another key replaces this one completely; there is no secondary key.
void ListFilterModel::sortRows(SortKey key, Qt::SortOrder order) {
    m_sortKey = std::move(key);
    forgetKeys();
    if (!m_sortKey.number && !m_sortKey.text) {
        // Column -1 turns the proxy's sorting off, which brings back the source's order.
        sort(-1);
        return;
    }
    // Sorting again by column 0 in the same order would be skipped: the key may have changed.
    if (sortColumn() == 0 && sortOrder() == order)
        invalidate();
    else
        sort(0, order);
}

// An empty list means "not read yet": the next lessThan() fills it again, so calling this often
// costs nothing until rows are compared.
void ListFilterModel::forgetKeys() {
    m_numberKeys.clear();
    m_textKeys.clear();
}

// Goes on from the number of keys already held. With 100 keys read and 150 source rows, only rows
// 100 to 149 are read. It is const because lessThan() is, hence the mutable lists.
void ListFilterModel::readKeys() const {
    const QAbstractItemModel *source = sourceModel();
    const int rows = source ? source->rowCount() : 0;
    if (m_sortKey.number) {
        m_numberKeys.reserve(size_t(rows));
        // A row without a number counts as minus infinity: first in ascending order, last in
        // descending order.
        for (int row = int(m_numberKeys.size()); row < rows; ++row)
            m_numberKeys.push_back(m_sortKey.number(row).value_or(-std::numeric_limits<double>::infinity()));
    } else if (m_sortKey.text) {
        // Numeric mode puts "Item 9" before "Item 10", and case is ignored. The collation work is
        // done once per row here, so a comparison only has to compare two finished keys.
        QCollator collator(AppLocalizations::instance()->locale());
        collator.setNumericMode(true);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        m_textKeys.reserve(size_t(rows));
        for (int row = int(m_textKeys.size()); row < rows; ++row)
            m_textKeys.push_back(collator.sortKey(m_sortKey.text(row)));
    }
}

bool ListFilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const {
    const size_t a = size_t(left.row());
    const size_t b = size_t(right.row());
    // Comparing rows 3 and 7 needs 8 keys, since keys are stored by source row from 0.
    const size_t needed = std::max(a, b) + 1;
    if (m_sortKey.number) {
        if (m_numberKeys.size() < needed)
            readKeys();
        // The size is tested again after reading: if the source gave fewer rows than expected, the
        // rows count as equal instead of being read past the end of the list.
        return needed <= m_numberKeys.size() && m_numberKeys[a] < m_numberKeys[b];
    }
    if (m_sortKey.text) {
        if (m_textKeys.size() < needed)
            readKeys();
        return needed <= m_textKeys.size() && m_textKeys[a].compare(m_textKeys[b]) < 0;
    }
    return false;
}

// The list is flat, so children of a row are never shown. Without a predicate every top-level row
// is.
bool ListFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const {
    if (sourceParent.isValid())
        return false;
    return !m_predicate || m_predicate(sourceRow);
}

// m_filter is declared before m_table in the class, so it exists when the table takes its address.
// The predicate calls virtual methods; it first runs for rows when the subclass sets its source
// model, with the overrides in place.
ListScreenState::ListScreenState(QObject *parent, int searchDelayMs)
    : ScreenState(parent)
    , m_filter(this)
    , m_table(&m_filter) {
    m_filter.setPredicate([this](int row) { return acceptsRow(row); });
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(searchDelayMs);
    // A coarse timer may fire up to 5 % early.
    m_debounce.setTimerType(Qt::PreciseTimer);
    // Reads m_searchText when the timer fires, so the newest text is applied, not the one that
    // started the timer.
    connect(&m_debounce, &QTimer::timeout, this, [this] { applySearch(m_searchText); });
    connect(&m_filter, &ListFilterModel::countChanged, this, [this] {
        emit countsChanged();
        updatePhaseFromCounts();
    });
}

// Starting a running timer begins the wait again. With a delay of 300 ms, keystrokes at 0 and 200
// ms lead to one search, at 500 ms.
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

// Stopping the timer first drops the pending timeout, so the text is not looked at a second time
// later.
void ListScreenState::applySearchNow() {
    m_debounce.stop();
    applySearch(m_searchText);
}

// The query is replaced before refilter(), because acceptsRow() reads m_query while the filter
// runs. A letter typed and deleted again within the delay ends at the early return, without any
// filtering.
void ListScreenState::applySearch(const QString &text) {
    if (text == m_appliedSearch)
        return;
    m_appliedSearch = text;
    m_query = FoldedSearch(text);
    m_filter.refilter();
    emit appliedSearchChanged();
}

int ListScreenState::loadedCount() const {
    const QAbstractItemModel *source = m_filter.sourceModel();
    return source ? source->rowCount() : 0;
}

void ListScreenState::setSourceModel(QAbstractItemModel *model) {
    // Before the proxy hears of a change, so it never filters a row by an old key.
    trackRows(model);
    m_filter.setSourceModel(model);
    emit countsChanged();
}

void ListScreenState::setColumns(QList<ListColumn> columns, std::function<QString(int)> recordId) {
    m_table.setColumns(std::move(columns), std::move(recordId));
}

void ListScreenState::setExporting(bool exporting) {
    if (exporting == m_exporting)
        return;
    m_exporting = exporting;
    emit exportingChanged();
}

QString ListScreenState::exportFileName() const {
    const QString name = keptName().isEmpty() ? QStringLiteral("list") : keptName();
    return name + QLatin1Char('_') + QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(".csv");
}

// The returned task is dropped on purpose of the call's shape: a QCoro task starts at once and
// runs on without being awaited, and its outcome reaches the user as a message.
void ListScreenState::exportCsv() {
    if (m_exporting || !m_table.hasColumns())
        return;
    exportWithDialog();
}

QCoro::Task<> ListScreenState::exportWithDialog() {
    QPointer<ListScreenState> self(this);
    QString path;
    if (!m_exportFolderForTesting.isEmpty()) {
        path = QDir(m_exportFolderForTesting).filePath(exportFileName());
    } else {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        const QString title = AppLocalizations::instance()->translate(QStringLiteral("export_csv"));
        // Set while the dialog is open, so a second exportCsv() returns at once instead of opening
        // another dialog.
        setExporting(true);
        const Captured<QString> chosen = co_await capture(
            DocumentFiles::chooseSavePath(title, QDir(folder).filePath(exportFileName()),
                                          QStringLiteral("CSV (*.csv)"), QStringLiteral("csv")));
        if (!self)
            co_return;
        // Cleared here because a failure or an empty path ends the export. With a path chosen,
        // exportCsvTo() sets it again before control returns to the event loop.
        setExporting(false);
        if (!chosen) {
            TransientMessenger::instance()->failure(
                AppLocalizations::instance()
                    ->translate(QStringLiteral("export_failed"))
                    .replace(QStringLiteral("{error}"), DocumentFiles::reasonText(chosen.error())),
                "choosing where to export a list", chosen.error());
            co_return;
        }
        path = chosen.value();
        // An empty path is taken as no choice made and ends the export without a message.
        if (path.isEmpty())
            co_return;
    }
    co_await exportCsvTo(path);
}

QCoro::Task<QString> ListScreenState::exportCsvTo(QString path) {
    QPointer<ListScreenState> self(this);
    setExporting(true);
    // The table is read here on the calling thread; the job below gets only the finished bytes and
    // never touches a model.
    const QByteArray bytes = m_table.csv();
    // Written beside the UI thread; the job gets a statement of its own (g++ 12).
    auto job = [bytes, path] {
        return captureCall([&bytes, &path] {
            const QFileInfo file(path);
            return DocumentFiles::writeInto(file.absolutePath(), file.fileName(), bytes);
        });
    };
    QFuture<Captured<QString>> future = QtConcurrent::run(job);
    const Captured<QString> written = co_await future;
    // The file may have been written all the same; with the list gone there is no message and the
    // caller gets an empty path.
    if (!self)
        co_return QString();
    setExporting(false);
    if (!written) {
        TransientMessenger::instance()->failure(
            AppLocalizations::instance()
                ->translate(QStringLiteral("export_failed"))
                .replace(QStringLiteral("{error}"), DocumentFiles::reasonText(written.error())),
            "exporting a list", written.error());
        co_return QString();
    }
    TransientMessenger::instance()->success(
        AppLocalizations::instance()
            ->translate(QStringLiteral("export_saved"))
            .replace(QStringLiteral("{path}"), QDir::toNativeSeparators(written.value())));
    co_return QString(written.value());
}

// Keeps m_keys aligned with the source rows. The list may be shorter than the source: a row past
// its end simply has nothing cached yet, and rowKey() adds it when asked.
void ListScreenState::trackRows(QAbstractItemModel *model) {
    m_keys.clear();
    if (!model)
        return;
    const auto forgetAll = [this] { m_keys.clear(); };
    connect(model, &QAbstractItemModel::modelReset, this, forgetAll);
    connect(model, &QAbstractItemModel::layoutChanged, this, forgetAll);
    connect(model, &QAbstractItemModel::rowsMoved, this, forgetAll);
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &parent, int first, int last) {
                // Blank keys push the later ones along with their rows. Rows inserted beyond the
                // cached part need nothing, as they have no keys to shift.
                if (!parent.isValid() && first <= m_keys.size())
                    m_keys.insert(first, last - first + 1, RowKey());
            });
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &parent, int first, int last) {
                // Removes only what is cached. With 10 keys and rows 8 to 12 removed, min(13, 10)
                // - 8 = 2 keys go.
                if (!parent.isValid() && first < m_keys.size())
                    m_keys.remove(first, std::min<qsizetype>(last + 1, m_keys.size()) - first);
            });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to) {
                // A blank key clears all three ready flags, so text, telephones and day are each
                // worked out again on demand.
                for (int row = from.row(); row <= to.row() && row < m_keys.size(); ++row)
                    m_keys[row] = RowKey();
            });
}

// Grows to the full row count in one step instead of row by row. The reference points into m_keys
// and must not be held across anything that resizes the list.
ListScreenState::RowKey &ListScreenState::rowKey(int sourceRow) const {
    if (sourceRow >= m_keys.size())
        m_keys.resize(std::max(sourceRow + 1, loadedCount()));
    return m_keys[sourceRow];
}

// The list's own filters come first, then the day, then the text, so a row refused early never has
// its later keys computed. Each key is computed once and reused until the row changes, which keeps
// repeated searches cheap.
bool ListScreenState::acceptsRow(int sourceRow) const {
    if (!filtersAccept(sourceRow))
        return false;
    if (m_fromDay.isValid() || m_toDay.isValid()) {
        RowKey &key = rowKey(sourceRow);
        if (!key.dayReady) {
            const QDateTime instant = rowInstant(sourceRow);
            // The local calendar day counts, not the UTC one: 23:30 UTC on 3 January is 4 January
            // in a UTC+2 zone.
            key.day = instant.isValid() ? instant.toLocalTime().date() : QDate();
            key.dayReady = true;
        }
        // A row without a day is outside every range.
        if (!key.day.isValid() || (m_fromDay.isValid() && key.day < m_fromDay) ||
            (m_toDay.isValid() && key.day > m_toDay))
            return false;
    }
    if (m_query.isEmpty())
        return true;
    RowKey &key = rowKey(sourceRow);
    if (!key.textReady) {
        key.search.text = foldForSearch(rowSearchText(sourceRow).text);
        key.textReady = true;
    }
    if (m_query.inText(key.search.text))
        return true;
    // Telephones are tried only after the text has failed to match, and only for a query that asks
    // for them.
    if (!m_query.looksInPhones())
        return false;
    // Telephones are folded the first time a query looks in them.
    if (!key.phonesReady) {
        key.search.phones = foldPhoneForSearch(rowSearchText(sourceRow).phones);
        key.phonesReady = true;
    }
    return m_query.inPhones(key.search.phones);
}

ListScreenState::RowSearchText ListScreenState::rowSearchText(int) const {
    return {};
}

// With this default, setting a day range hides every row, as an invalid instant gives no day.
QDateTime ListScreenState::rowInstant(int) const {
    return {};
}

bool ListScreenState::filtersAccept(int) const {
    return true;
}

// The subclass must store its new filter value before calling this, because the predicate runs
// inside refilter().
void ListScreenState::ownFiltersChanged() {
    m_filter.refilter();
    emit filtersChanged();
}

QString ListScreenState::fromDayText() const {
    return m_fromDay.isValid() ? DateFormatter::numericDay(m_fromDay) : QString();
}

QString ListScreenState::toDayText() const {
    return m_toDay.isValid() ? DateFormatter::numericDay(m_toDay) : QString();
}

void ListScreenState::setFromDay(const QDateTime &day) {
    const QDate from = day.isValid() ? day.toLocalTime().date() : QDate();
    // With a range of 1 to 10 March, choosing 15 March as the first day moves the last day along
    // and gives 15 to 15 March. An open end stays open.
    setDayRange(from, from.isValid() && m_toDay.isValid() && m_toDay < from ? from : m_toDay);
}

void ListScreenState::setToDay(const QDateTime &day) {
    const QDate to = day.isValid() ? day.toLocalTime().date() : QDate();
    // The mirror case: with 10 to 20 March, choosing 5 March as the last day gives 5 to 5 March.
    setDayRange(to.isValid() && m_fromDay.isValid() && m_fromDay > to ? to : m_fromDay, to);
}

// Both ends are stored before the single refilter(), so no row is judged by half of a new range.
void ListScreenState::setDayRange(QDate from, QDate to) {
    if (from == m_fromDay && to == m_toDay)
        return;
    m_fromDay = from;
    m_toDay = to;
    m_filter.refilter();
    emit filtersChanged();
}

// Resets the fields directly instead of through setDayRange(), so that the day range and the
// list's own filters are dropped in one pass of the filter.
void ListScreenState::clearFilters() {
    m_fromDay = QDate();
    m_toDay = QDate();
    clearOwnFilters();
    m_filter.refilter();
    emit filtersChanged();
}

// The refilter() makes the counts current while the phase may still be Loading, and only then is
// the phase chosen: 50 rows loaded and none shown gives NoResults, none loaded gives Empty.
void ListScreenState::finishLoad() {
    m_failure.reset();
    m_filter.refilter();
    emit countsChanged();
    setPhase(loadedCount() == 0 ? Empty : shownCount() == 0 ? NoResults : Ready);
}

void ListScreenState::updatePhaseFromCounts() {
    // Rows cleared or filled during a load change the counts too; without this check the screen
    // would leave Loading or Error halfway through.
    if (phase() == Loading || phase() == Error)
        return;
    const Phase next = loadedCount() == 0 ? Empty : shownCount() == 0 ? NoResults : Ready;
    if (next != phase())
        setPhase(next);
}

// The generation moves on first, so an answer still on its way to an older load cannot bring back
// the rows cleared here.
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
    // A copy, because a later load changes the member while this one is suspended; comparing the
    // two tells whether this load is still the newest.
    const quint64 generation = m_generation;
    // A screen's first load does not wait for the network to show what was kept.
    if (m_firstLoad && loadedCount() == 0 && !keptName().isEmpty())
        showKeptEarly(generation, QDeadlineTimer(kKeptGraceMs));
    // Cleared before the fetch suspends, so a reload in the meantime does not show kept rows early
    // again.
    m_firstLoad = false;
    // Two kinds of failure come back: an error thrown by the call leaves the outer value empty,
    // while a Failure it answered sits inside the result. Both are examined below.
    const Captured<Result<ListPage>> answer = co_await capture(fetch(1));
    // The screen may be gone, or a newer load or a stale mark may have replaced this one.
    if (!self || generation != m_generation)
        co_return;
    // Set before anything else can suspend, so showKeptEarly() stands back and leaves the screen
    // to this load.
    m_answered = generation;
    // Only an unreachable back end falls back on the kept rows; a refusal shows its error.
    const bool unreachable = answer
                                 ? answer.value().isFailure() && answer.value().failure().is<NetworkFailure>()
                                 : isConnectionError(answer.error());
    if (unreachable) {
        if (ConnectivityWatch *watch = connectivity())
            watch->noteUnreachable();
        if (m_shownEarly == generation) {
            // The kept rows are on screen already: only the banner is new.
            attachToConnectivity();
            setKeptAt(m_earlyKeptAt);
            co_return;
        }
        // With nothing kept to show, control falls through to the error branches below, which
        // report the original failure.
        const bool shown = co_await showKept(generation);
        if (!self || generation != m_generation || shown)
            co_return;
    }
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
    // Must come before showPage(), which needs these flags, and before hasNext(), which decides
    // whether there is more to fetch.
    const QList<bool> fresh = m_walk.take(first.ids, first.sent);
    // Cleared only now that page 1 has arrived, so the offline state lasts through a reload that
    // is still under way.
    setKeptAt({});
    showPage(1, first, fresh);
    // Called before the walk begins, so page 1 can be used and searched while later pages are
    // fetched.
    finishLoad();
    if (m_walk.hasNext())
        walkPages(generation);
    else
        keepRows();
}

QString ListScreenState::keptAtText() const {
    return keptTimeText(m_keptAt);
}

// Day and time come from one conversion, so they agree around midnight: 23:30 UTC appears as 00:30
// of the next day in UTC+1.
QString ListScreenState::keptTimeText(const QDateTime &keptAt) {
    if (!keptAt.isValid())
        return {};
    const QDateTime local = keptAt.toLocalTime();
    return DateFormatter::numericDay(local.date()) + u' ' + local.toString(QStringLiteral("HH:mm"));
}

// Static, so it works without a list on screen. A read error is logged and becomes nothing, which
// callers cannot tell from no rows kept.
QCoro::Task<std::optional<KeptList>> ListScreenState::readKept(QString name) {
    const Captured<std::optional<KeptPlace>> place = co_await capture(keptPlace());
    if (!place || !place.value())
        co_return std::nullopt;
    DatabaseService *database = place.value()->database;
    const QueueOwner owner = place.value()->owner;
    const Captured<std::optional<KeptList>> kept = co_await capture(database->keptList(owner, name));
    if (!kept) {
        qCWarning(lcUi) << "the kept rows of" << name << "could not be read:" << errorText(kept.error());
        co_return std::nullopt;
    }
    co_return kept.value();
}

QCoro::Task<std::optional<ListScreenState::KeptShown>> ListScreenState::keptShownOf(QString name,
                                                                                    KeptReader reader) {
    const std::optional<KeptList> kept = co_await readKept(name);
    if (!kept || !reader)
        co_return std::nullopt;
    // Ten thousand records take longer to read than a frame lasts: read beside the UI thread.
    const QStringList rows = kept->rows;
    // The job owns its copy of the texts and a plain function pointer, so it needs nothing from a
    // list that may be destroyed meanwhile.
    auto job = [reader, rows] { return reader(rows); };
    QFuture<ListPage> future = QtConcurrent::run(job);
    KeptShown shown;
    shown.page = co_await future;
    shown.loadedAt = kept->loadedAt;
    co_return shown;
}

QCoro::Task<std::optional<ListPage>> ListScreenState::keptPageOf(QString name, KeptReader reader) {
    std::optional<KeptShown> kept = co_await keptShownOf(name, reader);
    if (!kept)
        co_return std::nullopt;
    co_return std::move(kept->page);
}

// offline() is the validity of this time, so an empty value ends the offline state and one signal
// serves both properties.
void ListScreenState::setKeptAt(QDateTime keptAt) {
    if (keptAt == m_keptAt)
        return;
    m_keptAt = std::move(keptAt);
    emit offlineChanged();
}

// Name and rows are copied before the first suspension, so a reload that replaces the rows
// meanwhile does not change what is stored.
QCoro::Task<> ListScreenState::keepRows() {
    const QString name = keptName();
    if (name.isEmpty())
        co_return;
    QPointer<ListScreenState> self(this);
    // A counter and not a flag, as a newer load can begin to keep its rows while an older one is
    // still writing.
    ++m_keeping;
    const QStringList rows = keptRows();
    const Captured<std::optional<KeptPlace>> place = co_await capture(keptPlace());
    if (place && place.value()) {
        DatabaseService *database = place.value()->database;
        const QueueOwner owner = place.value()->owner;
        const Captured<void> kept = co_await capture(database->keepList(owner, name, rows));
        if (!kept)
            qCWarning(lcUi) << "the rows of" << name << "could not be kept:" << errorText(kept.error());
    }
    if (!self)
        co_return;
    // Reached after success, after a failed write and when there is no place to write to, so the
    // count returns to zero and keepingSettled() can end.
    --m_keeping;
    emit keepingChanged();
}

// Reloads only while kept rows are marked as offline, and not while a refresh is already running.
void ListScreenState::onConnectivityChanged(bool online) {
    if (online && offline() && !refreshing())
        reload();
}

QCoro::Task<> ListScreenState::keepingSettled() {
    QPointer<ListScreenState> self(this);
    // Each finished write signals once, so the count is checked again after every signal; self is
    // tested first because the list may be gone by then.
    while (self && m_keeping > 0)
        co_await qCoro(this, &ListScreenState::keepingChanged);
}

// Gives nothing for a list without a name or a reader, and also when a newer load began during
// either of its waits, so callers never receive a page meant for an older load.
QCoro::Task<std::optional<ListScreenState::KeptShown>> ListScreenState::readKeptPage(quint64 generation) {
    const QString name = keptName();
    const KeptReader read = keptReader();
    if (name.isEmpty() || !read)
        co_return std::nullopt;
    QPointer<ListScreenState> self(this);
    std::optional<KeptShown> kept = co_await keptShownOf(name, read);
    if (!self || generation != m_generation || !kept)
        co_return std::nullopt;
    QCoro::Task<ListPage> merging = withUnsent(std::move(kept->page));
    Captured<ListPage> merged = co_await capture(std::move(merging));
    if (!self || generation != m_generation)
        co_return std::nullopt;
    if (!merged) {
        qCWarning(lcUi) << "the unsent records could not be added to the kept rows of" << name << ":"
                        << errorText(merged.error());
        // Kept rows without the queued records would look as if those had been lost, so none are
        // offered and the caller goes on as if nothing were kept.
        co_return std::nullopt;
    }
    kept->page = merged.takeValue();
    co_return kept;
}

void ListScreenState::showKeptPage(const ListPage &page) {
    // Every row counts as new because m_walk is not consulted. It stays untouched, so the back
    // end's own page 1 is still compared with nothing.
    const QList<bool> fresh(page.ids.size(), true);
    m_failure.reset();
    showPage(1, page, fresh);
    finishLoad();
}

void ListScreenState::attachToConnectivity() {
    // The kept rows give way to the back end's as soon as it answers again.
    if (ConnectivityWatch *watch = connectivity()) {
        // The unique connection keeps repeated offline loads from stacking up reloads. Qt
        // recognises duplicates only for member functions, so a lambda would not do here.
        connect(watch, &ConnectivityWatch::onlineChanged, this, &ListScreenState::onConnectivityChanged,
                Qt::UniqueConnection);
    }
}

QCoro::Task<bool> ListScreenState::showKept(quint64 generation) {
    QPointer<ListScreenState> self(this);
    const std::optional<KeptShown> kept = co_await readKeptPage(generation);
    if (!self || generation != m_generation || !kept)
        co_return false;
    attachToConnectivity();
    setKeptAt(kept->loadedAt);
    showKeptPage(kept->page);
    co_return true;
}

QCoro::Task<> ListScreenState::showKeptEarly(quint64 generation, QDeadlineTimer grace) {
    QPointer<ListScreenState> self(this);
    const std::optional<KeptShown> kept = co_await readKeptPage(generation);
    // Page 1 may have answered while the store was being read; its outcome then takes precedence.
    if (!self || generation != m_generation || m_answered == generation || !kept)
        co_return;
    // The grace period runs from the start of the load, not from the end of the reading: if
    // reading took 50 of the 200 ms, 150 ms remain to wait.
    if (!grace.hasExpired())
        co_await QCoro::sleepFor(std::chrono::milliseconds(grace.remainingTime()));
    // Page 1 answered first: its rows, its error or its own reading of the kept rows are shown.
    if (!self || generation != m_generation || m_answered == generation || !kept)
        co_return;
    // Only remembers the load and the time; m_keptAt stays unset, so no offline state is shown.
    // load() applies the time if page 1 then proves unreachable.
    m_shownEarly = generation;
    m_earlyKeptAt = kept->loadedAt;
    showKeptPage(kept->page);
}

void ListScreenState::showLoadError(std::optional<Failure> failure, QString message) {
    m_failure = std::move(failure);
    setKeptAt({});
    // Set before clearRows(): in the Error phase updatePhaseFromCounts() ignores the falling
    // counts, which would otherwise turn the screen to Empty.
    setError(std::move(message));
    clearRows();
}

void ListScreenState::resetPaging() {
    ++m_generation;
    // Replaced before setPaging(), which reads capped() from the walk; the other order would carry
    // over the old list's cap.
    m_walk = PageWalk();
    setPaging(false, QString());
}

// The failed page was never handed to m_walk.take(), so the walk resumes at that page. The
// generation stays the same because the rows already loaded remain.
void ListScreenState::retryMore() {
    if (m_moreError.isEmpty() || m_loadingMore || !m_walk.hasNext())
        return;
    walkPages(m_generation);
}

QCoro::Task<> ListScreenState::walkPages(quint64 generation) {
    QPointer<ListScreenState> self(this);
    while (m_walk.hasNext()) {
        const int page = m_walk.nextPage();
        // Also clears the error of an earlier attempt. From the second page on nothing changes
        // here, so no signal is sent and pagesSettled() is not woken between pages.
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
            // Returning here skips keepRows(), so a list with pages missing is not stored.
            setPaging(false, error);
            co_return;
        }
        const ListPage &fetched = answer.value().value();
        const QList<bool> fresh = m_walk.take(fetched.ids, fetched.sent);
        // finishLoad() is not needed for later pages: the proxy's row signals already update the
        // counts and the phase.
        showPage(page, fetched, fresh);
        if (m_walk.stoppedAtRepeat())
            qCWarning(lcUi) << "page" << page << "of a list repeats what was loaded; no further pages asked";
        if (m_walk.capped())
            qCWarning(lcUi) << "a list stopped at" << m_walk.pagesTaken() << "pages and"
                            << m_walk.recordsKept() << "records; more are not shown";
    }
    setPaging(false, QString());
    keepRows();
}

void ListScreenState::setPaging(bool loadingMore, QString error) {
    // The cap is compared with the walk's present state, so reaching it sends the signal even when
    // the other two values stay the same.
    if (loadingMore == m_loadingMore && error == m_moreError && m_walk.capped() == m_capped)
        return;
    m_capped = m_walk.capped();
    m_loadingMore = loadingMore;
    m_moreError = std::move(error);
    emit pagingChanged();
}

// Also ends when a reload drops the walk, since resetPaging() sets loadingMore to false and
// signals it.
QCoro::Task<> ListScreenState::pagesSettled() {
    QPointer<ListScreenState> self(this);
    while (self && m_loadingMore)
        co_await qCoro(this, &ListScreenState::pagingChanged);
}
