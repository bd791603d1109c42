// A child process for the storage tests. It works on a database until it is killed, or tries one
// write under a handicap (another user, a file size limit) and reports what the store said.
//
//   storage_helper enqueue DB LOG   adds entries in groups, logging "E n" after each commit
//   storage_helper sync DB LOG      adds, reads, acknowledges ("A id") and stamps ("M text")
//   storage_helper sync-run DB LOG URL
//                                   signs in to the back end at URL as demo and repeats: add
//                                   entries, one SyncService run
//   storage_helper write DB [--as-nobody] [--file-limit BYTES]
//                                   adds entries until one fails (or 2000 succeed) and prints
//                                   "committed N" and then "ok" or "error CODE MESSAGE"
#include "core/security/secure_storage_service.h"
#include "core/security/session_event_controller.h"
#include "core/utils/iso8601.h"
#include "data/services/api_service.h"
#include "data/services/database_service.h"
#include "data/services/sync_service.h"
#include "memory_secret_store.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The padding is 40 to 339 characters long, depending on n: for n = 1000 it is 40 + 100 = 140.
// Entries therefore differ in size, and n inside the text ties the data to its record id.
QString payload(qint64 n) {
    // Long enough that entries span pages, so a torn write would show.
    return QStringLiteral(R"({"n":%1,"customer_name":"عميل %1","pad":"%2"})")
        .arg(n)
        .arg(QString(int(40 + n % 300), QLatin1Char('x')));
}

// Set by main() in every mode but "write", which prints its result and never calls logLine().
int g_log = -1;

// Hands the line and its newline to the system in one unbuffered call, so a line already written
// outlives a kill of this process. A short or failed write ends the process at once with code 3,
// before it can go on with an incomplete log.
void logLine(const QByteArray &line) {
    const QByteArray text = line + '\n';
    if (::write(g_log, text.constData(), size_t(text.size())) != text.size())
        std::_Exit(3);
}

QCoro::Task<> enqueueLoop(DatabaseService *db) {
    bool announced = false;
    // Starts from the clock in milliseconds times 1000, so a later run gets higher numbers than an
    // earlier one while the clock moves forward and fewer than 1000 are used per millisecond.
    for (qint64 n = QDateTime::currentMSecsSinceEpoch() * 1000;;) {
        // Gives groups of 1 to 13: n = 26 makes 1, n = 38 makes 13.
        const int group = 1 + int(n % 13);
        // QCoro tasks start when they are created, so the whole group is under way before the
        // first one is awaited.
        std::vector<QCoro::Task<>> writes;
        for (int i = 0; i < group; ++i)
            writes.push_back(db->addToSyncQueue(QStringLiteral("create"), QStringLiteral("invoices"),
                                                QStringLiteral("rec-%1").arg(n + i), payload(n + i)));
        for (auto &write : writes)
            co_await std::move(write);
        // Logged only after every write of the group has finished. A kill in between can leave
        // stored entries without a log line, but no line for a write that had not completed.
        for (int i = 0; i < group; ++i)
            logLine("E " + QByteArray::number(n + i));
        n += group;
        if (!announced) {
            announced = true;
            // Tells the parent once that a first group is stored and logged. The flush is needed
            // because stdout to a pipe is buffered.
            std::puts("ready");
            std::fflush(stdout);
        }
    }
}

QCoro::Task<> syncLoop(DatabaseService *db) {
    bool announced = false;
    for (qint64 n = QDateTime::currentMSecsSinceEpoch() * 1000;; n += 3) {
        std::vector<QCoro::Task<>> writes;
        for (int i = 0; i < 3; ++i)
            writes.push_back(db->addToSyncQueue(i == 2 ? QStringLiteral("update") : QStringLiteral("create"),
                                                QStringLiteral("payments"),
                                                QStringLiteral("rec-%1").arg(n + i), payload(n + i)));
        for (auto &write : writes)
            co_await std::move(write);
        for (int i = 0; i < 3; ++i)
            logLine("E " + QByteArray::number(n + i));

        const QList<SyncQueueEntry> pending = co_await db->getPendingCachedTransactions();
        // Rounds down, so 5 pending entries give 2 to acknowledge and 3 to leave. The queue thus
        // keeps both handled and waiting entries.
        const qsizetype half = pending.size() / 2;
        std::vector<QCoro::Task<>> marks;
        for (qsizetype i = 0; i < half; ++i) {
            marks.push_back(db->markAsSynced(pending[i].id));
            marks.push_back(db->settle({}, pending[i].tableName, pending[i].recordId, pending[i].data));
        }
        for (auto &mark : marks)
            co_await std::move(mark);
        // "A" follows only once both calls for each of these entries have finished.
        for (qsizetype i = 0; i < half; ++i)
            logLine("A " + QByteArray::number(pending[i].id));

        // The same text goes to the store and to the log, so the two can be compared character by
        // character.
        const QString stamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        co_await db->updateSyncMetadata(stamp);
        logLine("M " + stamp.toUtf8());
        if (!announced) {
            announced = true;
            std::puts("ready");
            std::fflush(stdout);
        }
    }
}

// The amount runs from 1 to 1000 and is never zero: n = 1500 gives 501. Amounts repeat, but the
// reference carries n in full.
QString validPayment(qint64 n) {
    return QStringLiteral(R"({"type":"received","amount":%1,"date":"2026-01-15T10:00:00.000Z",)"
                          R"("payment_method":"cash","reference":"ref-%2"})")
        .arg(1 + n % 1000)
        .arg(n);
}

// The url is taken by value because main() passes a temporary, which is gone once the coroutine
// first suspends.
QCoro::Task<> syncRunLoop(DatabaseService *db, QString url) {
    // These objects live in the coroutine's frame and point to one another, so they are declared
    // in the order they depend on each other.
    SecureStorageService storage(std::make_unique<MemorySecretStore>());
    SessionEventController events;
    ApiService api(&storage, &events, url);
    const QJsonObject answer = co_await api.login(QStringLiteral("demo"), QStringLiteral("demo1234"));
    co_await storage.saveAccessToken(answer.value(QStringLiteral("access_token")).toString());
    co_await storage.saveRefreshToken(answer.value(QStringLiteral("refresh_token")).toString());
    co_await storage.saveAccessTokenExpiry(
        *Iso8601::parse(answer.value(QStringLiteral("expires_at")).toString()));
    SyncService sync(&api, db);
    bool announced = false;
    for (qint64 n = QDateTime::currentMSecsSinceEpoch() * 1000;; n += 5) {
        std::vector<QCoro::Task<>> writes;
        for (int i = 0; i < 5; ++i)
            writes.push_back(sync.enqueue(QStringLiteral("create"), QStringLiteral("payments"),
                                          QStringLiteral("rec-%1").arg(n + i), validPayment(n + i)));
        for (auto &write : writes) {
            QCoro::Task<> awaited = std::move(write);
            co_await awaited;
        }
        // Logged before syncNow(), so a kill during the run finds these numbers already in the
        // log.
        for (int i = 0; i < 5; ++i)
            logLine("E " + QByteArray::number(n + i));
        co_await sync.syncNow();
        if (!announced) {
            announced = true;
            std::puts("ready");
            std::fflush(stdout);
        }
    }
}

QCoro::Task<> writeUntilFailure(DatabaseService *db) {
    int committed = 0;
    QString outcome = QStringLiteral("ok");
    for (int n = 0; n < 2000; ++n) {
        try {
            // The 2000 trailing blanks leave the JSON valid and make each entry large enough to
            // reach a file limit soon. Writes go one at a time, so the count is exact when one
            // fails.
            co_await db->addToSyncQueue(QStringLiteral("create"), QStringLiteral("invoices"),
                                        QStringLiteral("rec-%1").arg(n),
                                        payload(n) + QString(2000, QLatin1Char(' ')));
            ++committed;
        } catch (const DatabaseException &e) {
            outcome = QStringLiteral("error %1 %2").arg(e.code()).arg(e.message());
            break;
        }
    }
    std::printf("committed %d\n%s\n", committed, outcome.toUtf8().constData());
    std::fflush(stdout);
    // The exit code is 0 after a failed write too; the parent has to read the outcome from the
    // printed text.
    QCoreApplication::exit(0);
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    const QString mode = args[1];
    if (mode == QLatin1String("write")) {
        if (args.contains(QLatin1String("--as-nobody"))) {
            // The group has to change first: once the user is no longer root, the process may not
            // change its group. Both happen before the database is opened.
            if (setgid(65534) != 0 || setuid(65534) != 0)
                return 4;
        }
        if (const qsizetype at = args.indexOf(QLatin1String("--file-limit")); at > 0) {
            // By default this signal kills the process when a file grows past the limit. Ignored,
            // it lets the write fail with an error that the store can report.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlim_t limit = args.value(at + 1).toULongLong();
            const rlimit bounds{limit, limit};
            if (setrlimit(RLIMIT_FSIZE, &bounds) != 0)
                return 4;
        }
    } else {
        // Appends, so a log from an earlier run is kept. Without a log argument the path is empty,
        // the open fails and the process returns 2.
        g_log = ::open(args.value(3).toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (g_log < 0)
            return 2;
    }
    DatabaseService db(args[2]);
    // Waits until exec() is running, because QCoreApplication::exit() has no effect before that.
    // The captured locals stay valid, as main() does not return until the loop ends.
    QTimer::singleShot(0, [&] {
        // The returned tasks are dropped on purpose: a QCoro task carries on without its handle.
        // The three loops have no end of their own and run until the process is killed.
        if (mode == QLatin1String("enqueue"))
            enqueueLoop(&db);
        else if (mode == QLatin1String("sync"))
            syncLoop(&db);
        else if (mode == QLatin1String("sync-run"))
            syncRunLoop(&db, args.value(4));
        else
            writeUntilFailure(&db);
    });
    return app.exec();
}
