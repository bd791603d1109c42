// The settings tab in a real window against the development back end: the theme picker
// stores and applies, the change-password dialog (checks, refusal keeps it open, success closes
// it), the sign-out confirmation (cancel stays signed in, confirm lands on the sign-in screen).
#include "app_window.h"
#include "core/localization/app_localizations.h"
#include "core/theme/app_theme.h"
#include "devserver_process.h"
#include "presentation/transient_messenger.h"

#include <QSignalSpy>

// Works the settings tab as a user would, with clicks and keys, and checks the result in the page,
// the preferences, the secret store and the current route. The helpers form a chain: a click opens
// a popup, popupShown is polled until it appears, settle waits until it stands still, and clickIn
// or typeIn then acts on it. Popup items are looked up anew at every step, because they leave the
// tree when the popup closes. Language and theme are shared by the process, so init sets them for
// each test and cleanupTestCase restores them.
class TestUserSettingsWindow : public QObject {
    Q_OBJECT
    DevServerProcess m_server;

    static void openSettings(Running &r) {
        QTRY_COMPARE(r.location(), QStringLiteral("/clients"));
        QVERIFY(QTest::qWaitForWindowExposed(r.window()));
        r.window()->requestActivate();
        // Best effort: key input needs an active window, which Xvfb may grant late.
        (void)QTest::qWaitForWindowActive(r.window(), 2000);
        r.app->router()->go(QStringLiteral("/user-settings"));
        // The sign-out row serves as the sign that the settings page has been built.
        QTRY_VERIFY(r.find("logoutRow"));
        r.waitForTransitions();
    }
    // Items inside popups live in the overlay, which is part of the window's content tree.
    static QQuickItem *popupItem(Running &r, const QString &name) {
        // Also finds items that are hidden and gives null for those not in the tree, so a caller
        // has to test the result or know that the popup is open.
        return findItem(r.window()->contentItem(), name);
    }
    // A closed popup leaves the window's tree.
    static bool popupShown(Running &r, const QString &name) {
        QQuickItem *item = popupItem(r, name);
        return item && item->isVisible();
    }
    // Waits until a popup's enter transition is over: the item lies inside the window, has
    // stopped moving and is fully opaque (a sheet still below the window's edge before its
    // transition starts is not settled).
    static void settle(Running &r, const QString &name) {
        // Call it once popupShown has become true, so that there is an item to wait for.
        QVERIFY2(TestSupport::waitUntilAtRest(popupItem(r, name)), qPrintable(name));
    }
    // Looks the item up at the time of the click and names it in the failure when it is missing.
    static void clickIn(Running &r, const QString &name) {
        QQuickItem *item = popupItem(r, name);
        QVERIFY2(item, qPrintable(name));
        r.clickCentre(item);
    }
    // Types at the end of what the field already holds; nothing is cleared first. To replace a
    // text, set the property instead.
    static void typeIn(Running &r, const QString &name, const QString &text) {
        QQuickItem *item = popupItem(r, name);
        QVERIFY2(item, qPrintable(name));
        r.click(item);
        // Keys go to the item with the focus. Should the click not have given it, the focus is
        // forced, with the mouse as the reason.
        if (!item->hasActiveFocus())
            item->forceActiveFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(item->hasActiveFocus());
        typeText(r.window(), text);
    }

private slots:
    void initTestCase() {
        QVERIFY2(m_server.start({"--single-session-policy", "replace"}), qPrintable(m_server.errorString()));
    }
    // Runs before each row too, so tests may compare literal English texts and expect the light
    // theme, whatever the one before left behind.
    void init() {
        AppLocalizations::instance()->setLanguage(QStringLiteral("en"));
        AppTheme::instance()->setThemeMode(AppTheme::Light);
    }
    void cleanupTestCase() {
        AppLocalizations::instance()->setLanguage(QStringLiteral("ar"));
        AppTheme::instance()->setThemeMode(AppTheme::Light);
    }

    void themePickerStoresAndApplies() {
        Running r(m_server.baseUrl(), "demo");
        openSettings(r);
        QQuickItem *row = r.find("themeModeRow");
        QCOMPARE(row->property("subtitle").toString(), "Light");
        r.clickCentre(row);
        QTRY_VERIFY(popupShown(r, "themeMode_dark"));
        settle(r, "themeMode_dark");
        TestSupport::saveScreenshot(r.window(), "settings-en-light-theme-sheet");
        // The mode in force is marked by the primary colour of its icon; here that is still the
        // light one.
        QCOMPARE(popupItem(r, "themeMode_light")->property("glyphColor").value<QColor>(),
                 AppTheme::instance()->primary());
        // Counted just before the choice, so the single write expected below can come only from
        // it.
        const int writes = r.preferences->writes;
        clickIn(r, "themeMode_dark");
        QTRY_COMPARE(AppTheme::instance()->themeMode(), int(AppTheme::Dark));
        QVERIFY(AppTheme::instance()->dark());
        // Exactly one write: applying the theme must not store it a second time.
        QTRY_COMPARE(r.preferences->writes, writes + 1);
        QVERIFY(r.preferences->values.contains("theme"));
        QTRY_COMPARE(row->property("subtitle").toString(), QStringLiteral("Dark"));
        QTRY_VERIFY(!popupShown(r, "themeMode_dark"));

        // The mode already in force: nothing stored, the sheet still closes.
        r.clickCentre(row);
        QTRY_VERIFY(popupShown(r, "themeMode_dark"));
        settle(r, "themeMode_dark");
        clickIn(r, "themeMode_dark");
        QTRY_VERIFY(!popupShown(r, "themeMode_dark"));
        // Still one write in all, so choosing Dark again has stored nothing.
        QCOMPARE(r.preferences->writes, writes + 1);
    }

    // Uses demo2 because it really changes the password; the other tests sign in as demo. The
    // steps build on the text left in the fields by the ones before.
    void changePasswordDialog() {
        Running r(m_server.baseUrl(), "demo2");
        openSettings(r);
        QSignalSpy shown(TransientMessenger::instance(), &TransientMessenger::showRequested);
        r.clickCentre(r.find("changePasswordRow"));
        QTRY_VERIFY(popupShown(r, "currentPasswordField"));
        settle(r, "currentPasswordField");

        // Both new and confirm empty: only the new password shows a message.
        clickIn(r, "changePasswordSave");
        QTRY_COMPARE(popupItem(r, "currentPasswordField")->property("errorText").toString(),
                     "Password is required");
        QCOMPARE(popupItem(r, "newPasswordField")->property("errorText").toString(), "Password is required");
        QCOMPARE(popupItem(r, "confirmPasswordField")->property("errorText").toString(), QString());

        // The values break two rules at once: 7 characters where 8 are needed, and a different
        // last digit in the confirmation. Both messages must then show together.
        typeIn(r, "currentPasswordField", "wrong-one");
        typeIn(r, "newPasswordField", "1234567");
        typeIn(r, "confirmPasswordField", "1234568");
        clickIn(r, "changePasswordSave");
        QTRY_COMPARE(popupItem(r, "newPasswordField")->property("errorText").toString(),
                     "Password must be at least 8 characters");
        QCOMPARE(popupItem(r, "confirmPasswordField")->property("errorText").toString(),
                 "Passwords do not match");
        // In Qt Quick's TextInput 2 is the hidden password mode and 0 is plain text.
        QCOMPARE(popupItem(r, "newPasswordField")->property("echoMode").toInt(), 2);
        clickIn(r, "newPasswordFieldToggle");
        QTRY_COMPARE(popupItem(r, "newPasswordField")->property("echoMode").toInt(), 0);
        // Each field has its own switch: showing the new password must not uncover the
        // confirmation.
        QCOMPARE(popupItem(r, "confirmPasswordField")->property("echoMode").toInt(), 2);
        TestSupport::saveScreenshot(r.window(), "settings-en-light-password-checks");

        // Refused by the back end: the dialog stays open with what was typed.
        typeIn(r, "newPasswordField", "8");
        // Typing appends, so the "8" above turns 1234567 into 12345678. The confirmation holds
        // 1234568, which no added digit can make equal; this call only gives it the focus, and the
        // next line replaces its text.
        typeIn(r, "confirmPasswordField", QString());
        popupItem(r, "confirmPasswordField")->setProperty("text", "12345678");
        clickIn(r, "changePasswordSave");
        // The first message of the test: the two saves stopped by the checks showed theirs under
        // the fields.
        QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, 15000);
        QVERIFY(shown[0][0].toString().startsWith("An error occurred: "));
        QVERIFY(popupShown(r, "currentPasswordField"));
        // What was typed must survive a refusal, so the user can correct one field and not fill in
        // all three.
        QCOMPARE(popupItem(r, "currentPasswordField")->property("text").toString(), "wrong-one");
        QCOMPARE(popupItem(r, "newPasswordField")->property("text").toString(), "12345678");

        // Accepted: the dialog closes and the success message shows.
        popupItem(r, "currentPasswordField")->setProperty("text", "demo1234");
        // Only the current password was replaced; the new one and its confirmation are still the
        // 12345678 from the refused attempt.
        clickIn(r, "changePasswordSave");
        QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 2, 15000);
        QCOMPARE(shown[1][0].toString(), "Password changed successfully");
        QTRY_VERIFY(!popupShown(r, "currentPasswordField"));

        // Opening again starts empty and hidden.
        r.clickCentre(r.find("changePasswordRow"));
        QTRY_VERIFY(popupShown(r, "currentPasswordField"));
        QCOMPARE(popupItem(r, "newPasswordField")->property("text").toString(), QString());
        // The field was switched to plain text before, so this shows that closing the dialog also
        // undoes the switch.
        QCOMPARE(popupItem(r, "newPasswordField")->property("echoMode").toInt(), 2);
        QCOMPARE(popupItem(r, "newPasswordField")->property("errorText").toString(), QString());
        clickIn(r, "changePasswordCancel");
        QTRY_VERIFY(!popupShown(r, "currentPasswordField"));
        // Put the seed password back for other tests.
        TestSupport::finish(r.api->changePassword("12345678", "demo1234"), 15000);
    }

    // Cancelling comes first, while there is still a session to keep; confirming ends it.
    void signOutConfirmation() {
        Running r(m_server.baseUrl(), "demo");
        openSettings(r);
        QSignalSpy shown(TransientMessenger::instance(), &TransientMessenger::showRequested);
        r.clickCentre(r.find("logoutRow"));
        QTRY_VERIFY(popupShown(r, "logoutConfirm"));
        // The buttons are clicked by position, so the dialog has to stand still first.
        settle(r, "logoutConfirm");
        TestSupport::saveScreenshot(r.window(), "settings-en-light-logout-dialog");
        clickIn(r, "logoutCancel");
        QTRY_VERIFY(!popupShown(r, "logoutConfirm"));
        QCOMPARE(r.location(), "/user-settings");
        // Staying on the page is not enough: the access token must still be stored, or the user
        // would be signed out without seeing it.
        QVERIFY(!r.store->values.value(SecureStorageService::kAccessToken).isEmpty());

        r.clickCentre(r.find("logoutRow"));
        QTRY_VERIFY(popupShown(r, "logoutConfirm"));
        settle(r, "logoutConfirm");
        clickIn(r, "logoutConfirm");
        QTRY_COMPARE_WITH_TIMEOUT(r.location(), QStringLiteral("/login"), 15000);
        // Signing out empties the whole secret store, not just the access token.
        QVERIFY(r.store->values.isEmpty());
        QCOMPARE(shown.count(), 0); // no termination message for a sign-out
    }

    // The cards' headings are bold; the sign-out button's text is on-error in both looks.
    void headingsAndSignOutColours_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void headingsAndSignOutColours() {
        QFETCH(bool, dark);
        AppTheme::instance()->setThemeMode(dark ? AppTheme::Dark : AppTheme::Light);
        // Ends the colour change at once, so the colours compared below are the final ones and not
        // a step between two themes.
        AppTheme::instance()->finishAnimation();
        Running r(m_server.baseUrl(), "demo");
        openSettings(r);
        QCOMPARE(r.find("themeHeading")->property("font").value<QFont>().weight(), QFont::Bold);
        r.clickCentre(r.find("logoutRow"));
        QTRY_VERIFY(popupShown(r, "logoutConfirm"));
        settle(r, "logoutConfirm");
        // The text is an item of its own inside the button, so its colour is read from the label
        // and not from the button.
        QCOMPARE(popupItem(r, "logoutConfirmLabel")->property("color").value<QColor>(),
                 AppTheme::instance()->onError());
        // Cancelled, since the colours are all that is tested here and the session should stay.
        clickIn(r, "logoutCancel");
        QTRY_VERIFY(!popupShown(r, "logoutConfirm"));
    }

    void screenshots_data() { TestSupport::addLookRows(); }
    void screenshots() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        AppLocalizations::instance()->setLanguage(language);
        AppTheme::instance()->setThemeMode(dark ? AppTheme::Dark : AppTheme::Light);
        Running r(m_server.baseUrl(), "demo");
        openSettings(r);
        // Gives each look its own file names, for example "ar-dark" or "en-light".
        const QString suffix = language + (dark ? "-dark" : "-light");
        TALLYVANE_VERIFY_CONTROLS_NAMED(r.window()->contentItem());
        TestSupport::saveScreenshot(r.window(), "settings-" + suffix);
        r.clickCentre(r.find("themeModeRow"));
        QTRY_VERIFY(popupShown(r, "themeMode_dark"));
        settle(r, "themeMode_dark");
        // Checked again with the sheet open, because its rows were not part of the tree during the
        // first check.
        TALLYVANE_VERIFY_CONTROLS_NAMED(r.window()->contentItem());
        TestSupport::saveScreenshot(r.window(), "settings-sheet-" + suffix);
        // Halfway across and 20 from the top, above the sheet that rises from the lower edge. The
        // click closes it without choosing a mode, so the look stays the same for the next
        // picture.
        QTest::mouseClick(r.window(), Qt::LeftButton, {},
                          QPoint(r.window()->width() / 2, 20)); // outside the sheet
        QTRY_VERIFY(!popupShown(r, "themeMode_dark"));
        r.clickCentre(r.find("changePasswordRow"));
        QTRY_VERIFY(popupShown(r, "currentPasswordField"));
        settle(r, "currentPasswordField");
        // Saving the empty form brings up the messages under the fields, so the picture shows the
        // dialog with its errors.
        clickIn(r, "changePasswordSave");
        r.waitForTransitions();
        TestSupport::saveScreenshot(r.window(), "settings-password-" + suffix);
    }
};

TALLYVANE_TEST_MAIN(TestUserSettingsWindow)
#include "tst_user_settings_window.moc"
