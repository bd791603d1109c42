// The customers list, the statement and the items list in a real window against the development
// back end, signed in as demo: the five content states, search, navigation, the attachments
// sheet, accessible names, and pictures in Arabic and English, light and dark.
#include "core/localization/app_localizations.h"
#include "core/router/app_router.h"
#include "core/theme/app_theme.h"
#include "features/mobile_point/presentation/state/customer_statement_state.h"
#include "features/mobile_point/presentation/state/customers_list_state.h"
#include "features/mobile_point/presentation/state/items_list_state.h"
#include "presentation/bidi_text.h"
#include "quick_items.h"
#include "signed_in_registry.h"
#include "tallyvane_app.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>

using TestSupport::findVisibleItem;

// One server, one signed-in session and one window serve the whole run, since starting them for
// each row would be slow. Tests therefore share state: init() clears the server's faults,
// cleanup() resets the look, and open() brings up a fresh page. A new test should go through
// open() rather than rely on where the previous one ended.
class TestMobilePointWindow : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    // The app is built on this object's registry, so it has to outlive m_app. The members are
    // declared in order of dependence, and C++ destroys them in reverse.
    std::unique_ptr<SignedInRegistry> m_backend;
    std::unique_ptr<TallyvaneApp> m_app;
    std::unique_ptr<QQmlApplicationEngine> m_engine;

    // Null when the engine has no root object, which initTestCase() checks. It needs m_engine to
    // be set.
    QQuickWindow *window() const { return qobject_cast<QQuickWindow *>(m_engine->rootObjects().value(0)); }
    AppRouter *router() const { return m_app->router(); }

    // Looks at visible items only, so a null result means "not shown". The tests rely on that when
    // they check that a card or a total is gone.
    QQuickItem *find(const QString &objectName) const {
        return findVisibleItem(window()->contentItem(), objectName);
    }

    // The failure message lists the controls without a name. A failed check leaves only this
    // helper: the test is marked as failed, but the caller runs on.
    void verifyAccessibleNames() {
        const QStringList unnamed = TestSupport::unnamedControls(window()->contentItem());
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
    }

    // The keys go to whatever has the focus, so click the field first. toLatin1() turns a
    // character outside Latin-1 into 0, so Arabic text cannot be typed this way.
    void type(const QString &text) {
        for (QChar c : text)
            QTest::keyClick(window(), c.toLatin1());
    }

    // Clicks the centre of the item, worked out in window coordinates at this moment. An item that
    // is still sliding may have moved on when the click arrives, so wait for it to rest first. A
    // null item fails the test here instead of crashing.
    void click(QQuickItem *item) {
        QVERIFY(item);
        QTest::mouseClick(window(), Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }

    // Returns null when there is no such state yet, or when the named page is found but does not
    // hold one, so callers poll it.
    template <typename State>
    State *stateOf(const char *pageName) {
        // Full-window pages are named by the window's stack ("page:<route>"): any page holding
        // the state will do, once the transitions are over.
        if (QQuickItem *page = find(QString::fromLatin1(pageName)))
            return page->findChild<State *>();
        // Reached when no visible item has the page's name; the search then covers the whole
        // window, and during a transition it could meet the page that is leaving.
        return TestSupport::stateIn<State>(window()->contentItem());
    }

    static bool loading(ScreenState *state) { return state->phase() == ScreenState::Loading; }
    // Chosen by the static type of the pointer, so open() waits for isLoading() on a statement and
    // for the phase on the lists.
    static bool loading(CustomerStatementState *state) { return state->isLoading(); }

    // Goes to `location` and waits for the new page's state to finish loading (the page it
    // replaces is gone once the transition is over).
    template <typename State>
    State *open(const QString &location, const char *pageName) {
        // Going to the screen already shown keeps it; leave it first for a fresh visit.
        if (router()->location() == location) {
            // The user settings serve only as a stop on the way, so that coming back builds a new
            // page with a new load.
            router()->go(QStringLiteral("/user-settings"));
            // The QTRY and QVERIFY macros leave with a bare return, which does not compile in a
            // function that returns a pointer. The lambda gives them a void function; a failure
            // ends the lambda only, and open() carries on.
            [&] { QTRY_COMPARE(router()->location(), QStringLiteral("/user-settings")); }();
        }
        router()->go(location);
        [&] {
            QTRY_COMPARE(router()->location(), location);
            QVERIFY(TestSupport::waitUntilSettled(window()));
        }();
        // The event loop runs during the waits, and a page can be deleted in that time. The
        // QPointer then turns null instead of dangling.
        QPointer<State> state;
        // The state is looked up again on each poll, and the null check comes first so that
        // loading() never receives null.
        [&] { QTRY_VERIFY_WITH_TIMEOUT((state = stateOf<State>(pageName)) && !loading(state), 10000); }();
        // The theme's colour animation is over.
        [&] {
            const AppTheme *theme = AppTheme::instance();
            // The window's colour must reach the background of the current theme, or a screenshot
            // could catch a mixture of two looks.
            QTRY_COMPARE(window()->color(),
                         (theme->dark() ? AppTheme::darkTheme() : AppTheme::lightTheme()).background);
        }();
        // Looked up once more after the last wait. The result can be null, so callers check it
        // before use.
        return state ? stateOf<State>(pageName) : nullptr;
    }

    // The body `json` as the next answer(s) to `path`.
    void answer(const char *path, const QByteArray &json, int status = 200) {
        // Must be called before the page that requests the path is opened, because the load starts
        // with the page. Tests that press retry afterwards clear the faults first.
        QVERIFY(m_server.setFault(QJsonObject{{"path", QString::fromLatin1(path)},
                                              {"exact", true},
                                              {"status", status},
                                              {"content_type", "application/json"},
                                              {"body", QString::fromUtf8(json)}}));
    }

private slots:
    // The steps build on one another: the server supplies the address for the sign-in, the
    // signed-in registry goes into the app, and the app creates the window.
    void initTestCase() {
        // The screens and their pieces compile (a broken piece otherwise shows as "is not a type").
        {
            // A separate engine in its own block, gone again before the app creates the real one.
            QQmlEngine engine;
            engine.addImportPath(QStringLiteral("qrc:/"));
            const char *const files[] = {"features/mobile_point/presentation/pages/CustomersListPage",
                                         "features/mobile_point/presentation/pages/CustomerStatementPage",
                                         "features/mobile_point/presentation/pages/ItemsListPage",
                                         "features/mobile_point/presentation/widgets/CustomerCard",
                                         "features/mobile_point/presentation/widgets/ItemCard",
                                         "features/mobile_point/presentation/widgets/PointInfoRow",
                                         "features/mobile_point/presentation/widgets/PointTitleBar",
                                         "presentation/ErrorView",
                                         "presentation/IconButton",
                                         "presentation/ListScreen",
                                         "presentation/SearchField"};
            for (const char *file : files) {
                // A component from the resources loads at once, so its status can be read on the
                // next line. On failure the message starts with the status number, 3 for an error,
                // followed by the QML errors.
                QQmlComponent component(
                    &engine, QUrl(QStringLiteral("qrc:/Tallyvane/%1.qml").arg(QLatin1String(file))));
                QVERIFY2(component.isReady(),
                         qPrintable(QString::number(component.status()) + component.errorString()));
            }
        }
        // Comes before baseUrl() is read, as the signed-in registry is built on that address.
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_backend = std::make_unique<SignedInRegistry>(m_server.baseUrl());
        m_backend->signIn();
        m_app = std::make_unique<TallyvaneApp>(*m_backend->registry);
        m_engine = m_app->createWindow();
        QVERIFY(window());
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        // The app finds its own way to the clients page after starting. Waiting for it here keeps
        // that first navigation from running into the first test's.
        QTRY_COMPARE_WITH_TIMEOUT(router()->location(), QStringLiteral("/clients"), 10000);
    }
    // Runs before each data row as well, so an answer set by one row cannot reach the next, even
    // when that row failed half-way.
    void init() { QVERIFY(m_server.clearFaults()); }
    // Arabic and light is the look in which tests that set none of their own begin, once a test
    // has run before them.
    void cleanup() { TestSupport::setLook(QStringLiteral("ar"), false); }
    void cleanupTestCase() {
        // Qt Test calls this even when initTestCase() failed, possibly before the app was created,
        // and router() would then use a null pointer.
        if (!m_app)
            return;
        QTRY_VERIFY_WITH_TIMEOUT(!router()->busy(), 5000);
        // The window goes first because its pages use the app, then the app, then the registry
        // below it. If the wait above fails, these lines are skipped and the members are destroyed
        // in the same order.
        m_engine.reset();
        m_app.reset();
        m_backend.reset();
    }

    // Gives each test that uses it a language and a dark flag per row; the same data tag names the
    // screenshot.
    void customersList_data() { TestSupport::addLookRows(); }
    void customersList() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        TestSupport::setLook(language, dark);
        auto *state = open<CustomersListState>(QStringLiteral("/clients"), "customersListPage");
        QVERIFY(state);
        QCOMPARE(state->phase(), ScreenState::Ready);
        QQuickItem *first = find(QStringLiteral("customerCard_1001"));
        QVERIFY(first);
        QQuickItem *search = find(QStringLiteral("searchField"));
        QVERIFY(search);
        // The full wording is pinned for English only. For the other language the check on " ID, "
        // below does the work: the Latin "ID" has to remain in the translated hint.
        const QString hint = language == QLatin1String("en")
                                 ? QStringLiteral("Search by ID, Name, Remarks, Address")
                                 : search->property("placeholderText").toString();
        QCOMPARE(search->property("placeholderText").toString(), hint);
        QVERIFY(hint.contains(QLatin1String(" ID, ")));
        // Right to left: the card's name column starts at the right.
        QQuickItem *chip = findVisibleItem(first, QStringLiteral("balanceChip"));
        QVERIFY(chip);
        // The left edge of the chip in window coordinates, compared with the middle of the card:
        // left half in Arabic, right half otherwise.
        const qreal chipX = chip->mapToScene({0, 0}).x();
        if (language == QLatin1String("ar"))
            QVERIFY(chipX < first->mapToScene({0, 0}).x() + first->width() / 2);
        else
            QVERIFY(chipX > first->mapToScene({0, 0}).x() + first->width() / 2);
        // An Arabic name in the English screen still starts where the screen's lines start.
        QQuickItem *name = findVisibleItem(first, QStringLiteral("customerName"));
        QVERIFY(name);
        // The effective alignment is the one in force after mirroring, so it also catches a text
        // that aligns itself by its own script.
        QCOMPARE(name->property("effectiveHorizontalAlignment").toInt(),
                 int(language == QLatin1String("ar") ? Qt::AlignRight : Qt::AlignLeft));
        verifyAccessibleNames();
        TestSupport::saveScreenshot(window(), QStringLiteral("customers-list-") + QTest::currentDataTag());
    }

    void searchAppliesOnceAfterTheLastKeystroke() {
        auto *state = open<CustomersListState>(QStringLiteral("/clients"), "customersListPage");
        QVERIFY(state);
        QQuickItem *search = find(QStringLiteral("searchField"));
        // Gives the field the keyboard focus; type() sends its keys to the focused item.
        click(search);
        QSignalSpy applied(state, &ListScreenState::appliedSearchChanged);
        QElapsedTimer sinceLast;
        type(QStringLiteral("1005"));
        // Started after the fourth key, so the time checked below counts from the last keystroke
        // and not from the first.
        sinceLast.start();
        QCOMPARE(state->appliedSearch(), QString());
        QTRY_COMPARE(state->appliedSearch(), QStringLiteral("1005"));
        QVERIFY2(sinceLast.elapsed() >= 230, qPrintable(QString::number(sinceLast.elapsed())));
        // Four keystrokes, one applied search: "1", "10" and "100" must never have been applied.
        QCOMPARE(applied.count(), 1);
        QTRY_VERIFY(find(QStringLiteral("customerCard_1005")));
        QVERIFY(!find(QStringLiteral("customerCard_1001")));

        // The field still holds the focus, so the text becomes "1005zz". NoResults differs from
        // Empty: customers are loaded, but the search leaves none of them.
        type(QStringLiteral("zz"));
        QTRY_COMPARE(state->phase(), ScreenState::NoResults);
        QTRY_VERIFY(find(QStringLiteral("noResultsView")));
        verifyAccessibleNames();
        TestSupport::saveScreenshot(window(), QStringLiteral("customers-no-results"));

        // Clearing applies at once.
        applied.clear();
        click(find(QStringLiteral("searchClearButton")));
        // Checked with no waiting in between, so the clear button must apply the empty search
        // directly and not through the debounce timer.
        QCOMPARE(applied.count(), 1);
        QCOMPARE(state->appliedSearch(), QString());
        QCOMPARE(state->phase(), ScreenState::Ready);
    }

    void loadFailureShowsErrorWithRetry() {
        // Set before open(), because the page sends its request as soon as it is shown.
        answer("/v1/clients", R"({"error":"boom"})", 500);
        auto *state = open<CustomersListState>(QStringLiteral("/clients"), "customersListPage");
        QVERIFY(state);
        QCOMPARE(state->phase(), ScreenState::Error);
        QQuickItem *error = find(QStringLiteral("errorView"));
        QVERIFY(error);
        QCOMPARE(state->errorMessage(), QStringLiteral("Exception: Failed to load customers from cloud"));
        verifyAccessibleNames();
        TestSupport::saveScreenshot(window(), QStringLiteral("customers-error-ar"));
        // Without this the retry could meet the same prepared failure and would not get to Ready.
        QVERIFY(m_server.clearFaults());
        click(findVisibleItem(error, QStringLiteral("retryButton")));
        // Read straight after the click, so retry has to enter Loading itself, before any answer
        // has come in.
        QCOMPARE(state->phase(), ScreenState::Loading); // the busy indicator while it runs
        QTRY_COMPARE(state->phase(), ScreenState::Ready);
    }

    void emptyListShowsPlaceholderWithRetry() {
        TestSupport::setLook(QStringLiteral("en"), false);
        // A successful answer with an empty list. It must lead to Empty, apart from both a failed
        // load and a search without hits.
        answer("/v1/clients", R"({"data":[]})");
        auto *state = open<CustomersListState>(QStringLiteral("/clients"), "customersListPage");
        QVERIFY(state);
        QCOMPARE(state->phase(), ScreenState::Empty);
        QQuickItem *empty = find(QStringLiteral("emptyView"));
        QVERIFY(empty);
        verifyAccessibleNames();
        TestSupport::saveScreenshot(window(), QStringLiteral("customers-empty-en"));
        QVERIFY(m_server.clearFaults());
        click(findVisibleItem(empty, QStringLiteral("retryButton")));
        QCOMPARE(state->phase(), ScreenState::Loading);
        QTRY_COMPARE(state->phase(), ScreenState::Ready);
    }

    void statementFromTheListAndBack_data() { TestSupport::addLookRows(); }
    void statementFromTheListAndBack() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        TestSupport::setLook(language, dark);
        QVERIFY(open<CustomersListState>(QStringLiteral("/clients"), "customersListPage"));
        QQuickItem *card = find(QStringLiteral("customerCard_1001"));
        QVERIFY(card);
        // Searched inside the card, because each customer's card has a button with this name and a
        // search of the window could find another customer's.
        click(findVisibleItem(card, QStringLiteral("statementButton")));
        QTRY_COMPARE(router()->location(), QStringLiteral("/customer-statement/1001"));
        CustomerStatementState *state = nullptr;
        // The page was reached by a click and not through open(), so the wait for the state and
        // its load is done here.
        QTRY_VERIFY_WITH_TIMEOUT(
            (state = stateOf<CustomerStatementState>("customerStatementPage")) && !state->isLoading(), 10000);
        QVERIFY(state->found());
        QVERIFY(state->lineCount() > 0);
        // Adds up the lines the state really shows, so the total on screen cannot drift away from
        // the rows above it.
        QCOMPARE(state->totalText(),
                 QString::number(CustomerStatementState::runningBalance(state->lines()->lines()), 'f', 2));
        QVERIFY(find(QStringLiteral("statementTotal")));
        // The colours below are read directly, so transitions must be over first.
        QVERIFY(TestSupport::waitUntilSettled(window()));
        // The summary and the footer sit on the primary container; the total is in the primary colour.
        AppTheme *theme = AppTheme::instance();
        QCOMPARE(find(QStringLiteral("statementSummary"))->property("color").value<QColor>(),
                 theme->primaryContainer());
        QCOMPARE(find(QStringLiteral("statementFooter"))->property("color").value<QColor>(),
                 theme->primaryContainer());
        QCOMPARE(find(QStringLiteral("statementTotal"))->property("color").value<QColor>(), theme->primary());
        // Each column of a line is read as shown: date, description, document, amount.
        QQuickItem *amount = find(QStringLiteral("lineAmount"));
        QVERIFY(amount);
        // The first visible amount leads to its row, whose children are the four columns. Any
        // further item placed in that row would change the count and fail the next check.
        const QList<QQuickItem *> columns = amount->parentItem()->childItems();
        QCOMPARE(columns.size(), 4);
        for (QQuickItem *column : columns) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(column);
            QVERIFY(iface);
            QCOMPARE(iface->role(), QAccessible::StaticText);
            // The accessible name must equal the shown text after BidiText::plain().
            QCOMPARE(iface->text(QAccessible::Name), BidiText::plain(column->property("text").toString()));
        }
        // Two empty texts would also be equal in the loop above, so this makes sure that the
        // amount really has content.
        QVERIFY(!BidiText::plain(amount->property("text").toString()).isEmpty());
        verifyAccessibleNames();
        TestSupport::saveScreenshot(window(), QStringLiteral("statement-") + QTest::currentDataTag());
        click(find(QStringLiteral("statementClose")));
        QTRY_COMPARE(router()->location(), QStringLiteral("/clients"));
    }

    // Back (the button or Escape) returns to the list as it was left, its search kept; Close goes
    // to a fresh clients tab.
    void statementBackKeepsTheList_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("back button") << "back";
        QTest::newRow("escape") << "escape";
        QTest::newRow("close button") << "close";
    }
    // Starts from "/customers-list", where the statement is placed on top of the list, so the list
    // stays alive underneath and can be returned to.
    void statementBackKeepsTheList() {
        QFETCH(QString, how);
        // A QPointer, because the test asks whether the list state survives: it must still be set
        // after going back and become null after Close.
        QPointer<CustomersListState> list =
            open<CustomersListState>(QStringLiteral("/customers-list"), "customersListPage");
        QVERIFY(list);
        list->setSearchText(QStringLiteral("1001"));
        list->applySearchNow();
        QQuickItem *card = nullptr;
        QTRY_VERIFY((card = find(QStringLiteral("customerCard_1001"))));
        const int shown = list->shownCount();
        // Shows that the search really narrowed the list; otherwise the equal count at the end
        // would prove nothing.
        QVERIFY(shown < list->loadedCount());
        click(findVisibleItem(card, QStringLiteral("statementButton")));
        QTRY_COMPARE(router()->location(), QStringLiteral("/customer-statement/1001"));
        QTRY_VERIFY(find(QStringLiteral("statementClose")));
        // The page slides in, and click() uses the position of the moment, so the buttons must
        // have stopped moving.
        QVERIFY(TestSupport::waitUntilAtRest(find(QStringLiteral("statementClose"))));
        if (how == "escape") {
            // Shortcuts reach the active window only.
            window()->requestActivate();
            // Some displays never activate a window. The Escape row is then skipped, while the two
            // button rows still run.
            if (!QTest::qWaitForWindowActive(window(), 3000))
                QSKIP("this display does not activate the window");
            QTest::keyClick(window(), Qt::Key_Escape);
        } else
            click(find(how == "close" ? QStringLiteral("statementClose") : QStringLiteral("backButton")));
        if (how == "close") {
            QTRY_COMPARE(router()->location(), QStringLiteral("/clients"));
            // Close replaces the whole stack, so nothing is left to go back to.
            QCOMPARE(router()->canPop(), false);
            // Polled, since the old pages can be deleted some time after the location has changed.
            QTRY_VERIFY(!list); // the list under the statement is gone with the stack
            return;
        }
        QTRY_COMPARE(router()->location(), QStringLiteral("/customers-list"));
        // Still the same object as before, which is why its search text and row count can be
        // compared directly.
        QVERIFY(list);
        QCOMPARE(list->searchText(), QStringLiteral("1001"));
        QCOMPARE(list->shownCount(), shown);
    }

    void statementNotFound_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("en") << "en"
                            << "Customer not found";
        QTest::newRow("ar") << "ar" << QString::fromUtf16(u"العميل غير موجود");
    }
    // No customer matches 999, so the state ends its load normally with found() false; this is not
    // an error phase.
    void statementNotFound() {
        QFETCH(QString, language);
        QFETCH(QString, text);
        TestSupport::setLook(language, false);
        auto *state =
            open<CustomerStatementState>(QStringLiteral("/customer-statement/999"), "customerStatementPage");
        QVERIFY(state);
        QVERIFY(!state->found());
        QQuickItem *label = nullptr;
        // The double parentheses mark the assignment as intended: each poll looks the label up
        // again and keeps it for the check below.
        QTRY_VERIFY((label = find(QStringLiteral("customerNotFound"))));
        QVERIFY(label);
        QCOMPARE(label->property("text").toString(), text);
        TestSupport::saveScreenshot(window(), QStringLiteral("statement-not-found-") + language);
        // Not a dead end: Close leads back to the list.
        QQuickItem *close = find(QStringLiteral("statementClose"));
        QVERIFY(close && close->isVisible());
        click(close);
        QTRY_COMPARE(router()->location(), QStringLiteral("/clients"));
    }

    // A statement file that cannot be read shows the error view with retry, never an empty
    // statement.
    void statementFileMissing_data() { TestSupport::addLookRows(); }
    void statementFileMissing() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        TestSupport::setLook(language, dark);
        auto *state =
            open<CustomerStatementState>(QStringLiteral("/customer-statement/1001"), "customerStatementPage");
        QVERIFY(state);
        // The statement has loaded properly once, so the error that follows can only come from the
        // reload with the new path.
        QTRY_VERIFY(state->phase() == ScreenState::Ready);
        QTemporaryDir dir;
        // The directory exists but the file in it was never written. The directory object has to
        // live until the reload is over.
        state->setJournalPath(dir.filePath(QStringLiteral("Journal.csv")));
        TestSupport::finish(state->reloadAndWait(), 20000);
        QCOMPARE(state->phase(), ScreenState::Error);
        QQuickItem *error = nullptr;
        QTRY_VERIFY((error = find(QStringLiteral("statementError"))));
        // Compared through the translation key, so the same line serves both languages.
        QCOMPARE(error->property("errorText").toString(),
                 AppLocalizations::instance()->translate(QStringLiteral("statement_unreadable")));
        QVERIFY(!find(QStringLiteral("statementTotal"))); // no statement behind the error
        QVERIFY(findVisibleItem(error, QStringLiteral("retryButton")));
        TestSupport::saveScreenshot(
            window(), QStringLiteral("statement-file-missing-%1-%2")
                          .arg(language, dark ? QStringLiteral("dark") : QStringLiteral("light")));
        click(find(QStringLiteral("statementClose")));
        QTRY_COMPARE(router()->location(), QStringLiteral("/clients"));
        TestSupport::setLook(QStringLiteral("en"), false);
    }

    void itemsList_data() { TestSupport::addLookRows(); }
    void itemsList() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        TestSupport::setLook(language, dark);
        auto *state = open<ItemsListState>(QStringLiteral("/items-list"), "itemsListPage");
        QVERIFY(state);
        QCOMPARE(state->phase(), ScreenState::Ready);
        QQuickItem *search = find(QStringLiteral("searchField"));
        QVERIFY(search);
        if (language == QLatin1String("en"))
            QCOMPARE(search->property("placeholderText").toString(),
                     QStringLiteral("Search by ID, Barcode, Name, Remarks"));
        // The price sits at the start of its row and the price with VAT at the end, and the name
        // follows the screen's direction whatever its script.
        QQuickItem *card = find(QStringLiteral("itemCard_ITM-001"));
        QVERIFY(card);
        // Horizontal centre in window coordinates, so that items with different parents can be
        // compared.
        const auto centre = [](QQuickItem *item) { return item->mapToScene({item->width() / 2, 0}).x(); };
        const bool rtl = language == QLatin1String("ar");
        QQuickItem *name = findVisibleItem(card, QStringLiteral("itemName"));
        QQuickItem *price = findVisibleItem(card, QStringLiteral("itemPrice"));
        QVERIFY(name && price);
        QCOMPARE(name->property("effectiveHorizontalAlignment").toInt(),
                 int(rtl ? Qt::AlignRight : Qt::AlignLeft));
        // One check for both directions: right of the card's centre must be true in Arabic and
        // false in English. The price with VAT below is its mirror image.
        QCOMPARE(centre(price) > centre(card), rtl);
        QQuickItem *vat = findVisibleItem(card, QStringLiteral("itemVatPrice"));
        QVERIFY(vat);
        QCOMPARE(centre(vat) < centre(card), rtl);
        verifyAccessibleNames();
        TestSupport::saveScreenshot(window(), QStringLiteral("items-list-") + QTest::currentDataTag());
    }

    void attachmentsSheet_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("ar") << "ar";
        QTest::newRow("en") << "en";
    }
    void attachmentsSheet() {
        QFETCH(QString, language);
        TestSupport::setLook(language, false);
        // ITM-A has a file and 15 percent VAT on 100, hence 115.00. ITM-B has an empty file name
        // and no VAT field, so it must show no star, no button and no second price.
        answer("/v1/items", R"({"data":[
            {"ItmID":"ITM-A","ItmName":"With file","ItmPrice":100,"ItmQty":10.5,"ItmVATPctg":15,
             "ItmAttFileName":"datasheet-with-a-rather-long-file-name-2024.pdf"},
            {"ItmID":"ITM-B","ItmName":"Without","ItmPrice":100,"ItmQty":0,"ItmAttFileName":""}
        ]})");
        auto *state = open<ItemsListState>(QStringLiteral("/items-list"), "itemsListPage");
        QVERIFY(state);
        QQuickItem *page = find(QStringLiteral("itemsListPage"));
        // Searched as a QObject, because a sheet of this kind is a popup and not a visual item, so
        // find() cannot return it.
        QObject *sheet = page->findChild<QObject *>(QStringLiteral("attachmentsSheet"));
        QVERIFY(sheet);
        QQuickItem *with = find(QStringLiteral("itemCard_ITM-A"));
        QQuickItem *without = find(QStringLiteral("itemCard_ITM-B"));
        QVERIFY(with && without);
        QVERIFY(findVisibleItem(with, QStringLiteral("attachmentStar")));
        QVERIFY(!findVisibleItem(without, QStringLiteral("attachmentStar")));
        QCOMPARE(findVisibleItem(with, QStringLiteral("itemVatPrice"))
                     ->property("text")
                     .toString()
                     .contains("115.00"),
                 true);
        QVERIFY(!findVisibleItem(without, QStringLiteral("itemVatPrice")));

        // Only a card with an attachment is a button; the sheet never slides in from the edge.
        QVERIFY(findVisibleItem(with, QStringLiteral("attachmentsButton")));
        QVERIFY(!findVisibleItem(without, QStringLiteral("attachmentsButton")));
        // A margin of 0 turns off opening the sheet by dragging from the window's edge.
        QCOMPARE(sheet->property("dragMargin").toReal(), 0.0);
        click(without);
        QTest::qWait(300); // a sheet that must not open: nothing to wait on but time
        QVERIFY(!sheet->property("visible").toBool());
        click(with);
        // "opened" turns true only when the opening animation has ended, so the file name and the
        // screenshot are taken at rest. "visible" would already be true at its start.
        QTRY_VERIFY(sheet->property("opened").toBool());
        QQuickItem *file = find(QStringLiteral("sheetFileName"));
        QVERIFY(file);
        QCOMPARE(file->property("text").toString(),
                 QStringLiteral("datasheet-with-a-rather-long-file-name-2024.pdf"));
        TestSupport::saveScreenshot(window(), QStringLiteral("items-sheet-") + language);
        QMetaObject::invokeMethod(sheet, "close");
        // Waits for the closing animation, so that no sheet covers the page when the next row
        // begins.
        QTRY_VERIFY(!sheet->property("visible").toBool());
    }
};

// As the test class lives in this source file, its moc output is included below it; without that
// the slots would have no meta-object to be found by.
TALLYVANE_TEST_MAIN(TestMobilePointWindow)
#include "tst_mobile_point_window.moc"
