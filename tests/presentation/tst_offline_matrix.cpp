// 200 invoices and payments typed through the editors by a child process (offline_driver) while
// the development back end refuses, cannot be reached, answers slowly, drops the answer after
// committing, cuts it mid-body or stops while a record is saved; the child is killed (SIGKILL) at random
// points of saving and of syncing and started again on the same database. At the end the back end holds each
// record exactly once, as typed, and nothing is pending.
//
// The seed is printed; TALLYVANE_MATRIX_SEED reproduces a run, TALLYVANE_MATRIX_RECORDS changes
// the count (docs/testing.md).
#include "core/utils/iso8601.h"
#include "core/utils/number_text.h"
#include "data/services/database_service.h"
#include "offline_records.h"
#include "signed_in_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>

namespace {

enum class Weather { fine, refused, unreachable, slow, dropAfterCommit, cutMidBody, stopsMidway };

const char *nameOf(Weather w) {
    switch (w) {
    case Weather::fine:
        return "fine";
    case Weather::refused:
        return "refused";
    case Weather::unreachable:
        return "unreachable";
    case Weather::slow:
        return "slow";
    case Weather::dropAfterCommit:
        return "drop after commit";
    case Weather::cutMidBody:
        return "cut mid-body";
    case Weather::stopsMidway:
        return "the back end stops while saving";
    }
    return "";
}

// What the test knows of a record from what the driver printed.
enum class Known { untyped, uncertain, saved, warned };

quint32 seedFromEnvironment() {
    bool ok = false;
    const quint32 seed = qEnvironmentVariable("TALLYVANE_MATRIX_SEED").toUInt(&ok);
    return ok ? seed : QRandomGenerator::system()->generate() % 1000000;
}

} // namespace

class TestOfflineMatrix : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    DevServerProcess m_server;
    int m_port = 0;
    QString m_url;
    QString m_account; // the signed-in account's id: the books of the queue and the kept lists
    std::unique_ptr<SignedInRegistry> m_signedIn;
    std::unique_ptr<DatabaseService> m_database;
    quint32 m_seed = 0;
    int m_count = 200;
    QRandomGenerator m_random;
    QList<Known> m_known;
    int m_kills = 0;
    QSet<QByteArray> m_keptOnce;
    QStringList m_problems;
    bool m_verbose = qEnvironmentVariableIsSet("TALLYVANE_MATRIX_VERBOSE");

    QString dbPath() const { return m_dir.filePath(QStringLiteral("tallyvane.db")); }
    QString tokensPath() const { return m_dir.filePath(QStringLiteral("tokens.json")); }

    bool startServer() {
        QStringList args{"--db", m_dir.filePath("server.db"), "--single-session-policy", "replace"};
        if (m_port != 0)
            args << "--port" << QString::number(m_port);
        if (!m_server.start(args))
            return false;
        m_port = m_server.port();
        m_url = m_server.baseUrl(); // also while it is stopped
        return true;
    }

    // A sign-in shared with the driver through a file (a restarted back end forgets sessions).
    bool signIn() {
        ApiService *api = m_signedIn->registry->read(apiServiceProvider);
        const QJsonObject answer =
            TestSupport::finish(api->login(QStringLiteral("demo"), QStringLiteral("demo1234")));
        const QDateTime expiry =
            QDateTime::currentDateTimeUtc().addSecs(answer.value(QStringLiteral("expires_in")).toInt(3600));
        TestSupport::finish(m_signedIn->storage->saveAccessToken(answer.value("access_token").toString()));
        TestSupport::finish(m_signedIn->storage->saveRefreshToken(answer.value("refresh_token").toString()));
        TestSupport::finish(m_signedIn->storage->saveAccessTokenExpiry(expiry));
        QSaveFile file(tokensPath());
        if (!file.open(QIODevice::WriteOnly))
            return false;
        const QJsonObject tokens{{"access_token", answer.value("access_token")},
                                 {"refresh_token", answer.value("refresh_token")},
                                 {"expires_at", Iso8601::format(expiry)},
                                 {"user", answer.value("user")}};
        m_account = NumberText::jsonText(answer.value("user").toObject().value("id")).value_or(QString());
        file.write(QJsonDocument(tokens).toJson());
        return file.commit();
    }

    void setWeather(Weather weather) {
        for (const char *path : {"/v1/invoices", "/v1/payments", "/v1/sync"}) {
            QJsonObject fault{{"path", path}, {"exact", true}, {"method", "POST"}};
            switch (weather) {
            case Weather::refused:
                fault["status"] = QList<int>{400, 500, 503}.at(int(m_random.bounded(3)));
                break;
            case Weather::slow:
                fault["delay_ms"] = 50 + int(m_random.bounded(400));
                break;
            case Weather::dropAfterCommit:
                fault["commit_then_drop"] = true;
                fault["times"] = 1 + int(m_random.bounded(3));
                break;
            case Weather::cutMidBody:
                fault["commit_then_truncate"] = 5 + int(m_random.bounded(40));
                fault["times"] = 1 + int(m_random.bounded(3));
                break;
            case Weather::fine:
            case Weather::unreachable:
            case Weather::stopsMidway:
                continue;
            }
            QVERIFY(m_server.setFault(fault));
        }
    }

    // Runs the driver; with `killAfter` > 0 it is killed (SIGKILL) a random moment after its
    // killAfter-th line, with `stopAfter` > 0 the back end is killed after that line. False when
    // the driver was killed.
    bool drive(const QStringList &args, int killAfter, int stopAfter = 0) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        int lines = 0;
        bool killed = false;
        QTimer killer;
        killer.setSingleShot(true);
        QObject::connect(&killer, &QTimer::timeout, [&] {
            if (child.state() == QProcess::Running) {
                ::kill(pid_t(child.processId()), SIGKILL);
                killed = true;
            }
        });
        QObject::connect(&child, &QProcess::readyReadStandardOutput, [&] {
            while (child.canReadLine()) {
                const QByteArray line = child.readLine().trimmed();
                if (m_verbose)
                    qInfo("driver: %s", line.constData());
                const QList<QByteArray> words = line.split(' ');
                ++lines;
                if (killAfter > 0 && lines == killAfter && !killed)
                    killer.start(int(m_random.bounded(12)));
                if (stopAfter > 0 && lines == stopAfter)
                    m_server.stop();
                if (words.size() == 4 && words[0] == "list") {
                    // Once a list was loaded whole, it is kept: a later load that cannot reach
                    // the back end shows its rows, whatever kill came in between.
                    if (words[2] == "online")
                        m_keptOnce.insert(words[1]);
                    else if (m_keptOnce.contains(words[1]) && (words[2] != "kept" || words[3].toInt() == 0))
                        m_problems << QStringLiteral("the %1 list lost its kept rows: %2")
                                          .arg(QString::fromLatin1(words[1]), QString::fromLatin1(line));
                    continue;
                }
                if (words.size() < 2)
                    continue;
                const int index = words[1].toInt();
                if (words[0] == "saving" && m_known[index] == Known::untyped)
                    m_known[index] = Known::uncertain;
                else if (words[0] == "saved")
                    m_known[index] = Known::saved;
                else if (words[0] == "warned")
                    m_known[index] = stopAfter > 0 ? Known::uncertain : Known::warned;
                else if (words[0] == "refused")
                    m_known[index] = Known::untyped; // nothing kept, nothing made: typed again later
            }
        });
        QSignalSpy ended(&child, &QProcess::finished);
        child.start(QStringLiteral(OFFLINE_DRIVER), QStringList{dbPath(), m_url, tokensPath()} + args);
        if (!child.waitForStarted(10000)) {
            qWarning("the driver did not start");
            return false;
        }
        if (!ended.wait(60000)) {
            ::kill(pid_t(child.processId()), SIGKILL);
            ended.wait(5000);
            qWarning("the driver took over a minute");
            return false;
        }
        if (killed) {
            ++m_kills;
            return false;
        }
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            qWarning("the driver ended with %d", child.exitCode());
            return false;
        }
        return true;
    }

    QStringList makeArgs(const QList<int> &indexes) {
        QStringList texts;
        for (int i : indexes)
            texts << QString::number(i);
        return {"make", QString::number(m_seed), texts.join(',')};
    }

    // The records of the run the back end holds, by marker, over every page of both lists.
    QHash<QString, QList<QJsonObject>> held() {
        QHash<QString, QList<QJsonObject>> found;
        ApiService *api = m_signedIn->registry->read(apiServiceProvider);
        const QString prefix = QStringLiteral("fm-%1-").arg(m_seed);
        for (const bool invoices : {true, false}) {
            for (int page = 1; page < 100; ++page) {
                const QJsonArray records =
                    TestSupport::finish(invoices ? api->getInvoices(page) : api->getPayments(page));
                for (const QJsonValue &record : records) {
                    const QString marker = record[invoices ? "notes" : "reference"].toString();
                    if (marker.startsWith(prefix))
                        found[marker] << record.toObject();
                }
                if (records.size() < ApiService::kPageLimit)
                    break;
            }
        }
        return found;
    }

    qsizetype pending() { return TestSupport::finish(m_database->getPendingCachedTransactions()).size(); }

private slots:
    void initTestCase() {
        m_seed = seedFromEnvironment();
        m_count = qEnvironmentVariableIntValue("TALLYVANE_MATRIX_RECORDS");
        if (m_count <= 0)
            m_count = 200;
        m_random.seed(m_seed);
        qInfo("seed %u (TALLYVANE_MATRIX_SEED=%u reproduces this run), %d records", m_seed, m_seed, m_count);
        QVERIFY2(startServer(), qPrintable(m_server.errorString()));
        m_signedIn = std::make_unique<SignedInRegistry>(m_server.baseUrl());
        QVERIFY(signIn());
        m_known = QList<Known>(m_count, Known::untyped);
    }

    void everyRecordOnceWhateverHappens() {
        // Rounds in random weather until every record was typed at least once.
        int round = 0;
        for (;; ++round) {
            QList<int> next;
            const int size = 1 + int(m_random.bounded(14));
            for (int i = 0; i < m_count && next.size() < size; ++i) {
                if (m_known[i] == Known::untyped)
                    next << i;
            }
            if (next.isEmpty())
                break;
            QVERIFY2(round < 10 * m_count, "the rounds do not end");
            const Weather weather = Weather(m_random.bounded(7));
            if (weather == Weather::unreachable)
                m_server.stop();
            else
                setWeather(weather);
            const bool killSaving = m_random.bounded(100) < 50;
            qInfo("round %d: %s, %lld records%s", round, nameOf(weather), qlonglong(next.size()),
                  killSaving ? ", killed while saving" : "");
            const int savingLines = int(next.size()) * 2 + 1;
            drive(makeArgs(next), killSaving ? 1 + int(m_random.bounded(savingLines)) : 0,
                  weather == Weather::stopsMidway ? 1 + int(m_random.bounded(savingLines)) : 0);
            // Syncing in the same weather, sometimes killed in flight.
            const bool killSyncing = m_random.bounded(100) < 50;
            drive({"sync"}, killSyncing ? 1 : 0);
            if (weather == Weather::unreachable || weather == Weather::stopsMidway) {
                if (weather == Weather::stopsMidway)
                    m_server.stop(); // when the driver ended before the moment came
                QVERIFY2(startServer(), qPrintable(m_server.errorString()));
                QVERIFY(signIn());
            } else {
                QVERIFY(m_server.clearFaults());
            }
        }
        qInfo("%d rounds, %d kills", round, m_kills);
        QVERIFY2(m_problems.isEmpty(), qPrintable(m_problems.join('\n')));

        // Fine weather: the queue drains, and the restarted client carries on where it was.
        m_database = std::make_unique<DatabaseService>(dbPath());
        for (int run = 0; run < 3 && pending() > 0; ++run)
            QVERIFY(drive({"sync"}, 0));
        for (const SyncQueueEntry &entry : TestSupport::finish(m_database->getPendingCachedTransactions()))
            qWarning("still pending: %s %s for %s, %s", qPrintable(entry.operation),
                     qPrintable(entry.recordId), qPrintable(entry.server), qPrintable(entry.account));
        QCOMPARE(pending(), 0);

        // A record typed when the driver was killed, or said to be perhaps saved when the back
        // end stopped under it, may not exist: the user, seeing it missing from the list, types
        // it again. A record the editor said was saved is never typed again.
        QHash<QString, QList<QJsonObject>> records = held();
        QList<int> again;
        for (int i = 0; i < m_count; ++i) {
            const QString marker = OfflineRecords::typed(m_seed, i).marker;
            if (records.value(marker).isEmpty()) {
                QVERIFY2(
                    m_known[i] == Known::uncertain,
                    qPrintable(QStringLiteral("lost: %1, which the editor said %2")
                                   .arg(marker, m_known[i] == Known::saved ? "was saved" : "may be saved")));
                again << i;
            }
        }
        qInfo("%lld records typed again: not kept, not made when the driver was killed",
              qlonglong(again.size()));
        if (!again.isEmpty()) {
            QVERIFY(drive(makeArgs(again), 0));
            QVERIFY(drive({"sync"}, 0));
            records = held();
        }
        // The last load keeps every record.
        QVERIFY(drive({"sync"}, 0));
        QCOMPARE(pending(), 0);
        QVERIFY2(m_problems.isEmpty(), qPrintable(m_problems.join('\n')));

        // The kept lists of the last load hold each record once too.
        QHash<QString, int> kept;
        const QueueOwner owner{m_url + QStringLiteral("/v1"), m_account};
        for (const char *list : {"invoices", "payments"}) {
            const std::optional<KeptList> rows =
                TestSupport::finish(m_database->keptList(owner, QString::fromLatin1(list)));
            QVERIFY2(rows, list);
            for (const QString &row : rows->rows) {
                const QJsonObject record = QJsonDocument::fromJson(row.toUtf8()).object();
                const QString marker =
                    record[QLatin1String(list) == QLatin1String("invoices") ? "notes" : "reference"]
                        .toString();
                if (marker.startsWith(QStringLiteral("fm-%1-").arg(m_seed)))
                    ++kept[marker];
            }
        }
        QCOMPARE(kept.size(), qsizetype(m_count));
        for (auto it = kept.cbegin(); it != kept.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key()));

        // Each record once, as typed.
        QCOMPARE(records.size(), qsizetype(m_count));
        const QList<CustomerModel> customers = OfflineRecords::customers();
        const QList<ItemModel> catalogue = OfflineRecords::catalogue();
        for (int i = 0; i < m_count; ++i) {
            const OfflineRecords::Typed t = OfflineRecords::typed(m_seed, i);
            const QList<QJsonObject> copies = records.value(t.marker);
            QVERIFY2(copies.size() == 1,
                     qPrintable(QStringLiteral("%1 held %2 times").arg(t.marker).arg(copies.size())));
            const QJsonObject r = copies.first();
            QCOMPARE(r["customer_name"].toString(), customers.at(t.customer).custName());
            if (t.invoice) {
                QVERIFY2(r.contains("invoice_number"), qPrintable(t.marker));
                QVERIFY2(!r["invoice_number"].toString().startsWith(QLatin1String("OFF-")),
                         qPrintable(t.marker));
                QCOMPARE(r["status"].toString(), QStringLiteral("draft"));
                const QJsonArray items = r["items"].toArray();
                QCOMPARE(items.size(), 1);
                const ItemModel &item = catalogue.at(t.item);
                QCOMPARE(items[0]["description"].toString(), item.itmName());
                QCOMPARE(items[0]["quantity"].toInt(), t.quantity);
                QCOMPARE(items[0]["unit_price"].toDouble(), item.itmPrice());
                QCOMPARE(r["subtotal"].toDouble(), item.itmPrice() * t.quantity);
            } else {
                QVERIFY2(r.contains("payment_number"), qPrintable(t.marker));
                QVERIFY2(!r["payment_number"].toString().startsWith(QLatin1String("OFF-")),
                         qPrintable(t.marker));
                QCOMPARE(r["type"].toString(), QStringLiteral("received"));
                QCOMPARE(r["payment_method"].toString(), t.method);
                QCOMPARE(r["amount"].toDouble(), double(t.amount));
            }
        }
    }

    void cleanupTestCase() {
        m_database.reset();
        m_signedIn.reset();
    }
};

TALLYVANE_TEST_MAIN(TestOfflineMatrix)
#include "tst_offline_matrix.moc"
