/*
 * Keeps secrets in a map and answers each operation on a later turn of the event loop. An
 * operation counts itself in inFlight, waits on a zero timer, and only then looks at its fail flag
 * and the map, so a test can still change either after making the call.
 */
#include "memory_secret_store.h"

#include "core/errors/app_exception.h"

#include <QCoroTimer>
#include <QTimer>

namespace {
// Every operation gives the event loop a turn, as the real store does.
QCoro::Task<> yieldOnce() {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
}

// Counts an operation as under way until it returns.
struct InFlight {
    // Holds the store's counter by reference, so the store must outlive every operation begun on
    // it.
    explicit InFlight(int &count)
        : count(count) {
        ++count;
    }
    ~InFlight() { --count; }
    InFlight(const InFlight &) = delete;
    InFlight &operator=(const InFlight &) = delete;
    int &count;
};
} // namespace

QCoro::Task<std::optional<QString>> MemorySecretStore::read(QString key) {
    ++readCalls;
    // Lives in the coroutine's frame, so the count also drops when the operation throws.
    const InFlight counted(inFlight);
    co_await yieldOnce();
    if (failReads)
        throw SecureStorageException(5, QStringLiteral("the store is locked"));
    // An absent key gives nullopt, while a stored empty string comes back as a value.
    if (!values.contains(key))
        co_return std::nullopt;
    co_return values.value(key);
}

QCoro::Task<> MemorySecretStore::write(QString key, QString value) {
    const InFlight counted(inFlight);
    co_await yieldOnce();
    if (failWrites)
        throw SecureStorageException(5, QStringLiteral("the store is locked"));
    values.insert(key, value);
}

QCoro::Task<> MemorySecretStore::remove(QString key) {
    const InFlight counted(inFlight);
    co_await yieldOnce();
    ++removeCalls;
    if (failRemoves)
        throw SecureStorageException(5, QStringLiteral("the store is locked"));
    values.remove(key);
}
