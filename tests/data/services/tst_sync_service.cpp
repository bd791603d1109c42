// The synchroniser against the development back end over loopback, with a store of its own in a
// temporary folder. Waits between attempts go through the test seam, so nothing really waits.
#include "core/errors/app_exception.h"
#include "core/security/secure_storage_service.h"
#include "core/security/session_event_controller.h"
#include "core/utils/iso8601.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/api_service.h"
#include "data/services/database_service.h"
#include "data/services/sync_service.h"
#include "devserver_process.h"
#include "memory_secret_store.h"
#include "tallyvane_app.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTemporaryDir>

using namespace TestSupport;
using namespace std::chrono_literals;

namespace {

// Free functions such as recordWait cannot see the fixture's members, so the list is reached
// through this pointer. It is null until initTestCase sets it, and recordWait must not be called
// before that.
QList<std::chrono::milliseconds> *g_waits = nullptr;

// Finishes without suspending, so a caller that awaits it goes on at once.
QCoro::Task<> noWait() {
    co_return;
}

// Not a coroutine itself: the wait is noted when the function is called, not when its task is
// awaited, so the list keeps the order in which the waits were asked for.
QCoro::Task<> recordWait(std::chrono::milliseconds wait) {
    g_waits->append(wait);
    return noWait();
}

// The amount is a plain integer, so payment(10) carries "amount":10. The text parses to a JSON
// object, and the tests compare that object with what was sent.
QString payment(int amount) {
    return QStringLiteral(R"({"type":"received","amount":%1,"date":"2026-01-15T10:00:00.000Z",)"
                          R"("payment_method":"cash","customer_name":"عميل"})")
        .arg(amount);
}

// Puts the session into the same storage that the ApiService was built on, which is how its later
// calls find the tokens. Both pointers are borrowed and have to outlive the task; init waits for
// it with finish.
QCoro::Task<> signIn(ApiService *api, SecureStorageService *storage) {
    const QJsonObject answer = co_await api->login(QStringLiteral("demo"), QStringLiteral("demo1234"));
    co_await storage->saveAccessToken(answer.value(QStringLiteral("access_token")).toString());
    co_await storage->saveRefreshToken(answer.value(QStringLiteral("refresh_token")).toString());
    co_await storage->saveAccessTokenExpiry(
        *Iso8601::parse(answer.value(QStringLiteral("expires_at")).toString()));
}

} // namespace

// Shown by QCOMPARE on a mismatch.
char *toString(const SyncResult &result) {
    // QTest frees the returned text with delete[], which matches qstrdup. The copy is needed
    // because the buffer behind qPrintable is gone at the end of the statement.
    return qstrdup(qPrintable(result.toString()));
}

// One back end process serves all the tests, while init gives each of them its own folder, store,
// session and service. Tests queue entries, run the service, then compare three things: the
// result, the requests the back end recorded, and what the store still holds.
class TestSyncService : public QObject {
    Q_OBJECT

    DevServerProcess server;
    // Replacing this deletes the previous test's folder, so the store in it must be closed first;
    // cleanup does that by resetting db.
    std::unique_ptr<QTemporaryDir> dir;
    // ApiService gets this as a raw pointer. It is a shared pointer so that the root test can hand
    // the same object to the registry.
    std::shared_ptr<SecureStorageService> storage;
    std::shared_ptr<SessionEventController> events;
    std::shared_ptr<ApiService> api;
    std::shared_ptr<DatabaseService> db;
    // Holds raw pointers to api and db. It is declared after them so that it is destroyed first.
    std::unique_ptr<SyncService> sync;
    // The waits asked for in the current test, in order; init empties the list.
    QList<std::chrono::milliseconds> waits;
    // Lies apart from the back end's own clock, so a stored stamp tells which of the two it came
    // from.
    const QDateTime fixedNow = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890));

    // Keeps only the requests to the sync path, so signing in or fetching a payment does not
    // disturb the counts. A refused exchange is counted too.
    QJsonArray syncRequests() {
        QJsonArray found;
        for (const QJsonValue &request : server.requests())
            if (request[QStringLiteral("path")].toString() == QLatin1String("/v1/sync"))
                found.append(request);
        return found;
    }

    // Entry i gets the record id pay-t followed by i and the amount 10 + i: enqueue(2) queues
    // pay-t0 with 10 and pay-t1 with 11. Each write is finished before the next starts, so queue
    // order follows i. Numbering begins at 0 again on each call.
    void enqueue(int count, const QString &table = QStringLiteral("payments")) {
        for (int i = 0; i < count; ++i)
            finish(sync->enqueue(QStringLiteral("create"), table, QStringLiteral("pay-t%1").arg(i),
                                 payment(10 + i)));
    }

    // Replaces the back end's answer for one exchange only; a second one would reach the real
    // handler. A QVERIFY that fails here leaves just this helper: the test is marked failed, but
    // its body runs on.
    void answerOnce(const QByteArray &body) {
        QVERIFY(
            server.setFault(QJsonObject{{QStringLiteral("path"), QStringLiteral("/v1/sync")},
                                        {QStringLiteral("status"), 200},
                                        {QStringLiteral("body"), QString::fromUtf8(body)},
                                        {QStringLiteral("content_type"), QStringLiteral("application/json")},
                                        {QStringLiteral("times"), 1}}));
    }

private slots:
    void initTestCase() {
        // Every test signs in afresh; the previous session simply ends.
        QVERIFY2(server.start({QStringLiteral("--single-session-policy"), QStringLiteral("replace")}),
                 qPrintable(server.errorString()));
        // The list itself lives as long as the fixture and is only cleared between tests, so the
        // pointer is set once.
        g_waits = &waits;
    }

    void init() {
        // The process outlives each test, and so do faults that were not used up:
        // refusalIsOneAttempt sets one for three requests and uses it once.
        server.clearFaults();
        dir = std::make_unique<QTemporaryDir>();
        storage = std::make_shared<SecureStorageService>(std::make_unique<MemorySecretStore>());
        events = std::make_shared<SessionEventController>();
        api = std::make_shared<ApiService>(storage.get(), events.get(), server.baseUrl());
        db = std::make_shared<DatabaseService>(dir->filePath(QStringLiteral("tallyvane.db")));
        sync = std::make_unique<SyncService>(api.get(), db.get());
        // Both seams are set before a test can start a run, so retry waits are recorded and time
        // stamps are predictable.
        sync->setDelayForTesting(recordWait);
        sync->setClockForTesting([this] { return fixedNow; });
        waits.clear();
        finish(signIn(api.get(), storage.get()));
        // Comes after signing in, so that a test starts with an empty record of requests.
        server.clearRequests();
    }

    // The service goes first because it points at the other two. A test may already have reset it,
    // which does no harm.
    void cleanup() {
        sync.reset();
        db.reset();
        api.reset();
    }

    // With no exchange there is no time from the back end, so the stamp has to come from the
    // service's own clock.
    void emptyQueueSendsNothingAndStampsNow() {
        const SyncResult result = finish(sync->syncNow());
        QCOMPARE(result, (SyncResult{SyncResultStatus::success, 0, 0, std::nullopt}));
        QCOMPARE(syncRequests().size(), 0);
        QCOMPARE(finish(db->getSyncMetadata()), std::optional<QString>(Iso8601::format(fixedNow)));
    }

    void entriesAreSentAcknowledgedAndStored() {
        enqueue(2);
        // Read before the run: the ids are given by the store, and acknowledged entries no longer
        // appear among the pending ones.
        const QList<SyncQueueEntry> queued = finish(db->getPendingCachedTransactions());
        // Stored without milliseconds but expected as 08:00:00.000Z in the request, which shows
        // that the value is parsed and formatted again rather than passed through.
        finish(db->updateSyncMetadata(QStringLiteral("2026-01-01T08:00:00Z")));
        const SyncResult result = finish(sync->syncNow());
        QCOMPARE(result, (SyncResult{SyncResultStatus::success, 2, 0, std::nullopt}));
        QCOMPARE(finish(db->getPendingCachedTransactions()).size(), 0);

        const QJsonArray requests = syncRequests();
        QCOMPARE(requests.size(), 1);
        const QJsonObject body = requests[0][QStringLiteral("body")].toObject();
        QCOMPARE(body.value(QStringLiteral("last_sync")).toString(),
                 QStringLiteral("2026-01-01T08:00:00.000Z"));
        const QJsonArray operations = body.value(QStringLiteral("operations")).toArray();
        QCOMPARE(operations.size(), 2);
        const QJsonObject first = operations[0].toObject();
        // QJsonObject returns its keys sorted, so the list is alphabetical. Comparing the whole
        // list also rules out extra fields.
        QCOMPARE(first.keys(), (QStringList{"data", "id", "operation", "record_id", "table"}));
        QCOMPARE(first.value(QStringLiteral("id")).toInteger(), queued[0].id);
        QCOMPARE(first.value(QStringLiteral("operation")).toString(), QStringLiteral("create"));
        QCOMPARE(first.value(QStringLiteral("table")).toString(), QStringLiteral("payments"));
        QCOMPARE(first.value(QStringLiteral("record_id")).toString(), QStringLiteral("pay-t0"));
        QCOMPARE(first.value(QStringLiteral("data")).toObject(),
                 QJsonDocument::fromJson(payment(10).toUtf8()).object());

        // The back end's own time of the sync is kept as it came.
        const std::optional<QString> stamp = finish(db->getSyncMetadata());
        // The clock is fixed, so a stamp that differs from it and still parses was taken from the
        // answer.
        QVERIFY(stamp && Iso8601::parse(*stamp) && *stamp != Iso8601::format(fixedNow));
        // And the record reached the back end.
        QCOMPARE(finish(api->getPayment(QStringLiteral("pay-t1"))).value(QStringLiteral("amount")).toDouble(),
                 11.0);
    }

    void dataThatIsNotJsonTravelsAsText() {
        finish(sync->enqueue(QStringLiteral("create"), QStringLiteral("payments"), QStringLiteral("p-x"),
                             QStringLiteral("not json {")));
        // Valid JSON but not an object: it travels as the number 42, while the entry before it
        // travels as a string.
        finish(sync->enqueue(QStringLiteral("create"), QStringLiteral("payments"), QStringLiteral("p-y"),
                             QStringLiteral("42")));
        const SyncResult result = finish(sync->syncNow());
        // The back end refuses both (data must be an object): nothing acknowledged.
        QCOMPARE(result, (SyncResult{SyncResultStatus::partialSuccess, 0, 2,
                                     QString::fromLatin1(SyncService::kPartialMessage)}));
        const QJsonArray operations =
            syncRequests()[0][QStringLiteral("body")][QStringLiteral("operations")].toArray();
        QCOMPARE(operations[0][QStringLiteral("data")], QJsonValue(QStringLiteral("not json {")));
        QCOMPARE(operations[1][QStringLiteral("data")], QJsonValue(42));
        QCOMPARE(finish(db->getPendingCachedTransactions()).size(), 2);
    }

    void answers_data() {
        QTest::addColumn<int>("entries");
        QTest::addColumn<QByteArray>("answer"); // $1, $2, ... stand for the ids of the entries
        QTest::addColumn<int>("synced");
        QTest::addColumn<QList<int>>("stillPending"); // positions in the queue
        QTest::addColumn<bool>("stampIsNow");
        // With ids 1 and 2 the list becomes ["1",2,"x"]: an id counts as text or as a number, and
        // "x" is passed over.
        QTest::newRow("synced_ids mixed texts and numbers")
            << 2 << QByteArray(R"({"synced_ids":["$1",$2,"x"],"last_sync":"2026-02-02T02:02:02.000Z"})") << 2
            << QList<int>{} << false;
        // The answer names no time, so the stamp falls back to the service's clock.
        QTest::newRow("synced_all") << 3 << QByteArray(R"({"synced_all":true})") << 3 << QList<int>{} << true;
        QTest::newRow("empty answer") << 2 << QByteArray("{}") << 0 << QList<int>{0, 1} << true;
        // A last_sync of nothing but spaces is treated like a missing one.
        QTest::newRow("blank last_sync")
            << 1 << QByteArray(R"({"synced_all":true,"last_sync":"  "})") << 1 << QList<int>{} << true;
        // A list of ids outweighs synced_all: only the second of three entries is acknowledged,
        // although the flag is true.
        QTest::newRow("part acknowledged")
            << 3 << QByteArray(R"({"synced_ids":[$2],"synced_all":true})") << 1 << QList<int>{0, 2} << true;
        // The first id comes twice and counts once. 99 belongs to no entry, and neither "2.0" nor
        // true is read as an id, so the second entry stays pending.
        QTest::newRow("repeated and unknown ids do not count")
            << 2 << QByteArray(R"({"synced_ids":[$1,"$1",99,"$2.0",true]})") << 1 << QList<int>{1} << true;
        // The text "true" is not the boolean, so nothing is acknowledged.
        QTest::newRow("synced_all not true")
            << 1 << QByteArray(R"({"synced_all":"true"})") << 0 << QList<int>{0} << true;
    }
    void answers() {
        QFETCH(int, entries);
        QFETCH(QByteArray, answer);
        QFETCH(int, synced);
        QFETCH(QList<int>, stillPending);
        QFETCH(bool, stampIsNow);
        enqueue(entries);
        const QList<SyncQueueEntry> queued = finish(db->getPendingCachedTransactions());
        // Goes from the highest number down, so that replacing $1 could not eat the start of a
        // $10.
        for (int i = queued.size(); i >= 1; --i)
            answer.replace("$" + QByteArray::number(i), QByteArray::number(queued[i - 1].id));
        answerOnce(answer);
        const SyncResult result = finish(sync->syncNow());
        const int failed = entries - synced;
        QCOMPARE(
            result,
            (SyncResult{failed ? SyncResultStatus::partialSuccess : SyncResultStatus::success, synced, failed,
                        failed ? std::optional<QString>(QString::fromLatin1(SyncService::kPartialMessage))
                               : std::nullopt}));
        // What should be left is the entries as they were before the run, in queue order, with
        // only the carried mark changed.
        QList<SyncQueueEntry> expected;
        for (int position : stillPending) {
            expected.append(queued[position]);
            expected.last().carried = true; // sent, so the back end may hold it
        }
        QCOMPARE(finish(db->getPendingCachedTransactions()), expected);
        const QString stamp = finish(db->getSyncMetadata()).value_or(QString());
        QCOMPARE(stamp, stampIsNow ? Iso8601::format(fixedNow) : QStringLiteral("2026-02-02T02:02:02.000Z"));
    }

    void storedLastSyncThatDoesNotParseIsLeftOut() {
        enqueue(1);
        finish(db->updateSyncMetadata(QStringLiteral("yesterday at noon")));
        QCOMPARE(finish(sync->syncNow()).status, SyncResultStatus::success);
        const QJsonObject body = syncRequests()[0][QStringLiteral("body")].toObject();
        // The unreadable time is dropped from the body, and the run still succeeds.
        QVERIFY(!body.contains(QStringLiteral("last_sync")));
        QVERIFY(body.contains(QStringLiteral("operations")));
    }

    void unreachableBackEndTriesThreeTimes() {
        DevServerProcess gone;
        QVERIFY2(gone.start(), qPrintable(gone.errorString()));
        // Starting a back end and stopping it again yields a loopback address that was valid a
        // moment ago, so connecting fails instead of being answered.
        const QString address = gone.baseUrl();
        gone.stop(); // nothing listens there any more
        ApiService unreachable(storage.get(), events.get(), address);
        SyncService offline(&unreachable, db.get());
        for (int i = 0; i < 2; ++i) // entries of that back end's books
            finish(offline.enqueue(QStringLiteral("create"), QStringLiteral("payments"),
                                   QStringLiteral("pay-t%1").arg(i), payment(10 + i)));
        offline.setDelayForTesting(recordWait);
        const SyncResult result = finish(offline.syncNow(), 60000);
        QCOMPARE(result, (SyncResult{SyncResultStatus::failed, 0, 2,
                                     QString::fromLatin1(SyncService::kFailedMessage)}));
        // Three attempts have two waits between them, the second twice the first. There is none
        // after the last attempt.
        QCOMPARE(waits, (QList<std::chrono::milliseconds>{2000ms, 4000ms}));
        QCOMPARE(finish(db->getPendingCachedTransactions()).size(), 2);
    }

    // The fault would last for three requests, so a retry would be refused as well and show up in
    // the count. Unlike an unreachable back end, an answer of 500 ends the run without a wait.
    void refusalIsOneAttempt() {
        enqueue(1);
        QVERIFY(server.setFault(QJsonObject{{QStringLiteral("path"), QStringLiteral("/v1/sync")},
                                            {QStringLiteral("status"), 500},
                                            {QStringLiteral("times"), 3}}));
        const SyncResult result = finish(sync->syncNow());
        QCOMPARE(result, (SyncResult{SyncResultStatus::failed, 0, 1,
                                     QString::fromLatin1(SyncService::kFailedMessage)}));
        QCOMPARE(waits, QList<std::chrono::milliseconds>{});
        QCOMPARE(syncRequests().size(), 1);
    }

    void storeFailureEndsTheRun() {
        QFile blocker(dir->filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The path leads through a regular file as if it were a folder, so the database cannot be
        // opened there.
        DatabaseService broken(blocker.fileName() + QStringLiteral("/tallyvane.db"));
        SyncService service(api.get(), &broken);
        // A failing store surfaces as an exception, not as a SyncResult with the status failed.
        QVERIFY_THROWS_EXCEPTION(DatabaseException, finish(service.syncNow()));
        QVERIFY_THROWS_EXCEPTION(DatabaseException,
                                 finish(service.enqueue(QStringLiteral("create"), QStringLiteral("payments"),
                                                        QStringLiteral("1"), QStringLiteral("{}"))));
    }

    // A service closed while its run waits for the store: the run stops there, sends nothing
    // and leaves the queue as it was (it used to go on into the freed service).
    void aRunOfAClosedServiceStops() {
        enqueue(2);
        QCoro::Task<SyncResult> run = sync->syncNow();
        // The task is still held by the test, so the run outlives its service and has to notice
        // that when it resumes.
        sync.reset();
        QVERIFY_THROWS_EXCEPTION(AppException, finish(std::move(run)));
        QCOMPARE(syncRequests().size(), 0);
        QCOMPARE(finish(db->getPendingCachedTransactions()).size(), 2);
    }

    void overlappingRunsJoin() {
        enqueue(2);
        auto first = sync->syncNow();
        // The run is under way as soon as syncNow returns, before its task is awaited; the second
        // call depends on that to find it.
        QVERIFY(sync->isRunning());
        auto second = sync->syncNow();
        const SyncResult a = finish(std::move(first));
        const SyncResult b = finish(std::move(second));
        QCOMPARE(a, (SyncResult{SyncResultStatus::success, 2, 0, std::nullopt}));
        QCOMPARE(b, a);
        QCOMPARE(syncRequests().size(), 1);
        QVERIFY(!sync->isRunning());
        // A run asked for after that one ended is a new run.
        enqueue(1);
        // The record id pay-t0 was used before, but this is a new queue entry, so it is sent and
        // counted again.
        QCOMPARE(finish(sync->syncNow()).syncedCount, 1);
        QCOMPARE(syncRequests().size(), 2);
    }

    void periodicTimer() {
        // The caller owns the timer, and destroying it ends the periodic runs.
        std::unique_ptr<QTimer> timer = sync->startPeriodicSync();
        QVERIFY(timer->isActive());
        QVERIFY(!timer->isSingleShot());
        QCOMPARE(timer->intervalAsDuration(), std::chrono::milliseconds(900s));
        // The interval is 900,000 ms, so more than 899,000 left means a full interval has just
        // begun.
        QVERIFY(timer->remainingTime() > 899000); // no run at the start
        QVERIFY(!sync->isRunning());
        enqueue(1);
        timer->setInterval(1ms); // a tick comes at once now
        QTRY_COMPARE(syncRequests().size(), 1);
        // Removed before the wait below, since ticks every millisecond would keep starting new
        // runs.
        timer.reset();
        // The request is recorded before the run has dealt with its answer. Waiting here lets the
        // run end before cleanup destroys the service.
        QTRY_VERIFY(!sync->isRunning());
    }

    // The registry gets the fixture's storage, events, api and store, but not its SyncService. The
    // service under test is the registry's own and shares the queue through db.
    void rootRunsOnResumeAndStopsTheTimer() {
        ProviderRegistry registry;
        registry.overrideWith(secureStorageProvider, storage);
        registry.overrideWith(sessionEventControllerProvider, events);
        registry.overrideWith(apiServiceProvider, api);
        registry.overrideWith(databaseServiceProvider, db);
        auto app = std::make_unique<TallyvaneApp>(registry);
        // QPointer turns null when the timer is destroyed, so the last check can look at it after
        // the app is gone.
        QPointer<QTimer> timer = app->syncTimer();
        QVERIFY(timer && timer->isActive());
        QCOMPARE(timer->intervalAsDuration(), std::chrono::milliseconds(900s));
        SyncService *service = registry.read(syncServiceProvider);
        QVERIFY(!service->isRunning()); // nothing at start

        // Queued through the fixture's service into the shared store, where the registry's service
        // finds it.
        enqueue(1);
        emit app->resumed();
        emit app->resumed(); // joins the run already under way
        QVERIFY(service->isRunning());
        QTRY_VERIFY(!service->isRunning());
        // Two resumes, one exchange: the second signal started no run of its own.
        QCOMPARE(syncRequests().size(), 1);
        QCOMPARE(finish(db->getPendingCachedTransactions()).size(), 0);

        app.reset();
        QVERIFY(timer.isNull()); // disposal stops the periodic runs
    }
};

TALLYVANE_TEST_MAIN(TestSyncService)
#include "tst_sync_service.moc"
