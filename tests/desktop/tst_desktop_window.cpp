// The desktop additions in a real window against the development back end: the language row and
// sheet (switch live, stored, Arabic on a first start), the back end's host on the sign-in screen,
// the main menu of the tabs' title bars, the customer name to the client's details, routes from
// outside (after sign-in, not found, handed over by a second start over the session bus), and the
// window's class as the desktop entry names it. A start at another back end is in
// tst_session_integrity.
#include "app_window.h"
#include "core/desktop/instance_channel.h"
#include "core/localization/app_localizations.h"
#include "core/localization/language_provider.h"
#include "core/theme/app_theme.h"
#include "devserver_process.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

// Items inside popups live in the overlay, part of the window's content tree.
bool shown(Running &r, const char *name) {
    QQuickItem *item = r.find(QString::fromLatin1(name));
    return item && item->isVisible();
}

// Waits until a popup's enter transition is over: the item stops moving and is fully opaque.
void settle(Running &r, const QString &name) {
    const auto state = [&] {
        QQuickItem *item = r.find(name);
        if (!item)
            return QString();
        qreal opacity = 1;
        for (QQuickItem *p = item; p; p = p->parentItem())
            opacity *= p->opacity();
        const QPointF a = item->mapToScene({0, 0});
        const QPointF b = item->mapToScene({item->width(), item->height()});
        return QStringLiteral("%1 %2 %3 %4 %5").arg(a.x()).arg(a.y()).arg(b.x()).arg(b.y()).arg(opacity);
    };
    QString last;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QString now = state();
            // A sheet still rising (or not yet started) lies partly below the window.
            QQuickItem *item = r.find(name);
            const bool inside = item && item->mapToScene({0, item->height()}).y() <= r.window()->height();
            const bool still = inside && !now.isEmpty() && now == last && now.endsWith(QLatin1String(" 1"));
            last = now;
            return still;
        }(),
        10000);
}

void showWindow(Running &r) {
    QVERIFY(QTest::qWaitForWindowExposed(r.window()));
    r.window()->requestActivate();
    (void)QTest::qWaitForWindowActive(r.window(), 2000);
}

void openTab(Running &r, const QString &location, const QString &item) {
    QTRY_COMPARE_WITH_TIMEOUT(r.location(), QStringLiteral("/clients"), 15000);
    showWindow(r);
    if (location != QLatin1String("/clients"))
        r.app->router()->go(location);
    QTRY_VERIFY_WITH_TIMEOUT(findVisibleItem(r.window()->contentItem(), item), 15000);
    r.waitForTransitions();
}

QString lookName(const QString &language, bool dark) {
    return language + (dark ? QStringLiteral("-dark") : QStringLiteral("-light"));
}

QString topPageUrl(Running &r) {
    const QVariantList pages = r.app->router()->pages();
    return pages.isEmpty() ? QString() : pages.constLast().toMap().value(QStringLiteral("url")).toString();
}

} // namespace

class TestDesktopWindow : public QObject {
    Q_OBJECT
    DevServerProcess m_server;

private slots:
    void initTestCase() {
        QVERIFY2(m_server.start({"--single-session-policy", "replace"}), qPrintable(m_server.errorString()));
    }
    void init() { TestSupport::setLook(QStringLiteral("en"), false); }
    void cleanupTestCase() { TestSupport::setLook(QStringLiteral("ar"), false); }

    void firstStartIsArabic() {
        MemoryPreferenceStore empty;
        LanguageNotifier language;
        TestSupport::finish(language.load(&empty));
        QCOMPARE(language.state().languageCode(), QStringLiteral("ar"));
        QVERIFY(language.state().isRTL);
    }

    void languageRowAndSheet_data() { TestSupport::addLookRows(); }
    void languageRowAndSheet() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        TestSupport::setLook(language, dark);
        Running r(m_server.baseUrl(), "demo");
        openTab(r, "/user-settings", "languageRow");
        QQuickItem *row = r.find("languageRow");
        QCOMPARE(row->property("subtitle").toString(), AppLocalizations::nativeName(language));
        QCOMPARE(row->property("text").toString(), *AppLocalizations::lookup(language, "language"));
        QCOMPARE(row->property("mirrored").toBool(), language == QLatin1String("ar"));
        QVERIFY(TestSupport::unnamedControls(r.window()->contentItem()).isEmpty());
        TestSupport::saveScreenshot(r.window(), "desktop-settings-language-row-" + lookName(language, dark));

        r.clickCentre(row);
        QTRY_VERIFY(shown(r, "language_en"));
        settle(r, "language_en");
        QCOMPARE(r.find("language_ar")->property("text").toString(), QStringLiteral("العربية"));
        QCOMPARE(r.find("language_en")->property("text").toString(), QStringLiteral("English"));
        const QColor primary = AppTheme::instance()->primary();
        QCOMPARE(r.find("language_" + language)->property("glyphColor").value<QColor>(), primary);
        QVERIFY(r.find(language == QLatin1String("ar") ? "language_en" : "language_ar")
                    ->property("glyphColor")
                    .value<QColor>() != primary);
        TestSupport::saveScreenshot(r.window(), "desktop-language-sheet-" + lookName(language, dark));
        // The language in force again: nothing changes, the sheet closes.
        r.clickCentre(r.find("language_" + language));
        QTRY_VERIFY(!shown(r, "language_en"));
        QCOMPARE(AppLocalizations::instance()->languageCode(), language);
    }

    // Texts, direction and mirroring change in the shown window, without a restart; the choice is
    // stored and a fresh language state starts in it.
    void switchIsLiveAndStored() {
        TestSupport::setLook(QStringLiteral("ar"), false);
        Running r(m_server.baseUrl(), "demo2");
        r.window()->resize(600, 900); // the bottom bar, not the wide window's rail
        openTab(r, "/user-settings", "languageRow");
        QPointer<QQuickItem> row = r.find("languageRow");
        QPointer<QQuickItem> tab = r.find("tab_settings");
        QCOMPARE(row->property("text").toString(), QStringLiteral("اللغة"));
        QCOMPARE(row->property("subtitle").toString(), QStringLiteral("العربية"));
        QCOMPARE(tab->property("text").toString(), *AppLocalizations::lookup("ar", "settings"));
        QVERIFY(row->property("mirrored").toBool());
        const qreal tabXInArabic = tab->mapToScene({0, 0}).x();

        r.clickCentre(row);
        QTRY_VERIFY(shown(r, "language_en"));
        settle(r, "language_en");
        r.clickCentre(r.find("language_en"));
        QTRY_COMPARE(AppLocalizations::instance()->languageCode(), QStringLiteral("en"));
        QTRY_VERIFY(!shown(r, "language_en"));
        // The same screen, re-laid out left to right in English.
        QVERIFY(row && tab);
        QCOMPARE(r.find("languageRow"), row.data());
        QCOMPARE(r.location(), QStringLiteral("/user-settings"));
        QTRY_COMPARE(row->property("text").toString(), QStringLiteral("Language"));
        QCOMPARE(row->property("subtitle").toString(), QStringLiteral("English"));
        QCOMPARE(tab->property("text").toString(), QStringLiteral("Settings"));
        QVERIFY(!row->property("mirrored").toBool());
        QVERIFY(!AppLocalizations::instance()->isRTL());
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
        QTRY_VERIFY(tab->mapToScene({0, 0}).x() != tabXInArabic); // the bar's order is reversed
        QTRY_COMPARE(r.preferences->values.value("selected_language"), QStringLiteral("en"));
        TestSupport::saveScreenshot(r.window(), "desktop-language-switched-to-en");

        LanguageNotifier restarted;
        TestSupport::finish(restarted.load(r.preferences.get()));
        QCOMPARE(restarted.state().languageCode(), QStringLiteral("en"));
        QVERIFY(!restarted.state().isRTL);

        // And back.
        r.clickCentre(row);
        QTRY_VERIFY(shown(r, "language_ar"));
        settle(r, "language_ar");
        r.clickCentre(r.find("language_ar"));
        QTRY_VERIFY(AppLocalizations::instance()->isRTL());
        QTRY_COMPARE(row->property("text").toString(), QStringLiteral("اللغة"));
        QTRY_COMPARE(r.preferences->values.value("selected_language"), QStringLiteral("ar"));
    }

    void signInShowsTheServersHost_data() { TestSupport::addLookRows(); }
    void signInShowsTheServersHost() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        TestSupport::setLook(language, dark);
        Running r(m_server.baseUrl());
        r.waitForLogin();
        QQuickItem *host = r.find("serverHost");
        QVERIFY(host && host->isVisible());
        QCOMPARE(host->property("text").toString(), QStringLiteral("127.0.0.1:%1").arg(m_server.port()));
        TestSupport::saveScreenshot(r.window(), "desktop-login-server-host-" + lookName(language, dark));
    }

    void noHostLineForTheBuildsServer() {
        Running r{QString()}; // the build's own address
        r.waitForLogin();
        QQuickItem *host = r.find("serverHost");
        QVERIFY(host);
        QVERIFY(!host->isVisible());
    }

    // The program's window carries the class its desktop entry names, so the desktop matches the
    // two (launcher, dock, start-up notice).
    void windowClassMatchesTheDesktopEntry() {
        QFile entry(QStringLiteral(TALLYVANE_DESKTOP_ENTRY));
        QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
        QString wmClass;
        for (const QString &line : QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("StartupWMClass=")))
                wmClass = line.mid(15);
        }
        QVERIFY2(!wmClass.isEmpty(), "the desktop entry names no StartupWMClass");

        QProcess program;
        program.start(QStringLiteral(TALLYVANE_EXECUTABLE), {"--server", m_server.baseUrl()});
        QVERIFY(program.waitForStarted());
        const auto run = [](const QString &tool, const QStringList &arguments) {
            QProcess p;
            p.start(tool, arguments);
            return p.waitForFinished(5000) ? QString::fromUtf8(p.readAllStandardOutput()).trimmed()
                                           : QString();
        };
        QString window;
        QTRY_VERIFY_WITH_TIMEOUT(!(window = run("xdotool", {"search", "--onlyvisible", "--pid",
                                                            QString::number(program.processId())})
                                                .section(QLatin1Char('\n'), 0, 0))
                                      .isEmpty(),
                                 20000);
        // WM_CLASS(STRING) = "instance", "class"
        const QString classes = run("xprop", {"-id", window, "WM_CLASS"});
        program.terminate();
        QVERIFY(program.waitForFinished(10000));
        QVERIFY2(classes.endsWith(QStringLiteral(", \"%1\"").arg(wmClass)), qPrintable(classes));
    }

    void titleBarMenu_data() { TestSupport::addLookRows(); }
    void titleBarMenu() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        TestSupport::setLook(language, dark);
        Running r(m_server.baseUrl(), "demo");
        openTab(r, "/clients", "customerCard_1001");
        QQuickItem *button = findVisibleItem(r.window()->contentItem(), "mainMenuButton");
        QVERIFY(button);
        r.clickCentre(button);
        QTRY_VERIFY(shown(r, "menu_add_journal_entry"));
        settle(r, "menu_add_journal_entry");
        QCOMPARE(r.find("menu_add_journal_entry")->property("text").toString(),
                 *AppLocalizations::lookup(language, "add_journal_entry"));
        QVERIFY(TestSupport::unnamedControls(r.window()->contentItem()).isEmpty());
        TestSupport::saveScreenshot(r.window(), "desktop-main-menu-" + lookName(language, dark));
        r.clickCentre(r.find("menu_add_journal_entry"));
        QTRY_COMPARE(r.location(), QStringLiteral("/journal-entries/add"));
        QVERIFY(r.app->router()->canPop());
    }

    // Every tab's title bar carries the menu.
    void everyTabHasTheMenu_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("item");
        QTest::newRow("clients") << "/clients"
                                 << "customerCard_1001";
        QTest::newRow("invoices") << "/invoices"
                                  << "invoiceList";
        QTest::newRow("payments") << "/payments"
                                  << "paymentList";
        QTest::newRow("items") << "/items-list"
                               << "itemsList";
        QTest::newRow("settings") << "/user-settings"
                                  << "languageRow";
    }
    void everyTabHasTheMenu() {
        QFETCH(QString, location);
        QFETCH(QString, item);
        Running r(m_server.baseUrl(), "demo");
        openTab(r, location, item);
        QQuickItem *button = findVisibleItem(r.window()->contentItem(), "mainMenuButton");
        QVERIFY(button);
        r.clickCentre(button);
        QTRY_VERIFY(shown(r, "menu_add_journal_entry"));
        settle(r, "menu_add_journal_entry");
        r.clickCentre(r.find("menu_add_journal_entry"));
        QTRY_COMPARE(r.location(), QStringLiteral("/journal-entries/add"));
    }

    void customerNameOpensTheClientsDetails() {
        Running r(m_server.baseUrl(), "demo2");
        openTab(r, "/clients", "customerCard_1001");
        QQuickItem *card = r.find("customerCard_1001");
        QQuickItem *name = findVisibleItem(card, "customerNameLink");
        QVERIFY(name);
        r.clickCentre(name);
        QTRY_COMPARE(r.location(), QStringLiteral("/client-details/1001"));
        r.waitForTransitions();
        r.app->router()->pop();
        QTRY_COMPARE(r.location(), QStringLiteral("/clients"));
        r.waitForTransitions();
        // The card's statement button still leads to the statement.
        r.clickCentre(findVisibleItem(r.find("customerCard_1001"), "statementButton"));
        QTRY_COMPARE(r.location(), QStringLiteral("/customer-statement/1001"));
    }

    void externalRouteWaitsForTheSignIn() {
        Running r(m_server.baseUrl());
        r.waitForLogin();
        r.app->openExternalRoute("/journal-entries/add");
        QTest::qWait(100); // no navigation before the sign-in: no change to wait for
        QCOMPARE(r.location(), QStringLiteral("/login"));
        r.type("usernameField", "demo");
        r.type("passwordField", "demo1234");
        r.clickCentre(r.find("loginButton"));
        QTRY_COMPARE_WITH_TIMEOUT(r.location(), QStringLiteral("/journal-entries/add"), 15000);
        QVERIFY(r.app->router()->canPop()); // over the clients tab
        QVERIFY(r.app->pendingExternalRoute().isEmpty());
    }

    void unknownExternalRouteShowsNotFound() {
        Running r(m_server.baseUrl(), "demo");
        QTRY_COMPARE_WITH_TIMEOUT(r.location(), QStringLiteral("/clients"), 15000);
        r.app->openExternalRoute("/no-such-screen");
        QTRY_COMPARE(r.location(), QStringLiteral("/no-such-screen"));
        QVERIFY2(topPageUrl(r).endsWith(QLatin1String("RouteNotFoundPage.qml")), qPrintable(topPageUrl(r)));
    }

    // A second start hands its route to this window over the session bus and ends.
    void secondStartHandsOverItsRoute() {
        Running r(m_server.baseUrl(), "demo");
        QTRY_COMPARE_WITH_TIMEOUT(r.location(), QStringLiteral("/clients"), 15000);
        InstanceChannel channel;
        QCOMPARE(channel.claim(), InstanceChannel::Claim::First);
        connect(&channel, &InstanceChannel::openRequested, r.app.get(), &TallyvaneApp::openExternalRoute);

        const auto secondStart = [](const QStringList &arguments) {
            QProcess process;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            process.setProcessEnvironment(env);
            process.start(QStringLiteral(TALLYVANE_EXECUTABLE), arguments);
            // The running window answers from this event loop.
            QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, 30000);
            QCOMPARE(process.exitStatus(), QProcess::NormalExit);
            QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
        };
        secondStart({"--open", "/journal-entries/add"});
        QTRY_COMPARE(r.location(), QStringLiteral("/journal-entries/add"));
        r.waitForTransitions();
        secondStart({"tallyvane:/client-details/1001"});
        QTRY_COMPARE(r.location(), QStringLiteral("/client-details/1001"));
        r.waitForTransitions();

        // Any program of the session may call: the route is checked again on arrival.
        QDBusMessage call = QDBusMessage::createMethodCall(
            InstanceChannel::kServiceName, InstanceChannel::kObjectPath, InstanceChannel::kInterface, "Open");
        call << QStringLiteral("tallyvane://evil.example/clients");
        QDBusConnection::sessionBus().call(call, QDBus::BlockWithGui, 5000);
        QTest::qWait(200); // a refused route goes nowhere: no change to wait for
        QCOMPARE(r.location(), QStringLiteral("/client-details/1001"));
        QVERIFY(r.app->pendingExternalRoute().isEmpty());
    }
};

TALLYVANE_TEST_MAIN(TestDesktopWindow)
#include "tst_desktop_window.moc"
