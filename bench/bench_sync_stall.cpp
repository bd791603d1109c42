// How long the UI thread's event loop stalls while one sync run sends 50,000 pending entries to
// the development back end in batches and marks them acknowledged. A 1 ms precise timer ticks
// throughout; the longest gap between ticks (minus the 1 ms) is the longest stall.
//
//   bench_sync_stall [COUNT]
#include "core/security/secure_storage_service.h"
#include "core/security/session_event_controller.h"
#include "core/utils/iso8601.h"
#include "data/services/api_service.h"
#include "data/services/database_service.h"
#include "data/services/sync_service.h"
#include "devserver_process.h"
#include "memory_secret_store.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace TestSupport;

namespace {

QCoro::Task<> signIn(ApiService *api, SecureStorageService *storage) {
    const QJsonObject answer = co_await api->login(QStringLiteral("demo"), QStringLiteral("demo1234"));
    co_await storage->saveAccessToken(answer.value(QStringLiteral("access_token")).toString());
    co_await storage->saveRefreshToken(answer.value(QStringLiteral("refresh_token")).toString());
    co_await storage->saveAccessTokenExpiry(
        *Iso8601::parse(answer.value(QStringLiteral("expires_at")).toString()));
}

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
        QCoro::Task<> awaited = std::move(write);
        co_await awaited;
    }
}

// Ticks every millisecond and keeps the gaps between ticks.
class LatencyProbe {
public:
    LatencyProbe() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_gaps.push_back(now - m_last);
            m_last = now;
        });
    }
    void start() {
        m_gaps.clear();
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    double maxStallMs() const {
        const qint64 worst = m_gaps.empty() ? 0 : *std::max_element(m_gaps.begin(), m_gaps.end());
        return std::max(0.0, worst / 1e6 - 1.0);
    }
    double percentileGapMs(double p) const {
        if (m_gaps.empty())
            return 0;
        std::vector<qint64> sorted = m_gaps;
        std::sort(sorted.begin(), sorted.end());
        return sorted[size_t(p * double(sorted.size() - 1))] / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    std::vector<qint64> m_gaps;
};

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 50000;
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

    LatencyProbe probe;
    probe.start();
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    probe.stop();
    const double idleStall = probe.maxStallMs();

    probe.start();
    QElapsedTimer clock;
    clock.start();
    const SyncResult result = finish(sync.syncNow(), 300000);
    const qint64 runMs = clock.elapsed();
    probe.stop();
    const int left = int(finish(db.getPendingCachedTransactions()).size());

    std::printf("entries: %d  result: %s  still pending: %d\n", count, qPrintable(result.toString()), left);
    std::printf("sync run: %lld ms\n", qlonglong(runMs));
    std::printf("UI thread longest stall during the run: %.1f ms  (p99 tick gap %.2f ms)\n",
                probe.maxStallMs(), probe.percentileGapMs(0.99));
    std::printf("UI thread longest stall while idle:     %.1f ms\n", idleStall);
    return result.syncedCount == count ? 0 : 1;
}
