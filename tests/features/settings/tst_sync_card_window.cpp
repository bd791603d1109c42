// The sync card of the settings tab and the pending banner of the invoices and payments tabs, in
// a real window against the development back end: the banner comes with queued entries and goes
// when they are acknowledged; the card counts them, tells the last sync and runs a sync.
#include "app_window.h"
#include "core/localization/app_localizations.h"
#include "core/theme/app_theme.h"
#include "data/services/database_service.h"
#include "data/services/sync_service.h"
#include "devserver_process.h"
#include "presentation/sync_status.h"

#include <algorithm>

// Follows queued payments through the interface: enqueue puts them into the local queue, the
// banner and the card show their number, and a sync empties the queue again. The server's fault on
// the sync path decides when that happens; it is set before anything is queued and lifted when a
// run is meant to succeed. start must come first in each test, since the expected counts rest on
// an empty queue. open then moves between the tabs and scrolls to the item that is to be read or
// clicked.
class TestSyncCardWindow : public QObject {
    Q_OBJECT
    DevServerProcess m_server;

    // Looks the key up in the language of the moment, so the language must be set before the
    // expected text is built.
    static QString text(const QString &key) { return AppLocalizations::instance()->translate(key); }

    // Signed in on the clients tab, the queue empty and its state known.
    static void start(Running &r) {
        QTRY_COMPARE(r.location(), QStringLiteral("/clients"));
        QVERIFY(QTest::qWaitForWindowExposed(r.window()));
        SyncService *sync = r.registry->read(syncServiceProvider);
        // Sends whatever is still queued, so that the counts begin at 0. It also gives the card a
        // recent sync to report.
        TestSupport::finish(sync->syncNow(), 60000);
        // The status follows the queue with a delay of its own; reading the count before it has
        // settled could give an old number.
        TestSupport::finish(r.registry->read(syncStatusProvider)->settled());
        QCOMPARE(r.registry->read(syncStatusProvider)->pendingCount(), 0);
    }
    // Waits for each entry to be queued before adding the next, so all of them are in the queue on
    // return.
    static void enqueue(Running &r, int count) {
        SyncService *sync = r.registry->read(syncServiceProvider);
        // It is never reset, so the numbers go on across calls and tests: entries of 3 and then 1
        // become pay-w0 to pay-w3, and the next test continues with pay-w4.
        static int made = 0; // each a record of its own: a record keeps one pending entry
        for (int n = 0; n < count; ++n)
            TestSupport::finish(sync->enqueue(
                QStringLiteral("create"), QStringLiteral("payments"), QStringLiteral("pay-w%1").arg(made++),
                QStringLiteral(R"({"type":"received","amount":5.0,"date":"2026-01-15T10:00:00.000Z",)"
                               R"("payment_method":"cash","customer_name":"Window"})")));
    }
    // Goes to a route, waits for the marker to be visible and scrolls it into view. A marker
    // without a scrolling ancestor is left where it is.
    static void open(Running &r, const QString &location, const QString &marker) {
        r.app->router()->go(location);
        QTRY_VERIFY(findVisibleItem(r.window()->contentItem(), marker));
        r.waitForTransitions();
        // The card stands below the settings screen's other cards: bring it into view.
        QQuickItem *item = findVisibleItem(r.window()->contentItem(), marker);
        for (QQuickItem *p = item->parentItem(); p; p = p->parentItem()) {
            // Matches the C++ class behind Flickable, so types built on it, such as ListView, are
            // found too.
            if (p->inherits("QQuickFlickable")) {
                auto *content = p->property("contentItem").value<QQuickItem *>();
                // Measured inside the scrolled content, so the result is the same wherever the
                // view stands at the moment.
                const qreal top = item->mapToItem(content, QPointF(0, 0)).y();
                const qreal room = std::max(0.0, p->property("contentHeight").toReal() - p->height());
                // Leaves 16 above the item and stays within the scroll range. With content of 1500
                // in a view of 800 the range is 0 to 700: an item at 300 gives 284, one at 900
                // gives 884 and is held at 700, and one at 10 gives -6 and becomes 0.
                p->setProperty("contentY", std::clamp(top - 16, 0.0, room));
                r.waitForTransitions();
                break;
            }
        }
    }
    // Searches below the given page, because both tabs have a banner with the same name. A hidden
    // banner is found as well, which the tests need to check that it is hidden; null means that
    // the page itself is not visible.
    static QQuickItem *banner(Running &r, const QString &page) {
        QQuickItem *root = findVisibleItem(r.window()->contentItem(), page);
        return root ? findItem(root, QStringLiteral("pendingSyncBanner")) : nullptr;
    }
    // Gives an empty string while the item is not visible, so a polling comparison can wait for it
    // to appear.
    static QString label(Running &r, const QString &name) {
        QQuickItem *item = findVisibleItem(r.window()->contentItem(), name);
        return item ? item->property("text").toString() : QString();
    }
    // Background runs (the window becoming active) must not acknowledge what the test queued.
    void refuseSyncs() {
        // The sync path answers 503 until clearFaults is called. Call this before enqueue, or a
        // run in between could empty the queue.
        QVERIFY(m_server.setFault(QJsonObject{{QStringLiteral("path"), QStringLiteral("/v1/sync")},
                                              {QStringLiteral("status"), 503}}));
    }

private slots:
    void initTestCase() {
        QVERIFY2(m_server.start({QStringLiteral("--single-session-policy"), QStringLiteral("replace")}),
                 qPrintable(m_server.errorString()));
    }
    // The fault lives in the shared server. It is cleared before each test because start needs a
    // sync that works, and after each test because a failed check leaves before the test's own
    // clearing.
    void init() { m_server.clearFaults(); }
    void cleanup() { m_server.clearFaults(); }

    void bannerAndCardFollowTheQueue() {
        AppLocalizations::instance()->setLanguage(QStringLiteral("en"));
        Running r(m_server.baseUrl(), "demo");
        start(r);

        // With nothing queued the banner still exists on both tabs, but it is hidden and has no
        // height, so it leaves no gap above the list.
        for (const auto &[location, page] :
             {std::pair{QStringLiteral("/invoices"), QStringLiteral("invoicesListPage")},
              std::pair{QStringLiteral("/payments"), QStringLiteral("paymentsListPage")}}) {
            open(r, location, page);
            QQuickItem *strip = banner(r, page);
            QVERIFY2(strip, qPrintable(page));
            QVERIFY(!strip->isVisible());
            QCOMPARE(strip->height(), 0.0);
        }

        refuseSyncs();
        enqueue(r, 3);
        for (const auto &[location, page] :
             {std::pair{QStringLiteral("/invoices"), QStringLiteral("invoicesListPage")},
              std::pair{QStringLiteral("/payments"), QStringLiteral("paymentsListPage")}}) {
            open(r, location, page);
            QTRY_VERIFY(banner(r, page)->isVisible());
            // Visible alone would not do: a banner of height 0 could not be read.
            QVERIFY(banner(r, page)->height() > 0);
            QCOMPARE(label(r, QStringLiteral("pendingSyncBannerText")),
                     QStringLiteral("3 items pending cloud sync"));
        }
        // Live: one more entry while the tab is shown.
        enqueue(r, 1);
        // The tab is not opened again, so the change from 3 to 4 must reach the banner that is
        // already on screen.
        QTRY_COMPARE(label(r, QStringLiteral("pendingSyncBannerText")),
                     QStringLiteral("4 items pending cloud sync"));

        open(r, QStringLiteral("/user-settings"), QStringLiteral("syncStatusCard"));
        QCOMPARE(label(r, QStringLiteral("syncStatusHeading")), text("sync_status"));
        QCOMPARE(label(r, QStringLiteral("syncPendingLabel")), text("pending_items") + ": 4");
        // The run in start succeeded moments ago, and that is the one the card reports.
        QCOMPARE(label(r, QStringLiteral("syncLastSyncLabel")),
                 text("last_sync") + ": " + text("synced_just_now"));

        // A refused run: the card says so and keeps the count.
        r.clickCentre(findVisibleItem(r.window()->contentItem(), QStringLiteral("syncNowButton")));
        QTRY_COMPARE(label(r, QStringLiteral("syncOutcomeLabel")), text("sync_failed_message"));
        QCOMPARE(label(r, QStringLiteral("syncPendingLabel")), text("pending_items") + ": 4");

        // With the fault gone the same button now gets its four entries accepted.
        m_server.clearFaults();
        r.clickCentre(findVisibleItem(r.window()->contentItem(), QStringLiteral("syncNowButton")));
        QTRY_COMPARE(label(r, QStringLiteral("syncOutcomeLabel")), text("sync_success"));
        // Polled apart from the outcome, because the two labels need not change at the same
        // moment.
        QTRY_COMPARE(label(r, QStringLiteral("syncPendingLabel")), text("all_synced"));

        open(r, QStringLiteral("/invoices"), QStringLiteral("invoicesListPage"));
        QTRY_VERIFY(!banner(r, QStringLiteral("invoicesListPage"))->isVisible());
        // The banner gives its space back once the queue is empty, as it was at the beginning.
        QCOMPARE(banner(r, QStringLiteral("invoicesListPage"))->height(), 0.0);
        QVERIFY(TestSupport::unnamedControls(r.window()->contentItem()).isEmpty());
    }

    void screenshots_data() { TestSupport::addLookRows(); }
    void screenshots() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        AppLocalizations::instance()->setLanguage(language);
        // Set before the window is built, so the pictures do not catch a change of theme.
        AppTheme::instance()->setThemeMode(dark ? AppTheme::Dark : AppTheme::Light);
        Running r(m_server.baseUrl(), "demo");
        start(r);
        refuseSyncs();
        // The fault is already in place, so the 12 entries stay queued through the first three
        // pictures.
        enqueue(r, 12);
        const QString suffix = language + (dark ? "-dark" : "-light");
        open(r, QStringLiteral("/invoices"), QStringLiteral("invoicesListPage"));
        QTRY_VERIFY(banner(r, QStringLiteral("invoicesListPage"))->isVisible());
        // The banner grows into place after it becomes visible; the picture is taken when it has
        // stopped.
        QVERIFY(TestSupport::waitUntilAtRest(banner(r, QStringLiteral("invoicesListPage"))));
        TestSupport::saveScreenshot(r.window(), "sync-banner-invoices-" + suffix);
        open(r, QStringLiteral("/payments"), QStringLiteral("paymentsListPage"));
        r.waitForTransitions();
        TestSupport::saveScreenshot(r.window(), "sync-banner-payments-" + suffix);
        open(r, QStringLiteral("/user-settings"), QStringLiteral("syncStatusCard"));
        // A run against the standing fault gives the card its failure text beside the pending
        // count, both in one picture.
        r.clickCentre(findVisibleItem(r.window()->contentItem(), QStringLiteral("syncNowButton")));
        QTRY_COMPARE(label(r, QStringLiteral("syncOutcomeLabel")), text("sync_failed_message"));
        TestSupport::saveScreenshot(r.window(), "sync-card-pending-" + suffix);
        m_server.clearFaults();
        r.clickCentre(findVisibleItem(r.window()->contentItem(), QStringLiteral("syncNowButton")));
        QTRY_COMPARE(label(r, QStringLiteral("syncOutcomeLabel")), text("sync_success"));
        // Waits for the outcome and the count, so the picture does not show a successful run next
        // to an old number.
        QTRY_COMPARE(label(r, QStringLiteral("syncPendingLabel")), text("all_synced"));
        TestSupport::saveScreenshot(r.window(), "sync-card-synced-" + suffix);
    }
};

TALLYVANE_TEST_MAIN(TestSyncCardWindow)
#include "tst_sync_card_window.moc"
