#pragma once

#include "core/errors/app_exception.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <exception>
#include <memory>
#include <optional>

// A failure of the local database (cannot open, not a database, read-only, disk full), carrying
// SQLite's own message and extended result code. Passed to callers unchanged.
class DatabaseException : public AppException {
public:
    DatabaseException(int code, QString message)
        : AppException(std::move(message))
        , m_code(code) {}
    int code() const { return m_code; }
    // Whether SQLite says the file itself is damaged (not a database, or corrupt), rather than
    // busy, read-only or full.
    bool isDamage() const;
    // The same for any failure (false for what is not a DatabaseException).
    static bool isDamage(std::exception_ptr error);

private:
    int m_code;
};

// One queued change waiting to be sent to the back end.
struct SyncQueueEntry {
    qint64 id = 0;
    QString operation; // "create" or "update"
    QString tableName; // "invoices", "payments" or "journal_entries"
    QString recordId;  // always text
    QString data;      // the record as JSON text, exactly as it was queued
    // Whose books the entry belongs to: the back end's address and the account's user id
    // (both empty for entries left by versions that did not record them, until bound).
    QString server;
    QString account;
    // A sync batch carrying it has gone out at least once: the back end may hold it already
    // (its answer lost), so a record made here is no longer changed only here.
    bool carried = false;

    // Members "id", "operation", "table_name", "record_id" and "data".
    QJsonObject toJson() const;
    QString toString() const;
    friend bool operator==(const SyncQueueEntry &, const SyncQueueEntry &) = default;
};
size_t qHash(const SyncQueueEntry &entry, size_t seed = 0);

// What became of a change of a record made here and not sent yet (DatabaseService::changeUnsent).
enum class UnsentChange {
    changed, // its pending create now carries the change, or is gone (a deletion)
    carried, // its create has gone out in a sync batch: the back end may hold it; nothing changed
    none,    // no create of it is pending (acknowledged meanwhile): nothing changed
};

// The books a queue entry belongs to: the back end it was made at and the account that made it.
struct QueueOwner {
    QString server;
    QString account;
    friend bool operator==(const QueueOwner &, const QueueOwner &) = default;
};

// The rows of one list as they were last loaded in full, kept for reading while the back end
// cannot be reached: one text per record, in the list's order, and when they were loaded.
struct KeptList {
    QDateTime loadedAt;
    QStringList rows;
};

namespace detail {
class DatabaseEngine;
}

// Tells, on the service's thread, that committed writes changed the queue or the metadata, so
// watchers can read the new state without polling.
class DatabaseChanges : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void changed();
    // The file was found damaged, or set aside (DatabaseService::damage()).
    void damageChanged();
};

// The program's local store: the sync queue, the sync metadata and the kept lists in the SQLite file
// "tallyvane.db". The file is opened by the first operation and the connection then serves the
// whole run. All work happens on the store's own thread with its one connection; operations
// are called from the thread that created the service (the UI thread) and resume there.
// Overlapping calls are fine: they run in the order they were made, and writes that arrive
// together are committed in one transaction. An operation finishes only once its change is
// committed (WAL, synchronous=FULL: a committed change survives a killed process and a power
// loss). Failures of the database arrive as DatabaseException; the file is never deleted or
// recreated by the program. A file SQLite finds damaged (not a database, corrupt) is noted
// (`damage()`); only on the user's word does `setAside()` move it aside, kept, and start a
// fresh one.
class DatabaseService {
public:
    static constexpr int kSchemaVersion = 5;
    static constexpr auto kFileName = "tallyvane.db";
    static constexpr auto kLastSyncTimeKey = "last_sync_time";

    // `filePath` empty: "tallyvane.db" in the application-data folder.
    explicit DatabaseService(QString filePath = {});
    ~DatabaseService();
    DatabaseService(const DatabaseService &) = delete;
    DatabaseService &operator=(const DatabaseService &) = delete;

    // The process-wide instance (the registry's `databaseServiceProvider` hands out this one).
    static DatabaseService *instance();
    static QString defaultFilePath();
    QString filePath() const;

    // Makes sure the database is open (creating or upgrading the schema) and gives its schema
    // version. The connection itself stays on the store's thread.
    QCoro::Task<int> database();

    // Adds a pending entry of `owner` (none: of nobody yet, see bindUnowned); returns once it is
    // committed. A record keeps at most one pending entry: one already pending for it is
    // replaced by a new entry (a new id, since the back end never applies an id twice), which
    // stays a "create" when the old one was.
    QCoro::Task<> addToSyncQueue(QString operation, QString tableName, QString recordId, QString data,
                                 std::optional<QueueOwner> owner = std::nullopt);
    // Every entry not yet acknowledged, oldest first (the order they were added, which is also
    // the order they must be replayed in); with `owner`, only that owner's.
    QCoro::Task<QList<SyncQueueEntry>> getPendingCachedTransactions(std::optional<QueueOwner> owner = {});
    // Gives the entries that belong to nobody (left by versions that did not record it, or
    // added without an owner) to `owner`, keeping one pending entry per record. Returns how
    // many were bound.
    QCoro::Task<int> bindUnowned(QueueOwner owner);
    // After the back end accepted a change of a record: its pending entries of `owner` (and those
    // that belong to nobody yet, which the next sync would give to `owner`) are
    // settled. `held` is the record as the back end now holds it: the entries take it and are
    // marked sent (nothing of them is left to send). Without it the record is gone and its
    // pending entries are removed.
    QCoro::Task<> settle(QueueOwner owner, QString tableName, QString recordId, std::optional<QString> held);
    QCoro::Task<> markAsSynced(qint64 id);
    // Marks the entries `ids` as carried by a sync batch, before the batch goes out; answers
    // those of them still pending (an entry replaced or settled meanwhile is not sent in its old
    // state). A replacement of a carried create stays carried.
    QCoro::Task<QList<qint64>> markCarried(QList<qint64> ids);
    // A change of record `recordId` of `tableName` made here and not sent yet: its pending create
    // of `owner` takes `data` (under a new id, like addToSyncQueue) or, without it, is removed.
    // Refused (`carried`) once a batch carried that create, since the back end may hold the record
    // and would take the changed create as already applied. Check and change are one step.
    QCoro::Task<UnsentChange> changeUnsent(QueueOwner owner, QString tableName, QString recordId,
                                           std::optional<QString> data);
    // The text stored under "last_sync_time", or nothing.
    QCoro::Task<std::optional<QString>> getSyncMetadata();
    QCoro::Task<> updateSyncMetadata(QString value);

    // How many entries are pending (not yet acknowledged); with `owner`, only those waiting for
    // that owner: its own and those of nobody yet (see bindUnowned).
    QCoro::Task<int> pendingCount(std::optional<QueueOwner> owner = std::nullopt);

    // Keeps `rows` as the list `list` of `owner` (in place of what was kept), loaded now.
    QCoro::Task<> keepList(QueueOwner owner, QString list, QStringList rows);
    // The rows kept for the list `list` of `owner`; nothing when none were kept.
    QCoro::Task<std::optional<KeptList>> keptList(QueueOwner owner, QString list);
    // Erases every kept list (sign-out).
    QCoro::Task<> forgetKeptLists();

    // Emits changed() after each commit that wrote something (a queued entry, a mark, the last
    // sync time), before the writers resume.
    DatabaseChanges *changes() const;

    // How many times a connection was opened (one per run unless opening failed).
    int openCount() const;

    // SQLite's message when an operation found the file damaged (not a database, or corrupt);
    // nothing otherwise, and again after setAside(). Changes are told by changes()->damageChanged().
    std::optional<QString> damage() const;
    // Moves the file (and its WAL and SHM files) aside as "<name>.damaged-<UTC time>", keeping
    // it, and opens a fresh database with an empty queue; gives the path it was kept under.
    // Throws DatabaseException when it could not be moved or the fresh one not made, and when
    // the file is not known to be damaged (a sound file stays where it is).
    QCoro::Task<QString> setAside();

private:
    std::unique_ptr<detail::DatabaseEngine> m_engine;
};
