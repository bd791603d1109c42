// Enqueues 10,000 entries into the sync queue and reads them back pending, beside the sqlite3
// command-line tool inserting the same rows in one transaction into the same schema, with the
// same journal and sync settings, in the same run and on the same disk.
//
//   bench_sync_queue [COUNT] [FOLDER]
#include "data/services/database_service.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

using namespace TestSupport;

namespace {

// Both stores are fed from this function, so they write the same bytes. arg() fills both %1
// markers in one call: n = 7 gives the id inv-7 and the number INV-2026-7.
QString payload(int n) {
    return QStringLiteral(
               R"({"id":"inv-%1","invoice_number":"INV-2026-%1","customer_name":"شركة التقنية الحديثة",)"
               R"("date":"2026-01-15T10:00:00.000Z","items":[{"id":"1","description":"خدمة استشارات",)"
               R"("quantity":10,"unit_price":500.0,"total":5000.0}],"subtotal":5000.0,"tax_rate":15.0,)"
               R"("tax_amount":750.0,"discount":0.0,"total":5750.0,"status":"sent"})")
        .arg(n);
}

// Doubles each single quote in the text before wrapping it, as an SQL literal needs: it's becomes
// 'it''s'. Otherwise a quote inside a payload would end the literal early.
QString sqlText(const QString &text) {
    return QLatin1Char('\'') + QString(text).replace('\'', "''") + '\'';
}

double perSecond(int count, qint64 ns) {
    return count / (double(ns) / 1e9);
}

// A QCoro task starts running as soon as it is called, so the first loop has every write under way
// before the second one awaits any. That overlap is what lets the store put several entries into
// one commit.
QCoro::Task<> enqueueTogether(DatabaseService *db, int count) {
    std::vector<QCoro::Task<>> writes;
    writes.reserve(count);
    for (int n = 0; n < count; ++n)
        writes.push_back(db->addToSyncQueue(QStringLiteral("create"), QStringLiteral("invoices"),
                                            QStringLiteral("inv-%1").arg(n), payload(n)));
    for (auto &write : writes)
        co_await std::move(write);
}

// The next write is issued only when the one before has finished, so no two can share a commit and
// the figure shows what a lone entry costs.
QCoro::Task<> enqueueOneByOne(DatabaseService *db, int count) {
    for (int n = 0; n < count; ++n)
        co_await db->addToSyncQueue(QStringLiteral("create"), QStringLiteral("invoices"),
                                    QStringLiteral("inv-%1").arg(n), payload(n));
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    // The second argument chooses the disk to measure. The three databases all lie in this folder,
    // which is deleted when tmp goes out of scope, after the blocks below have closed their
    // stores.
    QTemporaryDir tmp(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/bench-XXXXXX")
                               : QDir::tempPath() + QStringLiteral("/bench-XXXXXX"));
    const int minutes = 5 * 60 * 1000;

    // The program's store: every write committed (WAL, synchronous=FULL) before it returns.
    qint64 together = 0, read = 0, oneByOne = 0;
    {
        DatabaseService db(tmp.filePath(QStringLiteral("together.db")));
        // Waited for before the clock starts, so that opening the database is not counted as
        // enqueueing.
        finish(db.database());
        QElapsedTimer clock;
        clock.start();
        finish(enqueueTogether(&db, count), minutes);
        together = clock.nsecsElapsed();
        clock.restart();
        const qsizetype pending = finish(db.getPendingCachedTransactions(), minutes).size();
        read = clock.nsecsElapsed();
        if (pending != count)
            qFatal("read %lld pending entries, expected %d", qlonglong(pending), count);
    }
    {
        DatabaseService db(tmp.filePath(QStringLiteral("one-by-one.db")));
        finish(db.database());
        QElapsedTimer clock;
        clock.start();
        finish(enqueueOneByOne(&db, count), minutes);
        oneByOne = clock.nsecsElapsed();
    }

    // The command-line tool: the same schema, settings and rows in one transaction.
    const QString cliDb = tmp.filePath(QStringLiteral("cli.db"));
    // Run on its own before the clock starts, so table creation is not timed. WAL mode is kept in
    // the database file and so still holds for the later sqlite3 processes.
    QString script = QStringLiteral(
        "PRAGMA journal_mode=WAL;\nPRAGMA synchronous=FULL;\n"
        "CREATE TABLE sync_queue (id INTEGER PRIMARY KEY AUTOINCREMENT, operation TEXT NOT NULL,"
        " table_name TEXT NOT NULL, record_id TEXT NOT NULL, data TEXT NOT NULL,"
        " synced INTEGER NOT NULL DEFAULT 0, created_at TEXT);\n"
        "CREATE INDEX sync_queue_pending ON sync_queue (id) WHERE synced = 0;\n"
        "CREATE INDEX sync_queue_record ON sync_queue (record_id, id);\n");
    QString inserts = QStringLiteral("BEGIN;\n");
    // The two-argument arg() fills %1 and %2 in one pass, so text inside a payload is never taken
    // for a marker. The % codes of strftime are left alone because no digit follows them.
    for (int n = 0; n < count; ++n)
        inserts += QStringLiteral(
                       "INSERT INTO sync_queue (operation, table_name, record_id, data, synced, created_at)"
                       " VALUES ('create', 'invoices', %1, %2, 0, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'));\n")
                       .arg(sqlText(QStringLiteral("inv-%1").arg(n)), sqlText(payload(n)));
    inserts += QStringLiteral("COMMIT;\nSELECT COUNT(*) FROM sync_queue WHERE synced = 0;\n");
    auto runCli = [&](const QString &sql, QByteArray *out) {
        QProcess cli;
        cli.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), cliDb});
        cli.write(sql.toUtf8());
        // Closing the channel gives sqlite3 its end of input. Without it the tool would wait for
        // more statements until the timeout.
        cli.closeWriteChannel();
        if (!cli.waitForFinished(minutes) || cli.exitCode() != 0)
            qFatal("sqlite3 failed: %s", cli.readAllStandardError().constData());
        *out = cli.readAllStandardOutput();
    };
    QByteArray out;
    runCli(script, &out);
    QElapsedTimer clock;
    clock.start();
    // This time includes starting the process and piping the statements in, not just the inserts.
    runCli(inserts, &out);
    const qint64 cli = clock.nsecsElapsed();
    if (!out.trimmed().endsWith(QByteArray::number(count)))
        qFatal("sqlite3 stored %s", out.constData());
    clock.restart();
    runCli(QStringLiteral("SELECT id, operation, table_name, record_id, data FROM sync_queue WHERE synced = 0"
                          " ORDER BY id;\n"),
           &out);
    const qint64 cliRead = clock.nsecsElapsed();

    std::printf("entries: %d\n", count);
    std::printf("enqueue, issued together (group commit): %8.0f entries/s  (%.0f ms)\n",
                perSecond(count, together), together / 1e6);
    std::printf("sqlite3 CLI, one transaction:            %8.0f entries/s  (%.0f ms)\n",
                perSecond(count, cli), cli / 1e6);
    // Below 1 the store is the faster one. For example, 300 ms against 200 ms prints 1.50, which
    // is within the target.
    std::printf("time, enqueue / CLI (target at most 2):  %8.2f\n", double(together) / double(cli));
    std::printf("enqueue, one awaited at a time:          %8.0f entries/s  (%.0f ms)\n",
                perSecond(count, oneByOne), oneByOne / 1e6);
    std::printf("read pending, getPendingCachedTransactions: %5.0f ms;  sqlite3 CLI select: %.0f ms\n",
                read / 1e6, cliRead / 1e6);
    return 0;
}
