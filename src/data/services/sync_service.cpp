#include "sync_service.h"

#include "core/errors/app_exception.h"
#include "core/errors/error_text.h"
#include "core/logging/log_categories.h"
#include "core/security/secure_storage_service.h"
#include "core/utils/capture.h"
#include "core/utils/iso8601.h"
#include "core/utils/json_text.h"
#include "core/utils/number_text.h"
#include "data/services/api_service.h"
#include "data/services/sync_batch.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>
#include <coroutine>
#include <set>
#include <vector>

namespace {

QString statusName(SyncResultStatus status) {
    switch (status) {
    case SyncResultStatus::success:
        return QStringLiteral("success");
    case SyncResultStatus::partialSuccess:
        return QStringLiteral("partialSuccess");
    case SyncResultStatus::failed:
        return QStringLiteral("failed");
    }
    // Reached only for a value outside the enum. With no default case above, the compiler can warn
    // when a new status lacks a name.
    return {};
}

// Long runs give the event loop a turn this often, so the window keeps drawing.
constexpr int kEntriesPerSlice = 250;

// A zero-length sleep still suspends, so the caller continues only after the event loop has run.
QCoro::Task<> yieldToEventLoop() {
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

// Every answer of the store, the back end or a timer gives the event loop a turn: a run whose
// service was closed meanwhile stops there instead of reaching its freed members.
void stopIfClosed(const QPointer<SyncService> &self) {
    if (!self)
        throw AppException(QStringLiteral("The sync service was closed"));
}

// The default m_delay. The timer lives in the coroutine frame and so outlasts the suspension that
// waits for its timeout.
QCoro::Task<> timerDelay(std::chrono::milliseconds wait) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(wait);
    co_await timer;
}

} // namespace

// The message is substituted last, so a percent sign followed by a digit inside it is not taken
// for a placeholder.
QString SyncResult::toString() const {
    return QStringLiteral("SyncResult(status: %1, syncedCount: %2, failedCount: %3, message: %4)")
        .arg(statusName(status))
        .arg(syncedCount)
        .arg(failedCount)
        .arg(message.value_or(QStringLiteral("null")));
}

// Hashing has_value() as well keeps a missing message apart from an empty one, as operator== does.
size_t qHash(const SyncResult &result, size_t seed) {
    return qHashMulti(seed, int(result.status), result.syncedCount, result.failedCount,
                      result.message.value_or(QString()), result.message.has_value());
}

// A run in flight, shared by everyone who asked for it while it lasts.
struct SyncService::Run {
    // Exactly one of result and error is filled before done becomes true.
    std::optional<SyncResult> result;
    std::exception_ptr error;
    bool done = false;
    // Callers suspended in syncNow(); drive() resumes them once, in the order they joined.
    std::vector<std::coroutine_handle<>> waiters;
};

namespace {
// Owns nothing (g++ 12 may destroy temporaries of a co_await expression twice).
template <typename RunT>
struct RunAwaiter {
    // The pointer stays valid because syncNow() keeps its own shared_ptr to the run across the
    // await. The type is a template parameter since SyncService::Run is private and cannot be
    // named here.
    RunT *run;
    // A run that finished without suspending, or before the await began, is read at once; its
    // waiters have already been resumed, so registering then would wait forever.
    bool await_ready() const noexcept { return run->done; }
    void await_suspend(std::coroutine_handle<> waiter) { run->waiters.push_back(waiter); }
    // Each waiter gets its own copy of the result, or the same exception rethrown.
    SyncResult await_resume() const {
        if (run->error)
            std::rethrow_exception(run->error);
        return *run->result;
    }
};
} // namespace

SyncService::SyncService(ApiService *api, DatabaseService *database, SecureStorageService *storage,
                         QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_database(database)
    , m_storage(storage)
    , m_delay(timerDelay)
    , m_clock([] { return QDateTime::currentDateTime(); }) {}

SyncService::~SyncService() = default;

QString SyncService::now() const {
    return Iso8601::format(m_clock());
}

QCoro::Task<SyncResult> SyncService::syncNow() {
    // This local copy keeps the run alive after drive() has cleared m_current.
    std::shared_ptr<Run> run = m_current;
    if (!run) {
        run = std::make_shared<Run>();
        // Stored before drive() starts, because a QCoro task runs straight away up to its first
        // suspension: a slot or caller asking for a sync meanwhile must find this run and join it.
        m_current = run;
        emit runningChanged(true);
        drive(run);
    }
    RunAwaiter<Run> awaiter{run.get()};
    const SyncResult result = co_await awaiter;
    co_return result;
}

QCoro::Task<> SyncService::drive(std::shared_ptr<Run> run) {
    QPointer<SyncService> self(this);
    Captured<SyncResult> ran = co_await capture(runOnce());
    if (ran)
        run->result = ran.takeValue();
    else
        run->error = ran.error();
    if (self && self->m_current == run) {
        self->m_current.reset();
        emit self->runFinished(
            run->result ? *run->result
                        : SyncResult{SyncResultStatus::failed, 0, 0, QString::fromLatin1(kFailedMessage)});
        if (self)
            emit self->runningChanged(false);
    }
    run->done = true;
    const std::vector<std::coroutine_handle<>> waiters = std::move(run->waiters);
    for (std::coroutine_handle<> waiter : waiters)
        waiter.resume();
}

QCoro::Task<SyncResult> SyncService::runOnce() {
    QPointer<SyncService> self(this);
    const QueueOwner owner = co_await currentOwner();
    stopIfClosed(self);
    // Entries that belong to nobody yet (left by versions that kept no owner) go to the first
    // account that syncs here; a synchroniser without a session store serves one set of books.
    if (!owner.account.isEmpty() || !m_storage) {
        const int bound = co_await m_database->bindUnowned(owner);
        stopIfClosed(self);
        if (bound > 0)
            qCInfo(lcSync) << bound << "queue entries without books were given to the signed-in account";
    }
    // Only this back end's entries of this account go out; the others wait for their books.
    const QList<SyncQueueEntry> pending = co_await m_database->getPendingCachedTransactions(owner);
    stopIfClosed(self);
    if (pending.isEmpty()) {
        co_await m_database->updateSyncMetadata(now());
        co_return SyncResult{SyncResultStatus::success, 0, 0, std::nullopt};
    }
    const int total = int(pending.size());
    int acknowledged = 0;
    qsizetype next = 0;
    while (next < pending.size()) {
        std::optional<BatchOutcome> outcome;
        for (int attempt = 1; !outcome; ++attempt) {
            Captured<BatchOutcome> sent = co_await capture(doSync(pending, next));
            if (sent) {
                outcome = sent.takeValue();
                break;
            }
            const std::exception_ptr error = sent.error();
            if (attempt >= kMaxAttempts || !ApiService::isConnectionError(error)) {
                qCWarning(lcSync).noquote()
                    << QStringLiteral("sync batch from entry %1 failed; %2 of %3 entries stay pending:")
                           .arg(pending[next].id)
                           .arg(total - acknowledged)
                           .arg(total)
                    << errorText(error);
                co_return SyncResult{SyncResultStatus::failed, acknowledged, total - acknowledged,
                                     QString::fromLatin1(kFailedMessage)};
            }
            stopIfClosed(self);
            co_await m_delay(std::chrono::milliseconds(2000 * attempt));
            stopIfClosed(self);
        }
        acknowledged += outcome->acknowledged;
        next = outcome->end;
    }
    if (acknowledged == total)
        co_return SyncResult{SyncResultStatus::success, acknowledged, 0, std::nullopt};
    co_return SyncResult{SyncResultStatus::partialSuccess, acknowledged, total - acknowledged,
                         QString::fromLatin1(kPartialMessage)};
}

QCoro::Task<SyncService::BatchOutcome> SyncService::doSync(QList<SyncQueueEntry> pending, qsizetype from) {
    QPointer<SyncService> self(this);
    const std::optional<QString> stored = co_await m_database->getSyncMetadata();
    std::optional<QDateTime> lastSync;
    if (stored)
        lastSync = Iso8601::parse(*stored);

    // The body is encoded on a worker thread: a batch is up to half a megabyte of JSON.
    // (The job and its future get statements of their own: g++ 12 and lambdas inside co_await.)
    auto job = [pending, from, lastSync] { return SyncBatches::encode(pending, from, lastSync); };
    QFuture<SyncBatch> future = QtConcurrent::run(job);
    const SyncBatch batch = co_await future;
    if (batch.oversized)
        qCWarning(lcSync).noquote() << QStringLiteral(
                                           "queue entry %1 alone makes a %2-byte sync body, over the "
                                           "%3-byte batch size; it is sent alone")
                                           .arg(pending[from].id)
                                           .arg(batch.body.size())
                                           .arg(SyncBatches::kMaxBytes);

    stopIfClosed(self);
    // Marked carried (committed) before the body goes out: from then on a record made here is
    // not changed only here, since the back end may hold it whatever becomes of the answer.
    QList<qint64> ids;
    for (qsizetype i = batch.from; i < batch.end; ++i)
        ids.append(pending[i].id);
    const QList<qint64> live = co_await m_database->markCarried(ids);
    stopIfClosed(self);
    QList<SyncQueueEntry> sent = pending.mid(batch.from, batch.count());
    QByteArray body = batch.body;
    if (live.size() < ids.size()) {
        // Replaced or settled since the queue was read: not sent in its old state (a replacement
        // goes with the next run).
        const std::set<qint64> stillPending(live.begin(), live.end());
        sent.removeIf(
            [&stillPending](const SyncQueueEntry &entry) { return stillPending.count(entry.id) == 0; });
        if (sent.isEmpty())
            co_return BatchOutcome{batch.end, 0};
        auto narrow = [sent, lastSync] { return SyncBatches::encode(sent, 0, lastSync); };
        QFuture<SyncBatch> narrowing = QtConcurrent::run(narrow);
        const SyncBatch narrowed = co_await narrowing;
        stopIfClosed(self);
        sent = sent.mid(0, narrowed.end);
        body = narrowed.body;
    }
    const QJsonObject answer = co_await m_api->syncDataEncoded(body);
    stopIfClosed(self);

    // What to mark: the acknowledged ids of this batch, each once. An id the answer names that
    // was not sent in this batch is ignored: marking it would lose an entry never delivered.
    std::vector<qint64> acknowledged;
    const QJsonValue syncedIds = answer.value(QStringLiteral("synced_ids"));
    if (syncedIds.isArray()) {
        std::set<qint64> inBatch;
        for (const SyncQueueEntry &entry : sent)
            inBatch.insert(entry.id);
        std::set<qint64> counted;
        int stray = 0;
        const QJsonArray ids = syncedIds.toArray();
        for (qsizetype i = 0; i < ids.size(); ++i) {
            if (i > 0 && i % kEntriesPerSlice == 0) {
                co_await yieldToEventLoop();
                stopIfClosed(self);
            }
            const std::optional<qint64> id = NumberText::wholeNumber(ids[i]);
            if (id && inBatch.count(*id) > 0) {
                if (counted.insert(*id).second)
                    acknowledged.push_back(*id);
            } else {
                ++stray;
            }
        }
        if (stray > 0)
            qCWarning(lcSync).noquote()
                << QStringLiteral("the sync answer named %1 ids that were not in the batch sent; "
                                  "they are ignored")
                       .arg(stray);
    } else if (answer.value(QStringLiteral("synced_all")) == QJsonValue(true)) {
        for (const SyncQueueEntry &entry : sent)
            acknowledged.push_back(entry.id);
    }
    const int count = int(acknowledged.size());

    // In slices: the marks of one slice reach the store together (one transaction), and the
    // event loop gets a turn between slices.
    for (std::size_t sliceStart = 0; sliceStart < acknowledged.size(); sliceStart += kEntriesPerSlice) {
        std::vector<QCoro::Task<>> marks;
        const std::size_t sliceEnd = std::min(acknowledged.size(), sliceStart + kEntriesPerSlice);
        for (std::size_t i = sliceStart; i < sliceEnd; ++i)
            marks.push_back(m_database->markAsSynced(acknowledged[i]));
        for (QCoro::Task<> &mark : marks) {
            QCoro::Task<> awaited = std::move(mark);
            co_await awaited;
        }
        stopIfClosed(self);
    }

    const QJsonValue reported = answer.value(QStringLiteral("last_sync"));
    if (reported.isString() && !reported.toString().trimmed().isEmpty())
        co_await m_database->updateSyncMetadata(reported.toString());
    else
        co_await m_database->updateSyncMetadata(now());

    co_return BatchOutcome{batch.end, count};
}

QCoro::Task<QueueOwner> SyncService::currentOwner() {
    QueueOwner owner{m_api->baseAddress(), QString()};
    if (m_storage) {
        const std::optional<QJsonObject> user = co_await m_storage->getUserData();
        if (user)
            owner.account = NumberText::jsonText(user->value(QStringLiteral("id"))).value_or(QString());
    }
    co_return owner;
}

QCoro::Task<> SyncService::enqueue(QString operation, QString tableName, QString recordId, QString data) {
    // The store lives for the run; this service may be closed while the owner is read.
    DatabaseService *const database = m_database;
    const QueueOwner owner = co_await currentOwner();
    co_await database->addToSyncQueue(std::move(operation), std::move(tableName), std::move(recordId),
                                      std::move(data), owner);
}

QCoro::Task<> SyncService::settle(QString tableName, QString recordId, std::optional<QJsonObject> held) {
    DatabaseService *const database = m_database;
    const Captured<QueueOwner> owner = co_await capture(currentOwner());
    std::exception_ptr error = owner.error();
    if (owner) {
        std::optional<QString> text;
        if (held)
            text = QString::fromUtf8(QJsonDocument(*held).toJson(QJsonDocument::Compact));
        const Captured<void> settled =
            co_await capture(database->settle(owner.value(), tableName, recordId, text));
        error = settled.error();
    }
    // The back end's change stands; a stale entry left behind is one the back end ignores
    // (it holds the record, or remembers its deletion).
    if (error)
        qCWarning(lcSync).noquote()
            << QStringLiteral("the queue entries of %1 %2 could not be settled:").arg(tableName, recordId)
            << errorText(error);
}

QCoro::Task<UnsentChange> SyncService::changeUnsent(QString tableName, QString recordId,
                                                    std::optional<QString> data) {
    DatabaseService *const database = m_database;
    const QueueOwner owner = co_await currentOwner();
    const UnsentChange change = co_await database->changeUnsent(owner, tableName, recordId, data);
    co_return change;
}

QCoro::Task<int> SyncService::pendingCount() {
    DatabaseService *const database = m_database;
    const QueueOwner owner = co_await currentOwner();
    const int count = co_await database->pendingCount(owner);
    co_return count;
}

QCoro::Task<QList<SyncQueueEntry>> SyncService::pendingEntries() {
    DatabaseService *const database = m_database;
    const QueueOwner owner = co_await currentOwner();
    const QList<SyncQueueEntry> entries = co_await database->getPendingCachedTransactions(owner);
    co_return entries;
}

std::unique_ptr<QTimer> SyncService::startPeriodicSync() {
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(kPeriod);
    timer->setSingleShot(false);
    // With this as context, Qt drops the connection when the service is destroyed, so a timer that
    // outlives it does nothing. A tick during a run joins that run.
    connect(timer.get(), &QTimer::timeout, this, &SyncService::syncInBackground);
    timer->start();
    return timer;
}

void SyncService::syncInBackground() {
    backgroundRun();
}

QCoro::Task<> SyncService::backgroundRun() {
    const Captured<SyncResult> ran = co_await capture(syncNow());
    // Runs started by the timer or by a resume report to nobody; the entries stay pending.
    if (!ran)
        qCWarning(lcSync) << "background sync failed; the entries stay pending:" << errorText(ran.error());
}
