#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <exception>

// What the customers and items lists share: the load flags, the error of the last load, the
// search text in force with its 250 ms debounce, the content state and the title bar clock.
class SearchableListState : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    // The error's textual form ("Exception: " and the message).
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString searchQuery READ searchQuery NOTIFY searchQueryChanged)
    // "loading", "error", "empty" (nothing loaded), "noResults" (nothing matches) or "list".
    Q_PROPERTY(QString contentState READ contentState NOTIFY changed)
    // Local time of the last change, "dd/MM/yyyy HH:mm" (year unpadded).
    Q_PROPERTY(QString clockText READ clockText NOTIFY changed)

public:
    static constexpr int kDebounceMs = 250;

    bool isLoading() const { return m_isLoading; }
    bool hasError() const { return !m_errorText.isEmpty(); }
    QString errorText() const { return m_errorText; }
    QString searchQuery() const { return m_searchQuery; }
    QString contentState() const;
    QString clockText() const { return m_clockText; }

    // Every change of the search field: applied 250 ms after the last one.
    Q_INVOKABLE void onSearchChanged(const QString &text);
    // The clear button: applies the empty search at once.
    Q_INVOKABLE void clearSearch();

    static QString clockTextFor(const QDateTime &time);

signals:
    void changed();
    void searchQueryChanged();

protected:
    explicit SearchableListState(QObject *parent = nullptr);

    void beginLoad();
    void finishLoad(QString errorText);
    // The text an error view shows for a failed load: the error's own textual form.
    static QString loadErrorText(const std::exception_ptr &error);
    void touch();
    // Rebuild the filtered model for the search text in force.
    virtual void applyFilter() = 0;
    virtual int loadedCount() const = 0;
    virtual int shownCount() const = 0;

private:
    void setSearchQuery(const QString &query);

    bool m_isLoading = true;
    QString m_errorText;
    QString m_searchQuery;
    QString m_pendingQuery;
    QString m_clockText;
    QTimer m_debounce;
};
