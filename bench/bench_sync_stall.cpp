// How long the UI thread's event loop stalls while one sync run sends 50,000 pending entries to
// the development back end in batches and marks them acknowledged (probe: event_loop_probe.h).
//
//   bench_sync_stall [COUNT]
#include "core/security/secure_storage_service.h"
#include "core/security/session_event_controller.h"
#include "core/utils/iso8601.h"
#include "data/services/api_service.h"
#include "data/services/database_service.h"
#include "data/services/sync_service.h"
#include "devserver_process.h"
#include "event_loop_probe.h"
#include "memory_secret_store.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cstdio>

using namespace TestSupport;

namespace {

// Has to finish before the sync run: the tokens go into the same storage object that the
// ApiService in main was built on. The expiry is dereferenced unchecked, so the answer must carry
// an expires_at that parses.
QCoro::Task<> signIn(ApiService *api, SecureStorageService *storage) {
    const QJsonObject answer = co_await api->login(QStringLiteral("demo"), QStringLiteral("demo1234"));
    co_await storage->saveAccessToken(answer.value(QStringLiteral("access_token")).toString());
    co_await storage->saveRefreshToken(answer.value(QStringLiteral("refresh_token")).toString());
    co_await storage->saveAccessTokenExpiry(
        *Iso8601::parse(answer.value(QStringLiteral("expires_at")).toString()));
}

// Issues all the writes before awaiting any. Entry 7 is p7 with amount 107.5 and empty notes; each
// tenth entry, from 0 on, carries 2000 characters of notes, so the batches mix small and large
// rows.
QCoro::Task<> fill(DatabaseService *db, int count) {
    std::vector<QCoro::Task<>> writes;
    for (int n = 0; n < count; ++n)
        writes.push_back(db->addToSyncQueue(
            QStringLiteral("create"), QStringLiteral("payments"), QStringLiteral("p%1").arg(n),
            QStringLiteral(R"({"type":"received","amount":%2.5,)"
                           R"("date":"2026-01-15T10:00:00.000Z","payment_method":"cash",)"
                           R"("customer_name":"عميل رقم %1","notes":"%3"})")
                .arg(n)
                .arg(100 + n % 900)
                .arg(n % 10 == 0 ? QString(2000, QLatin1Char('n')) : QString())));
    for (auto &write : writes) {
        // Moved into a local so that each finished coroutine is freed at the end of its turn, not
        // kept until the whole vector goes.
        QCoro::Task<> awaited = std::move(write);
        co_await awaited;
    }
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 50000;
    // Declared first and so destroyed last: the objects below that talk to the server are gone
    // before it is.
    DevServerProcess server;
    if (!server.start({}, false))
        qFatal("development back end: %s", qPrintable(server.errorString()));
    QTemporaryDir dir;
    SecureStorageService storage(std::make_unique<MemorySecretStore>());
    SessionEventController events;
    ApiService api(&storage, &events, server.baseUrl());
    DatabaseService db(dir.filePath(QStringLiteral("tallyvane.db")));
    SyncService sync(&api, &db);
    finish(signIn(&api, &storage));
    finish(fill(&db, count), 300000);

    UiStallProbe probe;
    // Must come before start(): the idle measurement uses the same probe, and start() then clears
    // its gaps.
    const double idleStall = probe.idleFloorMs(1000);

    probe.start();
    QElapsedTimer clock;
    clock.start();
    const SyncResult result = finish(sync.syncNow(), 300000);
    const qint64 runMs = clock.elapsed();
    // Stopped before the pending entries are read back, so that this read does not count towards
    // the stall.
    probe.stop();
    const int left = int(finish(db.getPendingCachedTransactions()).size());

    std::printf("entries: %d  result: %s  still pending: %d\n", count, qPrintable(result.toString()), left);
    std::printf("sync run: %lld ms\n", qlonglong(runMs));
    probe.print(qPrintable(QStringLiteral("sync run of %1 entries").arg(count)), idleStall);
    // A raw gap, still including the timer's own 1 ms, which the longest stall printed above has
    // taken off.
    std::printf("p99 tick gap during the run: %.2f ms\n", probe.percentileGapMs(0.99));
    return result.syncedCount == count ? 0 : 1;
}
