/*
 * Keeps the queue of unsent changes, the last sync time and the lists last loaded in one SQLite
 * file, with all SQL run on a thread of its own. A DatabaseService call wraps its SQL in a Job;
 * JobAwaiter suspends the caller and submits it, DatabaseEngine::drain runs what is queued, and
 * the callers resume through an event on the thread that created the service. The first batch
 * opens the file and migrates it if need be. Jobs share one Connection and its cached statements,
 * so a job's SQL must stay inside its lambda.
 */
#include "database_service.h"

#include "core/utils/private_paths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <coroutine>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <sqlite3.h>
#include <unordered_map>
#include <vector>

// Server, account and carried are left out, so entries that differ in just those give the same
// JSON.
QJsonObject SyncQueueEntry::toJson() const {
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("operation"), operation},
                       {QStringLiteral("table_name"), tableName},
                       {QStringLiteral("record_id"), recordId},
                       {QStringLiteral("data"), data}};
}

QString SyncQueueEntry::toString() const {
    return QStringLiteral("SyncQueueEntry(id: %1, operation: %2, table_name: %3, record_id: %4, data: %5)")
        .arg(QString::number(id), operation, tableName, recordId, data);
}

// Takes in the owner and the carried flag, which toJson and toString omit, so the same change
// queued for two accounts can be told apart.
size_t qHash(const SyncQueueEntry &entry, size_t seed) {
    return qHashMulti(seed, entry.id, entry.operation, entry.tableName, entry.recordId, entry.data,
                      entry.server, entry.account, entry.carried);
}

namespace {

// Version 1 had the queue and the metadata only. Version 2 records when each entry was queued
// and indexes the pending entries and the entries of one record. Version 3 records whose books
// each entry belongs to (the back end's address and the account); older entries have neither
// until the first sync binds them. Version 4 keeps the lists last loaded in full, by owner.
// Version 5 records whether a sync batch has carried each entry; older entries read as not.
constexpr const char *kCreateVersion3[] = {
    "CREATE TABLE sync_queue (id INTEGER PRIMARY KEY AUTOINCREMENT, operation TEXT NOT NULL,"
    " table_name TEXT NOT NULL, record_id TEXT NOT NULL, data TEXT NOT NULL,"
    " synced INTEGER NOT NULL DEFAULT 0, created_at TEXT, server TEXT, account TEXT)",
    "CREATE TABLE sync_metadata (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)",
    "CREATE INDEX sync_queue_pending ON sync_queue (id) WHERE synced = 0",
    "CREATE INDEX sync_queue_record ON sync_queue (record_id, id)",
    "CREATE INDEX sync_queue_owner ON sync_queue (server, account, table_name, record_id) WHERE synced = 0",
};
// Brings sync_queue to version 2; kUpgrade2To3 follows on the same file. Together they add the
// columns and indexes that kCreateVersion3 makes at once, so an upgraded file and a new one end up
// alike.
constexpr const char *kUpgrade1To2[] = {
    "ALTER TABLE sync_queue ADD COLUMN created_at TEXT",
    "CREATE INDEX sync_queue_pending ON sync_queue (id) WHERE synced = 0",
    "CREATE INDEX sync_queue_record ON sync_queue (record_id, id)",
};
// Rows are keyed by their place in the list: reading them ORDER BY position follows the primary
// key, and no place can be taken twice.
constexpr const char *kUpgrade3To4[] = {
    "CREATE TABLE kept_lists (server TEXT NOT NULL, account TEXT NOT NULL, list TEXT NOT NULL,"
    " loaded_at TEXT NOT NULL, PRIMARY KEY (server, account, list))",
    "CREATE TABLE kept_rows (server TEXT NOT NULL, account TEXT NOT NULL, list TEXT NOT NULL,"
    " position INTEGER NOT NULL, data TEXT NOT NULL, PRIMARY KEY (server, account, list, position))"
    " WITHOUT ROWID",
};
// SQLite adds a NOT NULL column to an existing table only with a default that is not NULL; the 0
// also serves for the rows already there.
constexpr const char *kUpgrade4To5[] = {
    "ALTER TABLE sync_queue ADD COLUMN carried INTEGER NOT NULL DEFAULT 0",
};
// These columns accept NULL, unlike those of the kept tables: a row from an older file then has no
// owner, which is what bindUnowned looks for.
constexpr const char *kUpgrade2To3[] = {
    "ALTER TABLE sync_queue ADD COLUMN server TEXT",
    "ALTER TABLE sync_queue ADD COLUMN account TEXT",
    "CREATE INDEX sync_queue_owner ON sync_queue (server, account, table_name, record_id) WHERE synced = 0",
};

} // namespace

// Extended result codes keep the primary code in the low byte: 267 (SQLITE_CORRUPT_VTAB) & 0xff is
// 11, SQLITE_CORRUPT. Other failures, such as a full disk or a locked file, say nothing about the
// file's content and do not count as damage.
bool DatabaseException::isDamage() const {
    const int primary = m_code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// An exception_ptr can be looked into only by rethrowing it. It must not be null, which is why
// drain tests job->error before calling this.
bool DatabaseException::isDamage(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const DatabaseException &e) {
        return e.isDamage();
    } catch (...) {
        return false;
    }
}

namespace detail {

// The one connection, used only on the store's thread. Statements are prepared once and kept.
class Connection {
public:
    explicit Connection(const QString &path) {
        sqlite3 *db = nullptr;
        // SQLITE_OPEN_NOMUTEX turns off SQLite's own lock on the connection, so two threads must
        // not use it at the same time.
        const int rc =
            sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        m_db = db;
        if (rc != SQLITE_OK) {
            // A failed open usually still yields a handle that holds the message, so the error is
            // built before the handle is closed. The destructor does not run for a constructor
            // that throws, hence the close() here.
            const DatabaseException error = makeError(rc);
            close();
            throw error;
        }
        sqlite3_extended_result_codes(m_db, 1);
    }
    ~Connection() { close(); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Takes code and text from the connection, where they describe its latest call, so it has to
    // run before another SQLite call replaces them. Without a handle, rc alone gives both.
    DatabaseException makeError(int rc) const {
        const QString message =
            m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
        return DatabaseException(m_db ? sqlite3_extended_errcode(m_db) : rc, message);
    }
    [[noreturn]] void fail(int rc) const { throw makeError(rc); }

    // For SQL without parameters or results. Nothing is cached, which suits the schema steps that
    // run once.
    void exec(const char *sql) {
        const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            fail(rc);
    }

    // A cached statement, reset and with its bindings cleared.
    sqlite3_stmt *statement(const char *sql) {
        // The key is the address of the SQL, not its content: callers pass string literals, whose
        // address stays valid while the program runs. Text built in a buffer could meet a
        // statement prepared for other SQL at the same address. The returned statement is shared,
        // so asking for the same literal again resets a read still under way.
        auto it = m_statements.find(sql);
        if (it != m_statements.end()) {
            sqlite3_reset(it->second);
            sqlite3_clear_bindings(it->second);
            return it->second;
        }
        sqlite3_stmt *stmt = nullptr;
        const int rc = sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        if (rc != SQLITE_OK)
            fail(rc);
        m_statements.emplace(sql, stmt);
        return stmt;
    }

    void bind(sqlite3_stmt *stmt, int index, const QString &value) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which it needs because utf8 is gone when
        // this returns. Parameter indexes start at 1, column indexes at 0.
        const QByteArray utf8 = value.toUtf8();
        check(sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
    }
    void bind(sqlite3_stmt *stmt, int index, qint64 value) { check(sqlite3_bind_int64(stmt, index, value)); }
    // Nothing binds NULL.
    void bind(sqlite3_stmt *stmt, int index, const std::optional<QString> &value) {
        if (value)
            bind(stmt, index, *value);
        else
            check(sqlite3_bind_null(stmt, index));
    }

    // True while there is a row.
    bool step(sqlite3_stmt *stmt) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        // The statement's own error, before a reset can replace it.
        const DatabaseException error = makeError(rc);
        sqlite3_reset(stmt);
        throw error;
    }
    // For statements whose rows do not matter. The reset readies the statement for new values,
    // since SQLite refuses to bind to one that was stepped and not reset; loops such as the one in
    // markCarried rely on it. When step throws, it has already reset.
    void run(sqlite3_stmt *stmt) {
        step(stmt);
        sqlite3_reset(stmt);
    }

    static QString text(sqlite3_stmt *stmt, int column) {
        // The text is asked for before its size: sqlite3_column_text may convert the value, and
        // sqlite3_column_bytes then counts the UTF-8 bytes. A NULL column, such as the server of
        // an unowned entry, gives a null pointer and 0 bytes, and so a null QString.
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
        return QString::fromUtf8(bytes, sqlite3_column_bytes(stmt, column));
    }

    // A new file answers 0, which migrate takes as nothing created yet. The reset ends the read,
    // which would otherwise keep a read transaction open on the file.
    int userVersion() {
        sqlite3_stmt *stmt = statement("PRAGMA user_version");
        step(stmt);
        const int version = sqlite3_column_int(stmt, 0);
        sqlite3_reset(stmt);
        return version;
    }

    // SQLite leaves autocommit mode at BEGIN and returns to it at COMMIT or ROLLBACK, also when it
    // rolls back by itself after a grave error. runBatch asks this to learn whether its
    // transaction still exists.
    bool inTransaction() const { return sqlite3_get_autocommit(m_db) == 0; }
    // Rows changed by the last statement.
    int changes() const { return sqlite3_changes(m_db); }

private:
    void check(int rc) {
        if (rc != SQLITE_OK)
            fail(rc);
    }
    // Statements go first: sqlite3_close_v2 would keep the connection alive until the last of them
    // is finalized.
    void close() {
        for (auto &[sql, stmt] : m_statements)
            sqlite3_finalize(stmt);
        m_statements.clear();
        if (m_db)
            sqlite3_close_v2(m_db);
        m_db = nullptr;
    }

    sqlite3 *m_db = nullptr;
    std::unordered_map<const char *, sqlite3_stmt *> m_statements;
};

// One unit of work, shared by the waiting coroutine and the queue. It is filled before submit;
// from then on the store's thread uses it until the reply is posted, and only then may the caller
// read error (null means success), keptAs and what run has stored.
struct Job {
    // A write puts its whole batch in a transaction and, when it succeeds, leads to
    // DatabaseChanges::changed().
    bool write = false;
    std::function<void(Connection &)> run;
    std::exception_ptr error;
    std::coroutine_handle<> waiter;
    // Instead of `run`: moves the file aside and opens a fresh one (DatabaseService::setAside),
    // leaving the path of the kept file in `keptAs`.
    bool setAside = false;
    QString keptAs;
};

// Owns the store's thread and its connection. Jobs queue up under a mutex; the thread takes
// everything queued so far, runs it in order (the writes in one transaction) and hands the
// waiting coroutines back to the caller's thread only after the commit.
class DatabaseEngine {
public:
    // m_replyContext belongs to the thread that builds the engine, so the change signals and the
    // resumed coroutines arrive there; that thread needs a running event loop. m_threadContext is
    // moved before the thread starts and receives the drains.
    explicit DatabaseEngine(QString path)
        : m_path(std::move(path))
        , m_changes(new DatabaseChanges(&m_replyContext)) {
        m_thread.setObjectName(QStringLiteral("tallyvane-database"));
        m_threadContext.moveToThread(&m_thread);
        m_thread.start();
    }

    // Must not run on the store's thread, where the blocking call would wait for itself. The call
    // lines up behind drains already posted, so jobs submitted earlier have run when it returns,
    // and the connection is closed by the thread that used it.
    ~DatabaseEngine() {
        // Finish what is queued and close the connection before the thread ends.
        QMetaObject::invokeMethod(
            &m_threadContext,
            [this] {
                drain();
                m_connection.reset();
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    const QString &path() const { return m_path; }
    DatabaseChanges *changes() const { return m_changes; }
    int openCount() const { return m_openCount.load(); }
    std::optional<QString> damage() const {
        std::lock_guard lock(m_mutex);
        return m_damage;
    }

    // Only a submit that finds no drain pending posts one: three jobs submitted before the thread
    // gets to them cause one drain and, if any of them writes, share one commit.
    void submit(std::shared_ptr<Job> job) {
        bool schedule = false;
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(job));
            schedule = !m_drainScheduled;
            m_drainScheduled = true;
        }
        if (schedule)
            QMetaObject::invokeMethod(
                &m_threadContext, [this] { drain(); }, Qt::QueuedConnection);
    }

private:
    void drain() {
        std::deque<std::shared_ptr<Job>> jobs;
        {
            std::lock_guard lock(m_mutex);
            jobs.swap(m_queue);
            // Cleared under the lock that empties the queue, so a job submitted afterwards posts a
            // drain of its own. Cleared later, the flag could hide such a job and leave its caller
            // waiting.
            m_drainScheduled = false;
        }
        if (jobs.empty())
            return;
        // The damage text changes on this thread alone, in noteDamage and runSetAside, so
        // comparing it before and after shows whether watchers must be told.
        const std::optional<QString> damageBefore = damage();
        // A setting aside runs on its own, between the jobs queued before and after it.
        std::deque<std::shared_ptr<Job>> batch;
        for (const auto &job : jobs) {
            if (!job->setAside) {
                batch.push_back(job);
                continue;
            }
            // With A, B, a setting aside and C queued, A and B run as one batch against the old
            // file, then the move happens, then C runs against the fresh one.
            if (!batch.empty())
                runBatch(batch);
            batch.clear();
            runSetAside(*job);
        }
        if (!batch.empty())
            runBatch(batch);
        for (const auto &job : jobs) {
            if (job->error && DatabaseException::isDamage(job->error))
                noteDamage(job->error);
        }
        const bool damageChanged = damage() != damageBefore;
        std::vector<std::coroutine_handle<>> waiters;
        waiters.reserve(jobs.size());
        bool wrote = false;
        for (const auto &job : jobs) {
            if (job->waiter)
                waiters.push_back(job->waiter);
            // A setting aside is submitted as a write, so a successful one also leads to
            // changed(): the queue is now empty. A write that failed, or was undone with its
            // batch, does not count.
            wrote = wrote || (job->write && !job->error);
        }
        // The handles are copied out of the jobs, and each waiting coroutine keeps its own Job
        // alive, so the reply needs nothing more from this thread. A resumed coroutine may submit
        // again, which posts a new drain.
        QMetaObject::invokeMethod(
            &m_replyContext,
            [waiters = std::move(waiters), wrote, damageChanged, changes = m_changes] {
                // Watchers hear of the change first: a writer that resumes may end the service.
                if (damageChanged)
                    emit changes->damageChanged();
                if (wrote)
                    emit changes->changed();
                for (std::coroutine_handle<> waiter : waiters)
                    waiter.resume();
            },
            Qt::QueuedConnection);
    }

    // The first reason stays until runSetAside clears it; later errors of the same damage do not
    // replace the text, so drain sees no change and emits nothing for them.
    void noteDamage(std::exception_ptr error) {
        QString text;
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            text = QString::fromUtf8(e.what());
        }
        std::lock_guard lock(m_mutex);
        if (!m_damage)
            m_damage = text;
    }

    // Closes the connection, renames the file and its WAL and SHM companions to
    // "<name>.damaged-<UTC time>" beside it (nothing is deleted: the copy stays for whoever can
    // mend it), then opens a fresh database with an empty queue.
    void runSetAside(Job &job) {
        // A sound file is never moved: its queue is the user's unsent work.
        if (!damage()) {
            job.error = std::make_exception_ptr(DatabaseException(
                SQLITE_MISUSE, QStringLiteral("The database is not damaged; it stays in place.")));
            return;
        }
        // Closed before the rename, so the old connection holds none of the files when they move.
        // If a step below fails, m_connection stays empty and the next batch tries to open the
        // path again.
        m_connection.reset();
        const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        QString aside = m_path + QStringLiteral(".damaged-") + stamp;
        // The stamp has whole seconds: a second file set aside within the same second ends in -2,
        // the next in -3. A leftover -wal file counts as a taken name too, because rename would
        // replace it.
        for (int n = 2; QFileInfo::exists(aside) || QFileInfo::exists(aside + QStringLiteral("-wal")); ++n)
            aside = m_path + QStringLiteral(".damaged-") + stamp + u'-' + QString::number(n);
        try {
            for (const char *suffix : {"", "-wal", "-shm"}) {
                const QByteArray from = QFile::encodeName(m_path + QLatin1String(suffix));
                struct stat info {};
                // A companion that does not exist is skipped. lstat looks at a link itself, as
                // rename does, so a link is moved and not its target.
                if (::lstat(from.constData(), &info) != 0)
                    continue;
                // The suffix follows the new name, so the copy keeps the companion names SQLite
                // looks for when someone opens it.
                const QByteArray to = QFile::encodeName(aside + QLatin1String(suffix));
                if (::rename(from.constData(), to.constData()) != 0)
                    throw DatabaseException(SQLITE_CANTOPEN,
                                            QStringLiteral("The file could not be moved aside: ") +
                                                QString::fromLocal8Bit(std::strerror(errno)));
            }
            // The damage text is cleared only once the fresh file is open. If opening fails, the
            // job gets the error and the old reason stands.
            ensureOpen();
            {
                std::lock_guard lock(m_mutex);
                m_damage.reset();
            }
            job.keptAs = aside;
        } catch (...) {
            job.error = std::current_exception();
        }
    }

    static void failAll(std::deque<std::shared_ptr<Job>> &jobs, std::exception_ptr error) {
        for (auto &job : jobs)
            job->error = error;
    }

    // Errors of opening, running and committing do not leave this method: they are stored in the
    // jobs they concern, and JobAwaiter::await_resume rethrows them to the callers.
    void runBatch(std::deque<std::shared_ptr<Job>> &jobs) {
        try {
            // Does nothing once the connection is open. After a failed open there is still none,
            // so each later batch makes a new attempt.
            ensureOpen();
        } catch (...) {
            failAll(jobs, std::current_exception());
            return;
        }
        Connection &db = *m_connection;
        bool writes = false;
        for (const auto &job : jobs)
            writes = writes || job->write;
        // One write puts the whole batch in a transaction, reads included: a read sees the writes
        // queued before it, and fails with them if the commit fails. A batch of reads alone runs
        // without one.
        if (writes) {
            try {
                // IMMEDIATE takes the write lock here, where busy_timeout can wait for another
                // process. A plain BEGIN would ask for the lock only at the first write, in the
                // middle of the batch.
                db.exec("BEGIN IMMEDIATE");
            } catch (...) {
                failAll(jobs, std::current_exception());
                return;
            }
        }
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            try {
                jobs[i]->run(db);
            } catch (...) {
                // The error stays with its job; the jobs after it still run and can be committed.
                jobs[i]->error = std::current_exception();
                // A full disk or an I/O error can roll back the whole transaction: then nothing
                // of this batch was kept, and the rest cannot be kept either.
                if (writes && !db.inTransaction()) {
                    // Jobs that had already run without an error are failed as well, since their
                    // rows are gone. The return skips COMMIT, which would have no transaction to
                    // end.
                    failAll(jobs, jobs[i]->error);
                    return;
                }
            }
        }
        if (writes) {
            try {
                db.exec("COMMIT");
            } catch (...) {
                // Results the jobs have already computed are not handed out: await_resume throws
                // before runJob reads the value. A job with an error of its own keeps it, being
                // closer to the cause.
                const std::exception_ptr error = std::current_exception();
                if (db.inTransaction())
                    rollback(db);
                for (auto &job : jobs)
                    if (!job->error)
                        job->error = error;
            }
        }
    }

    // An error of the rollback itself is dropped, so callers see the one that led to it.
    static void rollback(Connection &db) {
        try {
            db.exec("ROLLBACK");
        } catch (...) {
        }
    }

    // The folder (when made here) is the owner's only, and so are the database and its WAL and
    // SHM files: they hold every queued record. SQLite gives the WAL and SHM files the mode of
    // the database file; files left by older versions are narrowed too.
    static void prepareFiles(const QFileInfo &file) {
        const QString folder = file.absolutePath();
        if (!QFileInfo::exists(folder))
            PrivatePaths::makeFolder(folder);
        const QByteArray name = QFile::encodeName(file.absoluteFilePath());
        // Creating the file before SQLite does gives it mode 0600 from the start; an existing file
        // is merely opened. This has to come before the connection, because closing a descriptor
        // drops the fcntl locks the process holds on that file. If the open fails, sqlite3_open_v2
        // is left to report it.
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
        for (const char *suffix : {"", "-wal", "-shm"}) {
            const QByteArray companion = name + suffix;
            struct stat info {};
            // Acts only where group or others have some right, and then keeps the owner's bits
            // alone: 0644 & 0700 gives 0600.
            if (::stat(companion.constData(), &info) == 0 && (info.st_mode & 0077) != 0)
                ::chmod(companion.constData(), info.st_mode & 0700);
        }
    }

    void ensureOpen() {
        if (m_connection)
            return;
        const QFileInfo file(m_path);
        prepareFiles(file);
        auto connection = std::make_unique<Connection>(m_path);
        // Reading the journal mode is the first real read: a file that is not a database
        // fails here, untouched.
        connection->exec("PRAGMA journal_mode=WAL");
        // In WAL mode FULL syncs the log at each commit, so a change whose caller has resumed is
        // meant to outlast a power cut.
        connection->exec("PRAGMA synchronous=FULL");
        // In milliseconds: a lock held by another process is waited for up to 5 s before SQLite
        // gives up with SQLITE_BUSY.
        connection->exec("PRAGMA busy_timeout=5000");
        migrate(*connection);
        m_connection = std::move(connection);
        ++m_openCount;
    }

    // Runs all the steps a file needs in one transaction, so a failure leaves it at its old
    // version. A new file (version 0) gets kCreateVersion3, then kUpgrade3To4, kUpgrade4To5 and a
    // random id start; a file of version 2 gets kUpgrade2To3 and then the same rest; one of
    // version 4 gets just the carried column.
    static void migrate(Connection &db) {
        if (db.userVersion() == DatabaseService::kSchemaVersion)
            return;
        db.exec("BEGIN IMMEDIATE");
        try {
            // Read again under the write lock, because another process may have upgraded the file
            // between the check above and BEGIN. The current version is then found here, and the
            // steps below add nothing.
            const int version = db.userVersion();
            if (version > DatabaseService::kSchemaVersion)
                throw DatabaseException(SQLITE_ERROR,
                                        QStringLiteral("The database has schema version %1, newer than this "
                                                       "program's version %2.")
                                            .arg(version)
                                            .arg(DatabaseService::kSchemaVersion));
            if (version == 0) {
                for (const char *sql : kCreateVersion3)
                    db.exec(sql);
            } else {
                if (version == 1)
                    for (const char *sql : kUpgrade1To2)
                        db.exec(sql);
                if (version <= 2)
                    for (const char *sql : kUpgrade2To3)
                        db.exec(sql);
            }
            if (version < 4)
                for (const char *sql : kUpgrade3To4)
                    db.exec(sql);
            // A file made by a later version and marked older may have the column already.
            if (!hasColumn(db, "sync_queue", "carried"))
                for (const char *sql : kUpgrade4To5)
                    db.exec(sql);
            if (version < 3)
                startIdsAtRandom(db);
            db.exec("PRAGMA user_version = 5");
            db.exec("COMMIT");
        } catch (...) {
            if (db.inTransaction())
                rollback(db);
            throw;
        }
    }

    static bool hasColumn(Connection &db, const char *table, const char *column) {
        sqlite3_stmt *stmt = db.statement("SELECT COUNT(*) FROM pragma_table_info(?1) WHERE name = ?2");
        db.bind(stmt, 1, QString::fromLatin1(table));
        db.bind(stmt, 2, QString::fromLatin1(column));
        db.step(stmt);
        const bool found = sqlite3_column_int(stmt, 0) > 0;
        sqlite3_reset(stmt);
        return found;
    }

    // The back end acknowledges a queue id it has already applied for the account without
    // applying it again, so ids must not repeat across installations or devices of one account:
    // each database counts from its own random start (below 2^53, exact as a JSON number).
    static void startIdsAtRandom(Connection &db) {
        // bounded gives 0 to 2^50 - 1, so the start lies between 2^32 and 2^50 + 2^32, which
        // leaves ample room below 2^53 for counting on.
        const qint64 start =
            qint64(QRandomGenerator::system()->bounded(quint64(1) << 50)) + (qint64(1) << 32);
        // sqlite_sequence has a row for sync_queue only after its first insert. The UPDATE serves
        // a file that has had entries, where MAX keeps the counter from going back to ids already
        // used; the INSERT serves a queue never filled. With a start of S, the next entry gets the
        // id S + 1.
        sqlite3_stmt *update =
            db.statement("UPDATE sqlite_sequence SET seq = MAX(seq, ?1) WHERE name = 'sync_queue'");
        db.bind(update, 1, start);
        db.run(update);
        sqlite3_stmt *insert = db.statement("INSERT INTO sqlite_sequence (name, seq) SELECT 'sync_queue', ?1"
                                            " WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence"
                                            " WHERE name = 'sync_queue')");
        db.bind(insert, 1, start);
        db.run(insert);
    }

    QString m_path;
    QThread m_thread;
    QObject m_threadContext;
    QObject m_replyContext;     // lives on the thread that created the service
    DatabaseChanges *m_changes; // a child of m_replyContext
    mutable std::mutex m_mutex;
    std::deque<std::shared_ptr<Job>> m_queue;
    std::optional<QString> m_damage; // why the file reads as damaged (under m_mutex)
    bool m_drainScheduled = false;
    // Touched on the store's thread alone, so it needs no mutex.
    std::unique_ptr<Connection> m_connection;
    // Counted on the store's thread and read by callers on another, hence atomic.
    std::atomic<int> m_openCount{0};
};

} // namespace detail

namespace {

using detail::Connection;
using detail::DatabaseEngine;
using detail::Job;

// Trivially destructible on purpose: g++ 12 may destroy temporaries of a co_await expression
// twice, so the awaiter owns nothing and is always a named local.
struct JobAwaiter {
    DatabaseEngine *engine;
    const std::shared_ptr<Job> *job;
    // The work is done on another thread, so the coroutine suspends each time.
    bool await_ready() const noexcept { return false; }
    // The handle is stored before submit, because from then on the store's thread may run the job
    // and post its reply. Nothing here touches the job after that.
    void await_suspend(std::coroutine_handle<> waiter) {
        (*job)->waiter = waiter;
        engine->submit(*job);
    }
    void await_resume() const {
        if ((*job)->error)
            std::rethrow_exception((*job)->error);
    }
};

// The lambda and the coroutine share value: the store's thread fills it, and it is read after
// co_await, which throws if the job failed, so the optional holds something at co_return. A QCoro
// task starts when called, so the job is queued at the call, not when the caller awaits it; calls
// made in a row therefore run in that order. The engine must live until the job is done.
template <typename T>
QCoro::Task<T> runJob(DatabaseEngine *engine, bool write, std::function<T(Connection &)> work) {
    auto value = std::make_shared<std::optional<T>>();
    auto job = std::make_shared<Job>();
    job->write = write;
    job->run = [work = std::move(work), value](Connection &db) { value->emplace(work(db)); };
    JobAwaiter awaiter{engine, &job};
    co_await awaiter;
    co_return std::move(**value);
}

QCoro::Task<> runVoidJob(DatabaseEngine *engine, bool write, std::function<void(Connection &)> work) {
    auto job = std::make_shared<Job>();
    job->write = write;
    job->run = std::move(work);
    JobAwaiter awaiter{engine, &job};
    co_await awaiter;
}

DatabaseService *g_instance = nullptr;

// The pending entries of one record of one owner (an absent owner: of nobody yet).
struct PendingOf {
    std::optional<QString> server;
    std::optional<QString> account;
    QString tableName;
    QString recordId;
};

// Fits SQL that numbers its parameters 1 server, 2 account, 3 table, 4 record. The INSERT in
// replacePending has another order and binds its values itself.
void bindPending(Connection &db, sqlite3_stmt *stmt, const PendingOf &of) {
    db.bind(stmt, 1, of.server);
    db.bind(stmt, 2, of.account);
    db.bind(stmt, 3, of.tableName);
    db.bind(stmt, 4, of.recordId);
}

// Whether a create of the record is pending, and whether a sync batch has carried it.
struct PendingCreate {
    bool pending = false;
    bool carried = false;
};

// IS matches NULL with NULL, where = would not, so an absent owner finds the unowned entries. The
// aggregates give one row even without a match; MAX is NULL then, and COALESCE turns it into 0.
PendingCreate pendingCreate(Connection &db, const PendingOf &of) {
    sqlite3_stmt *find = db.statement("SELECT COUNT(*), COALESCE(MAX(carried), 0) FROM sync_queue"
                                      " WHERE synced = 0 AND server IS ?1 AND account IS ?2"
                                      " AND table_name = ?3 AND record_id = ?4 AND operation = 'create'");
    bindPending(db, find, of);
    db.step(find);
    const PendingCreate found{sqlite3_column_int(find, 0) > 0, sqlite3_column_int(find, 1) != 0};
    sqlite3_reset(find);
    return found;
}

void removePending(Connection &db, const PendingOf &of) {
    sqlite3_stmt *remove = db.statement("DELETE FROM sync_queue WHERE synced = 0 AND server IS ?1"
                                        " AND account IS ?2 AND table_name = ?3 AND record_id = ?4");
    bindPending(db, remove, of);
    db.run(remove);
}

// The entry pending for the record, if any, gives way to a new one; a record the back end has
// not been sent yet stays a creation, and one whose create a batch carried stays carried.
void replacePending(Connection &db, const PendingOf &of, const QString &operation, const QString &data) {
    // Read before the delete, which removes the rows that tell it. If a create is pending and an
    // update arrives, the old row goes and the new one says create, with the update's data.
    const PendingCreate before = pendingCreate(db, of);
    removePending(db, of);
    // A new row gets a new id, and AUTOINCREMENT does not hand out an old one again. A
    // markAsSynced still on its way for the replaced entry thus finds no row, and the newer data
    // stays pending; changing the row in place would let it pass as sent. The record also moves to
    // the end of the queue.
    sqlite3_stmt *stmt =
        db.statement("INSERT INTO sync_queue (operation, table_name, record_id, data, synced, "
                     "created_at, server, account, carried)"
                     " VALUES (?1, ?2, ?3, ?4, 0, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), ?5, ?6, ?7)");
    db.bind(stmt, 1, before.pending ? QStringLiteral("create") : operation);
    db.bind(stmt, 2, of.tableName);
    db.bind(stmt, 3, of.recordId);
    db.bind(stmt, 4, data);
    db.bind(stmt, 5, of.server);
    db.bind(stmt, 6, of.account);
    db.bind(stmt, 7, qint64(before.carried ? 1 : 0));
    db.run(stmt);
}

} // namespace

DatabaseService::DatabaseService(QString filePath)
    : m_engine(
          std::make_unique<DatabaseEngine>(filePath.isEmpty() ? defaultFilePath() : std::move(filePath))) {}

DatabaseService::~DatabaseService() = default;

DatabaseService *DatabaseService::instance() {
    // The thread of the first call becomes the one on which results and change signals arrive.
    if (!g_instance) {
        g_instance = new DatabaseService();
        // Closed with the application, while its thread machinery is still there.
        qAddPostRoutine([] {
            delete g_instance;
            g_instance = nullptr;
        });
    }
    return g_instance;
}

// The location depends on the organization and application names, so these have to be set before
// the first use of the default path.
QString DatabaseService::defaultFilePath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QString::fromLatin1(kFileName));
}

QString DatabaseService::filePath() const {
    return m_engine->path();
}

std::optional<QString> DatabaseService::damage() const {
    return m_engine->damage();
}

// The job has no run; drain sends it to runSetAside by its flag. The caller gets the kept file's
// path, or an exception when no damage has been noted or the move or reopening failed.
QCoro::Task<QString> DatabaseService::setAside() {
    auto job = std::make_shared<Job>();
    job->write = true;
    job->setAside = true;
    JobAwaiter awaiter{m_engine.get(), &job};
    co_await awaiter;
    co_return job->keptAs;
}

int DatabaseService::openCount() const {
    return m_engine->openCount();
}

// Reading the version is a small job whose batch first opens the file and migrates it, so awaiting
// this shows early whether the store can be used.
QCoro::Task<int> DatabaseService::database() {
    return runJob<int>(m_engine.get(), false, [](Connection &db) { return db.userVersion(); });
}

// Replaces what is pending for the same record and owner, and leaves entries already synced or
// queued for another owner alone. Without an owner both columns stay NULL until bindUnowned fills
// them.
QCoro::Task<> DatabaseService::addToSyncQueue(QString operation, QString tableName, QString recordId,
                                              QString data, std::optional<QueueOwner> owner) {
    return runVoidJob(m_engine.get(), true, [operation, tableName, recordId, data, owner](Connection &db) {
        const std::optional<QString> server = owner ? std::optional(owner->server) : std::nullopt;
        const std::optional<QString> account = owner ? std::optional(owner->account) : std::nullopt;
        replacePending(db, PendingOf{server, account, tableName, recordId}, operation, data);
    });
}

// With an owner, unowned entries are left out until bindUnowned has run, although pendingCount
// already counts them. Ordering by id gives the oldest entry first.
QCoro::Task<QList<SyncQueueEntry>>
DatabaseService::getPendingCachedTransactions(std::optional<QueueOwner> owner) {
    return runJob<QList<SyncQueueEntry>>(m_engine.get(), false, [owner](Connection &db) {
        sqlite3_stmt *stmt = nullptr;
        if (owner) {
            stmt = db.statement(
                "SELECT id, operation, table_name, record_id, data, server, account, carried"
                " FROM sync_queue WHERE synced = 0 AND server = ?1 AND account = ?2 ORDER BY id");
            db.bind(stmt, 1, owner->server);
            db.bind(stmt, 2, owner->account);
        } else {
            stmt = db.statement("SELECT id, operation, table_name, record_id, data, server, account,"
                                " carried FROM sync_queue WHERE synced = 0 ORDER BY id");
        }
        QList<SyncQueueEntry> entries;
        while (db.step(stmt)) {
            entries.append(SyncQueueEntry{sqlite3_column_int64(stmt, 0), Connection::text(stmt, 1),
                                          Connection::text(stmt, 2), Connection::text(stmt, 3),
                                          Connection::text(stmt, 4), Connection::text(stmt, 5),
                                          Connection::text(stmt, 6), sqlite3_column_int(stmt, 7) != 0});
        }
        sqlite3_reset(stmt);
        return entries;
    });
}

// Gives entries without a full owner to this one, synced entries included, then folds the pending
// ones to one per record. Entries the owner already had take part in the folding, but only when
// something was bound.
QCoro::Task<int> DatabaseService::bindUnowned(QueueOwner owner) {
    return runJob<int>(m_engine.get(), true, [owner](Connection &db) {
        sqlite3_stmt *bind = db.statement(
            "UPDATE sync_queue SET server = ?1, account = ?2 WHERE server IS NULL OR account IS NULL");
        db.bind(bind, 1, owner.server);
        db.bind(bind, 2, owner.account);
        db.run(bind);
        // Read at once, since the statements below replace the count. It tells how many entries
        // were bound, not how many remain: three changes of one record give 3, though one is left.
        const int bound = db.changes();
        if (bound == 0)
            return 0;
        // Older versions queued every change of a record: the newest carries the whole record
        // and stays (a creation when any before it was one); the ones before it go.
        sqlite3_stmt *create = db.statement(
            "UPDATE sync_queue SET operation = 'create' WHERE synced = 0 AND server = ?1 AND account = ?2"
            " AND operation <> 'create' AND EXISTS (SELECT 1 FROM sync_queue o WHERE o.synced = 0"
            " AND o.server = ?1 AND o.account = ?2 AND o.table_name = sync_queue.table_name"
            " AND o.record_id = sync_queue.record_id AND o.id < sync_queue.id AND o.operation = 'create')");
        db.bind(create, 1, owner.server);
        db.bind(create, 2, owner.account);
        // Example: entries 5 (create), 6 and 7 (updates) of one record. This turns 6 and 7 into
        // creates; the delete below then drops 5 and 6, which have a newer entry, and 7 stays as a
        // create. Deleting first would lose entry 5, and with it the fact that the record is still
        // to be created.
        db.run(create);
        sqlite3_stmt *older =
            db.statement("DELETE FROM sync_queue WHERE synced = 0 AND server = ?1 AND account = ?2"
                         " AND EXISTS (SELECT 1 FROM sync_queue n WHERE n.synced = 0 AND n.server = ?1"
                         " AND n.account = ?2 AND n.table_name = sync_queue.table_name"
                         " AND n.record_id = sync_queue.record_id AND n.id > sync_queue.id)");
        db.bind(older, 1, owner.server);
        db.bind(older, 2, owner.account);
        db.run(older);
        return bound;
    });
}

// Ends what is pending for a record, unowned entries included. With held, the rows stay as synced
// and take held as their data; without it they are deleted. Rows already synced are not touched.
QCoro::Task<> DatabaseService::settle(QueueOwner owner, QString tableName, QString recordId,
                                      std::optional<QString> held) {
    return runVoidJob(m_engine.get(), true, [owner, tableName, recordId, held](Connection &db) {
        sqlite3_stmt *stmt = nullptr;
        if (held) {
            stmt =
                db.statement("UPDATE sync_queue SET data = ?5, synced = 1 WHERE synced = 0 AND ((server = ?1"
                             " AND account = ?2) OR server IS NULL OR account IS NULL) AND table_name = ?3"
                             " AND record_id = ?4");
            db.bind(stmt, 5, *held);
        } else {
            stmt =
                db.statement("DELETE FROM sync_queue WHERE synced = 0 AND ((server = ?1 AND account = ?2)"
                             " OR server IS NULL OR account IS NULL) AND table_name = ?3 AND record_id = ?4");
        }
        db.bind(stmt, 1, owner.server);
        db.bind(stmt, 2, owner.account);
        db.bind(stmt, 3, tableName);
        db.bind(stmt, 4, recordId);
        db.run(stmt);
    });
}

// An id no longer in the queue changes nothing and is no error.
QCoro::Task<> DatabaseService::markAsSynced(qint64 id) {
    return runVoidJob(m_engine.get(), true, [id](Connection &db) {
        sqlite3_stmt *stmt = db.statement("UPDATE sync_queue SET synced = 1 WHERE id = ?1");
        db.bind(stmt, 1, id);
        db.run(stmt);
    });
}

// Returns the ids that are still pending, in the order given. An entry replaced, removed or synced
// since the caller read it matches no row and is left out. Marking an entry twice is harmless:
// SQLite counts matched rows, so an id already carried is returned again.
QCoro::Task<QList<qint64>> DatabaseService::markCarried(QList<qint64> ids) {
    return runJob<QList<qint64>>(m_engine.get(), true, [ids](Connection &db) {
        sqlite3_stmt *stmt = db.statement("UPDATE sync_queue SET carried = 1 WHERE id = ?1 AND synced = 0");
        QList<qint64> pending;
        for (const qint64 id : ids) {
            db.bind(stmt, 1, id);
            db.run(stmt);
            if (db.changes() > 0)
                pending.append(id);
        }
        return pending;
    });
}

// Changes a record whose create has not left this computer: data replaces the create, no data
// removes it. The check and the change are one job, so no markCarried of this service can come
// between them. Without a pending create the answer is none, and once a batch has carried it the
// answer is carried; the queue is left as it was in both cases.
QCoro::Task<UnsentChange> DatabaseService::changeUnsent(QueueOwner owner, QString tableName, QString recordId,
                                                        std::optional<QString> data) {
    return runJob<UnsentChange>(m_engine.get(), true, [owner, tableName, recordId, data](Connection &db) {
        const PendingOf of{owner.server, owner.account, tableName, recordId};
        const PendingCreate create = pendingCreate(db, of);
        if (!create.pending)
            return UnsentChange::none;
        if (create.carried)
            return UnsentChange::carried;
        if (data)
            replacePending(db, of, QStringLiteral("create"), *data);
        else
            removePending(db, of);
        return UnsentChange::changed;
    });
}

// For an owner this includes the unowned entries, which the next bindUnowned may give to it;
// without one, the pending entries of all owners count.
QCoro::Task<int> DatabaseService::pendingCount(std::optional<QueueOwner> owner) {
    return runJob<int>(m_engine.get(), false, [owner](Connection &db) {
        sqlite3_stmt *stmt = nullptr;
        if (owner) {
            stmt = db.statement(
                "SELECT COUNT(*) FROM sync_queue WHERE synced = 0 AND ((server = ?1 AND account = ?2)"
                " OR server IS NULL OR account IS NULL)");
            db.bind(stmt, 1, owner->server);
            db.bind(stmt, 2, owner->account);
        } else {
            stmt = db.statement("SELECT COUNT(*) FROM sync_queue WHERE synced = 0");
        }
        db.step(stmt);
        const int count = sqlite3_column_int(stmt, 0);
        sqlite3_reset(stmt);
        return count;
    });
}

DatabaseChanges *DatabaseService::changes() const {
    return m_engine->changes();
}

// Nothing is returned when no time has been stored yet, which differs from a stored empty text.
QCoro::Task<std::optional<QString>> DatabaseService::getSyncMetadata() {
    return runJob<std::optional<QString>>(m_engine.get(), false, [](Connection &db) {
        sqlite3_stmt *stmt = db.statement("SELECT value FROM sync_metadata WHERE key = ?1");
        db.bind(stmt, 1, QString::fromLatin1(kLastSyncTimeKey));
        std::optional<QString> value;
        if (db.step(stmt))
            value = Connection::text(stmt, 0);
        sqlite3_reset(stmt);
        return value;
    });
}

// Inserts the row the first time and overwrites its value later, so the key keeps a single row.
QCoro::Task<> DatabaseService::updateSyncMetadata(QString value) {
    return runVoidJob(m_engine.get(), true, [value](Connection &db) {
        sqlite3_stmt *stmt = db.statement("INSERT INTO sync_metadata (key, value) VALUES (?1, ?2)"
                                          " ON CONFLICT (key) DO UPDATE SET value = excluded.value");
        db.bind(stmt, 1, QString::fromLatin1(kLastSyncTimeKey));
        db.bind(stmt, 2, value);
        db.run(stmt);
    });
}

// Replaces the list as a whole: the old rows go first, because a shorter list would otherwise keep
// its old tail. The positions count from 0 in the order given. An empty list still gets its row in
// kept_lists, so keptList can tell loaded and empty from never loaded.
QCoro::Task<> DatabaseService::keepList(QueueOwner owner, QString list, QStringList rows) {
    return runVoidJob(m_engine.get(), true, [owner, list, rows](Connection &db) {
        sqlite3_stmt *remove =
            db.statement("DELETE FROM kept_rows WHERE server = ?1 AND account = ?2 AND list = ?3");
        db.bind(remove, 1, owner.server);
        db.bind(remove, 2, owner.account);
        db.bind(remove, 3, list);
        db.run(remove);
        sqlite3_stmt *insert = db.statement(
            "INSERT INTO kept_rows (server, account, list, position, data) VALUES (?1, ?2, ?3, ?4, ?5)");
        for (qsizetype i = 0; i < rows.size(); ++i) {
            db.bind(insert, 1, owner.server);
            db.bind(insert, 2, owner.account);
            db.bind(insert, 3, list);
            db.bind(insert, 4, qint64(i));
            db.bind(insert, 5, rows.at(i));
            db.run(insert);
            sqlite3_clear_bindings(insert);
        }
        sqlite3_stmt *time =
            db.statement("INSERT INTO kept_lists (server, account, list, loaded_at) VALUES (?1, ?2, ?3,"
                         " strftime('%Y-%m-%dT%H:%M:%fZ', 'now')) ON CONFLICT (server, account, list)"
                         " DO UPDATE SET loaded_at = excluded.loaded_at");
        db.bind(time, 1, owner.server);
        db.bind(time, 2, owner.account);
        db.bind(time, 3, list);
        db.run(time);
    });
}

// Looks for the time first: without it the list was never kept, and nothing is returned. The time
// and the rows are read in one job, so a keepList of this service cannot change the list in
// between.
QCoro::Task<std::optional<KeptList>> DatabaseService::keptList(QueueOwner owner, QString list) {
    return runJob<std::optional<KeptList>>(m_engine.get(), false, [owner, list](Connection &db) {
        sqlite3_stmt *time =
            db.statement("SELECT loaded_at FROM kept_lists WHERE server = ?1 AND account = ?2 AND list = ?3");
        db.bind(time, 1, owner.server);
        db.bind(time, 2, owner.account);
        db.bind(time, 3, list);
        std::optional<KeptList> kept;
        if (db.step(time))
            kept = KeptList{QDateTime::fromString(Connection::text(time, 0), Qt::ISODateWithMs), {}};
        sqlite3_reset(time);
        if (!kept)
            return kept;
        sqlite3_stmt *rows = db.statement("SELECT data FROM kept_rows WHERE server = ?1 AND account = ?2"
                                          " AND list = ?3 ORDER BY position");
        db.bind(rows, 1, owner.server);
        db.bind(rows, 2, owner.account);
        db.bind(rows, 3, list);
        while (db.step(rows))
            kept->rows.append(Connection::text(rows, 0));
        sqlite3_reset(rows);
        return kept;
    });
}

// Clears the lists of all owners; the queue and the sync time stay.
QCoro::Task<> DatabaseService::forgetKeptLists() {
    return runVoidJob(m_engine.get(), true, [](Connection &db) {
        db.exec("DELETE FROM kept_rows");
        db.exec("DELETE FROM kept_lists");
    });
}
