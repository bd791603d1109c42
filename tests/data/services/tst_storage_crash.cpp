// Kills a child process that is writing to the store at random moments, many times, and checks
// after each kill that the database opens and that every entry whose commit was reported is
// there, intact, pending or acknowledged. Also: a folder the user cannot write to, and a full
// disk (a file size limit), fail with the database's own error.
#include "core/security/secure_storage_service.h"
#include "core/security/session_event_controller.h"
#include "core/utils/iso8601.h"
#include "data/services/api_service.h"
#include "data/services/database_service.h"
#include "devserver_process.h"
#include "memory_secret_store.h"
#include "test_support.h"

#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <unistd.h>

using namespace TestSupport;

namespace {

// Rebuilds an entry's whole text from its number, so a stored row can be checked without keeping a
// copy. The padding runs from 40 to 339 characters: n = 305 gives 40 + 5 = 45. Varying lengths and
// Arabic letters make a cut-off or badly encoded row show up. The child has to write the same
// text.
QString expectedPayload(qint64 n) {
    return QStringLiteral(R"({"n":%1,"customer_name":"عميل %1","pad":"%2"})")
        .arg(n)
        .arg(QString(int(40 + n % 300), QLatin1Char('x')));
}

// The amount runs from 1 to 1000 and is never zero: n = 999 gives 1000, n = 1000 gives 1 again.
// The reference carries the full number, which ties a payment at the back end to its row.
QString expectedPayment(qint64 n) {
    return QStringLiteral(R"({"type":"received","amount":%1,"date":"2026-01-15T10:00:00.000Z",)"
                          R"("payment_method":"cash","reference":"ref-%2"})")
        .arg(1 + n % 1000)
        .arg(n);
}

// Saves the tokens after signing in, so that later calls through the same api can use them. Both
// pointers must stay valid until the task has ended.
QCoro::Task<> signIn(ApiService *api, SecureStorageService *storage) {
    const QJsonObject answer = co_await api->login(QStringLiteral("demo"), QStringLiteral("demo1234"));
    co_await storage->saveAccessToken(answer.value(QStringLiteral("access_token")).toString());
    co_await storage->saveRefreshToken(answer.value(QStringLiteral("refresh_token")).toString());
    co_await storage->saveAccessTokenExpiry(
        *Iso8601::parse(answer.value(QStringLiteral("expires_at")).toString()));
}

struct Row {
    QString recordId;
    QString data;
    // A looked-up row that does not exist comes back as a default Row. With -1 it can never pass
    // for an acknowledged one.
    int synced = -1;
};

// Every row of the queue, read with a plain connection of the test's own.
bool readRows(const QString &path, QHash<qint64, Row> *rows, QString *integrity) {
    sqlite3 *db = nullptr;
    // Opened read-only, so the check cannot change the file it is judging.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return false;
    sqlite3_stmt *stmt = nullptr;
    // SQLite answers with the single row "ok" when it finds nothing wrong, and with descriptions
    // of the problems otherwise. The first row is therefore enough.
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
    if (sqlite3_step(stmt) == SQLITE_ROW)
        *integrity = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    sqlite3_prepare_v2(db, "SELECT id, record_id, data, synced FROM sync_queue", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        rows->insert(sqlite3_column_int64(stmt, 0),
                     Row{QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1))),
                         QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2))),
                         sqlite3_column_int(stmt, 3)});
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return true;
}

} // namespace

class TestStorageCrash : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    DevServerProcess server;

    // Runs the helper to its end and returns its output as lines, without empty ones. After a
    // timeout there is a single line, so callers read the lines with value(), which gives an empty
    // string for one that is missing.
    QStringList runOnce(const QStringList &args) {
        QProcess child;
        child.start(QStringLiteral(STORAGE_HELPER), args);
        if (!child.waitForFinished(60000))
            return {QStringLiteral("timed out")};
        return QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private slots:
    void initTestCase() {
        // The child signs in on every start; its previous session simply ends.
        QVERIFY2(server.start({QStringLiteral("--single-session-policy"), QStringLiteral("replace")}),
                 qPrintable(server.errorString()));
    }

    void killedAtRandomMoments_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("rounds");
        QTest::newRow("enqueue") << QStringLiteral("enqueue") << 40;
        QTest::newRow("sync") << QStringLiteral("sync") << 40;
        QTest::newRow("sync runs against the back end") << QStringLiteral("sync-run") << 25;
    }
    void killedAtRandomMoments() {
        QFETCH(QString, mode);
        QFETCH(int, rounds);
        // The store and log keep their names through all rounds of a mode. Each child therefore
        // carries on with a file that has already been through the earlier kills, and older
        // entries are checked again every round.
        const QString path = dir.filePath(mode + QStringLiteral(".db"));
        const QString log = dir.filePath(mode + QStringLiteral(".log"));
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        // The waiting times are drawn from this seed, so it is printed to let a failing run be
        // traced.
        qInfo("seed %u", seed);

        QSet<qint64> committed;
        QSet<qint64> acknowledged;
        QString lastStamp;
        for (int round = 0; round < rounds; ++round) {
            QProcess child;
            child.start(QStringLiteral(STORAGE_HELPER), {mode, path, log, server.baseUrl()});
            QVERIFY(child.waitForStarted());
            // Wait for the first commit, then let it run a random while and kill it (SIGKILL).
            QVERIFY(child.waitForReadyRead(20000));
            // Between 0 and 119 milliseconds.
            QTest::qSleep(int(random.bounded(120)));
            child.kill();
            QVERIFY(child.waitForFinished());
            // Shows that the child was still running when it was killed, and had not ended by
            // itself.
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);

            QFile logFile(log);
            QVERIFY(logFile.open(QIODevice::ReadOnly));
            // "E" lines give the number of a committed entry, "A" lines the queue id of an
            // acknowledged one, and "M" lines the latest sync stamp. The sets gather over the
            // rounds, and a line read twice changes nothing.
            for (const QByteArray &line : logFile.readAll().split('\n')) {
                if (line.startsWith("E "))
                    committed.insert(line.mid(2).toLongLong());
                else if (line.startsWith("A "))
                    acknowledged.insert(line.mid(2).toLongLong());
                else if (line.startsWith("M "))
                    lastStamp = QString::fromUtf8(line.mid(2));
            }

            // The program's own store opens the file after the crash.
            {
                // The block closes this store before the plain connection reads the file.
                DatabaseService db(path);
                QCOMPARE(finish(db.database()), DatabaseService::kSchemaVersion);
                finish(db.getPendingCachedTransactions());
                // The store may be ahead of the log, as the kill can fall between a commit and its
                // report, but it must not be behind. A missing stamp becomes an empty string,
                // which sorts before any real one and fails.
                if (!lastStamp.isEmpty())
                    QVERIFY(finish(db.getSyncMetadata()).value_or(QString()) >= lastStamp);
            }

            QHash<qint64, Row> rows;
            QString integrity;
            QVERIFY(readRows(path, &rows, &integrity));
            QCOMPARE(integrity, QStringLiteral("ok"));
            QHash<QString, qint64> byRecord;
            for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
                QVERIFY(it->synced == 0 || it->synced == 1);
                // Skips "rec-", so "rec-17" gives 17.
                const qint64 n = it->recordId.mid(4).toLongLong();
                // Never half-written.
                QCOMPARE(it->data,
                         mode == QLatin1String("sync-run") ? expectedPayment(n) : expectedPayload(n));
                // Queue ids are unique in any case, so duplicates are looked for by record id.
                QVERIFY2(!byRecord.contains(it->recordId), "an entry was stored twice");
                byRecord.insert(it->recordId, it.key());
            }
            // Checked in this direction only: a row that is stored but not in the log is allowed,
            // because the child may have been killed before reporting it.
            for (qint64 n : std::as_const(committed))
                QVERIFY2(byRecord.contains(QStringLiteral("rec-%1").arg(n)),
                         qPrintable(QStringLiteral("committed entry %1 lost in round %2").arg(n).arg(round)));
            // These are queue ids, not entry numbers, so they are looked up in rows directly. A
            // lost row gives -1 and fails too.
            for (qint64 id : std::as_const(acknowledged))
                QVERIFY2(rows.value(id).synced == 1,
                         qPrintable(QStringLiteral("acknowledgement of %1 lost").arg(id)));
        }
        // Guards against a run that proves little: 40 rounds need at least 41 different committed
        // entries.
        QVERIFY2(committed.size() > rounds, "the child committed hardly anything");
        if (mode == QLatin1String("sync"))
            QVERIFY(!acknowledged.isEmpty());
        if (mode == QLatin1String("sync-run")) {
            // Whatever the store shows as acknowledged, the back end really has.
            QHash<qint64, Row> rows;
            QString integrity;
            QVERIFY(readRows(path, &rows, &integrity));
            // A client of the test's own, signed in afresh, so the back end is asked directly and
            // the child's word is not relied on.
            SecureStorageService storage(std::make_unique<MemorySecretStore>());
            SessionEventController events;
            ApiService api(&storage, &events, server.baseUrl());
            finish(signIn(&api, &storage));
            // The back end's payments, page by page: thousands of acknowledged rows would take
            // minutes one request each.
            QHash<QString, QString> references;
            for (int page = 1;; ++page) {
                const QJsonArray payments = finish(api.getPayments(page));
                for (const QJsonValue &payment : payments)
                    references.insert(payment[QStringLiteral("id")].toString(),
                                      payment[QStringLiteral("reference")].toString());
                // A page that is not full is the last one. If the last page is exactly full, one
                // more request is made, and its short answer ends the loop.
                if (payments.size() < ApiService::kPageLimit)
                    break;
            }
            int acknowledgedRows = 0;
            for (const Row &row : std::as_const(rows)) {
                // Unacknowledged rows are passed over, because the back end may or may not have
                // them: the kill can come after the sending and before the marking.
                if (row.synced != 1)
                    continue;
                ++acknowledgedRows;
                QVERIFY2(references.contains(row.recordId), qPrintable(row.recordId));
                // "rec-17" must have arrived with the reference "ref-17", so the right content is
                // stored under the id, not just some payment.
                QCOMPARE(references.value(row.recordId), QStringLiteral("ref-") + row.recordId.mid(4));
            }
            // Without this the loop above would also pass if no row had ever been acknowledged.
            QVERIFY(acknowledgedRows > 0);
        }
    }

    void folderWithoutWriteAccess() {
        // The child gives up root so that the folder's permissions apply to it.
        const QString folder = dir.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkpath(folder));
        // A temporary directory is open to its owner alone. Others need read and search rights on
        // it, or the child could not even reach the locked folder inside.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                      QFile::ReadOther | QFile::ExeOther));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                                  QFile::ExeOther));
        QStringList args{QStringLiteral("write"), folder + QStringLiteral("/tallyvane.db")};
        // Root is not held back by permission bits, so a test run as root would see the write
        // succeed.
        if (geteuid() == 0)
            args << QStringLiteral("--as-nobody");
        const QStringList out = runOnce(args);
        QCOMPARE(out.value(0), QStringLiteral("committed 0"));
        QVERIFY2(out.value(1).startsWith(QStringLiteral("error ")) &&
                     out.value(1).endsWith(QStringLiteral("unable to open database file")),
                 qPrintable(out.join(QLatin1Char('|'))));
        // The failed opening must not leave a file behind.
        QVERIFY(QDir(folder).isEmpty());
    }

    void fullDisk() {
        const QString path = dir.filePath(QStringLiteral("full.db"));
        // The limit is 262144 bytes, or 256 KiB, so the child's writes start to fail once the
        // store reaches that size.
        const QStringList out = runOnce(
            {QStringLiteral("write"), path, QStringLiteral("--file-limit"), QStringLiteral("262144")});
        QVERIFY2(out.value(1).startsWith(QStringLiteral("error ")), qPrintable(out.join(QLatin1Char('|'))));
        // Skips "committed " with its ten characters, so "committed 37" gives 37.
        const int committed = out.value(0).mid(10).toInt();
        QVERIFY(committed > 0);
        // Whatever was reported committed is there, and the file still opens.
        DatabaseService db(path);
        // The count has to match exactly: fewer would mean a lost commit, more that the failed
        // write left an entry behind.
        QCOMPARE(finish(db.getPendingCachedTransactions()).size(), committed);
    }
};

TALLYVANE_TEST_MAIN(TestStorageCrash)
#include "tst_storage_crash.moc"
