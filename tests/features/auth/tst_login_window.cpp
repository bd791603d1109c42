// The sign-in screen in a real window against the development back end: signing in through
// the page's controls, the field checks on the button only, a refused sign-in, a second
// session refused (two messages in order), a session revoked while on the clients tab.
#include "app_window.h"
#include "core/localization/app_localizations.h"
#include "core/router/app_router.h"
#include "core/security/secure_storage_service.h"
#include "core/security/session_event_controller.h"
#include "core/theme/app_theme.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/api_service.h"
#include "devserver_process.h"
#include "features/auth/presentation/auth.h"
#include "memory_preference_store.h"
#include "memory_secret_store.h"
#include "presentation/transient_messenger.h"
#include "tallyvane_app.h"
#include "test_support.h"

#include <QJsonArray>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

// Each test opens its own application through Running, waits for the sign-in page and then drives
// it by clicks and keys. The back end is shared, as are the language, theme and messenger
// singletons, so init() resets the look and a message spy is created just before the action it
// watches.
class TestLoginWindow : public QObject {
    Q_OBJECT
    DevServerProcess m_server;

private slots:
    // With "replace", a test can sign in as demo although an earlier one left its session open at
    // the back end.
    void initTestCase() {
        QVERIFY2(m_server.start({"--single-session-policy", "replace"}), qPrintable(m_server.errorString()));
    }
    // The screenshot rows change language and theme for the whole process, while the other tests
    // compare English sentences. The request log is not cleared here; the test that counts
    // requests does so itself.
    void init() {
        m_server.clearFaults();
        AppLocalizations::instance()->setLanguage(QStringLiteral("en"));
        AppTheme::instance()->setDark(false);
    }
    // Leaves the process-wide look in Arabic and light, whichever screenshot row ran last.
    void cleanupTestCase() {
        AppLocalizations::instance()->setLanguage(QStringLiteral("ar"));
        AppTheme::instance()->setDark(false);
    }

    // Follows one window from the field checks to the loaded clients list. The order matters: the
    // checks need unfilled fields, and the request log is cleared just before the real sign-in.
    void signInThroughTheControlsLandsOnClients() {
        Running r(m_server.baseUrl());
        r.waitForLogin();
        QQuickItem *user = r.find("usernameField");
        QQuickItem *password = r.find("passwordField");
        QQuickItem *button = r.find("loginButton");
        QVERIFY(r.find("loginHeaderFallback")->isVisible()); // no picture configured
        QVERIFY(!r.find("loginErrorText")->isVisible());

        // Checked only on the button.
        r.type("usernameField", " ");
        // A lone space is typed and no error appears yet. The button then reports the field as
        // required, so blank text counts as empty.
        QCOMPARE(user->property("errorText").toString(), QString());
        r.clickCentre(button);
        QTRY_COMPARE(user->property("errorText").toString(), "This field is required");
        QCOMPARE(password->property("errorText").toString(), "This field is required");
        // Still Idle: the field checks stopped the click before a sign-in began.
        QCOMPARE(r.auth()->state(), Auth::Idle);

        // Removes the space typed earlier; otherwise the field would hold it along with "demo".
        user->setProperty("text", QString());
        r.type("usernameField", "demo");
        r.type("passwordField", "demo1234");
        // The numbers are Qt Quick's TextInput.EchoMode values: 2 is Password and 0 is Normal, so
        // the toggle changes 2 to 0.
        QCOMPARE(password->property("echoMode").toInt(), 2); // hidden
        r.clickCentre(r.find("passwordFieldToggle"));
        QTRY_COMPARE(password->property("echoMode").toInt(), 0);
        // Enter does not sign in.
        QTest::keyClick(r.window(), Qt::Key_Return);
        QCOMPARE(r.auth()->state(), Auth::Idle);
        QCOMPARE(r.location(), "/login");

        // Empties the log so that the client reads counted below all come from this sign-in.
        QVERIFY(m_server.clearRequests());
        r.clickCentre(button);
        QTRY_COMPARE_WITH_TIMEOUT(r.location(), QStringLiteral("/clients"), 15000);
        QVERIFY(!r.store->values.value(SecureStorageService::kAccessToken).isEmpty());
        // The clients list is walked once: each of its pages asked for once (32 clients: two pages
        // of 20), after the rows are shown and the screen settled.
        QTRY_VERIFY_WITH_TIMEOUT(findVisibleItem(r.window()->contentItem(), QStringLiteral("customerName")),
                                 15000);
        r.waitForTransitions();
        // Reads the log afresh on each call, which lets QTRY_COMPARE poll it. It filters on
        // `path`, which has no query, but collects `target`, whose query tells page 1 from page 2.
        const auto clientReads = [this] {
            QStringList targets;
            for (const QJsonValue &request : m_server.requests()) {
                if (request[QStringLiteral("path")].toString() == QLatin1String("/v1/clients"))
                    targets.append(request[QStringLiteral("target")].toString());
            }
            return targets;
        };
        // With 32 clients and a limit of 20, page 1 brings 20 rows and page 2 the other 12, so no
        // third request is due.
        const QStringList walk{"/v1/clients?page=1&limit=20", "/v1/clients?page=2&limit=20"};
        QTRY_COMPARE(clientReads(), walk);
        r.waitForTransitions();
        // The same comparison again after another wait: the first one passes as soon as both pages
        // have been asked for, and only this one would catch a later repeated read.
        QCOMPARE(clientReads(), walk);
    }

    // The same sentence goes to the transient message and to the text on the page, while both
    // fields keep what was typed so the user can correct it.
    void refusedSignInShowsTheSentenceTwice() {
        Running r(m_server.baseUrl());
        r.waitForLogin();
        // Created before the click, or the message could be missed. In each recorded signal,
        // argument 0 is the text and argument 1 the kind.
        QSignalSpy shown(TransientMessenger::instance(), &TransientMessenger::showRequested);
        r.type("usernameField", "demo");
        r.type("passwordField", "not-the-password");
        r.clickCentre(r.find("loginButton"));
        QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, 15000);
        const QString sentence = "Exception: Invalid username or password.";
        QCOMPARE(shown[0][0].toString(), sentence);
        QCOMPARE(shown[0][1].toInt(), int(TransientMessenger::Failure));
        QQuickItem *error = r.find("loginErrorText");
        QVERIFY(error->isVisible());
        QCOMPARE(error->property("text").toString(), sentence);
        QCOMPARE(r.find("usernameField")->property("text").toString(), "demo");
        QCOMPARE(r.find("passwordField")->property("text").toString(), "not-the-password");
        QCOMPARE(r.location(), "/login");
        TestSupport::saveScreenshot(r.window(), "login-en-light-error");

        // Forgot password lands on the sign-in screen anew, without the old sentence.
        Auth *before = r.auth();
        QVERIFY(before);
        r.clickCentre(r.find("forgotPassword"));
        // A different Auth object shows that the page was built anew and not just cleared. auth()
        // finds it through the visible user name field and may return null while the pages change,
        // hence the first condition. The old pointer is only compared, never followed.
        QTRY_VERIFY(r.auth() && r.auth() != before);
        r.waitForTransitions();
        QCOMPARE(r.auth()->state(), Auth::Idle);
        QTRY_COMPARE(r.location(), QStringLiteral("/login"));
    }

    // Needs a server with the default policy, where the open session of demo2 makes the window's
    // sign-in fail. One refusal then produces two messages.
    void secondSessionRefusedShowsBothMessagesInOrder() {
        DevServerProcess refusing;
        QVERIFY2(refusing.start(), qPrintable(refusing.errorString()));
        {
            // The storage takes ownership of this pointer. The client is declared last and so
            // destroyed first, before the storage and events it points to; the session it opened
            // remains at the back end.
            auto memory = new MemorySecretStore;
            SecureStorageService storage{std::unique_ptr<SecretStore>(memory)};
            SessionEventController events;
            ApiService other(&storage, &events, refusing.baseUrl());
            TestSupport::finish(other.login("demo2", "demo1234"), 15000);
        }
        Running r(refusing.baseUrl());
        r.waitForLogin();
        QSignalSpy shown(TransientMessenger::instance(), &TransientMessenger::showRequested);
        r.type("usernameField", "demo2");
        r.type("passwordField", "demo1234");
        r.clickCentre(r.find("loginButton"));
        // Waits for the second message, since checking after the first would say nothing about
        // their order.
        QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 2, 15000);
        const QString backEnd = "This account is already signed in on another device. Sign out there first.";
        QCOMPARE(shown[0][0].toString(), backEnd); // the root's termination message
        QCOMPARE(shown[1][0].toString(), backEnd); // the sign-in failure
        QCOMPARE(r.location(), "/login");
        QCOMPARE(r.find("loginErrorText")->property("text").toString(), backEnd);
        QCOMPARE(r.find("usernameField")->property("text").toString(), "demo2");
    }

    // Signs in by email but revokes by the user name demo: both name the same account. The window
    // learns of the revocation only when a request is refused.
    void revokedSessionOnTheClientsTabLandsOnLogin() {
        Running r(m_server.baseUrl());
        r.waitForLogin();
        r.type("usernameField", "demo@tallyvane.test");
        r.type("passwordField", "demo1234");
        r.clickCentre(r.find("loginButton"));
        QTRY_COMPARE_WITH_TIMEOUT(r.location(), QStringLiteral("/clients"), 15000);
        QSignalSpy shown(TransientMessenger::instance(), &TransientMessenger::showRequested);
        QVERIFY(m_server.revokeSession("demo"));
        // getClients() reports a refusal by throwing. The exception is caught and kept as a flag,
        // so that the checks on the window can follow.
        bool failed = false;
        try {
            // Uses the application's own client, so the refusal passes through the storage and
            // events the window listens to; a separate client would not sign this window out.
            TestSupport::finish(r.api->getClients(), 15000);
        } catch (const std::exception &) {
            failed = true;
        }
        QVERIFY(failed);
        QTRY_COMPARE(r.location(), QStringLiteral("/login"));
        // The clients tab's own requests may be refused too: each refusal shows the message
        // again, replacing the one shown.
        QTRY_VERIFY(shown.count() >= 1);
        for (const QList<QVariant> &message : shown)
            QCOMPARE(message[0].toString(), shown[0][0].toString());
        QVERIFY(!shown[0][0].toString().isEmpty());
        QTRY_VERIFY(r.find("transientMessage")->isVisible());
        // The revoked session must also leave the store completely, with no pending sign-out kept.
        QVERIFY(r.store->values.isEmpty());
        // Waits for the message to stop moving, so the picture does not catch it halfway.
        QVERIFY(TestSupport::waitUntilAtRest(r.find("transientMessage")));
        TestSupport::saveScreenshot(r.window(), "login-en-light-revoked");
    }

    // The rows supply the `language` and `dark` columns that screenshots() fetches.
    void screenshots_data() { TestSupport::addLookRows(); }
    void screenshots() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        // Set before the window is created, so the page is built in the right direction and
        // colours from the start.
        TestSupport::setLook(language, dark);
        Running r(m_server.baseUrl());
        r.waitForLogin();
        QQuickItem *user = r.find("usernameField");
        QQuickItem *toggle = r.find("passwordFieldToggle");
        // The toggle sits at the end of the reading direction.
        const qreal toggleX = toggle->mapToScene({0, 0}).x() - user->mapToScene({0, 0}).x();
        // The position is measured from the field's left edge: in Arabic the toggle must lie in
        // the left half, in English in the right half.
        QVERIFY(language == "ar" ? toggleX < user->width() / 2 : toggleX > user->width() / 2);
        // Clicking with both fields empty brings up the required-field errors, so the pictures
        // show them too.
        r.clickCentre(r.find("loginButton"));
        QTRY_VERIFY(!user->property("errorText").toString().isEmpty());
        QVERIFY(TestSupport::waitUntilAtRest(user));
        TALLYVANE_VERIFY_CONTROLS_NAMED(r.window()->contentItem());
        // The name carries the row's look, for example login-ar-dark, so the rows do not overwrite
        // each other.
        TestSupport::saveScreenshot(r.window(), "login-" + language + (dark ? "-dark" : "-light"));
    }
};

TALLYVANE_TEST_MAIN(TestLoginWindow)
#include "tst_login_window.moc"
