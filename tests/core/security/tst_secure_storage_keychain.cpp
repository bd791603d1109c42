// Runs against the real Secret Service of the test's D-Bus session (gnome-keyring, unlocked by
// scripts/test). A store that is not there is a failure here, never a skip.
#include "core/errors/app_exception.h"
#include "core/security/secure_storage_service.h"
#include "memory_secret_store.h"
#include "test_support.h"

#include <QJsonDocument>

using namespace TestSupport;

// Values are saved through the service and, where the stored form matters, read back raw through
// storage.store() under the literal key names. Renaming a key therefore breaks these tests as well
// as access to entries already saved.
class TestSecureStorageKeychain : public QObject {
    Q_OBJECT

    // A service name of its own, so a run never touches anything else in the keyring.
    SecureStorageService storage{std::make_unique<KeychainSecretStore>(QStringLiteral("TallyvaneTests"))};
    // Stands in for another program: it uses the same key names under a different service name, to
    // show that clearAll stays within its own service.
    KeychainSecretStore neighbour{QStringLiteral("TallyvaneTestsNeighbour")};

private slots:
    // Qt Test calls this before each test function and each data row, so entries left by an
    // interrupted run cannot affect the next one.
    void init() { finish(storage.clearAll()); }

    void writeReadClear() {
        finish(storage.saveAccessToken(QStringLiteral("access-1")));
        finish(storage.saveRefreshToken(QStringLiteral("refresh-1")));
        finish(storage.saveAccessTokenExpiry(QDateTime::currentDateTimeUtc().addSecs(600)));
        finish(storage.saveUserData(QJsonObject{{QStringLiteral("name"), QStringLiteral("مستخدم")}}));
        // The start's early read (its answer dropped) changes nothing for the reads after it.
        storage.prepare();
        QCOMPARE(finish(storage.getAccessToken()), std::optional<QString>(QStringLiteral("access-1")));
        QCOMPARE(finish(storage.getRefreshToken()), std::optional<QString>(QStringLiteral("refresh-1")));
        QVERIFY(finish(storage.getAccessTokenExpiry()).has_value());
        // The raw entry shows that the JSON is compact and that the Arabic text comes back as
        // letters, not as escapes.
        QCOMPARE(finish(storage.store().read(QStringLiteral("user_data"))),
                 std::optional<QString>(QStringLiteral(R"({"name":"مستخدم"})")));

        // Written before clearAll, so that the entry is there to be deleted if clearing went by
        // key name alone.
        finish(neighbour.write(QStringLiteral("access_token"), QStringLiteral("not ours")));
        finish(storage.clearAll());
        QCOMPARE(finish(storage.getAccessToken()), std::nullopt);
        QCOMPARE(finish(storage.getRefreshToken()), std::nullopt);
        QCOMPARE(finish(storage.getAccessTokenExpiry()), std::nullopt);
        QCOMPARE(finish(storage.store().read(QStringLiteral("user_data"))), std::nullopt);
        // Another program's entry under the same key name survives.
        QCOMPARE(finish(neighbour.read(QStringLiteral("access_token"))),
                 std::optional<QString>(QStringLiteral("not ours")));
        // Neither init nor cleanupTestCase reaches this service, so the entry has to be removed
        // here.
        finish(neighbour.remove(QStringLiteral("access_token")));
    }

    // An optional holding an empty string is not nullopt: a saved empty token must read back as
    // present. An empty object is likewise stored as "{}".
    void emptyValuesAreStoredAsSuch() {
        finish(storage.saveAccessToken(QString()));
        QCOMPARE(finish(storage.getAccessToken()), std::optional<QString>(QString()));
        finish(storage.saveUserData(QJsonObject()));
        QCOMPARE(finish(storage.store().read(QStringLiteral("user_data"))), std::optional<QString>("{}"));
    }

    void expiryRoundTrip_data() {
        QTest::addColumn<QDateTime>("instant");
        QTest::addColumn<QString>("stored");
        const QDate d(2027, 3, 9);
        QTest::newRow("utc") << QDateTime(d, QTime(21, 4, 5, 123), Qt::UTC) << "2027-03-09T21:04:05.123Z";
        // Local time is stored without a suffix and UTC with "Z". That difference is what lets the
        // reader restore the right time spec.
        QTest::newRow("local") << QDateTime(d, QTime(8, 0, 0, 7), Qt::LocalTime) << "2027-03-09T08:00:00.007";
    }
    void expiryRoundTrip() {
        QFETCH(QDateTime, instant);
        QFETCH(QString, stored);
        finish(storage.saveAccessTokenExpiry(instant));
        QCOMPARE(finish(storage.store().read(QStringLiteral("access_token_expiry"))),
                 std::optional<QString>(stored));
        const std::optional<QDateTime> back = finish(storage.getAccessTokenExpiry());
        QVERIFY(back.has_value());
        QCOMPARE(*back, instant);
        // QDateTime equality compares instants only, so a local time returned as UTC would pass
        // the line above.
        QCOMPARE(back->timeSpec(), instant.timeSpec());
    }

    void unparsableExpiryReadsAsAbsent() {
        // Written through the raw store, since saveAccessTokenExpiry takes a QDateTime and could
        // not produce this text.
        finish(storage.store().write(QStringLiteral("access_token_expiry"), QStringLiteral("tomorrow")));
        QCOMPARE(finish(storage.getAccessTokenExpiry()), std::nullopt);
    }

    // Uses the in-memory store because its failures can be switched on. The service owns it, and
    // both a failed read and a failed write must surface as SecureStorageException when the task
    // is finished.
    void storeFailuresReachTheCaller() {
        auto *failing = new MemorySecretStore;
        failing->failReads = true;
        failing->failWrites = true;
        SecureStorageService broken{std::unique_ptr<SecretStore>(failing)};
        QVERIFY_THROWS_EXCEPTION(SecureStorageException, finish(broken.getAccessToken()));
        QVERIFY_THROWS_EXCEPTION(SecureStorageException, finish(broken.saveAccessToken(QStringLiteral("x"))));
    }

    // init only clears before a test, so this removes what the last one left in the keyring.
    void cleanupTestCase() { finish(storage.clearAll()); }
};

TALLYVANE_TEST_MAIN(TestSecureStorageKeychain)
#include "tst_secure_storage_keychain.moc"
