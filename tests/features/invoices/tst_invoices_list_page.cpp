// The invoices tab in a real window (Xvfb) over the development back end: cards and badges,
// the draft corner tag at the physical top right, search by number only, the empty and error
// views, pull-to-refresh that keeps the list on screen, and the routes it opens. Arabic and
// English, light and dark.
#include "app_window.h"
#include "core/localization/app_localizations.h"
#include "core/theme/app_theme.h"
#include "devserver_process.h"
#include "features/invoices/data/invoices_providers.h"
#include "features/invoices/presentation/state/invoices_list.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QUrlQuery>

namespace {

using TestSupport::findAll;

// Gives the item's bounds in scene coordinates. That makes items with different parents
// comparable, and the centre of the result serves as the point for mouse clicks in the window.
QRectF sceneRect(QQuickItem *item) {
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// Looks the expected text up in the app's own translations, so the tests do not repeat wording. A
// key without a translation gives an empty string.
QString l10n(const QString &language, const char *key) {
    return AppLocalizations::lookup(language, QString::fromLatin1(key)).value_or(QString());
}

} // namespace

// One development server and one signed-in session serve the whole class, while each test starts
// its own app instance through Running. Faults set on the server outlive that instance, so
// cleanup() has to remove them before the next test.
class TestInvoicesListPage : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    // Filled once by initTestCase() and shared by the tests. A test that ends its session must
    // sign in separately, or the tests after it would start with dead tokens.
    QString m_accessToken;
    QString m_refreshToken;

    // Signed in with the given tokens, on a database of its own.
    struct Running : TestSupport::Running {
        // The expiry lies far in the future, so the app starts with a token that does not look
        // expired. The separate database keeps data cached by one test out of the next.
        Running(const QString &baseUrl, const QString &access, const QString &refresh)
            : TestSupport::Running(TestSupport::AppSetup{.baseUrl = baseUrl,
                                                         .accessToken = access,
                                                         .refreshToken = refresh,
                                                         .accessTokenExpiry = "2999-01-01T00:00:00.000Z",
                                                         .ownDatabase = true}) {}
        // Read from the registry on each call and not kept. It can be null before the list exists,
        // so waits that start early test it first.
        InvoicesList *list() const { return registry->read(invoicesListProvider)->list(); }
        // Collects the cards now on screen, so the count depends on the window's height and is not
        // the number of invoices. It is empty when the list view does not exist.
        QList<QQuickItem *> cards() const {
            QList<QQuickItem *> out;
            if (QQuickItem *view = find("invoiceList"))
                findAll(view, "invoiceCard", out);
            // Cards the list keeps in its reuse pool are hidden and detached: not on screen.
            out.removeIf([](QQuickItem *card) { return !card->isVisible() || !card->parentItem(); });
            return out;
        }
        // Opens the invoices tab and waits for the back end's list.
        bool openInvoices() {
            (void)QTest::qWaitFor(
                [&] { return !app->router()->busy() && app->router()->location() == "/clients"; }, 5000);
            // The wait above lets the start-up navigation finish first. Its result is ignored on
            // purpose: if the app never settled, the waits below time out and return false.
            app->router()->go("/invoices");
            // Ready can come after the first page, so a caller that needs all the invoices has to
            // wait for the full count itself.
            if (!QTest::qWaitFor([&] { return list() && list()->phase() == ScreenState::Ready; }, 10000))
                return false;
            // The model being ready does not mean that the view has built its delegates, so the
            // first visible card is awaited as well.
            return QTest::qWaitFor([&] { return !cards().isEmpty(); }, 5000);
        }
        // Empties the field through its property, then types as a user would. Focus has to be set
        // before typing, since key events sent to the window go to the focused item.
        void typeSearch(const QString &text) {
            QQuickItem *field = find("searchField");
            field->setProperty("text", QString());
            field->forceActiveFocus();
            typeText(window(), text);
        }
    };

private slots:
    // The server must be running before the sign-in, because its base URL is known only then. The
    // tokens come from a real login, so the back end accepts them in the tests that follow.
    void initTestCase() {
        TallyvaneApp::loadFonts();
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        ApiService api(nullptr, nullptr, m_server.baseUrl());
        const QJsonObject answer = TestSupport::finish(api.login("demo", "demo1234"));
        m_accessToken = answer.value("access_token").toString();
        m_refreshToken = answer.value("refresh_token").toString();
    }
    // Runs after each test, including a failed one that never reached its own clearFaults(). It
    // also puts the look back to Arabic and light, so a test that needs another one has to set it.
    void cleanup() {
        QVERIFY(m_server.clearFaults());
        TestSupport::setLook(QStringLiteral("ar"), false);
    }

    void showsTheBackEndsInvoices_data() { TestSupport::addLookRows(); }
    void showsTheBackEndsInvoices() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        TestSupport::setLook(language, dark);
        Running r(m_server.baseUrl(), m_accessToken, m_refreshToken);
        QVERIFY(QTest::qWaitForWindowExposed(r.window()));
        QVERIFY(r.openInvoices());
        // The list is shown before the later pages are in, so the count is polled until it reaches
        // 45.
        QTRY_COMPARE(r.list()->invoices().size(), 45); // three pages
        // Positions are compared to within a pixel below, which is meaningful only once the cards
        // have stopped moving.
        QVERIFY(TestSupport::waitUntilAtRest(r.cards().first()));

        // Every draft card has the tag at its physical top right; other cards have none.
        int drafts = 0;
        for (QQuickItem *card : r.cards()) {
            // The tag is searched from the card's parent, the badge from the card itself. The tag
            // exists for other statuses too and is merely hidden, so the check is on its
            // visibility.
            QQuickItem *tag = findItem(card->parentItem(), "draftTag");
            QQuickItem *badge = findItem(card, "statusBadge");
            QVERIFY(tag && badge);
            const QString status = badge->property("label").toString();
            // The status is recognised by its translated label, which is why the comparison uses
            // the language of the row.
            const bool draft = status == l10n(language, "draft");
            QCOMPARE(tag->isVisible(), draft);
            if (!draft)
                continue;
            ++drafts;
            const QRectF c = sceneRect(card);
            const QRectF t = sceneRect(tag);
            // The right edges are compared in both languages: unlike the rest of the card, the tag
            // does not change sides with the reading direction.
            QVERIFY2(qAbs(t.right() - c.right()) < 1 && qAbs(t.top() - c.top()) < 1,
                     qPrintable(QStringLiteral("card %1,%2 tag %3,%4")
                                    .arg(c.right())
                                    .arg(c.top())
                                    .arg(t.right())
                                    .arg(t.top())));
            // The tag covers neither the badge nor the number.
            QVERIFY(!t.intersects(sceneRect(badge)));
            QVERIFY(!t.intersects(sceneRect(findItem(card, "invoiceNumberLabel"))));
            QCOMPARE(findItem(tag, "draftTagLabel")->property("text").toString(), l10n(language, "draft"));
        }
        // Without a draft on screen the loop above would pass without having checked a single tag.
        QVERIFY(drafts > 0);

        // The number starts the row: at the right in Arabic, at the left in English.
        QQuickItem *first = r.cards().first();
        const QRectF number = sceneRect(findItem(first, "invoiceNumberLabel"));
        const QRectF badge = sceneRect(findItem(first, "statusBadge"));
        // One comparison covers both directions: the number must lie to the right of the badge
        // exactly when the language is Arabic.
        QCOMPARE(number.center().x() > badge.center().x(), language == "ar");
        QVERIFY(findItem(first, "totalLabel")
                    ->property("text")
                    .toString()
                    .endsWith(" " + l10n(language, "currency")));
        QCOMPARE(r.find("addInvoiceButton")->property("text").toString(), l10n(language, "add_invoice"));
        QVERIFY(r.find("logoutButton"));
        TALLYVANE_VERIFY_CONTROLS_NAMED(r.window()->contentItem());
        TestSupport::saveScreenshot(r.window(),
                                    QStringLiteral("invoices-%1-%2").arg(language, dark ? "dark" : "light"));
    }

    // Each row gives the typed text and how many of the 45 invoices stay. "inv-" keeps all of them
    // but " inv" none, so the blank counts as part of the search and is not trimmed. "Acme" finds
    // nothing because customer names are not searched.
    void searchesByNumberOnly_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("shown");
        QTest::newRow("lower case matches upper") << "inv-" << 45;
        QTest::newRow("part of the number") << "-01" << 10;
        QTest::newRow("leading blank") << " inv" << 0;
        QTest::newRow("customer name") << "Acme" << 0;
    }
    void searchesByNumberOnly() {
        QFETCH(QString, search);
        QFETCH(int, shown);
        AppLocalizations::instance()->setLanguage(QStringLiteral("en"));
        Running r(m_server.baseUrl(), m_accessToken, m_refreshToken);
        QVERIFY(QTest::qWaitForWindowExposed(r.window()));
        QVERIFY(r.openInvoices());
        r.typeSearch(search);
        // Polled, since the filter follows the typing and the later pages may still be arriving;
        // 45 is reached only when all three are in.
        QTRY_COMPARE(r.list()->shownCount(), shown);
        // Checks the rows themselves, so a filter that left the right number of wrong invoices
        // would fail.
        for (int row = 0; row < shown; ++row)
            QVERIFY(r.list()
                        ->items()
                        ->index(row, 0)
                        .data(InvoiceCardsModel::InvoiceNumberRole)
                        .toString()
                        .contains(search, Qt::CaseInsensitive));
        // The no-results view is made only while there are none.
        QQuickItem *empty = r.find("noResultsView");
        // The view may not exist, so the pointer is tested before its visibility. Passing this
        // line with shown == 0 also guarantees that `empty` is not null in the branch below.
        QCOMPARE(empty && empty->isVisible(), shown == 0);
        QCOMPARE(r.find("invoiceList")->isVisible(), shown > 0);
        if (shown == 0) {
            QCOMPARE(findItem(empty, "emptyStateMessage")->property("text").toString(),
                     l10n("en", "no_results"));
            // The clear button empties the field and the whole list comes back.
            QQuickItem *clear = r.find("searchClearButton");
            QVERIFY(clear->isVisible());
            QTest::mouseClick(r.window(), Qt::LeftButton, {}, sceneRect(clear).center().toPoint());
            QTRY_COMPARE(r.list()->shownCount(), 45);
            QVERIFY(!clear->isVisible());
            TestSupport::saveScreenshot(r.window(), "invoices-search-cleared");
        } else if (search == "-01") {
            TestSupport::saveScreenshot(r.window(), "invoices-search-en");
        }
    }

    void pullToRefreshKeepsTheListWhileReloading() {
        AppLocalizations::instance()->setLanguage(QStringLiteral("en"));
        Running r(m_server.baseUrl(), m_accessToken, m_refreshToken);
        QVERIFY(QTest::qWaitForWindowExposed(r.window()));
        QVERIFY(r.openInvoices());
        // The later pages of the first load end before the reload is timed.
        QTRY_VERIFY(!r.list()->loadingMore());
        // Holds back one request for the first page by 1.5 s, long enough to look at the screen
        // during the reload. It is set after the first load has ended, since an earlier matching
        // request would use up its single turn.
        QVERIFY(m_server.setFault({{"path", "/v1/invoices"},
                                   {"method", "GET"},
                                   {"query", "page=1"},
                                   {"delay_ms", 1500},
                                   {"times", 1}}));
        // Empties the request log so that the count at the end covers the reload alone.
        QVERIFY(m_server.clearRequests());

        QQuickItem *view = r.find("invoiceList");
        // The list must be still and at its top before the press, because dragging down from
        // further along would just scroll it.
        QTRY_VERIFY(!view->property("moving").toBool() && view->property("atYBeginning").toBool());
        // Starts 150 px above the centre, so the 240 px drag ends 90 px below it.
        const QPoint start = sceneRect(view).center().toPoint() - QPoint(0, 150);
        // The drag's events carry real timestamps: synthetic ones that lag the clock make the
        // list take a slow drag for a stale one when the machine is busy.
        QElapsedTimer clock;
        clock.start();
        // The wall clock gives the starting value and the elapsed timer the progress, so a clock
        // adjustment during the drag cannot make the timestamps run backwards.
        const quint64 base = quint64(QDateTime::currentMSecsSinceEpoch());
        // Sends one mouse event straight to the window with its own timestamp. `button` is the one
        // that changed and `buttons` those held down, which is why a move passes NoButton together
        // with LeftButton.
        auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, r.window()->mapToGlobal(at), button, buttons, Qt::NoModifier);
            event.setTimestamp(base + quint64(clock.elapsed()));
            QGuiApplication::sendEvent(r.window(), &event);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        // Twenty steps of 12 px make 240 px over at least 320 ms. The release below uses the same
        // end point, so it adds no jump.
        for (int step = 1; step <= 20; ++step) {
            QTest::qWait(16); // a finger's pace: the drag's speed is measured in real time
            send(QEvent::MouseMove, start + QPoint(0, step * 12), Qt::NoButton, Qt::LeftButton);
        }
        QTest::qWait(16); // the same pace up to the release
        send(QEvent::MouseButtonRelease, start + QPoint(0, 240), Qt::LeftButton, Qt::NoButton);

        QTRY_VERIFY(r.list()->refreshing());
        // While the reload runs the previous cards stay on screen.
        QCOMPARE(r.list()->phase(), ScreenState::Ready);
        QVERIFY(view->isVisible());
        QVERIFY(!r.cards().isEmpty());
        QVERIFY(r.find("refreshIndicator")->isVisible());
        // A reload has its own indicator; the one for a first load must stay hidden, or it would
        // take the place of the cards.
        QVERIFY(!r.find("loadingIndicator")->isVisible());
        QVERIFY(TestSupport::waitUntilAtRest(r.find("refreshIndicator"))); // faded in, the list back in place
        // Checked again after waiting for the animation: it shows that the reload was still
        // running while the views above were examined.
        QVERIFY(r.list()->refreshing());
        TestSupport::saveScreenshot(r.window(), "invoices-refreshing-en");
        QTRY_VERIFY_WITH_TIMEOUT(!r.list()->refreshing(), 10000);
        QCOMPARE(r.list()->phase(), ScreenState::Ready);
        QTRY_VERIFY(!r.find("refreshIndicator")->isVisible());
        // One reload: the first page asked once (the later pages follow it).
        int firstPageCalls = 0;
        for (const QJsonValue &request : m_server.requests()) {
            const QUrlQuery query(QUrl(request["target"].toString()).query());
            // Counts requests for page 1 alone, since the reload also fetches the later pages. Two
            // here would mean that one pull started two reloads.
            firstPageCalls +=
                request["path"] == "/v1/invoices" && query.queryItemValue("page") == "1" ? 1 : 0;
        }
        QCOMPARE(firstPageCalls, 1);
    }

    void errorViewRetries() {
        AppLocalizations::instance()->setLanguage(QStringLiteral("ar"));
        // Set before the app starts, so that the first load of the list fails. No "times" is
        // given, and the fault is lifted explicitly before the retry.
        QVERIFY(m_server.setFault({{"path", "/v1/invoices"}, {"method", "GET"}, {"status", 500}}));
        Running r(m_server.baseUrl(), m_accessToken, m_refreshToken);
        QVERIFY(QTest::qWaitForWindowExposed(r.window()));
        (void)QTest::qWaitFor([&] { return r.app->router()->location() == "/clients"; }, 5000);
        // Navigates by hand because openInvoices() waits for the Ready phase, which is not reached
        // here.
        r.app->router()->go("/invoices");
        QTRY_VERIFY(r.list() && r.list()->phase() == ScreenState::Error);
        QQuickItem *error = r.find("errorView");
        QTRY_VERIFY(error->isVisible());
        QCOMPARE(findItem(error, "errorTitle")->property("text").toString(), l10n("ar", "error_occurred"));
        // An error glyph, and not the failure's own text.
        QVERIFY(findItem(error, "errorGlyph")->isVisible());
        QVERIFY(!findItem(error, "errorText")->isVisible());
        QVERIFY(TestSupport::waitUntilAtRest(error));
        TestSupport::saveScreenshot(r.window(), "invoices-error-ar");
        // Has to come before the click on the retry button, or the second attempt would get the
        // same error.
        QVERIFY(m_server.clearFaults());
        QQuickItem *retry = r.find("retryButton");
        QCOMPARE(retry->property("text").toString(), l10n("ar", "retry"));
        // The glyph sits at the start (right) of the label, clear of its text.
        const QRectF glyph = sceneRect(findItem(retry, "buttonGlyph"));
        QQuickItem *label = findItem(retry, "buttonLabel");
        // The label item can be wider than its text, so the text's right edge is worked out from
        // the centre and half the content width: a centre at 200 and a content width of 60 give
        // 230.
        const qreal textRight = sceneRect(label).center().x() + label->property("contentWidth").toReal() / 2;
        QVERIFY2(glyph.left() >= textRight,
                 qPrintable(QStringLiteral("%1 < %2").arg(glyph.left()).arg(textRight)));
        QTest::mouseClick(r.window(), Qt::LeftButton, {}, sceneRect(retry).center().toPoint());
        // The error view stays until the answer; its button waits meanwhile.
        QCOMPARE(r.list()->phase(), ScreenState::Error);
        // Disabled while the request runs, so a second click cannot start another one.
        QVERIFY(!retry->isEnabled());
        QTRY_COMPARE(r.list()->phase(), ScreenState::Ready);
        QTRY_VERIFY(!r.cards().isEmpty());
    }

    void cardsAndButtonOpenTheirRoutes() {
        AppLocalizations::instance()->setLanguage(QStringLiteral("en"));
        Running r(m_server.baseUrl(), m_accessToken, m_refreshToken);
        QVERIFY(QTest::qWaitForWindowExposed(r.window()));
        QVERIFY(r.openInvoices());
        QVERIFY(TestSupport::waitUntilAtRest(r.cards().first()));
        // The id is taken before the click, while the list is in front, and is matched against the
        // route. The first card found is taken to be row 0 of the model.
        const QString id = r.list()->items()->index(0, 0).data(InvoiceCardsModel::IdRole).toString();
        QTest::mouseClick(r.window(), Qt::LeftButton, {}, sceneRect(r.cards().first()).center().toPoint());
        QTRY_COMPARE(r.app->router()->location(), "/invoice-details/" + id);
        r.app->router()->pop();
        QTRY_COMPARE(r.app->router()->location(), QStringLiteral("/invoices"));
        // The pop's transition ends before the button is where it will stay.
        QQuickItem *stack = r.find("rootStack");
        QVERIFY(stack);
        QTRY_VERIFY_WITH_TIMEOUT(!stack->property("busy").toBool(), 5000);
        QQuickItem *add = r.find("addInvoiceButton");
        // The click uses a position computed once, so the button has to be still or the click
        // could land beside it.
        QVERIFY(TestSupport::waitUntilAtRest(add));
        QTest::mouseClick(r.window(), Qt::LeftButton, {}, sceneRect(add).center().toPoint());
        QTRY_COMPARE(r.app->router()->location(), QStringLiteral("/add-invoice"));
    }

    void signOutEndsTheSessionAndGoesToSignIn() {
        AppLocalizations::instance()->setLanguage(QStringLiteral("en"));
        // A session of its own: signing out ends it at the back end.
        ApiService api(nullptr, nullptr, m_server.baseUrl());
        // Uses a second account: signing out with the shared tokens would break the tests that run
        // afterwards.
        const QJsonObject answer = TestSupport::finish(api.login("demo2", "demo1234"));
        const QString access = answer.value("access_token").toString();
        Running r(m_server.baseUrl(), access, answer.value("refresh_token").toString());
        QVERIFY(QTest::qWaitForWindowExposed(r.window()));
        QVERIFY(r.openInvoices());
        QQuickItem *logout = r.find("logoutButton");
        QVERIFY(TestSupport::waitUntilAtRest(logout));
        QTest::mouseClick(r.window(), Qt::LeftButton, {}, sceneRect(logout).center().toPoint());
        QTRY_COMPARE(r.app->router()->location(), QStringLiteral("/login"));
        // Leaving for the sign-in page is not enough; the stored session values must be gone too,
        // or the next start could pick the session up again.
        QTRY_VERIFY(r.store->values.isEmpty());
        // The back end no longer accepts the session's token.
        QTRY_VERIFY(!m_server.requests().isEmpty());
        bool loggedOut = false;
        // Searches the server's log for the logout call, which shows that the sign-out reached the
        // back end and did not just clear local state.
        for (const QJsonValue &request : m_server.requests())
            loggedOut |= request.toObject().value("path").toString() == QLatin1String("/v1/auth/logout");
        QVERIFY(loggedOut);
    }

    void emptyListSaysNoInvoices() {
        AppLocalizations::instance()->setLanguage(QStringLiteral("en"));
        // A successful answer with no invoices, which must lead to the Empty phase and not to
        // Error. It applies to each matching request for the rest of the test.
        QVERIFY(m_server.setFault({{"path", "/v1/invoices"},
                                   {"method", "GET"},
                                   {"status", 200},
                                   {"content_type", "application/json"},
                                   {"body", R"({"data":[]})"}}));
        Running r(m_server.baseUrl(), m_accessToken, m_refreshToken);
        QVERIFY(QTest::qWaitForWindowExposed(r.window()));
        (void)QTest::qWaitFor([&] { return r.app->router()->location() == "/clients"; }, 5000);
        r.app->router()->go("/invoices");
        QTRY_VERIFY(r.list() && r.list()->phase() == ScreenState::Empty);
        QQuickItem *empty = r.find("emptyView");
        QTRY_VERIFY(empty->isVisible());
        QCOMPARE(findItem(empty, "emptyStateMessage")->property("text").toString(),
                 l10n("en", "no_invoices"));
        // Searching an empty list must not switch the message to "no results": there is nothing to
        // search, so "no invoices" remains the right text.
        r.typeSearch("INV");
        // Waits until the typed text has arrived in the field; otherwise the message could be
        // checked before the search had any effect.
        QTRY_COMPARE(r.find("searchField")->property("text").toString(), QStringLiteral("INV"));
        QCOMPARE(findItem(empty, "emptyStateMessage")->property("text").toString(),
                 l10n("en", "no_invoices"));
        r.waitForTransitions();
        TestSupport::saveScreenshot(r.window(), "invoices-empty-en");
    }
};

TALLYVANE_TEST_MAIN(TestInvoicesListPage)
#include "tst_invoices_list_page.moc"
