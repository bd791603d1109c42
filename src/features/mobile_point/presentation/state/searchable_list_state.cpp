/*
 * Keeps the load flags, error text, debounced search and clock for a list screen whose subclass
 * owns the rows. Typed text waits in m_pendingQuery until the timer passes it to setSearchQuery(),
 * which has the subclass refilter. A subclass brackets each load with beginLoad() and
 * finishLoad().
 */
#include "searchable_list_state.h"

#include "core/errors/app_exception.h"

#include <QDateTime>

SearchableListState::SearchableListState(QObject *parent)
    : QObject(parent) {
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kDebounceMs);
    // A coarse timer may fire up to 5 % early.
    m_debounce.setTimerType(Qt::PreciseTimer);
    // Reads the pending text when the timer fires, so only the latest text is applied.
    connect(&m_debounce, &QTimer::timeout, this, [this] { setSearchQuery(m_pendingQuery); });
    m_clockText = clockTextFor(QDateTime::currentDateTime());
}

QString SearchableListState::contentState() const {
    // The order matters: loading hides an error, and an error hides the row counts.
    if (m_isLoading)
        return QStringLiteral("loading");
    if (hasError())
        return QStringLiteral("error");
    if (shownCount() == 0)
        return loadedCount() == 0 ? QStringLiteral("empty") : QStringLiteral("noResults");
    return QStringLiteral("list");
}

void SearchableListState::onSearchChanged(const QString &text) {
    m_pendingQuery = text;
    // Restarts a running timer, so keystrokes 100 ms apart apply nothing until 250 ms after the
    // last.
    m_debounce.start();
}

void SearchableListState::clearSearch() {
    // Otherwise a waiting timer would still fire after the clear.
    m_debounce.stop();
    m_pendingQuery.clear();
    setSearchQuery(QString());
}

void SearchableListState::setSearchQuery(const QString &query) {
    if (query == m_searchQuery)
        return;
    m_searchQuery = query;
    // Filters before the signals go out, so listeners read counts that fit the new query.
    applyFilter();
    emit searchQueryChanged();
    touch();
}

QString SearchableListState::clockTextFor(const QDateTime &time) {
    return time.toString(QStringLiteral("dd/MM/")) + QString::number(time.date().year()) +
           time.toString(QStringLiteral(" HH:mm"));
}

void SearchableListState::beginLoad() {
    m_isLoading = true;
    m_errorText.clear();
    touch();
}

void SearchableListState::finishLoad(QString errorText) {
    m_isLoading = false;
    // An empty text means success, because hasError() tests only this string.
    m_errorText = std::move(errorText);
    applyFilter();
    touch();
}

void SearchableListState::touch() {
    m_clockText = clockTextFor(QDateTime::currentDateTime());
    emit changed();
}

// The pointer must not be null; exceptions outside the two handled types pass on to the caller.
QString SearchableListState::loadErrorText(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const AppException &e) {
        return e.toString();
    } catch (const std::exception &e) {
        return QStringLiteral("Exception: ") + QString::fromUtf8(e.what());
    }
}
