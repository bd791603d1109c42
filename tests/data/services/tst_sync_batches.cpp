// The sync queue in batches, and the window's sync state, against the development back end over
// loopback with a store of its own: the body of each exchange, the limits of a batch, a queue of
// 50,000 entries, a batch refused midway, an entry too large for a batch, and the counts and
// texts that the sync card and the pending banner show.
#include "core/security/secure_storage_service.h"
#include "core/security/session_event_controller.h"
#include "core/utils/iso8601.h"
#include "data/services/api_service.h"
#include "data/services/database_service.h"
#include "data/services/sync_batch.h"
#include "data/services/sync_service.h"
#include "devserver_process.h"
#include "memory_secret_store.h"
#include "presentation/sync_status.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace TestSupport;

namespace {

QCoro::Task<> noWait(std::chrono::milliseconds) {
    co_return;
}

QCoro::Task<> signIn(ApiService *api, SecureStorageService *storage) {
    const QJsonObject answer = co_await api->login(QStringLiteral("demo"), QStringLiteral("demo1234"));
    co_await storage->saveAccessToken(answer.value(QStringLiteral("access_token")).toString());
    co_await storage->saveRefreshToken(answer.value(QStringLiteral("refresh_token")).toString());
    co_await storage->saveAccessTokenExpiry(
        *Iso8601::parse(answer.value(QStringLiteral("expires_at")).toString()));
}

// A payment the back end accepts; `notes` pads it to the size a test needs.
QString payment(int n, qsizetype notes = 0) {
    return QStringLiteral(R"({"type":"received","amount":%1.5,"date":"2026-01-15T10:00:00.000Z",)"
                          R"("payment_method":"cash","customer_name":"عميل %1","notes":"%2"})")
        .arg(n)
        .arg(QString(notes, QLatin1Char('n')));
}

// Issued together, committed together (a few transactions for the whole lot).
QCoro::Task<> fill(DatabaseService *db, int from, int count, qsizetype notes) {
    std::vector<QCoro::Task<>> writes;
    writes.reserve(count);
    for (int n = from; n < from + count; ++n)
        writes.push_back(db->addToSyncQueue(QStringLiteral("create"), QStringLiteral("payments"),
                                            QStringLiteral("pay-b%1").arg(n), payment(n, notes)));
    for (auto &write : writes) {
        QCoro::Task<> awaited = std::move(write);
        co_await awaited;
    }
}

SyncQueueEntry entry(qint64 id, QString data) {
    return SyncQueueEntry{id,
                          QStringLiteral("create"),
                          QStringLiteral("payments"),
                          QStringLiteral("pay-%1").arg(id),
                          std::move(data),
                          {},
                          {}};
}

} // namespace

char *toString(const SyncResult &result) {
    return qstrdup(qPrintable(result.toString()));
}

class TestSyncBatches : public QObject {
    Q_OBJECT

    DevServerProcess server;
    std::unique_ptr<QTemporaryDir> dir;
    std::shared_ptr<SecureStorageService> storage;
    std::shared_ptr<SessionEventController> events;
    std::shared_ptr<ApiService> api;
    std::shared_ptr<DatabaseService> db;
    std::unique_ptr<SyncService> sync;

    // The sync exchanges the back end received: their body sizes and operation ids, in order.
    struct Exchange {
        qint64 size;
        QList<qint64> ids;
        bool hasBody;
    };
    QList<Exchange> exchanges() {
        QList<Exchange> found;
        for (const QJsonValue &request : server.requests()) {
            if (request[QStringLiteral("path")].toString() != QLatin1String("/v1/sync"))
                continue;
            Exchange exchange{qint64(request[QStringLiteral("body_size")].toDouble()),
                              {},
                              request[QStringLiteral("body")].isObject()};
            for (const QJsonValue &op :
                 request[QStringLiteral("body")][QStringLiteral("operations")].toArray())
                exchange.ids.append(qint64(op[QStringLiteral("id")].toDouble()));
            found.append(exchange);
        }
        return found;
    }

    QList<qint64> pendingIds() {
        QList<qint64> ids;
        for (const SyncQueueEntry &e : finish(db->getPendingCachedTransactions(), 60000))
            ids.append(e.id);
        return ids;
    }

private slots:
    void initTestCase() {
        QVERIFY2(server.start({QStringLiteral("--single-session-policy"), QStringLiteral("replace")}),
                 qPrintable(server.errorString()));
    }

    void init() {
        server.clearFaults();
        dir = std::make_unique<QTemporaryDir>();
        storage = std::make_shared<SecureStorageService>(std::make_unique<MemorySecretStore>());
        events = std::make_shared<SessionEventController>();
        api = std::make_shared<ApiService>(storage.get(), events.get(), server.baseUrl());
        db = std::make_shared<DatabaseService>(dir->filePath(QStringLiteral("tallyvane.db")));
        sync = std::make_unique<SyncService>(api.get(), db.get());
        sync->setDelayForTesting(noWait);
        finish(signIn(api.get(), storage.get()));
        server.clearRequests();
    }

    void cleanup() {
        sync.reset();
        db.reset();
        api.reset();
    }

    // Each exchange's body is byte for byte the one-request body of the same entries.
    void bodyIsTheExchangesOwnForm_data() {
        QTest::addColumn<bool>("withLastSync");
        QTest::newRow("with last sync") << true;
        QTest::newRow("first sync") << false;
    }
    void bodyIsTheExchangesOwnForm() {
        QFETCH(bool, withLastSync);
        const QList<SyncQueueEntry> pending{
            entry(4294967297, payment(1)), entry(4294967298, QStringLiteral("not json")),
            entry(4294967299, QStringLiteral("{\"z\":1.0,\"a\":[true,null,\"\\u00e9 q\"],\"m\":{}}"))};
        std::optional<QDateTime> lastSync;
        if (withLastSync)
            lastSync = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6), Qt::UTC);
        const SyncBatch batch = SyncBatches::encode(pending, 0, lastSync);
        QJsonArray operations;
        for (const SyncQueueEntry &e : pending)
            operations.append(
                QJsonObject{{QStringLiteral("id"), e.id},
                            {QStringLiteral("operation"), e.operation},
                            {QStringLiteral("table"), e.tableName},
                            {QStringLiteral("record_id"), e.recordId},
                            {QStringLiteral("data"),
                             QJsonDocument::fromJson(e.data.toUtf8()).isNull()
                                 ? QJsonValue(e.data)
                                 : QJsonValue(QJsonDocument::fromJson(e.data.toUtf8()).object())}});
        QJsonObject body{{QStringLiteral("operations"), operations}};
        if (lastSync)
            body.insert(QStringLiteral("last_sync"), Iso8601::format(*lastSync));
        QCOMPARE(batch.body, QJsonDocument(body).toJson(QJsonDocument::Compact));
        QCOMPARE(batch.end, 3);
        QVERIFY(!batch.oversized);
    }

    // Where a batch ends: the entry cap, the byte cap (body included), an entry too large alone.
    void batchLimits_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("notes");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("maxEntries");
        QTest::addColumn<int>("maxBytes");
        QTest::addColumn<int>("expectedCount");
        QTest::addColumn<bool>("oversized");
        QTest::newRow("entry cap") << 1200 << 0 << 0 << 500 << 512 * 1024 << 500 << false;
        QTest::newRow("entry cap, the rest") << 1200 << 0 << 1000 << 500 << 512 * 1024 << 200 << false;
        QTest::newRow("byte cap") << 1200 << 2000 << 0 << 500 << 512 * 1024 << -1 << false;
        QTest::newRow("too large alone") << 3 << 600000 << 0 << 500 << 512 * 1024 << 1 << true;
        QTest::newRow("small byte cap") << 10 << 0 << 0 << 500 << 600 << -1 << false;
    }
    void batchLimits() {
        QFETCH(int, count);
        QFETCH(int, notes);
        QFETCH(int, from);
        QFETCH(int, maxEntries);
        QFETCH(int, maxBytes);
        QFETCH(int, expectedCount);
        QFETCH(bool, oversized);
        QList<SyncQueueEntry> pending;
        for (int n = 0; n < count; ++n)
            pending.append(entry(1000 + n, payment(n, notes)));
        const SyncBatch batch = SyncBatches::encode(pending, from, std::nullopt, maxEntries, maxBytes);
        QCOMPARE(batch.from, from);
        if (expectedCount >= 0)
            QCOMPARE(batch.count(), expectedCount);
        QCOMPARE(batch.oversized, oversized);
        if (!oversized) {
            QVERIFY(batch.body.size() <= maxBytes);
            // Full: one more entry would not have fitted.
            if (batch.end < pending.size() && batch.count() < maxEntries) {
                const SyncBatch more = SyncBatches::encode(pending.mid(0, batch.end + 1), from, std::nullopt,
                                                           maxEntries + 1, 1 << 30);
                QVERIFY(more.body.size() > maxBytes);
            }
        }
        const QJsonDocument parsed = QJsonDocument::fromJson(batch.body);
        QCOMPARE(parsed.object().value(QStringLiteral("operations")).toArray().size(), batch.count());
    }

    // 50,000 entries: all acknowledged, in order, no exchange over 500 entries or 512 KiB.
    void fiftyThousandEntriesSyncInBatches() {
        constexpr int large = 5000, small = 45000;
        finish(fill(db.get(), 0, large, 1200), 120000);  // byte-bound batches
        finish(fill(db.get(), large, small, 0), 120000); // entry-bound batches
        const QList<qint64> queued = pendingIds();
        QCOMPARE(queued.size(), large + small);

        const SyncResult result = finish(sync->syncNow(), 600000);
        QCOMPARE(result, (SyncResult{SyncResultStatus::success, large + small, 0, std::nullopt}));
        QCOMPARE(finish(db->pendingCount()), 0);

        const QList<Exchange> sent = exchanges();
        QList<qint64> order;
        bool byteBound = false;
        for (const Exchange &exchange : sent) {
            QVERIFY(exchange.hasBody);
            QVERIFY2(exchange.size <= SyncBatches::kMaxBytes, qPrintable(QString::number(exchange.size)));
            QVERIFY(exchange.ids.size() <= SyncBatches::kMaxEntries);
            byteBound = byteBound || (exchange.ids.size() < SyncBatches::kMaxEntries &&
                                      order.size() + exchange.ids.size() < queued.size());
            order += exchange.ids;
        }
        QVERIFY(byteBound);
        QCOMPARE(order, queued); // oldest first, each entry once
        QVERIFY(sent.size() >= (large + small) / SyncBatches::kMaxEntries);
    }

    // The back end refuses a batch midway: what earlier batches acknowledged stays marked, the
    // rest stays pending, and the result counts both. The refused batch is an entry too large for
    // any body the back end takes (over 1 MiB): it goes alone, is refused, and stops the run.
    void batchRefusedMidwayKeepsEarlierBatches() {
        finish(fill(db.get(), 0, 1200, 0), 60000);
        finish(fill(db.get(), 1200, 1, 1100 * 1024), 60000);
        finish(fill(db.get(), 1201, 300, 0), 60000);
        const QList<qint64> queued = pendingIds();

        const SyncResult result = finish(sync->syncNow(), 120000);
        QCOMPARE(result, (SyncResult{SyncResultStatus::failed, 1200, 301,
                                     QString::fromLatin1(SyncService::kFailedMessage)}));
        QCOMPARE(pendingIds(), queued.mid(1200));
        const QList<Exchange> sent = exchanges();
        QCOMPARE(sent.size(), 4); // 500, 500, 200, then the large entry alone (refused)
        QCOMPARE(sent[2].ids.size(), 200);
        QVERIFY(sent[3].size > 1024 * 1024);
        QVERIFY(!sent[3].hasBody || sent[3].ids == QList<qint64>{queued[1200]});
    }

    // An entry over the batch size but within the back end's limit goes alone and is taken.
    void entryOverTheBatchSizeGoesAlone() {
        finish(fill(db.get(), 0, 2, 0), 60000);
        finish(fill(db.get(), 2, 1, 700 * 1024), 60000);
        finish(fill(db.get(), 3, 2, 0), 60000);
        const SyncResult result = finish(sync->syncNow(), 120000);
        QCOMPARE(result, (SyncResult{SyncResultStatus::success, 5, 0, std::nullopt}));
        const QList<Exchange> sent = exchanges();
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent[0].ids.size(), 2);
        QCOMPARE(sent[1].ids.size(), 1);
        QVERIFY(sent[1].size > SyncBatches::kMaxBytes);
        QCOMPARE(sent[2].ids.size(), 2);
    }

    // The one state behind the card and the banner: counts before and after a run, live while
    // entries are queued and acknowledged, the last sync texts and the run's outcome.
    void statusFollowsQueueAndRuns() {
        SyncStatus status(sync.get(), db.get());
        QDateTime now = QDateTime::currentDateTime();
        status.setClockForTesting([&now] { return now; });
        finish(status.settled());
        QCOMPARE(status.pendingCount(), 0);
        QCOMPARE(status.lastSyncKey(), QStringLiteral("never_synced"));
        QCOMPARE(status.outcomeKey(), QString());

        QSignalSpy changes(&status, &SyncStatus::changed);
        finish(fill(db.get(), 0, 3, 0));
        finish(status.settled());
        QCOMPARE(status.pendingCount(), 3); // heard from the store, nothing polled
        QVERIFY(changes.size() >= 1);

        auto run = sync->syncNow();
        QVERIFY(status.running());
        QCOMPARE(status.outcomeKey(), QStringLiteral("syncing"));
        status.syncNow(); // joins the run in flight
        QCOMPARE(finish(std::move(run)), (SyncResult{SyncResultStatus::success, 3, 0, std::nullopt}));
        finish(status.settled());
        QCOMPARE(status.pendingCount(), 0);
        QVERIFY(!status.running());
        QCOMPARE(status.outcomeKey(), QStringLiteral("sync_success"));
        QCOMPARE(exchanges().size(), 1);

        // The back end's time of the sync: "just now" for a minute, then the time itself.
        const QDateTime stamp = *Iso8601::parse(*finish(db->getSyncMetadata()));
        now = stamp.addSecs(59);
        status.setClockForTesting([&now] { return now; });
        QCOMPARE(status.lastSyncKey(), QStringLiteral("synced_just_now"));
        now = stamp.addSecs(61);
        status.setClockForTesting([&now] { return now; });
        QCOMPARE(status.lastSyncKey(), QString());
        QCOMPARE(status.lastSyncText(), stamp.toLocalTime().toString(QStringLiteral("d/M/yyyy HH:mm")));
    }

    void statusShowsEachOutcome_data() {
        QTest::addColumn<QByteArray>("answer"); // empty: the back end refuses
        QTest::addColumn<QString>("outcomeKey");
        QTest::addColumn<int>("pendingAfter");
        QTest::newRow("partial") << QByteArray(R"({"synced_ids":[]})") << "sync_partial" << 2;
        QTest::newRow("failed") << QByteArray() << "sync_failed_message" << 2;
    }
    void statusShowsEachOutcome() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, outcomeKey);
        QFETCH(int, pendingAfter);
        SyncStatus status(sync.get(), db.get());
        finish(fill(db.get(), 0, 2, 0));
        finish(status.settled());
        QCOMPARE(status.pendingCount(), 2);
        QJsonObject fault{{QStringLiteral("path"), QStringLiteral("/v1/sync")}, {QStringLiteral("times"), 1}};
        if (answer.isEmpty()) {
            fault.insert(QStringLiteral("status"), 500);
        } else {
            fault.insert(QStringLiteral("status"), 200);
            fault.insert(QStringLiteral("body"), QString::fromUtf8(answer));
            fault.insert(QStringLiteral("content_type"), QStringLiteral("application/json"));
        }
        QVERIFY(server.setFault(fault));
        status.syncNow();
        QVERIFY(status.running());
        QTRY_VERIFY(!status.running());
        QCOMPARE(status.outcomeKey(), outcomeKey);
        finish(status.settled());
        QCOMPARE(status.pendingCount(), pendingAfter);
    }
};

TALLYVANE_TEST_MAIN(TestSyncBatches)
#include "tst_sync_batches.moc"
