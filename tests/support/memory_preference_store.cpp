/*
 * Keeps preferences in a map and answers through coroutines that first wait for a zero-length
 * timer, so callers meet a real suspension.
 */
#include "memory_preference_store.h"

#include "core/errors/app_exception.h"

#include <QCoroTimer>
#include <QTimer>

namespace {
QCoro::Task<> nextTurn() {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
}
} // namespace

QCoro::Task<std::optional<QString>> MemoryPreferenceStore::readString(QString key) {
    co_await nextTurn();
    if (failReads)
        throw AppException(QStringLiteral("Preferences could not be read"));
    if (!values.contains(key))
        co_return std::nullopt;
    co_return values.value(key);
}

QCoro::Task<> MemoryPreferenceStore::writeString(QString key, QString value) {
    // Counted before the wait and the failure check, so a write that throws is counted too.
    ++writes;
    co_await nextTurn();
    if (failWrites)
        throw AppException(QStringLiteral("Preferences could not be written"));
    values.insert(key, value);
}
