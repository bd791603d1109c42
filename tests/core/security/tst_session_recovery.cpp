// Never locked out: against the development back end with the single-session policy "refuse",
// an expired access token is renewed by the redirect and the splash screen, a sign-out the back
// end did not hear of is finished later, and a sign-in refused with session_taken ends this
// computer's own session of that account first. Each path ends signed in, and the store never
// goes empty while the back end still holds a session.
#include "core/router/app_router.h"
#include "core/security/auth_service.h"
#include "core/security/secure_storage_service.h"
#include "core/security/session_event_controller.h"
#include "core/utils/iso8601.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/api_service.h"
#include "devserver_process.h"
#include "features/auth/data/auth_providers.h"
#include "features/auth/domain/usecases/login_usecase.h"
#include "memory_secret_store.h"
#include "presentation/splash_controller.h"
#include "signed_in_registry.h"
#include "test_support.h"

#include <QJsonArray>
#include <QSignalSpy>

namespace {

using Key = SecureStorageService;

// What the server was asked, oldest first: "METHOD /path".
QStringList paths(DevServerProcess &server) {
    return server.requestLines();
}

} // namespace

class TestSessionRecovery : public QObject {
    Q_OBJECT

    struct Context : SignedInRegistry {
        using SignedInRegistry::SignedInRegistry;
        Result<AuthSession> login(const QString &user) {
            return TestSupport::finish(
                registry->read(loginUseCaseProvider)->call(AuthCredentials{user, QStringLiteral("demo1234")}),
                30000);
        }
        bool hasSession() const {
            return !secrets->values.value(Key::kAccessToken).isEmpty() &&
                   !secrets->values.value(Key::kRefreshToken).isEmpty();
        }
        bool hasPendingSignOut() const { return secrets->values.contains(Key::kPendingSignOut); }
        void signOut() {
            auto *screen = new QObject;
            AuthService *service = registry->read(authServiceProvider);
            TestSupport::finish(service->performLogout(QPointer<QObject>(screen)), 30000);
            delete screen;
        }
    };

    // A server of our own per case: sessions live in its memory, so no case sees another's.
    std::unique_ptr<DevServerProcess> startServer() {
        auto server = std::make_unique<DevServerProcess>();
        if (!server->start({QStringLiteral("--single-session-policy"), QStringLiteral("refuse")}))
            qWarning() << server->errorString();
        return server;
    }

private slots:
    // (a) The access token expired while away; the stored refresh token renews the session.
    void expiredTokenIsRenewed_data() {
        QTest::addColumn<QString>("by");
        QTest::addColumn<bool>("refreshWorks");
        QTest::addColumn<QString>("lands");
        QTest::newRow("redirect, renewed") << "redirect" << true << "/clients";
        QTest::newRow("splash, renewed") << "splash" << true << "/clients";
        QTest::newRow("redirect, refused") << "redirect" << false << "/login";
        QTest::newRow("splash, refused") << "splash" << false << "/login";
    }
    void expiredTokenIsRenewed() {
        QFETCH(QString, by);
        QFETCH(bool, refreshWorks);
        QFETCH(QString, lands);
        const auto server = startServer();
        Context c(server->baseUrl());
        // Tokens born expired: the stored expiry has passed as soon as the sign-in ends.
        QVERIFY(server->setTokenLifetime(0));
        QVERIFY(c.login(QStringLiteral("demo")).hasValue());
        QVERIFY(server->setTokenLifetime(3600));
        const QString expiredToken = c.secrets->values.value(Key::kAccessToken);
        const std::optional<QDateTime> expiry = TestSupport::finish(c.storage->getAccessTokenExpiry());
        QVERIFY(expiry && *expiry <= QDateTime::currentDateTime());
        if (!refreshWorks)
            c.secrets->values[Key::kRefreshToken] = QStringLiteral("not-a-token-the-server-issued");
        server->clearRequests();

        AppRouter *router = c.registry->read(routerProvider);
        if (by == QLatin1String("redirect")) {
            TestSupport::finish(router->navigate(QStringLiteral("/invoices"), AppRouter::Mode::Go), 30000);
        } else {
            TestSupport::finish(router->navigate(QStringLiteral("/splash"), AppRouter::Mode::Go), 30000);
            QCOMPARE(router->location(), QStringLiteral("/splash"));
            SplashController splash;
            TestSupport::finish(splash.checkAuthAsync(), 30000);
        }
        QTRY_VERIFY(!router->busy());
        QCOMPARE(router->location(), by == QLatin1String("redirect") && refreshWorks ? "/invoices" : lands);
        // One refresh, whoever asked.
        QCOMPARE(paths(*server).count(QStringLiteral("POST /v1/auth/refresh")), 1);
        if (refreshWorks) {
            QVERIFY(c.hasSession());
            QVERIFY(c.secrets->values.value(Key::kAccessToken) != expiredToken);
            // The renewed token is accepted.
            TestSupport::finish(c.registry->read(apiServiceProvider)->getClient(QStringLiteral("1001")),
                                30000);
        }
    }

    // (b) A sign-out whose back-end call fails signs out here and keeps the refresh token as a
    // pending sign-out; the back end hears of it at the next start or before the next sign-in.
    void failedSignOutIsFinishedLater_data() {
        QTest::addColumn<bool>("restart");
        QTest::newRow("at the next start") << true;
        QTest::newRow("before the next sign-in") << false;
    }
    void failedSignOutIsFinishedLater() {
        QFETCH(bool, restart);
        const auto server = startServer();
        Context c(server->baseUrl());
        QVERIFY(c.login(QStringLiteral("demo")).hasValue());
        AppRouter *router = c.registry->read(routerProvider);
        TestSupport::finish(router->navigate(QStringLiteral("/clients"), AppRouter::Mode::Go), 30000);
        QVERIFY(server->setFault(QJsonObject{{"path", "/v1/auth/logout"},
                                             {"status", 503},
                                             {"body", R"({"error":"unavailable"})"},
                                             {"times", 1}}));
        c.signOut();
        // Signed out here: no access token, no user data; the refresh token waits as a pending sign-out.
        QVERIFY(!c.secrets->values.contains(Key::kAccessToken));
        QVERIFY(!c.secrets->values.contains(Key::kUserData));
        QVERIFY(!c.secrets->values.contains(Key::kRefreshToken));
        QVERIFY(c.hasPendingSignOut());
        QVERIFY(!c.secrets->values.value(Key::kPendingSignOut).contains(QStringLiteral("demo1234")));
        QTRY_VERIFY(!router->busy());
        TestSupport::finish(router->navigate(QStringLiteral("/clients"), AppRouter::Mode::Go), 30000);
        QCOMPARE(router->location(), QStringLiteral("/login"));
        server->clearRequests();

        if (restart) {
            // What the application root does when it starts: a new client on the same store.
            ApiService next(c.storage.get(), c.events.get(), server->baseUrl());
            QVERIFY(TestSupport::finish(next.finishPendingSignOuts(), 30000));
            QCOMPARE(paths(*server), QStringList({"POST /v1/auth/refresh", "POST /v1/auth/logout"}));
            QVERIFY(!c.hasPendingSignOut());
        }
        QSignalSpy events(c.events.get(), &SessionEventController::changed);
        QVERIFY(c.login(QStringLiteral("demo")).hasValue());
        QVERIFY(c.hasSession());
        QVERIFY(!c.hasPendingSignOut());
        QCOMPARE(events.count(), 0);
        if (!restart)
            QCOMPARE(paths(*server),
                     QStringList({"POST /v1/auth/refresh", "POST /v1/auth/logout", "POST /v1/auth/login"}));
    }

    // (c) A sign-in refused with session_taken while this computer holds a session of that
    // account ends that session and tries once more.
    void refusedSignInEndsOwnSession_data() {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("identifier");
        QTest::newRow("stored refresh token, user name") << "stored"
                                                         << "demo2";
        QTest::newRow("stored refresh token, e-mail") << "stored"
                                                      << "DEMO2@tallyvane.test";
        QTest::newRow("pending sign-out still refused before the sign-in") << "pending"
                                                                           << "demo2";
    }
    void refusedSignInEndsOwnSession() {
        QFETCH(QString, held);
        QFETCH(QString, identifier);
        const auto server = startServer();
        Context c(server->baseUrl());
        QVERIFY(c.login(QStringLiteral("demo2")).hasValue());
        if (held == QLatin1String("stored")) {
            // Away for an hour and the renewal did not get through: the sign-in screen is shown
            // with the old session still in the store.
            c.secrets->values[Key::kAccessTokenExpiry] =
                Iso8601::format(QDateTime::currentDateTimeUtc().addSecs(-3600));
        } else {
            // The sign-out and the retry before the sign-in both meet a back end that is down.
            QVERIFY(
                server->setFault(QJsonObject{{"path", "/v1/auth/logout"}, {"status", 503}, {"times", 2}}));
            c.signOut();
            QVERIFY(c.hasPendingSignOut());
        }
        server->clearRequests();
        QSignalSpy events(c.events.get(), &SessionEventController::changed);
        const Result<AuthSession> result = c.login(identifier);
        QVERIFY2(result.hasValue(), qPrintable(result.isFailure() ? result.failure().message() : QString()));
        QVERIFY(c.hasSession());
        QVERIFY(!c.hasPendingSignOut());
        QCOMPARE(events.count(), 0); // the first refusal shows nothing
        const QStringList seen = paths(*server);
        QCOMPARE(seen.count(QStringLiteral("POST /v1/auth/login")), 2);
        QCOMPARE(seen.last(), QStringLiteral("POST /v1/auth/login"));
        const qsizetype signedOut = seen.lastIndexOf(QStringLiteral("POST /v1/auth/logout"));
        QVERIFY(signedOut > seen.indexOf(QStringLiteral("POST /v1/auth/login")));
        // The session now held is ours: it answers.
        TestSupport::finish(c.registry->read(apiServiceProvider)->getClient(QStringLiteral("1001")), 30000);
    }

    // A session held elsewhere is still refused, once: the message, the event, and a store that
    // keeps nothing of a session it does not have.
    void sessionOfAnotherComputerIsRefusedOnce() {
        const auto server = startServer();
        {
            Context elsewhere(server->baseUrl());
            QVERIFY(elsewhere.login(QStringLiteral("demo")).hasValue());
        }
        Context c(server->baseUrl());
        server->clearRequests();
        QSignalSpy events(c.events.get(), &SessionEventController::changed);
        const Result<AuthSession> result = c.login(QStringLiteral("demo"));
        QVERIFY(result.isFailure());
        QCOMPARE(result.failure().kindName(), QStringLiteral("sessionTaken"));
        QCOMPARE(events.count(), 1);
        QCOMPARE(paths(*server), QStringList({"POST /v1/auth/login"}));
        QVERIFY(c.secrets->values.isEmpty());
    }

    // A pending sign-out the back end no longer knows leaves the store; one it cannot reach stays.
    void pendingSignOutOutcomes_data() {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<bool>("stays");
        QTest::newRow("unknown token") << QJsonObject() << false;
        QTest::newRow("back end down")
            << QJsonObject{{"path", "/v1/auth/refresh"}, {"status", 503}, {"times", 1}} << true;
    }
    void pendingSignOutOutcomes() {
        QFETCH(QJsonObject, fault);
        QFETCH(bool, stays);
        const auto server = startServer();
        Context c(server->baseUrl());
        c.secrets->values[Key::kPendingSignOut] =
            R"([{"refresh_token":"unknown","username":"demo","email":""}])";
        if (!fault.isEmpty())
            QVERIFY(server->setFault(fault));
        ApiService *api = c.registry->read(apiServiceProvider);
        QCOMPARE(TestSupport::finish(api->finishPendingSignOuts(), 30000), !stays);
        QCOMPARE(c.hasPendingSignOut(), stays);
    }
};

TALLYVANE_TEST_MAIN(TestSessionRecovery)
#include "tst_session_recovery.moc"
