#pragma once

#include "data/services/database_service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ApiService;
class SecureStorageService;

enum class SyncResultStatus { success, partialSuccess, failed };

// The outcome of one sync run.
struct SyncResult {
    SyncResultStatus status = SyncResultStatus::success;
    int syncedCount = 0;            // entries the back end acknowledged in this run
    int failedCount = 0;            // entries still pending after this run
    std::optional<QString> message; // for people; none on success

    QString toString() const;
    friend bool operator==(const SyncResult &, const SyncResult &) = default;
};
size_t qHash(const SyncResult &result, size_t seed = 0);

// Sends the pending entries of the sync queue to the back end's sync exchange in batches (oldest
// first, at most 500 entries and 512 KiB of body each; each batch marked before the next is
// sent), marks what it acknowledged and keeps the time of the last sync. A batch's entries are
// marked carried (DatabaseService::markCarried) before it goes out, and one replaced or settled
// since the queue was read is left out of it. Runs come from the periodic
// timer and from the application returning to the foreground. A run requested while another is
// in flight joins that run and gets its result, so the same entries are not sent twice at once.
class SyncService : public QObject {
    Q_OBJECT
public:
    static constexpr auto kFailedMessage = "Sync failed. Data will sync when the connection is available.";
    static constexpr auto kPartialMessage = "Some items could not be synced. They will retry automatically.";
    static constexpr std::chrono::seconds kPeriod{900};
    static constexpr int kMaxAttempts = 3;

    // Waits between attempts; tests replace it so nothing really waits.
    using Delay = std::function<QCoro::Task<>(std::chrono::milliseconds)>;
    // The local time now; tests replace it.
    using Clock = std::function<QDateTime()>;

    // `storage` tells whose session it is (the signed-in user's id in the stored user data);
    // without it every entry belongs to the account "".
    SyncService(ApiService *api, DatabaseService *database, SecureStorageService *storage = nullptr,
                QObject *parent = nullptr);
    ~SyncService() override;

    // One run over the whole queue, batch by batch. Each batch gets at most three attempts, 2 s
    // and then 4 s apart when the back end is unreachable; a batch that still fails ends the run
    // (`failed`), keeping what earlier batches had acknowledged. The result counts every batch.
    // Fails only when the store fails before the exchange (reading the queue, stamping an empty
    // run); every other failure is a `failed` result.
    QCoro::Task<SyncResult> syncNow();
    // Adds a pending entry of the current books (this back end, the signed-in account),
    // replacing the one pending for that record; returns once it is committed; fails when the
    // store fails.
    QCoro::Task<> enqueue(QString operation, QString tableName, QString recordId, QString data);
    // Called once the back end has accepted a change of a record: `held` is the record as the
    // back end now holds it (the answer), none when it was deleted. That record's pending
    // entries are settled in the same step (see DatabaseService::settle), so no later run sends
    // an older state. Never fails: the back end's change stands, a store failure is logged.
    QCoro::Task<> settle(QString tableName, QString recordId, std::optional<QJsonObject> held);
    // A change of a record made here and not sent yet, in the current books: its pending create
    // takes `data`, or without it is removed, unless a batch has carried it (see
    // DatabaseService::changeUnsent). Fails when the store fails.
    QCoro::Task<UnsentChange> changeUnsent(QString tableName, QString recordId, std::optional<QString> data);
    // The pending entries of the current books, oldest first, and how many entries wait for
    // them (with those of nobody yet, which its next sync takes on).
    QCoro::Task<QList<SyncQueueEntry>> pendingEntries();
    QCoro::Task<int> pendingCount();
    // The current books: the back end's address and the signed-in account's id.
    QCoro::Task<QueueOwner> currentOwner();
    // A running timer that starts a run every 900 s (the first 900 s from now). The caller owns
    // it; destroying or stopping it stops the runs.
    std::unique_ptr<QTimer> startPeriodicSync();
    // Starts a run whose result and failure nobody looks at (timer and resume runs).
    void syncInBackground();

    bool isRunning() const { return m_current != nullptr; }

signals:
    // A run began or ended (runs joined by later callers count once).
    void runningChanged(bool running);
    // The result of a run that just ended; a run the store ended reports `failed` with nothing
    // counted.
    void runFinished(const SyncResult &result);

public:
    void setDelayForTesting(Delay delay) { m_delay = std::move(delay); }
    void setClockForTesting(Clock clock) { m_clock = std::move(clock); }

private:
    struct Run;
    QCoro::Task<> drive(std::shared_ptr<Run> run);
    QCoro::Task<SyncResult> runOnce();
    struct BatchOutcome {
        qsizetype end = 0; // the first entry after the batch
        int acknowledged = 0;
    };
    QCoro::Task<BatchOutcome> doSync(QList<SyncQueueEntry> pending, qsizetype from);
    QCoro::Task<> backgroundRun();
    QString now() const;

    ApiService *m_api;
    DatabaseService *m_database;
    SecureStorageService *m_storage;
    std::shared_ptr<Run> m_current;
    Delay m_delay;
    Clock m_clock;
};
