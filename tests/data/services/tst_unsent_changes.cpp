// Changes of records made here and not sent yet, in the local store: once a sync batch has
// carried a record's create, the back end may hold it, so the create is no longer changed or
// removed here; entries of a version-4 file read as never carried.
#include "data/services/database_service.h"
#include "test_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

using namespace TestSupport;

namespace {

// The INSERT statements of the version-4 test spell out the same server and account, so a change
// to either side alone would give those rows another owner.
const QueueOwner kOwner{QStringLiteral("http://127.0.0.1:1"), QStringLiteral("1")};

// Writes through plain SQLite instead of DatabaseService, so a file can be laid out in an older
// form before the service first opens it.
void execAll(const QString &path, const QStringList &statements) {
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    for (const QString &sql : statements)
        QCOMPARE(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

} // namespace

// QTest::addColumn and QFETCH carry values in a QVariant, which needs UnsentChange declared as a
// metatype. The macro has to stand at global scope and ahead of the first use in the class.
Q_DECLARE_METATYPE(UnsentChange)

class TestUnsentChanges : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Goes up with each newPath() call, so every data row works on a file of its own (q1.db,
    // q2.db) and never sees the entries of an earlier row.
    int m_files = 0;
    QString newPath() { return m_dir.filePath(QStringLiteral("q%1.db").arg(++m_files)); }

    // The tests pick entries by position, so they rely on the order of this list: an entry added
    // or replaced later comes later.
    static QList<SyncQueueEntry> pending(DatabaseService &db) {
        return finish(db.getPendingCachedTransactions(kOwner));
    }
    // A second add for the same record replaces its pending create instead of queueing beside it;
    // carriedMarksOnlyPendingAndLasts depends on that.
    static void add(DatabaseService &db, const QString &recordId, const QString &data) {
        finish(
            db.addToSyncQueue(QStringLiteral("create"), QStringLiteral("invoices"), recordId, data, kOwner));
    }

private slots:
    // A file of version 4 opens as version 5 with its entries as they were, none carried.
    void versionFourEntriesReadAsNotCarried() {
        const QString path = newPath();
        // The old layout is written by hand because its sync_queue must lack a column for the
        // carried mark. The INSERT leaves out synced, which defaults to 0, so both rows start as
        // pending.
        execAll(
            path,
            {
                "CREATE TABLE sync_queue (id INTEGER PRIMARY KEY AUTOINCREMENT, operation TEXT NOT NULL,"
                " table_name TEXT NOT NULL, record_id TEXT NOT NULL, data TEXT NOT NULL,"
                " synced INTEGER NOT NULL DEFAULT 0, created_at TEXT, server TEXT, account TEXT)",
                "CREATE TABLE sync_metadata (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)",
                "CREATE INDEX sync_queue_pending ON sync_queue (id) WHERE synced = 0",
                "CREATE INDEX sync_queue_record ON sync_queue (record_id, id)",
                "CREATE INDEX sync_queue_owner ON sync_queue (server, account, table_name, record_id)"
                " WHERE synced = 0",
                "CREATE TABLE kept_lists (server TEXT NOT NULL, account TEXT NOT NULL, list TEXT NOT NULL,"
                " loaded_at TEXT NOT NULL, PRIMARY KEY (server, account, list))",
                "CREATE TABLE kept_rows (server TEXT NOT NULL, account TEXT NOT NULL, list TEXT NOT NULL,"
                " position INTEGER NOT NULL, data TEXT NOT NULL, PRIMARY KEY (server, account, list,"
                " position)) WITHOUT ROWID",
                "INSERT INTO sync_queue (operation, table_name, record_id, data, server, account) VALUES"
                " ('create', 'invoices', 'off-1', '{\"a\":1}', 'http://127.0.0.1:1', '1'),"
                " ('update', 'payments', 'p-2', '{\"b\":2}', 'http://127.0.0.1:1', '1')",
                "INSERT INTO kept_lists VALUES ('http://127.0.0.1:1', '1', 'invoices',"
                " '2026-01-01T00:00:00.000Z')",
                "PRAGMA user_version = 4",
            });
        DatabaseService db(path);
        QCOMPARE(finish(db.database()), 5);
        const QList<SyncQueueEntry> entries = pending(db);
        QCOMPARE(entries.size(), 2);
        // Joined so that one comparison covers both the record and its data.
        QCOMPARE(entries[0].recordId + entries[0].data, QStringLiteral("off-1{\"a\":1}"));
        QCOMPARE(entries[1].operation, QStringLiteral("update"));
        QVERIFY(!entries[0].carried && !entries[1].carried);
        // The file holds a kept_lists row for invoices but no kept_rows, so a value is expected
        // even for a list kept with no rows.
        QVERIFY(finish(db.keptList(kOwner, QStringLiteral("invoices"))).has_value());
        // Not carried, so still changed here.
        QCOMPARE(finish(db.changeUnsent(kOwner, QStringLiteral("invoices"), QStringLiteral("off-1"),
                                        QStringLiteral("{\"a\":3}"))),
                 UnsentChange::changed);
        // off-1 was the first entry and is now the last, behind p-2: a change queues the create
        // anew at the end instead of editing it in place.
        QCOMPARE(pending(db).last().data, QStringLiteral("{\"a\":3}"));
    }

    // What a change or a deletion of a record made here does to its pending create.
    void changeUnsent_data() {
        QTest::addColumn<QString>("before"); // "pending", "carried", "acknowledged"
        QTest::addColumn<bool>("deletion");
        QTest::addColumn<UnsentChange>("answer");
        QTest::newRow("pending, edit") << "pending" << false << UnsentChange::changed;
        QTest::newRow("pending, deletion") << "pending" << true << UnsentChange::changed;
        QTest::newRow("carried, edit") << "carried" << false << UnsentChange::carried;
        QTest::newRow("carried, deletion") << "carried" << true << UnsentChange::carried;
        // An acknowledged create is no longer pending, so there is nothing left to change and the
        // answer is none, not carried.
        QTest::newRow("acknowledged, edit") << "acknowledged" << false << UnsentChange::none;
        QTest::newRow("acknowledged, deletion") << "acknowledged" << true << UnsentChange::none;
    }
    void changeUnsent() {
        QFETCH(QString, before);
        QFETCH(bool, deletion);
        QFETCH(UnsentChange, answer);
        DatabaseService db(newPath());
        // A bystander that must come through every row untouched, which shows that the change
        // reaches only the record it names.
        add(db, QStringLiteral("other"), QStringLiteral("o"));
        add(db, QStringLiteral("off-1"), QStringLiteral("typed"));
        // off-1 was added after the other record, so it is the last entry; its id is what the two
        // marking calls need.
        const SyncQueueEntry made = pending(db).last();
        if (before == "carried")
            QCOMPARE(finish(db.markCarried({made.id})), QList<qint64>{made.id});
        if (before == "acknowledged")
            finish(db.markAsSynced(made.id));
        // Taken after the marking, so it already holds the carried flag, or lacks off-1 where that
        // was acknowledged.
        const QList<SyncQueueEntry> was = pending(db);

        // An empty optional asks for the deletion of the record, a string for new data in its
        // create.
        const std::optional<QString> data =
            deletion ? std::nullopt : std::optional<QString>(QStringLiteral("changed"));
        QCOMPARE(finish(db.changeUnsent(kOwner, QStringLiteral("invoices"), QStringLiteral("off-1"), data)),
                 answer);
        const QList<SyncQueueEntry> now = pending(db);
        // An answer of carried or none promises that the queue was left alone, so the whole list
        // is compared with the one read before the call.
        if (answer != UnsentChange::changed) {
            QCOMPARE(now, was);
            return;
        }
        // An edit leaves both entries; a deletion drops the create of off-1 altogether, with no
        // delete entry queued in its place, so only the bystander remains.
        QCOMPARE(now.size(), deletion ? 1 : 2);
        QCOMPARE(now.first().recordId, QStringLiteral("other"));
        if (!deletion) {
            QCOMPARE(now.last().recordId, QStringLiteral("off-1"));
            // The edited record is still a create with the new data, not a create followed by an
            // update.
            QCOMPARE(now.last().operation, QStringLiteral("create"));
            QCOMPARE(now.last().data, QStringLiteral("changed"));
            QVERIFY(!now.last().carried);
        }
    }

    // Only entries still pending are marked and answered; a create that a batch carried stays
    // carried when something else replaces it, and the mark lasts across a reopening.
    void carriedMarksOnlyPendingAndLasts() {
        const QString path = newPath();
        QList<qint64> ids;
        {
            // The inner scope destroys this service before the file is opened again below, so the
            // later checks read what was stored in the file, not what was held in memory.
            DatabaseService db(path);
            add(db, QStringLiteral("a"), QStringLiteral("a1"));
            add(db, QStringLiteral("b"), QStringLiteral("b1"));
            add(db, QStringLiteral("c"), QStringLiteral("c1"));
            for (const SyncQueueEntry &entry : pending(db))
                ids.append(entry.id);
            add(db, QStringLiteral("b"), QStringLiteral("b2")); // b replaced under a new id
            finish(db.markAsSynced(ids[2]));
            // Of the three ids only the first is still pending: b's went away when b2 replaced it,
            // and c was acknowledged. The answer lists just the ids that were really marked.
            QCOMPARE(finish(db.markCarried(ids)), QList<qint64>{ids[0]});
            // The replacement of a carried create has to take over the mark, or a2 would look as
            // if no batch had ever taken the record.
            add(db, QStringLiteral("a"), QStringLiteral("a2"));
        }
        DatabaseService db(path);
        const QList<SyncQueueEntry> entries = pending(db);
        // b2 and then a2, in the order they were queued; c is gone because it was acknowledged.
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].recordId + entries[0].data, QStringLiteral("bb2"));
        QVERIFY(!entries[0].carried);
        QCOMPARE(entries[1].recordId + entries[1].data + entries[1].operation, QStringLiteral("aa2create"));
        QVERIFY(entries[1].carried);
        // The inherited mark also blocks a deletion, after the reopening as before it.
        QCOMPARE(
            finish(db.changeUnsent(kOwner, QStringLiteral("invoices"), QStringLiteral("a"), std::nullopt)),
            UnsentChange::carried);
    }
};

TALLYVANE_TEST_MAIN(TestUnsentChanges)
#include "tst_unsent_changes.moc"
