// The sign-in flow against the development back end: the repository's storing of the session,
// every failure kind worded for the screen, the records' textual forms, and sign-out with the
// back end up, down, and from a screen closed meanwhile.
#include "core/localization/app_localizations.h"
#include "core/router/app_router.h"
#include "core/security/auth_service.h"
#include "core/security/secure_storage_service.h"
#include "core/security/session_event_controller.h"
#include "core/utils/iso8601.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/api_service.h"
#include "devserver_process.h"
#include "features/auth/data/auth_providers.h"
#include "features/auth/data/repositories/auth_repository_impl.h"
#include "features/auth/domain/usecases/login_usecase.h"
#include "features/auth/presentation/auth.h"
#include "memory_secret_store.h"
#include "signed_in_registry.h"
#include "test_support.h"

#include <QJsonDocument>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTcpServer>

namespace {
// Written out in English and compared as it stands in both language rows of
// unreachableBackEndGivesTheFixedText, so the sentence must stay the same whatever language is
// set.
const QString kNoServer = QStringLiteral("Cannot reach the server. Please check your internet connection.");

// Gives an address where a connection is refused at once instead of timing out. Listening without
// a port number makes the system pick a free one, and closing the listener leaves nothing behind
// it.
QString closedPortUrl() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    // Read before close(): serverPort() is 0 once the socket no longer listens.
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    return base;
}
} // namespace

// One back end serves the whole class, while a test that signs in builds its own Context, so
// stored tokens and session events do not carry over from one test to the next. Faults and the
// request log live in the shared server and are cleared in init(). The tests that need a refused
// second session or an unreachable server use their own address.
class TestAuthFlow : public QObject {
    Q_OBJECT

    DevServerProcess m_server;

    // One registry per test (an in-memory store, a private session-event controller, the API
    // client pointed at `baseUrl`), signed out, with the sign-in use case at hand.
    struct Context : SignedInRegistry {
        using SignedInRegistry::SignedInRegistry;
        // The base is constructed before this initializer runs, so `secrets` is already set. Tests
        // read the written values through this pointer and set `failWrites` on it.
        MemorySecretStore *store = secrets;
        // Reads the use case from this Context's registry, so the call uses its store, events and
        // base URL. Refusals come back as a failed Result that the tests inspect.
        Result<AuthSession> login(const QString &user, const QString &password) {
            return TestSupport::finish(
                registry->read(loginUseCaseProvider)->call(AuthCredentials{user, password}), 20000);
        }
    };

    // Replaces the answer to the next sign-in request only: with `times` at 1 the one after it
    // reaches the real handler again. signInByEmailRetriesAsUserName depends on that, and a test
    // that signs in twice must set the fault twice. The body is sent as JSON text inside a string,
    // so the server can return it as given.
    void fault(int status, const QJsonObject &body) {
        QVERIFY(m_server.setFault(QJsonObject{{"path", "/v1/auth/login"},
                                              {"status", status},
                                              {"body", QString::fromUtf8(QJsonDocument(body).toJson())},
                                              {"content_type", "application/json"},
                                              {"times", 1}}));
    }

private slots:
    // The tests sign in as demo again and again without signing out. Under the "replace" policy a
    // new session is accepted; a server started without this option refuses it, as
    // sessionTakenGivesTheBackEndsSentence shows.
    void initTestCase() {
        QVERIFY2(m_server.start({"--single-session-policy", "replace"}), qPrintable(m_server.errorString()));
    }
    // Runs before each test and each data row. An unused fault would hit the next sign-in, and old
    // requests would upset the count of two in signInByEmailRetriesAsUserName. English is set
    // again because the expected sentences are English and one test switches to Arabic.
    void init() {
        m_server.clearFaults();
        m_server.clearRequests();
        AppLocalizations::instance()->setLanguage(QStringLiteral("en"));
    }

    void signInByUserNameStoresTheSession() {
        Context c(m_server.baseUrl());
        // Taken before the request, so that the expiry can be bounded from a time known to be
        // earlier than the back end's answer.
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const Result<AuthSession> result = c.login("demo", "demo1234");
        QVERIFY2(result.hasValue(), qPrintable(result.isFailure() ? result.failure().toString() : QString()));
        const AuthSession &session = result.value();
        QVERIFY(!session.accessToken.isEmpty());
        QCOMPARE(c.store->values.value(SecureStorageService::kAccessToken), session.accessToken);
        QCOMPARE(c.store->values.value(SecureStorageService::kRefreshToken), session.refreshToken);
        QCOMPARE(session.userData.value("username").toString(), "demo");
        // The store holds the user as JSON text; parsing it back makes the comparison independent
        // of spacing and key order.
        QCOMPARE(
            QJsonDocument::fromJson(c.store->values.value(SecureStorageService::kUserData).toUtf8()).object(),
            session.userData);
        // The back end's expires_at is UTC; it is stored as that instant.
        QCOMPARE(session.expiresAt.timeSpec(), Qt::UTC);
        // The session lasts about 3600 s, with 100 s of slack on either side. If the answer takes
        // 5 s, the expiry lies near before + 3605 s, inside the range of 3500 to 3700.
        QVERIFY(session.expiresAt > before.addSecs(3500) && session.expiresAt < before.addSecs(3700));
        QCOMPARE(c.store->values.value(SecureStorageService::kAccessTokenExpiry),
                 Iso8601::format(session.expiresAt));
        // The Z suffix keeps the stored text tied to UTC; without it the text could be read back
        // as local time and shift by the zone's offset.
        QVERIFY(c.store->values.value(SecureStorageService::kAccessTokenExpiry).endsWith('Z'));
        // Textual forms never carry secrets.
        const QString text = session.toString();
        QVERIFY(text.startsWith("AuthSession(expiresAt: "));
        QVERIFY(!text.contains(session.accessToken) && !text.contains(session.refreshToken));
        QCOMPARE(AuthCredentials({"demo", "demo1234"}).toString(), "AuthCredentials(username: demo)");
    }

    // The name contains an @, so the first request sends it as `email`. The fault refuses that
    // request and is then used up; the second sends the same text as `username` and the real back
    // end accepts it. The caller sees one successful sign-in.
    void signInByEmailRetriesAsUserName() {
        Context c(m_server.baseUrl());
        fault(401, {{"error", "invalid_credentials"}});
        const Result<AuthSession> result = c.login("demo@tallyvane.test", "demo1234");
        QVERIFY(result.hasValue());
        const QJsonArray requests = m_server.requests();
        QCOMPARE(requests.size(), 2);
        QVERIFY(requests[0]["body"].toObject().contains("email"));
        QVERIFY(requests[1]["body"].toObject().contains("username"));
        QCOMPARE(requests[1]["body"]["username"].toString(), "demo@tallyvane.test");
    }

    // Answers with status 200 whose fields are absent or of the wrong type. Sign-in must still
    // succeed, with the values in the other columns both returned and stored.
    void oddAnswers_data() {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("accessToken");
        QTest::addColumn<QJsonObject>("user");
        QTest::addColumn<QString>("storedExpiry"); // empty: about an hour from now
        const QJsonObject user{{"id", 7}, {"username", "demo"}};
        QTest::newRow("no access_token")
            << QJsonObject{{"refresh_token", "r"}, {"user", user}} << "" << user << "";
        QTest::newRow("null access_token")
            << QJsonObject{{"access_token", QJsonValue::Null}, {"user", user}} << "" << user << "";
        // A number is turned into text, unlike null or an absent token, which both give an empty
        // string.
        QTest::newRow("numeric access_token")
            << QJsonObject{{"access_token", 12345}} << "12345" << QJsonObject{} << "";
        QTest::newRow("no user") << QJsonObject{{"access_token", "a"}} << "a" << QJsonObject{} << "";
        QTest::newRow("user not an object")
            << QJsonObject{{"access_token", "a"}, {"user", "demo"}} << "a" << QJsonObject{} << "";
        // The stored form adds milliseconds: 07:08:09Z becomes 07:08:09.000Z, the same instant.
        QTest::newRow("expires_at in UTC")
            << QJsonObject{{"access_token", "a"}, {"expires_at", "2031-05-06T07:08:09Z"}} << "a"
            << QJsonObject{} << "2031-05-06T07:08:09.000Z";
        // A date that cannot be parsed is treated like an absent one: the expiry falls back to an
        // hour from now.
        QTest::newRow("expires_at unreadable")
            << QJsonObject{{"access_token", "a"}, {"expires_at", "soon"}} << "a" << QJsonObject{} << "";
    }
    void oddAnswers() {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, accessToken);
        QFETCH(QJsonObject, user);
        QFETCH(QString, storedExpiry);
        Context c(m_server.baseUrl());
        fault(200, answer);
        const QDateTime before = QDateTime::currentDateTime();
        const Result<AuthSession> result = c.login("demo", "demo1234");
        QVERIFY(result.hasValue());
        QCOMPARE(result.value().accessToken, accessToken);
        QCOMPARE(c.store->values.value(SecureStorageService::kAccessToken), accessToken);
        QCOMPARE(result.value().userData, user);
        // Compact text is compared exactly here, so a sign-in without a usable user must store
        // "{}" and not an empty string.
        QCOMPARE(c.store->values.value(SecureStorageService::kUserData),
                 QString::fromUtf8(QJsonDocument(user).toJson(QJsonDocument::Compact)));
        const QString stored = c.store->values.value(SecureStorageService::kAccessTokenExpiry);
        // The fallback expiry is 3600 s after some moment between `before` and now. The lower
        // bound is therefore taken from `before` and the upper from the current time, each with
        // one second to spare. Comparing date-times compares instants, so local and UTC values mix
        // correctly.
        if (storedExpiry.isEmpty()) {
            const QDateTime expiry = *Iso8601::parse(stored);
            QVERIFY(expiry >= before.addSecs(3599) && expiry <= QDateTime::currentDateTime().addSecs(3601));
        } else {
            QCOMPARE(stored, storedExpiry);
        }
    }

    // Status 0 means no fault: the back end itself refuses the password. Other rows replace its
    // answer, to show which text is chosen when the body holds no sentence.
    void failuresAreWordedForTheScreen_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("wrong password") << "demo"
                                        << "wrong-pass" << 0 << QJsonObject{} << "unknown"
                                        << "Exception: Invalid username or password.";
        // With an empty body there is nothing to quote, so the status goes into the sentence: 401
        // gives "Request failed (401)".
        QTest::newRow("refusal without text") << "demo"
                                              << "demo1234" << 401 << QJsonObject{} << "unknown"
                                              << "Exception: Request failed (401)";
        // A body with only a code shows that code unchanged.
        QTest::newRow("bare code") << "demo"
                                   << "demo1234" << 401 << QJsonObject{{"error", "invalid_credentials"}}
                                   << "unknown"
                                   << "Exception: invalid_credentials";
    }
    // Signs in twice with the same input: once through the use case, to check the failure's kind,
    // and once through Auth, to check the sentence shown.
    void failuresAreWordedForTheScreen() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, status);
        QFETCH(QJsonObject, body);
        QFETCH(QString, kind);
        QFETCH(QString, sentence);
        Context c(m_server.baseUrl());
        // One fault is enough for one attempt, since a plain user name such as demo is not retried
        // the way an email is. A second try would reach the real back end and succeed.
        if (status)
            fault(status, body);
        const Result<AuthSession> result = c.login(user, password);
        QVERIFY(result.isFailure());
        QCOMPARE(result.failure().kindName(), kind);
        QVERIFY(!result.failure().toString().contains(password));
        // The state holder words it.
        Auth auth;
        QCOMPARE(auth.state(), Auth::Idle);
        // The first attempt used up the fault; without setting it again Auth would sign in
        // successfully with demo1234.
        if (status)
            fault(status, body);
        TestSupport::finish(auth.login(user, password, AppLocalizations::instance()), 20000);
        QCOMPARE(auth.state(), Auth::Error);
        QCOMPARE(auth.errorMessage(), sentence);
        // After a reset neither the state nor the old sentence may remain, or the next attempt
        // would start with a stale error.
        auth.reset();
        QCOMPARE(auth.state(), Auth::Idle);
        QCOMPARE(auth.errorMessage(), QString());
    }

    // Auth is given no registry, yet its sign-in fills the store of `c`, so the Context has to
    // exist before Auth is used.
    void stateMovesThroughLoadingToSuccess() {
        Context c(m_server.baseUrl());
        Auth auth;
        QList<Auth::State> seen;
        // Records the state at each signal rather than only the last one. The comparison below
        // then fails on a skipped Loading, a repeated signal or a wrong order; the initial Idle is
        // not in the list because no change leads to it.
        connect(&auth, &Auth::stateChanged, &auth, [&] { seen.append(auth.state()); });
        TestSupport::finish(auth.login("demo", "demo1234", AppLocalizations::instance()), 20000);
        QCOMPARE(seen, (QList<Auth::State>{Auth::Loading, Auth::Success}));
        QVERIFY(!c.store->values.value(SecureStorageService::kAccessToken).isEmpty());
    }

    // Uses its own server with the default policy, which refuses a second session for the same
    // account. demo2 is signed in first and never signed out.
    void sessionTakenGivesTheBackEndsSentence() {
        DevServerProcess refusing;
        QVERIFY2(refusing.start(), qPrintable(refusing.errorString()));
        {
            // The block destroys the first registry before the second is built. Only the local
            // side goes: the back end still counts the session as open, which is what the next
            // sign-in runs into.
            Context first(refusing.baseUrl());
            QVERIFY(first.login("demo2", "demo1234").hasValue());
        }
        Context c(refusing.baseUrl());
        QSignalSpy events(c.events.get(), &SessionEventController::changed);
        const Result<AuthSession> result = c.login("demo2", "demo1234");
        QVERIFY(result.isFailure());
        QCOMPARE(result.failure().kindName(), "sessionTaken");
        // Counted before Auth tries again, because that second refusal could raise another event.
        QCOMPARE(events.count(), 1); // the error step raised the session event
        Auth auth;
        TestSupport::finish(auth.login("demo2", "demo1234", AppLocalizations::instance()), 20000);
        // This kind is shown as the back end words it, without the "Exception: " prefix that the
        // unknown kind gets.
        QCOMPARE(auth.errorMessage(),
                 "This account is already signed in on another device. Sign out there first.");
    }

    void unreachableBackEndGivesTheFixedText_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("ar") << "ar";
    }
    // Checks the kind through the use case and the wording through Auth. The language is changed
    // before either runs, so the Arabic row proves that the sentence does not follow it.
    void unreachableBackEndGivesTheFixedText() {
        QFETCH(QString, language);
        AppLocalizations::instance()->setLanguage(language);
        Context c(closedPortUrl());
        const Result<AuthSession> result = c.login("demo", "demo1234");
        QVERIFY(result.isFailure());
        QCOMPARE(result.failure(), Failure::network());
        Auth auth;
        TestSupport::finish(auth.login("demo", "demo1234", AppLocalizations::instance()), 20000);
        QCOMPARE(auth.errorMessage(), kNoServer);
    }

    // The store's own text never reaches the screen (tst_session_integrity follows the session).
    void storageFailureSaysUnlockTheKeyring() {
        Context c(m_server.baseUrl());
        // The back end accepts the credentials, so the failure can only come from saving the
        // session. The message must be the repository's own constant.
        c.store->failWrites = true;
        const Result<AuthSession> result = c.login("demo", "demo1234");
        QVERIFY(result.isFailure());
        QCOMPARE(result.failure().kindName(), "unknown");
        QCOMPARE(result.failure().message(), QString::fromLatin1(AuthRepositoryImpl::kKeyringLocked));
    }

    // The last row deletes the screen while the sign-out is running: the session is still cleared,
    // but the router stays on /clients.
    void signOut_data() {
        QTest::addColumn<bool>("backEndUp");
        QTest::addColumn<bool>("screenClosed");
        QTest::addColumn<QString>("location");
        QTest::newRow("back end up") << true << false << "/login";
        QTest::newRow("back end down") << false << false << "/login";
        QTest::newRow("screen closed meanwhile") << true << true << "/clients";
    }
    void signOut() {
        QFETCH(bool, backEndUp);
        QFETCH(bool, screenClosed);
        QFETCH(QString, location);
        Context c(backEndUp ? m_server.baseUrl() : closedPortUrl());
        // Seeds a session by hand because the back-end-down row cannot sign in. When the back end
        // is up, the sign-in below overwrites these values with real tokens that it recognizes.
        c.store->values[SecureStorageService::kAccessToken] = "token";
        c.store->values[SecureStorageService::kRefreshToken] = "refresh";
        c.store->values[SecureStorageService::kAccessTokenExpiry] =
            Iso8601::format(QDateTime::currentDateTimeUtc().addSecs(3600));
        if (backEndUp) {
            const Result<AuthSession> session = c.login("demo", "demo1234");
            QVERIFY(session.hasValue());
        }
        AppRouter *router = c.registry->read(routerProvider);
        // The move to /clients must finish first; otherwise the final location would not show
        // whether the sign-out navigated.
        TestSupport::finish(router->navigate("/clients", AppRouter::Mode::Go));
        QCOMPARE(router->location(), "/clients");
        // Attached after the sign-in, so it counts only what the sign-out raises. A sign-out the
        // user asked for must not be announced as a session ended from elsewhere, hence the zero
        // below.
        QSignalSpy events(c.events.get(), &SessionEventController::changed);

        auto *screen = new QObject;
        AuthService *service = c.registry->read(authServiceProvider);
        // The coroutine starts at once and runs to its first suspension, so the delete below
        // happens in the middle of the sign-out. QPointer becomes null at that moment, which lets
        // the service notice that the screen is gone.
        QCoro::Task<> task = service->performLogout(QPointer<QObject>(screen));
        if (screenClosed)
            delete screen;
        TestSupport::finish(std::move(task), 20000);
        // The two deletes exclude each other, so the object is freed exactly once. Here it stays
        // alive until the task has finished.
        if (!screenClosed)
            delete screen;
        // A back end that did not hear of the sign-out keeps its refresh token as a pending
        // sign-out; nothing else stays.
        if (backEndUp)
            QVERIFY(c.store->values.isEmpty());
        else
            QCOMPARE(c.store->values.keys(), QStringList{SecureStorageService::kPendingSignOut});
        // Navigation may still be running after the task ends, so the location is read only once
        // the router is idle.
        QTRY_VERIFY(!router->busy());
        QCOMPARE(router->location(), location);
        QCOMPARE(events.count(), 0);
        // The log also holds the sign-in made above, so the test looks for the logout path instead
        // of comparing the whole list.
        if (backEndUp) {
            QStringList paths;
            for (const QJsonValue &r : m_server.requests())
                paths << r["path"].toString();
            QVERIFY(paths.contains("/v1/auth/logout"));
        }
    }

    // Equality and hash must agree: a copy matches on both, and changing only `userData` breaks
    // equality.
    void recordsHaveValueSemantics() {
        const AuthSession a{"a", "r", QDateTime::fromSecsSinceEpoch(0, Qt::UTC), {{"id", 1}}};
        AuthSession b = a;
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
        b.userData = {{"id", 2}};
        QVERIFY(!(a == b));
        // Second 0 in UTC prints as 1970-01-01T00:00:00.000Z. The tokens "a" and "r" do not appear
        // in the text.
        QCOMPARE(a.toString(), R"(AuthSession(expiresAt: 1970-01-01T00:00:00.000Z, userData: {"id":1}))");
        QCOMPARE(qHash(AuthCredentials{"u", "p"}), qHash(AuthCredentials{"u", "p"}));
        // The password takes part in equality even though toString() leaves it out.
        QVERIFY(!(AuthCredentials{"u", "p"} == AuthCredentials{"u", "q"}));
    }
};

TALLYVANE_TEST_MAIN(TestAuthFlow)
#include "tst_auth_flow.moc"
