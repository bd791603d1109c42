// The clients tab in a real window when the back end stops answering: the kept customers stay
// with the offline banner and its retry, the header's chip says offline and names itself, and
// both come back to online once the back end answers. Screenshots in both languages and looks.
#include "app_window.h"
#include "core/localization/app_localizations.h"
#include "core/theme/app_theme.h"
#include "data/services/connectivity_watch.h"
#include "devserver_process.h"
#include "features/mobile_point/presentation/state/customers_list_state.h"

// The steps of a row build on each other: an online load keeps the customers, a dropped connection
// shows them with the banner, a probe brings everything back, and a second drop checks the
// invoices tab. The server is shared by all rows, the app is not.
class TestOfflineWindow : public QObject {
    Q_OBJECT
    DevServerProcess m_server;

    // Looks the key up in the language set at the time of the call, so one test body holds for
    // every language row.
    static QString text(const QString &key) { return AppLocalizations::instance()->translate(key); }

private slots:
    void initTestCase() {
        QVERIFY2(m_server.start({QStringLiteral("--single-session-policy"), QStringLiteral("replace")}),
                 qPrintable(m_server.errorString()));
    }
    // A row ends with its second fault still set, so without this the next row would start against
    // a server that drops its requests.
    void cleanup() { m_server.clearFaults(); }

    void clientsTabOffline_data() { TestSupport::addLookRows(); }
    void clientsTabOffline() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        AppLocalizations::instance()->setLanguage(language);
        AppTheme::instance()->setThemeMode(dark ? AppTheme::Dark : AppTheme::Light);
        Running r(TestSupport::AppSetup{
            .baseUrl = m_server.baseUrl(), .signInAs = QStringLiteral("demo"), .ownDatabase = true});
        QTRY_COMPARE(r.location(), QStringLiteral("/clients"));
        QVERIFY(QTest::qWaitForWindowExposed(r.window()));
        QQuickItem *page = findVisibleItem(r.window()->contentItem(), QStringLiteral("customersListPage"));
        QVERIFY(page);
        auto *state = page->findChild<CustomersListState *>();
        QVERIFY(state);
        QTRY_COMPARE_WITH_TIMEOUT(state->phase(), ScreenState::Ready, 15000);
        // The list is Ready from page 1 on; all pages must be loaded and stored before the cut, or
        // the offline count would fall short.
        TestSupport::finish(state->pagesSettled(), 30000);
        TestSupport::finish(state->keepingSettled());
        QQuickItem *chip = findVisibleItem(r.window()->contentItem(), QStringLiteral("connectionChip"));
        QVERIFY(chip);
        QCOMPARE(chip->property("label").toString(), text("connection_online"));

        QVERIFY(m_server.setFault(QJsonObject{{"path", "/v1"}, {"drop", true}}));
        // Nothing notes the loss for the app here: the failed reload itself has to bring up the
        // banner and turn the chip.
        state->reload();
        // Looked up without asking for visibility, since the banner exists while hidden and the
        // same item is watched as it appears and folds away.
        QQuickItem *banner = findItem(page, QStringLiteral("offlineBanner"));
        QVERIFY(banner);
        QTRY_VERIFY_WITH_TIMEOUT(banner->isVisible(), 15000);
        // With pages of 20, 32 customers span two pages, so this also shows that the second page
        // was kept.
        QCOMPARE(state->loadedCount(), 32);
        QQuickItem *bannerText = findItem(banner, QStringLiteral("offlineBannerText"));
        // The time is wrapped in a left-to-right isolate (U+2066 to U+2069), which keeps its parts
        // in order inside right-to-left Arabic text.
        QCOMPARE(bannerText->property("text").toString(),
                 text("offline_banner")
                     .replace(QStringLiteral("{time}"), u'\u2066' + state->keptAtText() + u'\u2069'));
        QTRY_COMPARE(chip->property("label").toString(), text("connection_offline"));
        QVERIFY(TestSupport::unnamedControls(r.window()->contentItem()).isEmpty());
        QVERIFY(TestSupport::waitUntilAtRest(banner));
        const QString suffix = language + (dark ? "-dark" : "-light");
        TestSupport::saveScreenshot(r.window(), "offline-clients-" + suffix);
        // The back end answers again: the probe finds it, the list reloads, the banner folds away.
        QVERIFY(m_server.clearFaults());
        // Only the probe is asked for. The test does not reload the list, so the banner can go
        // only if the list follows the watch by itself.
        r.registry->read(connectivityWatchProvider)->probeNow();
        QTRY_COMPARE_WITH_TIMEOUT(chip->property("label").toString(), text("connection_online"), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!banner->isVisible(), 15000);
        // Hidden is not enough: a height left over would keep a gap above the list.
        QCOMPARE(banner->height(), 0.0);

        // The invoices tab's bar carries the chip too.
        QVERIFY(m_server.setFault(QJsonObject{{"path", "/v1"}, {"drop", true}}));
        r.registry->read(connectivityWatchProvider)->noteUnreachable();
        r.app->router()->go(QStringLiteral("/invoices"));
        QTRY_VERIFY(findVisibleItem(r.window()->contentItem(), QStringLiteral("invoicesListPage")));
        // During the transition the old page can still be on screen, so the chip is looked up
        // afterwards.
        r.waitForTransitions();
        // The search starts at the invoices page, so that the clients page's chip of the same name
        // cannot be taken instead.
        QQuickItem *invoicesChip =
            findVisibleItem(findVisibleItem(r.window()->contentItem(), QStringLiteral("invoicesListPage")),
                            QStringLiteral("connectionChip"));
        QVERIFY(invoicesChip);
        QCOMPARE(invoicesChip->property("label").toString(), text("connection_offline"));
        TestSupport::saveScreenshot(r.window(), "offline-invoices-" + suffix);
    }
};

TALLYVANE_TEST_MAIN(TestOfflineWindow)
#include "tst_offline_window.moc"
