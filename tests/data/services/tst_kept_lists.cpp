// The lists kept for reading offline, against real SQLite files: kept per back end, account and
// list, in order, replaced as a whole, erased on sign-out, and added to a version 3 file
// without touching its queue.
#include "data/services/database_service.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <sqlite3.h>

using namespace TestSupport;

// Each test opens a DatabaseService of its own on path(), so what it reads back has gone through
// the file. finish() waits for a store call to end and hands back its result.
class TestKeptLists : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("tallyvane.db")); }

    const QueueOwner demo{QStringLiteral("https://books.example/v1"), QStringLiteral("1")};

private slots:
    // Qt Test calls this before each test function and each data row. The directory lasts as long
    // as the test object and the file name is fixed, so without the removal a list kept by one row
    // would be found by the next.
    void init() { QFile::remove(path()); }

    // The later rows differ from the first in exactly one of back end, account and list. A lookup
    // that ignored that part would find the list and fail its row.
    void keptByOwnerAndList_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("found");
        QTest::newRow("same books, same list") << "https://books.example/v1"
                                               << "1"
                                               << "customers" << true;
        QTest::newRow("another list") << "https://books.example/v1"
                                      << "1"
                                      << "items" << false;
        QTest::newRow("another account") << "https://books.example/v1"
                                         << "2"
                                         << "customers" << false;
        QTest::newRow("another back end") << "https://other.example/v1"
                                          << "1"
                                          << "customers" << false;
    }
    void keptByOwnerAndList() {
        QFETCH(QString, server);
        QFETCH(QString, account);
        QFETCH(QString, list);
        QFETCH(bool, found);
        DatabaseService db(path());
        // The order 3, 1, 2 is neither ascending nor descending, so a store that sorted the rows
        // either way would fail the comparison below.
        const QStringList rows{QStringLiteral("{\"n\":3}"), QStringLiteral("{\"n\":1}"),
                               QStringLiteral("{\"n\":2}")};
        finish(db.keepList(demo, QStringLiteral("customers"), rows));
        const std::optional<KeptList> kept = finish(db.keptList(QueueOwner{server, account}, list));
        QCOMPARE(kept.has_value(), found);
        // Nothing was found, as expected, so there is no value to look into below.
        if (!found)
            return;
        QCOMPARE(kept->rows, rows);
        QVERIFY(kept->loadedAt.isValid());
        // The stamp may lie up to 59 whole seconds on either side of now, in UTC, which leaves
        // room for a slow machine.
        QVERIFY(qAbs(kept->loadedAt.secsTo(QDateTime::currentDateTimeUtc())) < 60);
    }

    void replacedAsAWholeAndErased() {
        DatabaseService db(path());
        finish(db.keepList(demo, QStringLiteral("customers"), {QStringLiteral("a"), QStringLiteral("b")}));
        // The second list is shorter than the first on purpose: overwriting row by row would leave
        // "b" behind.
        finish(db.keepList(demo, QStringLiteral("customers"), {QStringLiteral("c")}));
        finish(db.keepList(demo, QStringLiteral("items"), {}));
        QCOMPARE(finish(db.keptList(demo, QStringLiteral("customers")))->rows,
                 QStringList{QStringLiteral("c")});
        // A list loaded empty is kept empty, which is not the same as never kept.
        QCOMPARE(finish(db.keptList(demo, QStringLiteral("items")))->rows, QStringList());
        // Queued before the erasing, under the same owner, so that the count at the end shows the
        // queue was left alone.
        finish(db.addToSyncQueue(QStringLiteral("create"), QStringLiteral("payments"), QStringLiteral("p-1"),
                                 QStringLiteral("{}"), demo));
        finish(db.forgetKeptLists());
        QCOMPARE(finish(db.keptList(demo, QStringLiteral("customers"))), std::nullopt);
        QCOMPARE(finish(db.keptList(demo, QStringLiteral("items"))), std::nullopt);
        // Unsent records stay for the next sign-in.
        QCOMPARE(finish(db.pendingCount(demo)), 1);
    }

    void version3FileGainsKeptLists() {
        {
            // The current store creates the file and queues one entry. The block closes it again
            // before the plain connection changes the tables.
            DatabaseService db(path());
            finish(db.addToSyncQueue(QStringLiteral("create"), QStringLiteral("payments"),
                                     QStringLiteral("p-1"), QStringLiteral("{}"), demo));
        }
        // Back to what version 3 left: no kept lists.
        sqlite3 *raw = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path()).constData(), &raw), SQLITE_OK);
        for (const char *sql : {"DROP TABLE kept_rows", "DROP TABLE kept_lists", "PRAGMA user_version = 3"})
            QCOMPARE(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
        DatabaseService db(path());
        // Opening has to bring the file from 3 up to the current schema version. The entry queued
        // earlier must still be pending afterwards.
        QCOMPARE(finish(db.database()), DatabaseService::kSchemaVersion);
        const QList<SyncQueueEntry> pending = finish(db.getPendingCachedTransactions(demo));
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending.first().recordId, QStringLiteral("p-1"));
        // Keeping and reading a list shows that the tables are really there, not just that the
        // version number was raised.
        finish(db.keepList(demo, QStringLiteral("payments"), {QStringLiteral("{}")}));
        QCOMPARE(finish(db.keptList(demo, QStringLiteral("payments")))->rows.size(), 1);
    }
};

TALLYVANE_TEST_MAIN(TestKeptLists)
#include "tst_kept_lists.moc"
