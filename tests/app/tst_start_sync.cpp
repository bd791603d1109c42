// A start after the program was killed with entries in the queue (a run cut short, records kept
// offline): once the signed-in window shows, one run sends them, without waiting for the
// periodic run. With nothing pending no run goes out.
#include "app_window.h"
#include "data/services/database_service.h"
#include "devserver_process.h"
#include "signed_in_registry.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

class TestStartSync : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    QTemporaryDir m_home;

    int syncs() {
        int count = 0;
        for (const QJsonValue &request : m_server.requests())
            count += request["method"] == "POST" && request["path"] == "/v1/sync";
        return count;
    }

private slots:
    void initTestCase() {
        // The application's own database, made on first use, in a home of this test alone.
        QVERIFY(m_home.isValid());
        qputenv("HOME", QFile::encodeName(m_home.path()));
        QVERIFY2(m_server.start({QStringLiteral("--single-session-policy"), QStringLiteral("replace")}),
                 qPrintable(m_server.errorString()));
    }

    void nothingPendingSendsNothing() {
        QVERIFY(m_server.clearRequests());
        TestSupport::Running r(m_server.baseUrl(), "demo");
        QTRY_COMPARE(r.location(), QStringLiteral("/clients"));
        // The clients list has loaded: the start is over.
        QTRY_VERIFY(m_server.requestLines().contains(QStringLiteral("GET /v1/clients")));
        QCOMPARE(syncs(), 0);
    }

    void pendingEntriesGoOutAtTheStart() {
        // What the killed program left: two creates of this account at this back end.
        SignedInRegistry session(m_server.baseUrl());
        const QJsonObject answer =
            TestSupport::finish(session.registry->read(apiServiceProvider)
                                    ->login(QStringLiteral("demo"), QStringLiteral("demo1234")));
        const QueueOwner owner{m_server.baseUrl() + QStringLiteral("/v1"),
                               answer["user"].toObject()["id"].toString()};
        QVERIFY(!owner.account.isEmpty());
        const QString payment =
            QStringLiteral(R"({"id":"%1","type":"received","amount":5.0,)"
                           R"("date":"2026-01-15T10:00:00.000Z","payment_method":"cash"})");
        for (const char *id : {"start-sync-1", "start-sync-2"})
            TestSupport::finish(DatabaseService::instance()->addToSyncQueue(
                QStringLiteral("create"), QStringLiteral("payments"), QString::fromLatin1(id),
                payment.arg(QString::fromLatin1(id)), owner));
        QCOMPARE(TestSupport::finish(DatabaseService::instance()->pendingCount(owner)), 2);
        QVERIFY(m_server.clearRequests());

        TestSupport::Running r(m_server.baseUrl(), "demo");
        QTRY_COMPARE(r.location(), QStringLiteral("/clients"));
        QTRY_COMPARE(TestSupport::finish(DatabaseService::instance()->pendingCount(owner)), 0);
        QCOMPARE(syncs(), 1);
        for (const char *id : {"start-sync-1", "start-sync-2"})
            QCOMPARE(TestSupport::finish(r.api->getPayment(QString::fromLatin1(id)))["id"].toString(),
                     QString::fromLatin1(id));
    }
};

TALLYVANE_TEST_MAIN(TestStartSync)
#include "tst_start_sync.moc"
