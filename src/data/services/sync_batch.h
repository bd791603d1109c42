#pragma once

#include "data/services/database_service.h"

#include <QByteArray>
#include <QDateTime>
#include <QLatin1StringView>
#include <QList>
#include <optional>

// One exchange's worth of the sync queue: the request body, byte for byte what the sync
// exchange has always sent ({"last_sync": …, "operations": [{"data", "id", "operation",
// "record_id", "table"}, …]} as compact JSON), for the entries [from, end) of the pending list.
struct SyncBatch {
    QByteArray body;
    qsizetype from = 0;
    qsizetype end = 0;
    qsizetype count() const { return end - from; }
    // The first entry alone already makes the body larger than the byte limit.
    bool oversized = false;
};

namespace SyncBatches {

// A record made on this computer while the back end could not be reached carries this member
// (true) beside its provisional number: its create goes out without both, and the back end
// numbers the record.
inline constexpr QLatin1StringView kProvisional{"provisional"};

inline constexpr int kMaxEntries = 500;
inline constexpr qsizetype kMaxBytes = 512 * 1024;

// The longest run of pending entries from `from` on (oldest first) whose body stays within
// `maxEntries` and `maxBytes`. At least one entry goes in, however large, so that no entry
// blocks the queue without the back end having had its say. Pure and thread-safe: the sync
// service runs it on a worker thread.
SyncBatch encode(const QList<SyncQueueEntry> &pending, qsizetype from, std::optional<QDateTime> lastSync,
                 int maxEntries = kMaxEntries, qsizetype maxBytes = kMaxBytes);

} // namespace SyncBatches
