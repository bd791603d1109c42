#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <mutex>
#include <optional>
#include <string>

// Declared here so that including files do not need sqlite3.h.
struct sqlite3;

namespace devserver {

struct User {
    // Assigned by the database; addUser() does not read it.
    qint64 id = 0;
    QString username;
    QString email;
    QString name;
    QByteArray salt;
    QByteArray hash;
    int iterations = 0;
};

// SQLite storage. Records are kept as JSON documents per kind ("clients", "invoices", ...);
// one connection guarded by a recursive mutex, so a handler can hold lock() across several
// calls to make them one step.
class Store {
public:
    Store() = default;
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    bool open(const std::string &path, std::string &error);
    // True only if this object's open() created the tables.
    bool createdNow() const { return m_createdNow; }

    // The lock lasts as long as the returned object, so a caller must keep it in a variable.
    // Locked methods can still be called from the same thread.
    std::unique_lock<std::recursive_mutex> lock() { return std::unique_lock(m_mutex); }
    bool begin();
    bool commit();
    void rollback();

    std::optional<QJsonObject> record(const QString &kind, const QString &id);
    struct Page {
        QJsonArray data;
        int total = 0;
    };
    Page list(const QString &kind, int page, int limit);
    // Stores the record and gives it as stored: records of the kinds the sync exchange carries
    // (invoices, payments, journal entries) get "version", one more than the stored one (1 for
    // a new record), so a change can say which state it was made from.
    std::optional<QJsonObject> putRecord(const QString &kind, const QString &id, const QJsonObject &object,
                                         const QString &order);
    // Removes the record and remembers that it was deleted (a tombstone), so no later sync
    // brings it back.
    bool removeRecord(const QString &kind, const QString &id);
    bool wasDeleted(const QString &kind, const QString &id);
    qint64 nextNumber(const QString &counter, qint64 first);

    std::optional<User> findUser(const QString &identifier);
    std::optional<User> userById(qint64 id);
    bool addUser(const User &user);
    bool setPassword(qint64 userId, const QByteArray &salt, const QByteArray &hash, int iterations);

    bool syncOperationApplied(qint64 userId, const QString &operationId);
    bool markSyncOperation(qint64 userId, const QString &operationId);

    // A create sent with an idempotency key: the record it made and the answer it got, kept per
    // user and key so that the same key sent again (a lost answer) makes nothing new.
    struct KeyedCreate {
        QString kind;
        QString recordId;
        QJsonObject answer;
    };
    std::optional<KeyedCreate> keyedCreate(qint64 userId, const QString &key);
    bool keepKeyedCreate(qint64 userId, const QString &key, const KeyedCreate &create);

private:
    bool exec(const char *sql);
    bool migrate(std::string &error);

    // Null until open(), and closed by the destructor.
    sqlite3 *m_db = nullptr;
    bool m_createdNow = false;
    std::recursive_mutex m_mutex;
};

} // namespace devserver
