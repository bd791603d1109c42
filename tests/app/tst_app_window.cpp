// The application in a real window (Xvfb): start-up, redirects, the main screen and the
// session-termination path, with an in-memory secret store.
#include "app_window.h"
#include "core/localization/app_localizations.h"
#include "core/theme/app_theme.h"
#include "core/utils/iso8601.h"
#include "data/services/sync_service.h"
#include "planned_screens.h"
#include "presentation/transient_messenger.h"

#include <QAccessible>
#include <QSignalSpy>

using TestSupport::findByText;

// Tests build their own application on the stack as a Running and drive it by mouse, router calls
// or emitted signals. They poll with the QTRY_ macros, because navigation, layout and transitions
// finish in later turns of the event loop. Language, theme and the messenger are singletons that
// outlive a Running, so what one test sets there would reach the next without cleanup().
class TestAppWindow : public QObject {
    Q_OBJECT

    // Signed in or not on a back end that refuses at once (the discard port on loopback), never
    // the network; an empty queue of its own, so a sync run touches neither the network nor the
    // user's database.
    struct Running : TestSupport::Running {
        // The expiry lies an hour ahead, so the token does not run out during a test; signed out,
        // both values are empty.
        explicit Running(bool signedIn)
            : TestSupport::Running(TestSupport::AppSetup{
                  .baseUrl = QStringLiteral("http://127.0.0.1:9"),
                  .accessToken = signedIn ? QStringLiteral("token") : QString(),
                  .accessTokenExpiry =
                      signedIn ? Iso8601::format(QDateTime::currentDateTimeUtc().addSecs(3600)) : QString(),
                  .ownDatabase = true}) {}
        // This body runs before the base class's destructor, so the registry can still be read
        // here. Arriving at a signed-in screen or returning to the foreground can start a run that
        // a test itself never waits for.
        ~Running() {
            // Let a sync run under way finish while the store is still there.
            QTRY_VERIFY_WITH_TIMEOUT(!registry->read(syncServiceProvider)->isRunning(), 5000);
        }
        // Empty when the bar is missing or hidden, so comparing with QString() checks that no
        // message is shown, even if the hidden bar still holds old text.
        QString messageText() const {
            QQuickItem *bar = find(QStringLiteral("transientMessage"));
            QQuickItem *text = find(QStringLiteral("transientMessageText"));
            return bar && text && bar->isVisible() ? text->property("text").toString() : QString();
        }
    };

private slots:
    // Qt Test calls this after each test function and each data row, also after a failed one, so a
    // test may leave the interface English and dark.
    void cleanup() {
        AppLocalizations::instance()->setLanguage(QStringLiteral("ar"));
        AppTheme::instance()->setDark(false);
    }

    void withoutTokenSplashThenLogin() {
        Running r(false);
        QVERIFY(r.window());
        QVERIFY(QTest::qWaitForWindowExposed(r.window()));
        QTRY_COMPARE(r.app->router()->location(), QStringLiteral("/login"));
        // The location has moved on by now; only the recorded visits can still show that the
        // splash screen came first.
        QCOMPARE(r.visited.first(), QStringLiteral("/splash"));
        QCOMPARE(r.window()->title(), QStringLiteral("Tallyvane محاسب تاليفين"));
        TestSupport::saveScreenshot(r.window(), QStringLiteral("start-signed-out"));
    }

    void signedInStartsOnClientsWithoutSplash() {
        Running r(true);
        QTRY_COMPARE(r.app->router()->location(), QStringLiteral("/clients"));
        // The whole list is compared, so a splash screen passed on the way would fail here
        // although the final location is right.
        QCOMPARE(r.visited, QStringList{QStringLiteral("/clients")});
        // The window opens wide: the navigation rail, not the bottom bar.
        QQuickItem *tabs = r.find(QStringLiteral("rail_clients"));
        QVERIFY(tabs);
        QVERIFY(!r.find(QStringLiteral("tab_clients")));
        QVERIFY(tabs->property("highlighted").toBool());
    }

    void bottomBarSwitchesTabsAndMirrors() {
        Running r(true);
        QTRY_COMPARE(r.app->router()->location(), QStringLiteral("/clients"));
        QVERIFY(QTest::qWaitForWindowExposed(r.window()));
        // 600 is narrow enough for the bottom bar to replace the rail; its items are named tab_
        // instead of rail_.
        r.window()->resize(600, 900);
        QTRY_COMPARE(r.window()->width(), 600);
        // The bar and its destinations come once the narrow layout is in place.
        QTRY_VERIFY(r.find(QStringLiteral("tab_settings")));
        QQuickItem *clients = r.find(QStringLiteral("tab_clients"));
        QQuickItem *settings = r.find(QStringLiteral("tab_settings"));
        QVERIFY(clients && settings);
        QVERIFY(!r.find(QStringLiteral("rail_clients")));
        QTRY_VERIFY(settings->isVisible() && settings->width() > 0);
        // Positions read while the items still move would make the comparison and the click below
        // miss.
        QVERIFY(TestSupport::waitUntilAtRest(settings));
        // Right to left: the first destination sits at the right.
        QTRY_VERIFY(clients->mapToScene({0, 0}).x() > settings->mapToScene({0, 0}).x());
        TALLYVANE_VERIFY_CONTROLS_NAMED(r.window()->contentItem());
        TestSupport::saveScreenshot(r.window(), QStringLiteral("main-ar-light"));
        // mouseClick() wants window coordinates, so the centre of the item is mapped to the scene
        // first.
        QTest::mouseClick(
            r.window(), Qt::LeftButton, {},
            settings->mapToScene(QPointF(settings->width() / 2, settings->height() / 2)).toPoint());
        QTRY_COMPARE(r.app->router()->location(), QStringLiteral("/user-settings"));
        QTRY_VERIFY(settings->property("highlighted").toBool());

        AppLocalizations::instance()->setLanguage(QStringLiteral("en"));
        AppTheme::instance()->setDark(true);
        // The same two pointers are used after the language change, so this also relies on the bar
        // mirroring its items in place and not making them anew.
        QTRY_VERIFY(clients->mapToScene({0, 0}).x() < settings->mapToScene({0, 0}).x());
        QCOMPARE(clients->property("text").toString(), QStringLiteral("Clients"));
        QTRY_COMPARE(r.window()->color(), AppTheme::darkTheme().background); // the colours' change
        r.waitForTransitions();
        TestSupport::saveScreenshot(r.window(), QStringLiteral("main-en-dark"));
    }

    void sessionTerminationShowsTheMessageOverLogin_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QVariant>("message");
        QTest::addColumn<QString>("expected");
        QTest::newRow("back end's message")
            << "en" << QVariant("Signed in on another device") << "Signed in on another device";
        // An invalid QVariant stands for an event without a message. The bar then shows the
        // localized text, so this row also requires the English translation and the fixed fallback
        // to have the same wording.
        QTest::newRow("standard text, English")
            << "en" << QVariant() << QString::fromLatin1(TallyvaneApp::kFallbackSignedOutMessage);
        QTest::newRow("standard text, Arabic")
            << "ar" << QVariant() << AppLocalizations::instance()->translate("single_session_signed_out");
    }
    void sessionTerminationShowsTheMessageOverLogin() {
        QFETCH(QString, language);
        QFETCH(QVariant, message);
        QFETCH(QString, expected);
        AppLocalizations::instance()->setLanguage(language);
        // The data function ran before this row's language was set, so its translate() used
        // whatever language was current then; the Arabic text is looked up again here.
        if (language == QLatin1String("ar"))
            expected = AppLocalizations::instance()->translate(QStringLiteral("single_session_signed_out"));
        Running r(true);
        QTRY_COMPARE(r.app->router()->location(), QStringLiteral("/clients"));
        // The stored session goes first, so the move to the sign-in screen happens with no token
        // left in the store.
        r.store->values.clear();
        r.events->notifySessionTermination(message.isValid() ? std::optional<QString>(message.toString())
                                                             : std::nullopt);
        QTRY_COMPARE(r.app->router()->location(), QStringLiteral("/login"));
        QTRY_COMPARE(r.messageText(), expected);
        // onSessionEvent() takes the event out when it handles it, so it cannot be answered a
        // second time.
        QCOMPARE(r.events->hasPendingEvent(), false);
    }

    // The application hides the current message before it shows the new one, so "second" need not
    // wait for "first" to run out. Plain show() calls, as in the next test, do wait their turn.
    void secondTerminationReplacesTheShownMessage() {
        Running r(false);
        QTRY_COMPARE(r.app->router()->location(), QStringLiteral("/login"));
        r.events->notifySessionTermination(QStringLiteral("first"));
        QTRY_COMPARE(r.messageText(), QStringLiteral("first"));
        r.events->notifySessionTermination(QStringLiteral("second"));
        QTRY_COMPARE(r.messageText(), QStringLiteral("second"));
    }

    // Messages wait for the one shown: the session's end, then the refused sign-in, each seen.
    void transientMessagesShowInOrder() {
        Running r(false);
        QTRY_COMPARE(r.app->router()->location(), QStringLiteral("/login"));
        QQuickItem *host = r.find(QStringLiteral("transientHost"));
        QVERIFY(host);
        // Both messages are sent with duration 0, which leaves the time to the bar; 300 ms keeps
        // the waits below short.
        host->setProperty("timeout", 300);
        TransientMessenger::instance()->show(QStringLiteral("first"), TransientMessenger::Failure);
        TransientMessenger::instance()->show(QStringLiteral("second"), TransientMessenger::Success);
        // Checked without polling: the first message must be up as soon as show() returns, and the
        // second must not have replaced it.
        QCOMPARE(r.messageText(), QStringLiteral("first"));
        QTRY_COMPARE(r.messageText(), QStringLiteral("second"));
        QTRY_COMPARE(r.messageText(), QString());
    }

    // A screen not built yet: the placeholder, whose Back button speaks the interface language.
    void placeholderBackIsTranslated() {
        if (kPlannedScreens.isEmpty())
            QSKIP("every screen is built");
        QString location;
        for (const RouteDefinition &route : AppRouter::routes()) {
            // The isEmpty() test keeps the first match. The router needs a concrete path, so a
            // pattern ending in "/:id" becomes one ending in "/1".
            if (kPlannedScreens.contains(route.pageFile) && !route.inShell && location.isEmpty())
                location = QString(route.pattern).replace(QLatin1String(":id"), "1");
        }
        if (location.isEmpty())
            QSKIP("no planned screen outside the main screen");
        AppLocalizations::instance()->setLanguage(QStringLiteral("ar"));
        Running r(true);
        QTRY_COMPARE(r.app->router()->location(), QStringLiteral("/clients"));
        r.app->router()->push(location);
        QQuickItem *back = nullptr;
        // The assignment sits inside the condition so that each retry searches again; the page
        // does not exist yet right after push(). The extra parentheses keep it one expression.
        QTRY_VERIFY((back = r.find(QStringLiteral("placeholderBack"))) && back->isVisible());
        // lookup() is given the language by name, so the expected text does not depend on the
        // interface's current language.
        const QString expected =
            AppLocalizations::lookup(QStringLiteral("ar"), QStringLiteral("back")).value();
        QCOMPARE(back->property("text").toString(), expected);
        // Assistive technology reads this name, not the text property, so it has to be translated
        // as well.
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(back);
        QVERIFY(iface);
        QCOMPARE(iface->text(QAccessible::Name), expected);
        AppLocalizations::instance()->setLanguage(QStringLiteral("en"));
    }

    void unmatchedPathShowsNotFoundAndGoesHome() {
        Running r(true);
        QTRY_COMPARE(r.app->router()->location(), QStringLiteral("/clients"));
        r.app->router()->go(QStringLiteral("/no-such-screen"));
        // The location keeps the unmatched path and is not redirected; the page quotes it in its
        // text.
        QTRY_COMPARE(r.app->router()->location(), QStringLiteral("/no-such-screen"));
        QQuickItem *text = nullptr;
        QTRY_VERIFY((text = findByText(r.window()->contentItem(),
                                       QStringLiteral("Route not found: /no-such-screen"))));
        QVERIFY(findByText(r.window()->contentItem(), QStringLiteral("Error")));
        QQuickItem *home = findByText(r.window()->contentItem(), QStringLiteral("Go to Home"));
        QVERIFY(home);
        QVERIFY(TestSupport::waitUntilAtRest(home)); // the page transition is over
        QTest::mouseClick(r.window(), Qt::LeftButton, {},
                          home->mapToScene(QPointF(home->width() / 2, home->height() / 2)).toPoint());
        QTRY_COMPARE(r.app->router()->location(), QStringLiteral("/clients"));
    }

    void returningToTheForegroundTwiceResumesTwice() {
        Running r(false);
        QSignalSpy resumed(r.app.get(), &TallyvaneApp::resumed);
        // Emitting the signal by hand runs onApplicationStateChanged() at once. This first
        // activation only records that the application has been active.
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive); // start: not a return
        for (int i = 0; i < 2; ++i) {
            // Inactive marks the application as in the background; the next Active emits resumed()
            // and clears the mark. Two rounds therefore give exactly 2, and the activation before
            // the loop adds none.
            emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
            emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        }
        QCOMPARE(resumed.count(), 2);
    }
};

// The .moc file is included below because a class with Q_OBJECT declared in a .cpp file needs its
// generated code in the same translation unit.
TALLYVANE_TEST_MAIN(TestAppWindow)
#include "tst_app_window.moc"
