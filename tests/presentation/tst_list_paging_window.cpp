// The end of a paged list in a real window (Xvfb) over the development back end: a failed page
// leaves the loaded records and shows its error with a named retry button at the list's end;
// the retry brings the rest and the footer goes. Arabic and English, light and dark. A back end
// whose pages never end leaves the walk at its cap and the footer saying more records exist.
#include "core/localization/app_localizations.h"
#include "core/router/app_router.h"
#include "presentation/list_screen_state.h"
#include "quick_items.h"
#include "signed_in_registry.h"
#include "tallyvane_app.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

using TestSupport::findVisibleItem;

// Runs the whole application against a development server and reaches the items list through the
// router, as a user would. Each test sets a server fault first, opens the list, waits for the
// footer to show the outcome of the page walk, and then checks the footer's text and position
// against the list state behind it. One server, sign-in and window serve all tests, so faults and
// look are reset between them.
class TestListPagingWindow : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    // The application uses the registry owned here, and the engine comes from the application.
    // Members are destroyed in reverse order, so the engine goes first and the server last.
    std::unique_ptr<SignedInRegistry> m_backend;
    std::unique_ptr<TallyvaneApp> m_app;
    std::unique_ptr<QQmlApplicationEngine> m_engine;

    // Null when the engine has no root object, which initTestCase() checks before any test uses
    // the window.
    QQuickWindow *window() const { return qobject_cast<QQuickWindow *>(m_engine->rootObjects().value(0)); }
    AppRouter *router() const { return m_app->router(); }
    // Looks the item up afresh on each call, since the footer and its buttons come and go. Null
    // means that no visible item has the name.
    QQuickItem *visible(const char *name) const {
        return findVisibleItem(window()->contentItem(), QString::fromLatin1(name));
    }

private slots:
    void initTestCase() {
        TallyvaneApp::loadFonts();
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_backend = std::make_unique<SignedInRegistry>(m_server.baseUrl());
        // Signing in comes before the application is created, because the start-up is expected to
        // end at "/clients".
        m_backend->signIn();
        m_app = std::make_unique<TallyvaneApp>(*m_backend->registry);
        m_engine = m_app->createWindow();
        QVERIFY(window());
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        QTRY_COMPARE_WITH_TIMEOUT(router()->location(), QStringLiteral("/clients"), 10000);
    }
    // The endless-pages fault has no "times" limit and would otherwise carry over into the next
    // test.
    void init() { QVERIFY(m_server.clearFaults()); }
    void cleanup() { TestSupport::setLook(QStringLiteral("ar"), false); }
    void cleanupTestCase() {
        // Qt Test calls this even when initTestCase() failed early, and router() can't be used
        // without the application.
        if (!m_app)
            return;
        // A navigation still in progress has to end before the window and the objects it uses are
        // taken down.
        QTRY_VERIFY_WITH_TIMEOUT(!router()->busy(), 5000);
        m_engine.reset();
        m_app.reset();
        m_backend.reset();
    }

    void failedPageOffersRetryAtTheEnd_data() { TestSupport::addLookRows(); }
    void failedPageOffersRetryAtTheEnd() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        TestSupport::setLook(language, dark);
        // The fault answers page 3 with an error once only, so the same request succeeds when it
        // is retried.
        QVERIFY(m_server.setFault(QJsonObject{
            {"path", "/v1/items"}, {"exact", true}, {"query", "page=3"}, {"status", 503}, {"times", 1}}));
        // The previous row ended on the items list. Going elsewhere first makes the list open
        // again with this row's fault in place.
        router()->go(QStringLiteral("/clients"));
        QTRY_VERIFY(!router()->busy());
        router()->go(QStringLiteral("/items-list"));

        // Two pages shown, the third failed: the list scrolled to its end shows the footer.
        QQuickItem *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = visible("itemsList")) != nullptr, 10000);
        ListScreenState *state = nullptr;
        // Evaluated again until it holds: the footer may not exist yet, and the null checks keep
        // moreError() from being called without a state.
        QTRY_VERIFY_WITH_TIMEOUT(
            (state = qobject_cast<ListScreenState *>(
                 visible("moreFooter")
                     ? qvariant_cast<QObject *>(visible("moreFooter")->property("listState"))
                     : nullptr)) != nullptr &&
                !state->moreError().isEmpty(),
            10000);
        // Two full pages of 20 records.
        QCOMPARE(state->loadedCount(), 40);
        QQuickItem *retry = nullptr;
        QTRY_VERIFY((retry = visible("moreRetryButton")) != nullptr);
        // Scrolled to the end once the layout has settled: the button is inside the list.
        const auto atEnd = [&] {
            // Repeated on every poll, because the content height can change after a single jump to
            // the end. The button's lower edge is measured in the list's coordinates, with one
            // pixel allowed for rounding.
            QMetaObject::invokeMethod(list, "positionViewAtEnd");
            return retry->mapToItem(list, QPointF(0, retry->height())).y() <= list->height() + 1;
        };
        QTRY_VERIFY(atEnd());
        QCOMPARE(retry->property("text").toString(),
                 AppLocalizations::lookup(language, QStringLiteral("retry")).value_or(QString()));
        QCOMPARE(TestSupport::unnamedControls(window()->contentItem()), QStringList());
        QCOMPARE(visible("moreErrorText")->property("text").toString(), state->moreError());
        // The screenshot and the click position below both need the button to have stopped moving.
        QVERIFY(TestSupport::waitUntilAtRest(retry));
        TestSupport::saveScreenshot(
            window(), QStringLiteral("list-paging-retry-%1-%2").arg(language, dark ? "dark" : "light"));

        // The retry loads the third page; the footer goes.
        const QPointF centre = retry->mapToScene(QPointF(retry->width() / 2, retry->height() / 2));
        QTest::mouseClick(window(), Qt::LeftButton, {}, centre.toPoint());
        // The third page is a short one: 40 records plus 5.
        QTRY_COMPARE_WITH_TIMEOUT(state->loadedCount(), 45, 10000);
        QTRY_VERIFY(!state->loadingMore());
        QCOMPARE(state->moreError(), QString());
        QVERIFY(!visible("moreRetryButton"));
    }

    void cappedListSaysMoreExist_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("ar") << "ar";
        QTest::newRow("en") << "en";
    }
    void cappedListSaysMoreExist() {
        QFETCH(QString, language);
        TestSupport::setLook(language, false);
        // Without "times" the fault applies to every page, so only the cap can end the walk.
        QVERIFY(
            m_server.setFault(QJsonObject{{"path", "/v1/items"}, {"exact", true}, {"endless_pages", true}}));
        router()->go(QStringLiteral("/clients"));
        QTRY_VERIFY(!router()->busy());
        router()->go(QStringLiteral("/items-list"));

        QQuickItem *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = visible("itemsList")) != nullptr, 10000);
        QQuickItem *note = nullptr;
        // Waits longer than for the list itself, since the note appears only after all pages up to
        // the cap have been read.
        QTRY_VERIFY_WITH_TIMEOUT((note = visible("moreNotShownText")) != nullptr, 20000);
        const auto *state = qobject_cast<ListScreenState *>(
            qvariant_cast<QObject *>(visible("moreFooter")->property("listState")));
        // The cast gives null if the footer's property holds no list state, so the pointer is
        // checked before it is used.
        QVERIFY(state && state->capped());
        QCOMPARE(state->loadedCount(), PageWalk::kMaxRecords);
        QCOMPARE(
            note->property("text").toString(),
            AppLocalizations::lookup(language, QStringLiteral("list_more_not_shown")).value_or(QString()));
        // A missing translation would compare as an empty text above and match an empty note, so
        // emptiness is ruled out separately.
        QVERIFY(!note->property("text").toString().isEmpty());
        const auto atEnd = [&] {
            QMetaObject::invokeMethod(list, "positionViewAtEnd");
            return note->mapToItem(list, QPointF(0, note->height())).y() <= list->height() + 1;
        };
        // The note must be reachable by scrolling, not merely present below the visible part of
        // the list.
        QTRY_VERIFY(atEnd());
        QVERIFY(TestSupport::waitUntilAtRest(note));
        TestSupport::saveScreenshot(window(), QStringLiteral("list-paging-capped-%1").arg(language));
    }
};

TALLYVANE_TEST_MAIN(TestListPagingWindow)
#include "tst_list_paging_window.moc"
