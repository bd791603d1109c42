// The session against the development back end: each back end's session stays its own across
// starts at other addresses, a sign-in whose tokens cannot be kept is ended at the back end, the
// clients of one process share one refresh, and a refused refresh ends on the sign-in screen.
#include "app_window.h"
#include "core/localization/app_localizations.h"
#include "core/security/token_server_binding.h"
#include "core/theme/app_theme.h"
#include "devserver_process.h"
#include "features/auth/data/auth_providers.h"
#include "features/auth/domain/usecases/login_usecase.h"
#include "features/auth/presentation/auth_wording.h"
#include "presentation/transient_messenger.h"
#include "signed_in_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

namespace {

using Key = SecureStorageService;

// What the server was asked, oldest first: "METHOD /path".
QStringList paths(DevServerProcess &server) {
    return server.requestLines();
}

// The Authorization fingerprints the server received.
QStringList authorizations(DevServerProcess &server) {
    QStringList out;
    for (const QJsonValue &r : server.requests())
        out << r[QStringLiteral("authorization")].toString();
    return out;
}

// Whether the back end answered matters to the caller, not to the test runner. The call is
// already under way when it arrives here.
QCoro::Task<bool> answered(QCoro::Task<QJsonArray> call) {
    try {
        co_await std::move(call);
    } catch (...) {
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> askForClients(ApiService *api) {
    return answered(api->getClients());
}

// Two requests of two clients at once; true when both were answered.
QCoro::Task<bool> bothAtOnce(ApiService *first, ApiService *second) {
    QCoro::Task<bool> a = askForClients(first);
    QCoro::Task<bool> b = answered(second->getInvoices());
    const bool one = co_await std::move(a);
    const bool two = co_await std::move(b);
    co_return one &&two;
}

// One start of the program at `baseUrl`, on the given stores, as main() starts it.
struct Start {
    std::shared_ptr<ApiService> api;
    std::unique_ptr<ProviderRegistry> registry = std::make_unique<ProviderRegistry>();
    std::unique_ptr<TallyvaneApp> app;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QStringList locations;
    Start(std::shared_ptr<SecureStorageService> storage, std::shared_ptr<MemoryPreferenceStore> preferences,
          std::shared_ptr<SessionEventController> events, const QString &baseUrl)
        : api(std::make_shared<ApiService>(storage.get(), events.get(), baseUrl)) {
        registry->overrideWith(secureStorageProvider, storage);
        registry->overrideWith(sessionEventControllerProvider, events);
        registry->overrideWith(apiServiceProvider, api);
        registry->overrideWith(preferenceStoreProvider, std::shared_ptr<PreferenceStore>(preferences));
        app = std::make_unique<TallyvaneApp>(*registry);
        QObject::connect(app->router(), &AppRouter::navigated, app.get(),
                         [this] { locations.append(app->router()->location()); });
        engine = app->createWindow({.bindSessionToServer = true});
    }
    ~Start() {
        QTRY_VERIFY_WITH_TIMEOUT(!app->router()->busy(), 5000);
        engine.reset();
        app.reset();
        registry.reset();
    }
};

} // namespace

class TestSessionIntegrity : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { AppLocalizations::instance()->setLanguage(QStringLiteral("ar")); }

    // A start at B neither reads, sends nor erases A's session; back at A it is found signed in,
    // or its pending sign-out is finished there.
    void sessionStaysWithItsBackEnd_data() {
        QTest::addColumn<bool>("pendingSignOut");
        QTest::newRow("signed in at A") << false;
        QTest::newRow("sign-out of A still due") << true;
    }
    void sessionStaysWithItsBackEnd() {
        QFETCH(bool, pendingSignOut);
        DevServerProcess a;
        DevServerProcess b;
        QVERIFY2(a.start(), qPrintable(a.errorString()));
        QVERIFY2(b.start(), qPrintable(b.errorString()));
        auto *secrets = new MemorySecretStore;
        auto storage = std::make_shared<SecureStorageService>(std::unique_ptr<SecretStore>(secrets));
        auto preferences = std::make_shared<MemoryPreferenceStore>();
        auto events = std::make_shared<SessionEventController>();
        TestSupport::keepForTheRun(storage);
        TestSupport::keepForTheRun(preferences);
        TestSupport::keepForTheRun(events);

        QString access;
        QString refresh;
        {
            Start first(storage, preferences, events, a.baseUrl());
            QTRY_COMPARE_WITH_TIMEOUT(first.app->router()->location(), QStringLiteral("/login"), 15000);
            AuthRepositoryImpl repository(first.api.get(), storage.get());
            const Result<AuthSession> session = TestSupport::finish(
                repository.login(AuthCredentials{QStringLiteral("demo"), QStringLiteral("demo1234")}), 15000);
            QVERIFY(session.hasValue());
            access = session.value().accessToken;
            refresh = session.value().refreshToken;
            if (pendingSignOut) // signed out here while the back end could not hear of it
                TestSupport::finish(storage->keepForSignOut());
        }
        const QMap<QString, QString> before = secrets->values;
        QVERIFY(b.clearRequests());
        {
            Start moved(storage, preferences, events, b.baseUrl());
            QTRY_COMPARE_WITH_TIMEOUT(moved.app->router()->location(), QStringLiteral("/login"), 15000);
            QVERIFY(!moved.locations.contains(QStringLiteral("/clients")));
            (void)TestSupport::finish(askForClients(moved.api.get()), 15000);
        }
        // Nothing of A's was erased or changed, and B never saw A's tokens.
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QCOMPARE(secrets->values.value(it.key()), it.value());
        const QStringList atB = authorizations(b);
        QVERIFY(!atB.isEmpty());
        QVERIFY(!atB.contains(DevServerProcess::fingerprint(QStringLiteral("Bearer ") + access)));
        const QString refreshSeen = DevServerProcess::fingerprint(refresh);
        for (const QJsonValue &r : b.requests())
            QVERIFY(!QJsonDocument(r.toObject()).toJson().contains(refreshSeen.toUtf8()));
        QVERIFY(a.clearRequests());
        {
            Start back(storage, preferences, events, a.baseUrl());
            const QString lands = pendingSignOut ? QStringLiteral("/login") : QStringLiteral("/clients");
            QTRY_COMPARE_WITH_TIMEOUT(back.app->router()->location(), lands, 15000);
            if (pendingSignOut) {
                QTRY_COMPARE_WITH_TIMEOUT(
                    paths(a), QStringList({"POST /v1/auth/refresh", "POST /v1/auth/logout"}), 15000);
                QTRY_VERIFY(!secrets->values.contains(storage->keyName(Key::kPendingSignOut)));
                // The session is gone at A: a new sign-in there is not refused.
                AuthRepositoryImpl repository(back.api.get(), storage.get());
                QVERIFY(TestSupport::finish(repository.login(AuthCredentials{QStringLiteral("demo"),
                                                                             QStringLiteral("demo1234")}),
                                            15000)
                            .hasValue());
            } else {
                QVERIFY(!paths(a).contains(QStringLiteral("POST /v1/auth/login")));
                QCOMPARE(TestSupport::finish(storage->getAccessToken()).value_or(QString()), access);
            }
        }
    }

    // A secret store that cannot be read stops the start on the splash screen with its message;
    // nothing reaches the back end until a retry finds the store readable.
    void unreadableStoreStopsTheStart_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("Arabic") << "ar";
        QTest::newRow("English") << "en";
    }
    void unreadableStoreStopsTheStart() {
        QFETCH(QString, language);
        AppLocalizations::instance()->setLanguage(language);
        DevServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        auto *secrets = new MemorySecretStore;
        auto storage = std::make_shared<SecureStorageService>(std::unique_ptr<SecretStore>(secrets));
        auto preferences = std::make_shared<MemoryPreferenceStore>();
        auto events = std::make_shared<SessionEventController>();
        TestSupport::keepForTheRun(storage);
        TestSupport::keepForTheRun(preferences);
        TestSupport::keepForTheRun(events);
        secrets->failReads = true;
        QVERIFY(server.clearRequests());
        Start blocked(storage, preferences, events, server.baseUrl());
        QTRY_VERIFY_WITH_TIMEOUT(blocked.app->startBlocked(), 15000);
        auto *window = qobject_cast<QQuickWindow *>(blocked.engine->rootObjects().value(0));
        QTRY_VERIFY_WITH_TIMEOUT(findVisibleItem(window->contentItem(), "startBlockedMessage"), 15000);
        QCOMPARE(
            findVisibleItem(window->contentItem(), "startBlockedMessage")->property("text").toString(),
            AppLocalizations::lookup(language, QStringLiteral("keyring_start_blocked")).value_or(QString()));
        QCOMPARE(blocked.app->router()->location(), QStringLiteral("/splash"));
        // The retry button stands out from the splash colour, which is also the button fill.
        QQuickItem *retry = findVisibleItem(window->contentItem(), "startRetryButton");
        QVERIFY(retry);
        const QObject *outline = qvariant_cast<QObject *>(
            qvariant_cast<QQuickItem *>(retry->property("background"))->property("border"));
        QVERIFY(outline && outline->property("width").toReal() > 0);
        QCOMPARE(outline->property("color").value<QColor>(), AppTheme::instance()->onSplash());
        QVERIFY(server.requests().isEmpty());
        secrets->failReads = false;
        blocked.app->retryStart();
        QTRY_COMPARE_WITH_TIMEOUT(blocked.app->router()->location(), QStringLiteral("/login"), 15000);
        QVERIFY(!blocked.app->startBlocked());
    }

    // The back end accepts the sign-in, the store refuses the tokens: the session is ended at the
    // back end with the tokens in hand, and the screen says to unlock the keyring.
    void unkeptSignInIsEnded_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("Arabic") << "ar";
        QTest::newRow("English") << "en";
    }
    void unkeptSignInIsEnded() {
        QFETCH(QString, language);
        AppLocalizations::instance()->setLanguage(language);
        DevServerProcess server;
        QVERIFY2(server.start({QStringLiteral("--single-session-policy"), QStringLiteral("refuse")}),
                 qPrintable(server.errorString()));
        SignedInRegistry locked(server.baseUrl());
        locked.secrets->failWrites = true;
        const Result<AuthSession> refused = TestSupport::finish(
            locked.registry->read(loginUseCaseProvider)
                ->call(AuthCredentials{QStringLiteral("demo"), QStringLiteral("demo1234")}),
            30000);
        QVERIFY(refused.isFailure());
        const QString shown =
            AuthWording::messageFromFailure(refused.failure(), AppLocalizations::instance());
        QCOMPARE(shown,
                 AppLocalizations::lookup(language, QStringLiteral("keyring_locked")).value_or(QString()));
        QCOMPARE(paths(server), QStringList({"POST /v1/auth/login", "POST /v1/auth/logout"}));
        QVERIFY(locked.secrets->values.isEmpty());

        // No live session of that sign-in is left to refuse the next one.
        SignedInRegistry unlocked(server.baseUrl());
        const Result<AuthSession> next = TestSupport::finish(
            unlocked.registry->read(loginUseCaseProvider)
                ->call(AuthCredentials{QStringLiteral("demo"), QStringLiteral("demo1234")}),
            30000);
        QVERIFY2(next.hasValue(), qPrintable(next.isFailure() ? next.failure().toString() : QString()));
    }

    // Two screens' clients that need a new access token at the same moment send one refresh.
    void oneRefreshForTheProcess_data() {
        QTest::addColumn<bool>("answered401");
        QTest::newRow("expiring token, before sending") << false;
        QTest::newRow("401 answers") << true;
    }
    void oneRefreshForTheProcess() {
        QFETCH(bool, answered401);
        DevServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        SignedInRegistry c(server.baseUrl());
        if (!answered401)
            QVERIFY(server.setTokenLifetime(0)); // born expired: both request steps refresh
        c.signIn();
        QVERIFY(server.setTokenLifetime(3600));
        if (answered401) // not a token the client can judge: the back end's 401 says so
            c.secrets->values[Key::kAccessToken] = QStringLiteral("stale");
        // The refresh takes a while, so the second client asks while it runs.
        QVERIFY(server.setFault(QJsonObject{{"path", "/v1/auth/refresh"}, {"delay_ms", 300}, {"times", 1}}));
        QVERIFY(server.clearRequests());
        QSignalSpy events(c.events.get(), &SessionEventController::changed);
        ApiService first(c.storage.get(), c.events.get(), server.baseUrl());
        ApiService second(c.storage.get(), c.events.get(), server.baseUrl());
        QVERIFY(TestSupport::finish(bothAtOnce(&first, &second), 30000));
        QCOMPARE(paths(server).count(QStringLiteral("POST /v1/auth/refresh")), 1);
        QCOMPARE(events.count(), 0);
        // The session lives on with the one rotation.
        QVERIFY(TestSupport::finish(askForClients(&first), 30000));
    }

    // A refresh the back end refuses ends the session and shows the sign-in screen with its
    // message; one that does not get through keeps the session.
    void refusedRefreshLandsOnSignIn_data() {
        QTest::addColumn<bool>("refused");
        QTest::newRow("refused") << true;
        QTest::newRow("no answer") << false;
    }
    void refusedRefreshLandsOnSignIn() {
        QFETCH(bool, refused);
        AppLocalizations::instance()->setLanguage(QStringLiteral("en"));
        DevServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        Running r(server.baseUrl(), QStringLiteral("demo"));
        QTRY_COMPARE_WITH_TIMEOUT(r.location(), QStringLiteral("/clients"), 15000);
        QTRY_VERIFY(!r.app->router()->busy());
        r.store->values[Key::kAccessToken] = QStringLiteral("stale");
        if (refused)
            r.store->values[Key::kRefreshToken] = QStringLiteral("not-a-token-the-server-issued");
        else
            QVERIFY(server.setFault(QJsonObject{{"path", "/v1/auth/refresh"}, {"drop", true}}));
        const QString refreshToken = r.store->values.value(Key::kRefreshToken);
        QSignalSpy shown(TransientMessenger::instance(), &TransientMessenger::showRequested);
        QVERIFY(!TestSupport::finish(askForClients(r.api.get()), 30000));
        QVERIFY(server.clearFaults());
        if (refused) {
            QTRY_COMPARE(r.location(), QStringLiteral("/login"));
            QTRY_VERIFY(!shown.isEmpty());
            QCOMPARE(shown.last().at(0).toString(),
                     QStringLiteral("Your session has ended. Please sign in again."));
            QVERIFY(!r.store->values.contains(Key::kAccessToken));
            QVERIFY(!r.store->values.contains(Key::kRefreshToken));
        } else {
            // Nothing to wait for: one turn of the event loop lets a wrongly raised session event
            // arrive before the session is checked.
            QTest::qWait(0);
            QCOMPARE(r.location(), QStringLiteral("/clients"));
            QVERIFY(shown.isEmpty());
            QCOMPARE(r.store->values.value(Key::kRefreshToken), refreshToken);
        }
    }
};

TALLYVANE_TEST_MAIN(TestSessionIntegrity)
#include "tst_session_integrity.moc"
