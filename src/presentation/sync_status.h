#pragma once

#include "core/registry/provider_registry.h"
#include "data/services/sync_service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>

class ConnectivityWatch;
class DatabaseService;
class QJSEngine;
class QQmlEngine;

// What the sync card and the pending banner show, in one place for the whole window: the number
// of pending queue entries, the last sync time and the state of the latest run. It follows the
// store's change signal (counting on the store's thread, one count at a time, however many
// changes arrive meanwhile) and the synchroniser's run signals; nothing polls.
// QML: the singleton `SyncStatus` (the registry's `syncStatusProvider`).
class SyncStatus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // -1 until the first count arrives.
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY changed)
    // "never_synced", "synced_just_now" (under a minute ago), or "" when lastSyncText holds the time.
    Q_PROPERTY(QString lastSyncKey READ lastSyncKey NOTIFY changed)
    // The last sync as local day and time ("14/12/2026 13:05"), or "".
    Q_PROPERTY(QString lastSyncText READ lastSyncText NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    // The key of the latest run's outcome: "syncing" while a run lasts, then "sync_success",
    // "sync_partial" or "sync_failed_message"; "" before any run ended in this session.
    Q_PROPERTY(QString outcomeKey READ outcomeKey NOTIFY changed)
    Q_PROPERTY(Outcome outcome READ outcome NOTIFY changed)
    // The local store's file is damaged: the banner says so and offers `setAsideStore()`.
    Q_PROPERTY(bool storeDamaged READ storeDamaged NOTIFY changed)
    Q_PROPERTY(bool settingAside READ settingAside NOTIFY changed)
    // Whether the back end answers (ConnectivityWatch); true without a watch.
    Q_PROPERTY(bool online READ online NOTIFY changed)

public:
    enum Outcome { None, Syncing, Success, Partial, Failed };
    Q_ENUM(Outcome)

    using Clock = std::function<QDateTime()>;

    SyncStatus(SyncService *sync, DatabaseService *database, QObject *parent = nullptr);
    ~SyncStatus() override;

    static SyncStatus *create(QQmlEngine *, QJSEngine *);

    // Follows `watch` for `online` (the provider gives the window's watch).
    void setConnectivity(ConnectivityWatch *watch);
    bool online() const;

    int pendingCount() const { return m_pendingCount; }
    QString lastSyncKey() const;
    QString lastSyncText() const;
    bool running() const { return m_running; }
    Outcome outcome() const;
    QString outcomeKey() const;

    // Starts a run, or joins the one in flight; the outcome arrives through the properties.
    Q_INVOKABLE void syncNow();
    // Reads the count and the last sync time again (also done on every change of the store).
    Q_INVOKABLE void refresh();

    bool storeDamaged() const;
    bool settingAside() const { return m_settingAside; }
    // Moves the damaged file aside (kept) and starts a fresh queue; says where the file was
    // kept, or why it could not be moved, in a transient message.
    Q_INVOKABLE void setAsideStore();
    QCoro::Task<> setAsideStoreAndWait();
    // Finishes once the shown state matches the store as it is now (tests).
    QCoro::Task<> settled();

    void setClockForTesting(Clock clock);

signals:
    void changed();
    void refreshed();

private:
    QCoro::Task<> refreshLoop();
    void onRunFinished(const SyncResult &result);
    void scheduleAgeCheck();

    SyncService *m_sync;
    DatabaseService *m_database;
    QPointer<ConnectivityWatch> m_connectivity;
    Clock m_clock;
    int m_pendingCount = -1;
    std::optional<QDateTime> m_lastSync;
    bool m_hasStamp = false;
    bool m_running = false;
    std::optional<SyncResultStatus> m_lastResult;
    bool m_refreshing = false;
    bool m_settingAside = false;
    bool m_dirty = false;
    QTimer m_ageTimer; // turns "just now" into the time once a minute has passed
};

// The window's one SyncStatus, over syncServiceProvider and databaseServiceProvider.
extern const Provider<SyncStatus> syncStatusProvider;
