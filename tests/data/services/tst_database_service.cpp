// The local store against real SQLite files in a temporary folder.
#include "data/services/database_service.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/stat.h>

using namespace TestSupport;

namespace {

// Reads a file with a plain connection of the test's own, for what the service does not show.
QVariant scalar(const QString &path, const char *sql) {
    // Returns the first column of the first row as text, so "3" still works with toInt(). A file
    // that cannot be opened, SQL that does not compile or a result without rows leaves the
    // QVariant invalid, which reads as 0 or an empty string.
    sqlite3 *db = nullptr;
    QVariant value;
    // Read-only, so looking at a missing file does not create it.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        // sqlite3_column_text returns memory owned by the statement, so the text is copied into a
        // QString before the finalize below releases it.
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
    }
    // SQLite may hand back a handle even when opening fails, so the close stands outside the
    // success branch; closing a null handle does nothing.
    sqlite3_close(db);
    return value;
}

// Builds a database by hand, one statement per list item, creating the file if needed. It closes
// its connection before the caller opens the service on the same path. A failing QCOMPARE returns
// from this helper only: the test is marked failed, but the calling function goes on.
void execAll(const QString &path, const QStringList &statements) {
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    for (const QString &sql : statements)
        QCOMPARE(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// Runs a task that is expected to fail and hands back its exception for inspection. If the task
// succeeds, the caller gets code 0 with "no failure", so a comparison with the expected message
// fails and shows why. Exceptions of other types pass through to the caller.
template <typename T>
DatabaseException failure(QCoro::Task<T> task) {
    // The task is moved because QCoro tasks cannot be copied.
    try {
        finish(std::move(task));
    } catch (const DatabaseException &e) {
        return e;
    }
    return DatabaseException(0, QStringLiteral("no failure"));
}

} // namespace

// The test functions share one temporary folder, which lives as long as this object, and most of
// them use the same file name in it. Independence between them therefore rests on init(), which Qt
// Test runs before each test function and again before each data row. Functions ending in _data
// supply the rows that their namesake reads with QFETCH.
class TestDatabaseService : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("tallyvane.db")); }

private slots:
    // The -wal and -shm companions go together with the main file, since a leftover log belongs to
    // the database that was just removed. Removing a file that is not there merely returns false.
    // Files under other names stay, so tests using them choose names of their own.
    void init() {
        QFile::remove(path());
        QFile::remove(path() + QStringLiteral("-wal"));
        QFile::remove(path() + QStringLiteral("-shm"));
    }

    // Only the end of the default path and the identity of the shared instance are checked. No
    // operation is run on it; the other tests pass an explicit path in the temporary folder.
    void defaultLocation() {
        QVERIFY(DatabaseService::defaultFilePath().endsWith(QStringLiteral("/tallyvane.db")));
        QCOMPARE(DatabaseService::instance(), DatabaseService::instance());
    }

    void newDatabase() {
        DatabaseService db(path());
        QCOMPARE(db.openCount(), 0); // nothing happens before the first operation
        QVERIFY(!QFile::exists(path()));
        // The first awaited operation creates the file and brings it to the current schema;
        // database() yields the resulting version.
        QCOMPARE(finish(db.database()), DatabaseService::kSchemaVersion);
        // A store that has never synced reports no value at all, which is different from an empty
        // string.
        QCOMPARE(finish(db.getSyncMetadata()), std::nullopt);
        QCOMPARE(finish(db.getPendingCachedTransactions()), QList<SyncQueueEntry>());
        // WAL mode is recorded in the database file itself, so a separate connection can see what
        // the service set.
        QCOMPARE(scalar(path(), "PRAGMA journal_mode").toString(), QStringLiteral("wal"));
        QCOMPARE(scalar(path(), "PRAGMA user_version").toInt(), DatabaseService::kSchemaVersion);
    }

    // The queue holds every record waiting for the back end: no other user may read it.
    void filesAreTheOwnersOnly_data() {
        QTest::addColumn<bool>("olderFiles");
        QTest::newRow("new folder and files") << false;
        QTest::newRow("files left readable by an older version") << true;
    }
    void filesAreTheOwnersOnly() {
        QFETCH(bool, olderFiles);
        const QString folder =
            dir.filePath(olderFiles ? QStringLiteral("old/data") : QStringLiteral("new/data"));
        const QString file = folder + QStringLiteral("/tallyvane.db");
        if (olderFiles) {
            QVERIFY(QDir().mkpath(folder));
            {
                // The inner scope destroys this service before the permissions are widened and the
                // second service opens the same file.
                DatabaseService older(file);
                finish(older.addToSyncQueue(QStringLiteral("create"), QStringLiteral("invoices"),
                                            QStringLiteral("1"), QStringLiteral("{}")));
            }
            // Qt's permission flags use hexadecimal digits for owner, user, group and others:
            // 0x6644 is read and write for the first two and read for the rest, which is 0644 on
            // disk.
            QVERIFY(QFile::setPermissions(file, QFile::Permissions(0x6644)));
        }
        DatabaseService db(file);
        // A write makes SQLite create the -wal and -shm files. db has to stay alive until the
        // modes are read, because SQLite normally removes both when the last connection closes.
        finish(db.addToSyncQueue(QStringLiteral("create"), QStringLiteral("invoices"), QStringLiteral("2"),
                                 QStringLiteral("{}")));
        // Keeps only the nine permission bits, dropping the file type. A missing file gives -1,
        // which cannot equal an expected mode, so absence fails the check too.
        const auto mode = [](const QString &path) {
            struct stat info {};
            return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
        };
        // In the row with older files the test made the folder itself with mkpath, so its mode
        // says nothing about the service.
        if (!olderFiles)
            QCOMPARE(mode(folder), 0700);
        // The empty suffix stands for the database file itself.
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QCOMPARE(mode(file + suffix), 0600);
    }

    void queueKeepsEntriesUntilMarked() {
        DatabaseService db(path());
        // Quotes, a semicolon and an SQL comment must come back unchanged: the payload is stored
        // as plain data, neither spliced into a statement nor required to be JSON.
        const QString odd = QStringLiteral("not json ' \"; DROP TABLE sync_queue; --");
        finish(db.addToSyncQueue(QStringLiteral("create"), QStringLiteral("invoices"),
                                 QStringLiteral("inv-7"),
                                 QStringLiteral(R"({"id":"inv-7","customer_name":"شركة"})")));
        finish(db.addToSyncQueue(QStringLiteral("update"), QStringLiteral("journal_entries"),
                                 QStringLiteral("42"), odd));
        // Null strings for record id and data are accepted. QString compares null and empty as
        // equal, so the check on pending[2] below holds for either.
        finish(db.addToSyncQueue(QStringLiteral("create"), QStringLiteral("payments"), QString(), QString()));
        QList<SyncQueueEntry> pending = finish(db.getPendingCachedTransactions());
        QCOMPARE(pending.size(), 3);
        // The id is copied from the entry under test because its value cannot be known beforehand;
        // the comparison is about the remaining fields. The trailing empty ones fit an entry
        // queued without an owner.
        QCOMPARE(pending[0], (SyncQueueEntry{pending[0].id,
                                             QStringLiteral("create"),
                                             QStringLiteral("invoices"),
                                             QStringLiteral("inv-7"),
                                             QStringLiteral(R"({"id":"inv-7","customer_name":"شركة"})"),
                                             {},
                                             {}}));
        QCOMPARE(pending[1].recordId, QStringLiteral("42"));
        QCOMPARE(pending[1].data, odd);
        QCOMPARE(pending[2].data, QString());
        // Ids rise in the order of the calls, and the list is returned in that order.
        QVERIFY(pending[0].id < pending[1].id && pending[1].id < pending[2].id);
        QCOMPARE(pending[1].toJson().value(QStringLiteral("table_name")).toString(),
                 QStringLiteral("journal_entries"));
        QCOMPARE(pending[1].toJson().value(QStringLiteral("record_id")).toString(), QStringLiteral("42"));

        finish(db.markAsSynced(pending[0].id));
        finish(db.markAsSynced(pending[0].id)); // twice is harmless
        finish(db.markAsSynced(987654));        // unknown id: nothing
        const QList<SyncQueueEntry> rest = finish(db.getPendingCachedTransactions());
        // mid(1) is the earlier list without its first entry, so marking must remove exactly that
        // one and leave the others equal in each compared field.
        QCOMPARE(rest, pending.mid(1));
    }

    void metadataKeepsLastValue() {
        DatabaseService db(path());
        // The second update replaces the first value instead of adding a row, which the count of 1
        // confirms. The value is kept as opaque text: "not a date" is stored and returned without
        // being parsed.
        finish(db.updateSyncMetadata(QStringLiteral("2024-01-01T10:00:00.000Z")));
        finish(db.updateSyncMetadata(QStringLiteral("not a date")));
        QCOMPARE(finish(db.getSyncMetadata()), std::optional<QString>(QStringLiteral("not a date")));
        QCOMPARE(scalar(path(), "SELECT COUNT(*) FROM sync_metadata").toInt(), 1);
    }

    // One pending entry per record and owner; settling after an accepted change; owners apart.
    void entryFollowsTheRecord_data() {
        QTest::addColumn<QString>("step");           // after "create r" at A/1 and "create r" at B/2
        QTest::addColumn<QStringList>("pendingAtA"); // operation:data of A/1's pending entries
        QTest::addColumn<int>("pendingAtB");
        // Worked through: "create" with v1 followed by "update" with v2 leaves one entry,
        // create:v2. The newest data wins, but the operation stays a creation because the earlier
        // creation was still pending.
        QTest::newRow("queued again: replaced, stays a creation")
            << QStringLiteral("update") << QStringList{"create:v2"} << 1;
        QTest::newRow("settled with the held record: nothing to send")
            << QStringLiteral("held") << QStringList{} << 1;
        QTest::newRow("settled as deleted: removed") << QStringLiteral("deleted") << QStringList{} << 1;
        // Here a second record "o" is queued, so both of A's entries remain, in order. B's count
        // is 1 in all four rows, since no step for A may touch B's entry.
        QTest::newRow("another record untouched")
            << QStringLiteral("other") << QStringList{"create:v1", "create:o"} << 1;
    }
    void entryFollowsTheRecord() {
        QFETCH(QString, step);
        QFETCH(QStringList, pendingAtA);
        QFETCH(int, pendingAtB);
        DatabaseService db(path());
        const QueueOwner a{QStringLiteral("http://127.0.0.1:1"), QStringLiteral("1")};
        const QueueOwner b{QStringLiteral("http://127.0.0.1:2"), QStringLiteral("2")};
        const QString table = QStringLiteral("invoices");
        const QString r = QStringLiteral("inv-1");
        finish(db.addToSyncQueue(QStringLiteral("create"), table, r, QStringLiteral("v1"), a));
        // Same table and same record id as A's entry; only the owner differs, so this must become
        // a separate entry and not replace A's.
        finish(db.addToSyncQueue(QStringLiteral("create"), table, r, QStringLiteral("b"), b));
        // Taken before the step runs, to be compared later with the id of the replacing entry.
        const qint64 first = finish(db.getPendingCachedTransactions(a)).first().id;
        // Selects the action named by the data row. settle() with a value passes the record now
        // held, while std::nullopt says the record is deleted; an unmatched name falls to the last
        // branch, which serves the "other" row.
        if (step == QLatin1String("update"))
            finish(db.addToSyncQueue(QStringLiteral("update"), table, r, QStringLiteral("v2"), a));
        else if (step == QLatin1String("held"))
            finish(db.settle(a, table, r, QStringLiteral("held")));
        else if (step == QLatin1String("deleted"))
            finish(db.settle(a, table, r, std::nullopt));
        else
            finish(db.addToSyncQueue(QStringLiteral("create"), table, QStringLiteral("o"),
                                     QStringLiteral("o"), a));
        QStringList seen;
        for (const SyncQueueEntry &entry : finish(db.getPendingCachedTransactions(a))) {
            QCOMPARE(entry.server, a.server);
            seen << entry.operation + QLatin1Char(':') + entry.data;
            // A replaced entry gets a new id: the back end never applies an id twice.
            if (step == QLatin1String("update"))
                QVERIFY(entry.id > first);
        }
        // The lists are compared in order, so this checks the sequence as well as the contents.
        // For the two settled rows the loop above has no entries and seen stays empty.
        QCOMPARE(seen, pendingAtA);
        QCOMPARE(finish(db.getPendingCachedTransactions(b)).size(), pendingAtB);
        // Without an owner the query spans all owners: after "update" that is 1 + 1 = 2, after
        // "other" 2 + 1 = 3.
        QCOMPARE(finish(db.getPendingCachedTransactions()).size(), pendingAtA.size() + pendingAtB);
    }

    // Entries of versions that kept no owner are given to the first owner that binds them, one
    // pending entry per record (the newest, a creation when any before it was one).
    void unownedEntriesAreBoundOnce() {
        // A version 2 file written by hand: its queue has created_at but no columns for an owner.
        // Record r has two pending entries and p has one, so the result shows both the merging and
        // an entry that needs none.
        execAll(path(),
                {
                    "CREATE TABLE sync_queue (id INTEGER PRIMARY KEY AUTOINCREMENT, operation TEXT NOT NULL,"
                    " table_name TEXT NOT NULL, record_id TEXT NOT NULL, data TEXT NOT NULL,"
                    " synced INTEGER NOT NULL DEFAULT 0, created_at TEXT)",
                    "CREATE TABLE sync_metadata (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)",
                    "INSERT INTO sync_queue (operation, table_name, record_id, data) VALUES"
                    " ('create', 'invoices', 'r', 'v1'), ('update', 'invoices', 'r', 'v2'),"
                    " ('create', 'payments', 'p', 'p1')",
                    "PRAGMA user_version = 2",
                });
        DatabaseService db(path());
        const QueueOwner a{QStringLiteral("http://127.0.0.1:1"), QStringLiteral("1")};
        // Opening the file upgrades it but assigns nothing: until they are bound, unowned entries
        // do not show up in an owner's list.
        QCOMPARE(finish(db.getPendingCachedTransactions(a)).size(), 0);
        // The result counts the entries that were bound, before merging: 3 here, although only 2
        // remain pending afterwards.
        QCOMPARE(finish(db.bindUnowned(a)), 3);
        // The first binding left nothing unowned, so a second owner receives 0.
        QCOMPARE(finish(db.bindUnowned({QStringLiteral("http://127.0.0.1:2"), QStringLiteral("2")})), 0);
        const QList<SyncQueueEntry> pending = finish(db.getPendingCachedTransactions(a));
        QCOMPARE(pending.size(), 2);
        // create v1 and update v2 of record r become one entry with the operation of the first and
        // the data of the second, joined here as "createv2".
        QCOMPARE(pending[0].operation + pending[0].data, QStringLiteral("createv2"));
        QCOMPARE(pending[1].data, QStringLiteral("p1"));
        QCOMPARE(scalar(path(), "PRAGMA user_version").toInt(), DatabaseService::kSchemaVersion);
    }

    void reopenKeepsPendingAndLastSync() {
        {
            // This service is destroyed at the end of the block, so what the next one reports has
            // to come from the file.
            DatabaseService db(path());
            finish(db.addToSyncQueue(QStringLiteral("create"), QStringLiteral("invoices"),
                                     QStringLiteral("a"), QStringLiteral("{\"x\":1}")));
            finish(db.addToSyncQueue(QStringLiteral("create"), QStringLiteral("invoices"),
                                     QStringLiteral("b"), QStringLiteral("{\"x\":2}")));
            // Marks "a", the first of the two, so that only "b" should be pending after the
            // reopening.
            finish(db.markAsSynced(finish(db.getPendingCachedTransactions()).first().id));
            finish(db.updateSyncMetadata(QStringLiteral("2025-05-06T07:08:09.123Z")));
        }
        DatabaseService db(path());
        const QList<SyncQueueEntry> pending = finish(db.getPendingCachedTransactions());
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending[0].recordId, QStringLiteral("b"));
        QCOMPARE(finish(db.getSyncMetadata()),
                 std::optional<QString>(QStringLiteral("2025-05-06T07:08:09.123Z")));
        // Identifiers are never reused, even after a restart.
        finish(db.addToSyncQueue(QStringLiteral("create"), QStringLiteral("invoices"), QStringLiteral("c"),
                                 QStringLiteral("{}")));
        QVERIFY(finish(db.getPendingCachedTransactions()).last().id > pending[0].id);
    }

    void idsDifferBetweenDatabases() {
        // The back end knows queue ids per account: another database must not repeat them.
        QList<qint64> firstIds;
        for (const QString &name : {QStringLiteral("a.db"), QStringLiteral("b.db")}) {
            // Both databases receive the same single operation, and ids counted from the same
            // start would therefore be equal.
            DatabaseService db(dir.filePath(name));
            finish(db.addToSyncQueue(QStringLiteral("create"), QStringLiteral("invoices"),
                                     QStringLiteral("1"), QStringLiteral("{}")));
            firstIds.append(finish(db.getPendingCachedTransactions()).first().id);
        }
        QVERIFY(firstIds[0] != firstIds[1]);
        // The lower bound, 4294967296, rules out ids simply counted up from 1. Below 2^53, which
        // is 9007199254740992, an integer also survives exactly as a double, the form many JSON
        // parsers give to numbers.
        for (qint64 id : firstIds)
            QVERIFY(id > (qint64(1) << 32) && id < (qint64(1) << 53));
    }

    void concurrentFirstOperationsOpenOnce() {
        DatabaseService db(path());
        // All started before any of them is awaited: they reach the store together.
        auto a = db.getSyncMetadata();
        // A QCoro task starts running when it is called, not when it is awaited, so these five
        // overlap on a store that is not open yet.
        auto b = db.addToSyncQueue(QStringLiteral("create"), QStringLiteral("invoices"), QStringLiteral("1"),
                                   QStringLiteral("{}"));
        auto c = db.getPendingCachedTransactions();
        auto d = db.database();
        auto e = db.updateSyncMetadata(QStringLiteral("t"));
        finish(std::move(a));
        finish(std::move(b));
        finish(std::move(c));
        QCOMPARE(finish(std::move(d)), DatabaseService::kSchemaVersion);
        finish(std::move(e));
        // Five overlapping operations must share a single opening, and the later query must reuse
        // it, which is why the count is checked twice.
        QCOMPARE(db.openCount(), 1);
        finish(db.getPendingCachedTransactions());
        QCOMPARE(db.openCount(), 1);
    }

    void manyWritesTogetherAllCommitted() {
        DatabaseService db(path());
        std::vector<QCoro::Task<>> writes;
        // Each write has its own record id. With a repeated id the entries would replace one
        // another and fewer than 500 would remain.
        for (int i = 0; i < 500; ++i)
            writes.push_back(db.addToSyncQueue(QStringLiteral("create"), QStringLiteral("invoices"),
                                               QString::number(i), QString::number(i)));
        // Taken by reference and moved out, as the tasks cannot be copied; no write is awaited
        // until all 500 have been started.
        for (auto &write : writes)
            finish(std::move(write));
        const QList<SyncQueueEntry> pending = finish(db.getPendingCachedTransactions());
        // QCOMPARE leaves the function on a mismatch, so the indexing below runs only when there
        // are exactly 500 entries.
        QCOMPARE(pending.size(), 500);
        for (int i = 0; i < 500; ++i)
            QCOMPARE(pending[i].data, QString::number(i)); // in the order they were made
    }

    void upgradesVersion1() {
        // A version 1 file: unlike version 2, its queue has no created_at column. One row is
        // unsynced and one already synced, so the upgrade must keep that flag for only old-1 to be
        // pending.
        execAll(path(),
                {
                    "CREATE TABLE sync_queue (id INTEGER PRIMARY KEY AUTOINCREMENT, operation TEXT NOT NULL,"
                    " table_name TEXT NOT NULL, record_id TEXT NOT NULL, data TEXT NOT NULL,"
                    " synced INTEGER NOT NULL DEFAULT 0)",
                    "CREATE TABLE sync_metadata (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)",
                    "INSERT INTO sync_queue (operation, table_name, record_id, data, synced) VALUES"
                    " ('create', 'invoices', 'old-1', '{\"a\":1}', 0),"
                    " ('create', 'invoices', 'old-2', '{\"a\":2}', 1)",
                    "INSERT INTO sync_metadata VALUES ('last_sync_time', '2020-01-01T00:00:00.000Z')",
                    "PRAGMA user_version = 1",
                });
        DatabaseService db(path());
        QCOMPARE(finish(db.database()), DatabaseService::kSchemaVersion);
        const QList<SyncQueueEntry> pending = finish(db.getPendingCachedTransactions());
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending[0].recordId, QStringLiteral("old-1"));
        QCOMPARE(pending[0].data, QStringLiteral("{\"a\":1}"));
        QCOMPARE(finish(db.getSyncMetadata()),
                 std::optional<QString>(QStringLiteral("2020-01-01T00:00:00.000Z")));
        finish(db.addToSyncQueue(QStringLiteral("create"), QStringLiteral("invoices"), QStringLiteral("new"),
                                 QStringLiteral("{}")));
        // New ids must lie above those carried over, or the order of sending would no longer match
        // the order of queueing.
        QVERIFY(pending[0].id < finish(db.getPendingCachedTransactions()).last().id);
        // COUNT(created_at) skips NULLs, so 1 means that only the newly queued entry has a time
        // and none was made up for the old ones.
        QCOMPARE(scalar(path(), "SELECT COUNT(created_at) FROM sync_queue").toInt(), 1);
        QCOMPARE(scalar(path(), "PRAGMA user_version").toInt(), DatabaseService::kSchemaVersion);
    }

    void unusableFilesFailAndStayUntouched_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a database") << QByteArray(8192, 'z') << QStringLiteral("file is not a database");
        // The literal has 15 characters; length 16 takes in its terminating zero byte, which is
        // part of SQLite's file signature. The file thus starts correctly, but the filler after it
        // is no valid header. Its total size is 8192, as in the other row.
        QByteArray header("SQLite format 3", 16);
        QTest::newRow("damaged header")
            << header + QByteArray(8192 - 16, '\x07') << QStringLiteral("file is not a database");
    }
    void unusableFilesFailAndStayUntouched() {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        {
            // Leaving the block closes the file and flushes the content before the service opens
            // it.
            QFile file(path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        DatabaseService db(path());
        // A read and then a write are tried, and both must report the same message: the first
        // failure must not let the second operation start a new database over the file.
        QCOMPARE(failure(db.getPendingCachedTransactions()).message(), message);
        QCOMPARE(failure(db.addToSyncQueue(QStringLiteral("create"), QStringLiteral("invoices"),
                                           QStringLiteral("1"), QStringLiteral("{}")))
                     .message(),
                 message);
        // Failed attempts do not count as openings.
        QCOMPARE(db.openCount(), 0);
        {
            QFile file(path());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), content);
        }
        // The message of the failure stays available from damage() until the file is set aside.
        QCOMPARE(db.damage(), std::optional<QString>(message));

        // Set aside on the user's word: the file is kept beside, a fresh queue takes its place.
        QSignalSpy damageChanged(db.changes(), &DatabaseChanges::damageChanged);
        const QString keptAs = finish(db.setAside());
        QVERIFY2(keptAs.startsWith(path() + QStringLiteral(".damaged-")), qPrintable(keptAs));
        QFile kept(keptAs);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The kept copy must match byte for byte, since it holds whatever might still be
        // recovered.
        QCOMPARE(kept.readAll(), content);
        QCOMPARE(db.damage(), std::nullopt);
        QCOMPARE(damageChanged.count(), 1);
        QCOMPARE(finish(db.pendingCount()), 0);
        finish(db.addToSyncQueue(QStringLiteral("create"), QStringLiteral("invoices"), QStringLiteral("1"),
                                 QStringLiteral("{}")));
        QCOMPARE(finish(db.pendingCount()), 1);
        // The original path now holds a new file with the current schema, and the same service
        // object has gone on working without being recreated.
        QCOMPARE(scalar(path(), "PRAGMA user_version").toInt(), DatabaseService::kSchemaVersion);
    }

    void newerSchemaIsRefused() {
        // A valid database whose version lies above the supported one. This test relies on 6
        // staying greater than kSchemaVersion.
        execAll(path(), {"CREATE TABLE future (x)", "PRAGMA user_version = 6"});
        DatabaseService db(path());
        const DatabaseException error = failure(db.getSyncMetadata());
        QVERIFY2(error.message().contains(QStringLiteral("schema version 6")), qPrintable(error.message()));
        QCOMPARE(scalar(path(), "PRAGMA user_version").toInt(), 6);
        // No queue table was added, so the refusal comes before any schema work on the file.
        QCOMPARE(scalar(path(), "SELECT COUNT(*) FROM sqlite_master WHERE name = 'sync_queue'").toInt(), 0);
        // Not damage: nothing is offered to be set aside, and the file stays in place.
        QCOMPARE(db.damage(), std::nullopt);
        // setAside() fails for a file that is merely too new, since moving it away would hide a
        // usable database from the program that wrote it.
        QVERIFY(failure(db.setAside()).message().contains(QStringLiteral("not damaged")));
        QCOMPARE(scalar(path(), "PRAGMA user_version").toInt(), 6);
    }

    void folderThatCannotExist() {
        // A plain file stands where the database's folder would have to be, so the folder cannot
        // be created whatever the user's permissions are.
        const QString blocker = dir.filePath(QStringLiteral("plain-file"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        DatabaseService db(blocker + QStringLiteral("/tallyvane.db"));
        const DatabaseException error = failure(db.database());
        QCOMPARE(error.message(), QStringLiteral("unable to open database file"));
        // toString() puts "Exception: " before the text that message() returns bare.
        QCOMPARE(error.toString(), QStringLiteral("Exception: unable to open database file"));
        // The obstacle must survive: it may not be replaced by a folder to make room for the
        // database.
        QVERIFY(QFileInfo(blocker).isFile());
    }
};

TALLYVANE_TEST_MAIN(TestDatabaseService)
#include "tst_database_service.moc"
