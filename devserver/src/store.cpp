/*
 * Keeps JSON records, users, counters, sync marks and idempotency answers in one SQLite database.
 * open() has to succeed first: it prepares the file, connects and lets migrate() bring the schema
 * up to date. After that the query methods share one pattern: take the recursive mutex, bind
 * values to a local Statement, step it and turn the result into a bool, a value or nullopt.
 * begin(), commit() and rollback() do not lock by themselves, so a caller that groups several
 * calls holds lock() from begin() to the end. Otherwise another thread's statements would join the
 * open transaction on the shared connection.
 */
#include "store.h"

#include <QJsonDocument>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace devserver {

namespace {

// A prepared statement that finalizes itself.
class Statement {
public:
    // If the SQL does not compile, m_stmt stays null and step() reports SQLITE_ERROR, so callers
    // see an ordinary failed step. Only the first statement in the string is compiled.
    Statement(sqlite3 *db, const char *sql) { sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr); }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool ok() const { return m_stmt != nullptr; }
    void bind(int index, const QString &text) {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes; utf8 is gone when this function returns,
        // before the statement is stepped. Parameter indexes start at 1, result columns at 0.
        sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void bind(int index, const QByteArray &blob) {
        sqlite3_bind_blob(m_stmt, index, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
    }
    void bind(int index, qint64 value) { sqlite3_bind_int64(m_stmt, index, value); }
    int step() { return m_stmt ? sqlite3_step(m_stmt) : SQLITE_ERROR; }
    QString text(int column) const {
        // The text has to be fetched before its size: this call may convert the value to UTF-8,
        // and sqlite3_column_bytes() then counts the converted bytes.
        const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column));
    }
    QByteArray blob(int column) const {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
        // Copies the data, since SQLite's pointer is valid only until the next step or the
        // finalize.
        return QByteArray(data, sqlite3_column_bytes(m_stmt, column));
    }
    qint64 integer(int column) const { return sqlite3_column_int64(m_stmt, column); }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

// Malformed JSON, or JSON that is not an object, gives an empty object instead of an error.
QJsonObject decodeObject(const QByteArray &json) {
    return QJsonDocument::fromJson(json).object();
}

// Dated records list newest first; reference data in code order.
bool newestFirst(const QString &kind) {
    // A kind not named here counts as dated, so a new kind of reference data has to be added to
    // this test.
    return kind != QLatin1String("clients") && kind != QLatin1String("items");
}

} // namespace

// A failed open can also leave a handle to close. Statements are local to the methods and
// finalized by now, which sqlite3_close() needs in order to succeed.
Store::~Store() {
    if (m_db)
        sqlite3_close(m_db);
}

bool Store::exec(const char *sql) {
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool Store::begin() {
    // IMMEDIATE takes the write lock at once, so a conflict with another connection shows up here
    // and not halfway through the changes. It fails if a transaction is already open.
    return exec("BEGIN IMMEDIATE");
}
bool Store::commit() {
    return exec("COMMIT");
}
void Store::rollback() {
    exec("ROLLBACK");
}

bool Store::open(const std::string &path, std::string &error) {
    auto guard = lock();
    if (path != ":memory:") {
        // Readable by its owner only; SQLite gives its -wal and -shm files the same mode.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        // The mode given to open() counts only for a newly created file, so fchmod() also narrows
        // an existing one. O_NOFOLLOW makes the open fail if the path itself is a symbolic link.
        if (fd < 0 || ::fchmod(fd, 0600) != 0) {
            error = "cannot open " + path + " as a private file of this user";
            if (fd >= 0)
                ::close(fd);
            return false;
        }
        ::close(fd);
        // Side files left by an earlier run keep their old mode, so they are narrowed as well.
        // Often none exist, hence the ignored result.
        for (const char *suffix : {"-wal", "-shm", "-journal"})
            ::fchmodat(AT_FDCWD, (path + suffix).c_str(), 0600, AT_SYMLINK_NOFOLLOW);
    }
    // The descriptor used above is closed before SQLite opens the file: closing any descriptor of
    // a file drops the process's POSIX locks on it, including those SQLite would hold.
    if (sqlite3_open_v2(path.c_str(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually supplies a handle even when opening fails, and the message is read from
        // it; the destructor closes it.
        error = m_db ? sqlite3_errmsg(m_db) : "cannot open database";
        return false;
    }
    // Waits up to 5000 ms for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(m_db, 5000);
    if (path != ":memory:") {
        exec("PRAGMA journal_mode=WAL");
        // In WAL mode, FULL syncs the log at each commit, so a committed change survives a power
        // loss.
        exec("PRAGMA synchronous=FULL");
    }
    return migrate(error);
}

bool Store::migrate(std::string &error) {
    int version = 0;
    {
        // A new database answers 0 and gets the full schema below; 1 or 2 gets the upgrade, 3 or
        // more is left alone. The block finalizes this statement before a schema script runs.
        Statement st(m_db, "PRAGMA user_version");
        if (st.step() == SQLITE_ROW)
            version = int(st.integer(0));
    }
    // Version 2 remembers deleted records; version 3 the answers of creates sent with an
    // idempotency key.
    static const char *tombstones = "CREATE TABLE IF NOT EXISTS tombstones (kind TEXT NOT NULL,"
                                    " id TEXT NOT NULL, PRIMARY KEY (kind, id));";
    static const char *keys = "CREATE TABLE IF NOT EXISTS idempotency_keys (user_id INTEGER NOT NULL,"
                              " key TEXT NOT NULL, kind TEXT NOT NULL, record_id TEXT NOT NULL,"
                              " answer TEXT NOT NULL, PRIMARY KEY (user_id, key));";
    if (version >= 1 && version < 3) {
        // IF NOT EXISTS lets one script serve versions 1 and 2. The version number changes in the
        // same transaction as the tables, so a failed upgrade leaves the old number and is tried
        // again at the next open.
        const std::string upgrade =
            std::string("BEGIN;") + tombstones + keys + "PRAGMA user_version = 3;COMMIT;";
        char *message = nullptr;
        if (sqlite3_exec(m_db, upgrade.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            error = message ? message : "schema upgrade failed";
            sqlite3_free(message);
            // sqlite3_exec() stops at the first error with the transaction still open, so it has
            // to be ended here.
            rollback();
            return false;
        }
        return true;
    }
    if (version >= 3)
        return true;
    static const char *schema =
        "BEGIN;"
        "CREATE TABLE records (kind TEXT NOT NULL, id TEXT NOT NULL, ord TEXT NOT NULL,"
        " json TEXT NOT NULL, PRIMARY KEY (kind, id));"
        "CREATE INDEX records_order ON records (kind, ord);"
        "CREATE TABLE users (id INTEGER PRIMARY KEY, username TEXT NOT NULL UNIQUE,"
        " email TEXT NOT NULL UNIQUE COLLATE NOCASE, name TEXT NOT NULL, salt BLOB NOT NULL,"
        " hash BLOB NOT NULL, iterations INTEGER NOT NULL);"
        "CREATE TABLE sync_operations (user_id INTEGER NOT NULL, operation_id TEXT NOT NULL,"
        " applied_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),"
        " PRIMARY KEY (user_id, operation_id));"
        "CREATE TABLE counters (name TEXT PRIMARY KEY, value INTEGER NOT NULL);"
        "CREATE TABLE tombstones (kind TEXT NOT NULL, id TEXT NOT NULL, PRIMARY KEY (kind, id));"
        "CREATE TABLE idempotency_keys (user_id INTEGER NOT NULL, key TEXT NOT NULL,"
        " kind TEXT NOT NULL, record_id TEXT NOT NULL, answer TEXT NOT NULL,"
        " PRIMARY KEY (user_id, key));"
        "PRAGMA user_version = 3;"
        "COMMIT;";
    char *message = nullptr;
    if (sqlite3_exec(m_db, schema, nullptr, nullptr, &message) != SQLITE_OK) {
        error = message ? message : "schema creation failed";
        sqlite3_free(message);
        rollback();
        return false;
    }
    // Set only once the schema is committed; an upgraded or current database leaves it false.
    m_createdNow = true;
    return true;
}

// Gives nullopt both for a missing record and for a failed query. The mutex is recursive, so
// putRecord() can call this while holding it.
std::optional<QJsonObject> Store::record(const QString &kind, const QString &id) {
    auto guard = lock();
    Statement st(m_db, "SELECT json FROM records WHERE kind = ?1 AND id = ?2");
    st.bind(1, kind);
    st.bind(2, id);
    if (st.step() != SQLITE_ROW)
        return std::nullopt;
    return decodeObject(st.blob(0));
}

Store::Page Store::list(const QString &kind, int page, int limit) {
    auto guard = lock();
    Page result;
    {
        // The total covers the whole kind, so a page past the end has empty data but still the
        // true total.
        Statement st(m_db, "SELECT COUNT(*) FROM records WHERE kind = ?1");
        st.bind(1, kind);
        if (st.step() == SQLITE_ROW)
            result.total = int(st.integer(0));
    }
    // ord is TEXT and compares as text, so "10" sorts before "9". The id breaks ties, which keeps
    // records with equal ord from moving between pages.
    Statement st(
        m_db, newestFirst(kind)
                  ? "SELECT json FROM records WHERE kind = ?1 ORDER BY ord DESC, id DESC LIMIT ?2 OFFSET ?3"
                  : "SELECT json FROM records WHERE kind = ?1 ORDER BY ord, id LIMIT ?2 OFFSET ?3");
    st.bind(1, kind);
    st.bind(2, qint64(limit));
    // Pages count from 1: page 3 with limit 20 skips 40 records. Widening before the
    // multiplication avoids int overflow.
    st.bind(3, qint64(page - 1) * limit);
    while (st.step() == SQLITE_ROW)
        result.data.append(decodeObject(st.blob(0)));
    return result;
}

std::optional<QJsonObject> Store::putRecord(const QString &kind, const QString &id, const QJsonObject &object,
                                            const QString &order) {
    auto guard = lock();
    QJsonObject stored = object;
    // A "version" in the object passed in is overwritten; the number comes from the stored row, so
    // 4 becomes 5. Reading and writing under one lock keeps two threads from giving out the same
    // version.
    if (kind == "invoices" || kind == "payments" || kind == "journal_entries") {
        const std::optional<QJsonObject> before = record(kind, id);
        stored["version"] = (before ? before->value("version").toInteger() : 0) + 1;
    }
    Statement st(m_db, "INSERT INTO records (kind, id, ord, json) VALUES (?1, ?2, ?3, ?4)"
                       " ON CONFLICT (kind, id) DO UPDATE SET ord = excluded.ord, json = excluded.json");
    st.bind(1, kind);
    st.bind(2, id);
    st.bind(3, order);
    // The JSON is bound as a blob, which the TEXT column leaves unconverted; readers fetch it with
    // blob() too.
    st.bind(4, QJsonDocument(stored).toJson(QJsonDocument::Compact));
    if (st.step() != SQLITE_DONE)
        return std::nullopt;
    return stored;
}

bool Store::removeRecord(const QString &kind, const QString &id) {
    auto guard = lock();
    Statement st(m_db, "DELETE FROM records WHERE kind = ?1 AND id = ?2");
    st.bind(1, kind);
    st.bind(2, id);
    // A DELETE that matches nothing still ends in SQLITE_DONE, so the change count decides. It has
    // to be read before the insert below replaces it.
    const bool removed = st.step() == SQLITE_DONE && sqlite3_changes(m_db) > 0;
    // The tombstone is written even if no record was there, and a repeated deletion is ignored.
    Statement mark(m_db, "INSERT OR IGNORE INTO tombstones (kind, id) VALUES (?1, ?2)");
    mark.bind(1, kind);
    mark.bind(2, id);
    mark.step();
    return removed;
}

bool Store::wasDeleted(const QString &kind, const QString &id) {
    auto guard = lock();
    Statement st(m_db, "SELECT 1 FROM tombstones WHERE kind = ?1 AND id = ?2");
    st.bind(1, kind);
    st.bind(2, id);
    return st.step() == SQLITE_ROW;
}

qint64 Store::nextNumber(const QString &counter, qint64 first) {
    auto guard = lock();
    // The first call stores and returns first; later calls add 1 to the stored value and ignore
    // the argument. With first = 1000 the results are 1000, 1001, 1002.
    Statement st(m_db, "INSERT INTO counters (name, value) VALUES (?1, ?2)"
                       " ON CONFLICT (name) DO UPDATE SET value = value + 1 RETURNING value");
    st.bind(1, counter);
    st.bind(2, first);
    return st.step() == SQLITE_ROW ? st.integer(0) : first;
}

std::optional<User> Store::findUser(const QString &identifier) {
    auto guard = lock();
    // One identifier is tried as username and as email. Usernames match by exact case, while the
    // email column's NOCASE collation ignores the case of ASCII letters.
    Statement st(m_db, "SELECT id, username, email, name, salt, hash, iterations FROM users"
                       " WHERE username = ?1 OR email = ?1");
    st.bind(1, identifier);
    if (st.step() != SQLITE_ROW)
        return std::nullopt;
    return User{st.integer(0), st.text(1), st.text(2),        st.text(3),
                st.blob(4),    st.blob(5), int(st.integer(6))};
}

std::optional<User> Store::userById(qint64 id) {
    auto guard = lock();
    Statement st(m_db, "SELECT id, username, email, name, salt, hash, iterations FROM users WHERE id = ?1");
    st.bind(1, id);
    if (st.step() != SQLITE_ROW)
        return std::nullopt;
    // The values follow the field order of User, so the SELECT list, these indexes and the struct
    // have to change together, here and in findUser().
    return User{st.integer(0), st.text(1), st.text(2),        st.text(3),
                st.blob(4),    st.blob(5), int(st.integer(6))};
}

// SQLite assigns the id and user.id is ignored. A username or email already taken breaks a UNIQUE
// constraint and gives false.
bool Store::addUser(const User &user) {
    auto guard = lock();
    Statement st(m_db, "INSERT INTO users (username, email, name, salt, hash, iterations)"
                       " VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    st.bind(1, user.username);
    st.bind(2, user.email);
    st.bind(3, user.name);
    st.bind(4, user.salt);
    st.bind(5, user.hash);
    st.bind(6, qint64(user.iterations));
    return st.step() == SQLITE_DONE;
}

bool Store::setPassword(qint64 userId, const QByteArray &salt, const QByteArray &hash, int iterations) {
    auto guard = lock();
    // Salt, hash and iterations change in one statement, so a reader never sees a new hash beside
    // an old salt. True means the update ran, not that the id exists.
    Statement st(m_db, "UPDATE users SET salt = ?2, hash = ?3, iterations = ?4 WHERE id = ?1");
    st.bind(1, userId);
    st.bind(2, salt);
    st.bind(3, hash);
    st.bind(4, qint64(iterations));
    return st.step() == SQLITE_DONE;
}

bool Store::syncOperationApplied(qint64 userId, const QString &operationId) {
    auto guard = lock();
    Statement st(m_db, "SELECT 1 FROM sync_operations WHERE user_id = ?1 AND operation_id = ?2");
    st.bind(1, userId);
    st.bind(2, operationId);
    return st.step() == SQLITE_ROW;
}

// Marking the same operation twice also gives true. The time of the first mark stays, filled in by
// the column default.
bool Store::markSyncOperation(qint64 userId, const QString &operationId) {
    auto guard = lock();
    Statement st(m_db, "INSERT OR IGNORE INTO sync_operations (user_id, operation_id) VALUES (?1, ?2)");
    st.bind(1, userId);
    st.bind(2, operationId);
    return st.step() == SQLITE_DONE;
}

std::optional<Store::KeyedCreate> Store::keyedCreate(qint64 userId, const QString &key) {
    auto guard = lock();
    Statement st(m_db,
                 "SELECT kind, record_id, answer FROM idempotency_keys WHERE user_id = ?1 AND key = ?2");
    st.bind(1, userId);
    st.bind(2, key);
    if (st.step() != SQLITE_ROW)
        return std::nullopt;
    return KeyedCreate{st.text(0), st.text(1), decodeObject(st.blob(2))};
}

// The first answer kept for a user and key wins: a second call changes nothing and still gives
// true. Two users can use the same key independently.
bool Store::keepKeyedCreate(qint64 userId, const QString &key, const KeyedCreate &create) {
    auto guard = lock();
    Statement st(m_db, "INSERT OR IGNORE INTO idempotency_keys (user_id, key, kind, record_id, answer)"
                       " VALUES (?1, ?2, ?3, ?4, ?5)");
    st.bind(1, userId);
    st.bind(2, key);
    st.bind(3, create.kind);
    st.bind(4, create.recordId);
    st.bind(5, QJsonDocument(create.answer).toJson(QJsonDocument::Compact));
    return st.step() == SQLITE_DONE;
}

} // namespace devserver
