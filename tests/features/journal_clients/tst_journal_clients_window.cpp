// The client details and the journal entry screens in a real window against the development
// back end, signed in as demo, in Riyadh time (UTC+3): records shown, balance, the editor's
// fields and what it sends, deletion, the call button, failed loads, and pictures in Arabic and
// English, light and dark.
#include "core/localization/app_localizations.h"
#include "core/router/app_router.h"
#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "core/utils/json_text.h"
#include "data/services/database_service.h"
#include "features/clients/data/clients_providers.h"
#include "features/clients/presentation/state/client_details_state.h"
#include "features/journal_entries/presentation/state/journal_entry_details_state.h"
#include "features/journal_entries/presentation/state/journal_entry_editor.h"
#include "presentation/transient_messenger.h"
#include "quick_items.h"
#include "signed_in_registry.h"
#include "tallyvane_app.h"

#include <QAccessible>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

using TestSupport::findVisibleItem;
using TestSupport::stateIn;

// Records the links instead of handing them to the desktop; `desktop` asks the real one.
class RecordingLauncher : public UrlLauncher {
public:
    // When set, canLaunch() asks the real desktop lookup instead of saying yes. launch() never
    // consults it, so the link is still only recorded and no program is started.
    bool useDesktop = false;
    bool refuse = false; // the handler is there but the hand-over fails
    // The links that launch() accepted, in order. A refused link is not added, so an empty list
    // means that nothing was handed over.
    QList<QUrl> launched;
    // Only its canLaunch() is called here. Its launch() must stay unused, or a test run would open
    // a real dialler.
    DesktopUrlLauncher desktop;

    // Says yes by default, so a call test reaches launch() whatever is installed on the machine.
    // With useDesktop the answer comes from the desktop's handler files, which initTestCase()
    // points at empty places.
    QCoro::Task<bool> canLaunch(QUrl url) override {
        if (useDesktop) {
            const bool can = co_await desktop.canLaunch(url);
            co_return can;
        }
        co_return true;
    }
    QCoro::Task<bool> launch(QUrl url) override {
        // Checked before the link is recorded, so a failed hand-over leaves `launched` untouched;
        // noTelHandler() relies on that.
        if (refuse)
            co_return false;
        launched.append(url);
        co_return true;
    }
};

// A posted entry that does not balance: 500 debit against 400 credit, a difference of 100.
// `changes` replaces whole top-level keys and nothing is recalculated. Passing totals of 0 and 0
// still leaves the 500 and 400 in the lines, and passing "lines" replaces the whole array without
// touching the totals.
QJsonObject journalEntry(const QJsonObject &changes = {}) {
    QJsonObject base{{"id", "je-x"},
                     {"entry_number", "JE-9001"},
                     {"date", "2026-11-11T21:00:00Z"},
                     {"description", "Test entry"},
                     {"lines", QJsonArray{QJsonObject{{"id", "1"},
                                                      {"account_code", "1101"},
                                                      {"account_name", "Cash"},
                                                      {"debit", 500},
                                                      {"credit", 0},
                                                      {"description", QJsonValue()}},
                                          QJsonObject{{"id", "2"},
                                                      {"account_code", "4101"},
                                                      {"account_name", "Sales"},
                                                      {"debit", 0},
                                                      {"credit", 400},
                                                      {"description", QJsonValue()}}}},
                     {"total_debit", 500},
                     {"total_credit", 400},
                     {"reference", "REF-9"},
                     {"status", "posted"},
                     {"notes", "checked"}};
    for (auto it = changes.begin(); it != changes.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

// A client with little more than a name, a phone number, a balance and a last purchase. The null
// fields are the ones whose rows the sparse case of clientRows() expects to be missing. As in
// journalEntry(), a change replaces the value of a whole key.
QJsonObject clientRecord(const QJsonObject &changes = {}) {
    QJsonObject base{{"id", "c-x"},
                     {"name", "acme"},
                     {"phone_number", "(050) 123-45 67"},
                     {"email", QJsonValue()},
                     {"address", QJsonValue()},
                     {"city", QJsonValue()},
                     {"company", QJsonValue()},
                     {"total_purchases", QJsonValue()},
                     {"outstanding_balance", 20},
                     {"last_purchase_date", "2026-11-11T21:30:00Z"},
                     {"notes", QJsonValue()}};
    for (auto it = changes.begin(); it != changes.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

} // namespace

// One server, one signed-in registry, one app and one window serve all the tests; building them
// for each test would mean signing in again each time. Tests therefore move the router to the page
// they need, and init() and cleanup() undo what could leak into the next one: faults, recorded
// requests, launcher flags, the message on show and the look. Qt Test runs the slots in the order
// declared and feeds each from the slot of the same name ending in _data.
class TestJournalClientsWindow : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    // The order of these members matters. They are destroyed from the last to the first, so the
    // window goes before the app, the app before the registry it was built on, and the server
    // after all of them.
    std::unique_ptr<SignedInRegistry> m_backend;
    // Shared with the registry through an override, so the tests can set its flags and read its
    // links while the app is using the same object.
    std::shared_ptr<RecordingLauncher> m_launcher = std::make_shared<RecordingLauncher>();
    std::unique_ptr<TallyvaneApp> m_app;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Root of the XDG paths set in initTestCase(). The subdirectories named there are never
    // created, so a lookup in them finds no handler.
    QTemporaryDir m_xdg;

    // The first root object of the engine, or null if the QML did not load. initTestCase() checks
    // for null once, and the helpers below then use the result unchecked.
    QQuickWindow *window() const { return qobject_cast<QQuickWindow *>(m_engine->rootObjects().value(0)); }
    AppRouter *router() const { return m_app->router(); }

    // Finds visible items only. A null result means that the item is absent or hidden, and the
    // tests use `!find(...)` for both.
    QQuickItem *find(const QString &objectName) const {
        return findVisibleItem(window()->contentItem(), objectName);
    }
    QString textOf(const QString &objectName) const {
        QQuickItem *item = find(objectName);
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }
    // The search has two steps because the value item has the same name, "value", in each row.
    // Looking for it from the window would return whichever row came first.
    QString valueOf(const QString &rowName) const {
        QQuickItem *row = find(rowName);
        QQuickItem *value = row ? findVisibleItem(row, QStringLiteral("value")) : nullptr;
        return value ? value->property("text").toString() : QStringLiteral("<none>");
    }
    // A missing row gives an invalid QColor, which equals no real colour, so the comparison in the
    // test fails instead of passing by chance.
    QColor valueColour(const QString &rowName) const {
        QQuickItem *row = find(rowName);
        QQuickItem *value = row ? findVisibleItem(row, QStringLiteral("value")) : nullptr;
        return value ? value->property("color").value<QColor>() : QColor();
    }

    // QVERIFY returns from the function it stands in. A failure here is recorded, but the calling
    // test goes on to its next line.
    void waitForStack() { QVERIFY(TestSupport::waitUntilSettled(window())); }

    // Goes to `location` (a fresh visit) and waits until the new page's state has loaded.
    template <typename State>
    State *open(const QString &location) {
        // Going to the address already shown would not be a fresh visit, so the router first
        // leaves for another page. Successive data rows need this: clientRows() opens client c-x
        // for each row, each time with another record behind it.
        if (router()->location() == location) {
            router()->go(QStringLiteral("/user-settings"));
            // The QTRY macros contain a plain `return;`, which does not compile in a function that
            // returns a pointer. The lambda takes that return, so after a timeout open() carries
            // on and the caller has to check the result.
            [&] { QTRY_COMPARE(router()->location(), QStringLiteral("/user-settings")); }();
            waitForStack();
        }
        router()->go(location);
        [&] { QTRY_COMPARE(router()->location(), location); }();
        waitForStack();
        // The state can be destroyed with its page while the event loop runs. QPointer then turns
        // null, and the caller sees a null result instead of a dangling pointer.
        QPointer<State> state;
        [&] {
            // The state is looked up again on each poll, because the page may not have been
            // created yet; the rest of the condition is only evaluated once it is found. An Error
            // phase ends the wait as well as Ready does, which lets the failed-load tests use
            // open() too.
            QTRY_VERIFY_WITH_TIMEOUT((state = stateIn<State>(window()->contentItem())) &&
                                         state->phase() != ScreenState::Loading && !state->busy(),
                                     10000);
        }();
        waitForStack();
        return state;
    }

    // Scrolls the page so that `item` is in view.
    void scrollTo(QQuickItem *item) {
        // Callers pass the result of find() directly, so a missing item is caught here.
        QVERIFY(item);
        QQuickItem *flick = item->parentItem();
        // Climbs to the nearest enclosing flickable. The class is matched by name because
        // QQuickFlickable is a private Qt class whose header is not included.
        while (flick && !flick->inherits("QQuickFlickable"))
            flick = flick->parentItem();
        QVERIFY(flick);
        QQuickItem *content = flick->property("contentItem").value<QQuickItem *>();
        // Measured against the flickable's content and not the window, so the result does not
        // depend on how far the page is already scrolled.
        const qreal top = item->mapToItem(content, QPointF(0, 0)).y();
        // The furthest the page can scroll. With 1500 of content in a view of 700 it is 800.
        // Content shorter than the view would give a negative number, and qBound needs an upper
        // limit that is not below the lower one, hence the 0.
        const qreal maxY = qMax<qreal>(0, flick->property("contentHeight").toReal() - flick->height());
        // Leaves 80 above the item where there is room. With a limit of 800, an item at 500
        // scrolls to 420, one at 50 would give -30 and stays at 0, and one at 1000 would give 920
        // and stops at 800.
        flick->setProperty("contentY", qBound<qreal>(0, top - 80, maxY));
        waitForStack();
    }

    // Makes the server answer a GET of exactly this path with `json`. It goes through the fault
    // mechanism, but with the default status of 200 it is an ordinary successful answer. Call it
    // before open(), since the page loads as soon as it is shown. It holds until clearFaults(),
    // and other methods on the same path are not affected.
    void answer(const QString &path, const QJsonObject &json, int status = 200) {
        QVERIFY(m_server.setFault(QJsonObject{{"path", path},
                                              {"exact", true},
                                              {"method", "GET"},
                                              {"status", status},
                                              {"content_type", "application/json"},
                                              {"body", QString::fromUtf8(QJsonDocument(json).toJson())}}));
    }

    // The press goes to a point in the window, not to the item itself. The item's centre must
    // therefore be on screen and not covered by a menu or dialog that is still fading, which is
    // why several tests call waitForStack() first.
    void click(QQuickItem *item) {
        QVERIFY(item);
        QTest::mouseClick(window(), Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    // Sends real key presses one by one, so the field's own handlers run after each character. It
    // does not clear the field first; retype() does. toLatin1() cannot carry Arabic letters, so
    // only pass text that Latin-1 can hold.
    void type(const QString &field, const QString &text) {
        QQuickItem *item = find(field);
        QVERIFY2(item, qPrintable(field));
        // Bring the field into view, then focus it and type.
        item->forceActiveFocus(Qt::MouseFocusReason);
        // Key events go to whichever item has the active focus. Typing before the focus has moved
        // would put the first characters in another field.
        QTRY_VERIFY(item->hasActiveFocus());
        for (QChar c : text)
            QTest::keyClick(window(), c.toLatin1());
    }
    // Replaces a field's text as if typed over it.
    void retype(const QString &field, const QString &text) {
        QQuickItem *item = find(field);
        QVERIFY2(item, qPrintable(field));
        item->forceActiveFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(item->hasActiveFocus());
        // Select all, then delete: the field passes through an empty text before the first new
        // character arrives, as it would for a user.
        QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window(), Qt::Key_Backspace);
        for (QChar c : text)
            QTest::keyClick(window(), c.toLatin1());
    }

    // Collects the nameless controls and puts them all in the failure message, so one run shows
    // the whole list.
    void verifyAccessibleNames() {
        const QStringList unnamed = TestSupport::unnamedControls(window()->contentItem());
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
    }

    // init() empties the server's log, so the counts cover the current test only. The path has to
    // match in full: a request to /v1/journal-entries/je-1002 is not counted under
    // /v1/journal-entries.
    QJsonArray requestsTo(const QString &method, const QString &path) {
        QJsonArray out;
        for (const QJsonValue &r : m_server.requests()) {
            const QJsonObject o = r.toObject();
            if (o.value("method").toString() == method && o.value("path").toString() == path)
                out.append(o);
        }
        return out;
    }

private slots:
    void initTestCase() {
        // The expected days in this class rest on this offset. 21:00 UTC on 11 November is
        // midnight on the 12th at three hours ahead, but would still be the 11th in a UTC run, so
        // a wrong zone stops the run here instead of failing tests one by one.
        QCOMPARE(QDateTime(QDate(2026, 11, 12), QTime(0, 0)).offsetFromUtc(), 3 * 3600); // TZ=Asia/Riyadh
        {
            // A throwaway engine compiles each page by itself before the window exists. An error
            // in a QML file is then reported with that file's own message, and not as a window
            // that fails to appear or a page that stays blank.
            QQmlEngine engine;
            engine.addImportPath(QStringLiteral("qrc:/"));
            for (const char *file :
                 {"features/clients/presentation/pages/ClientDetailsPage",
                  "features/journal_entries/presentation/pages/JournalEntryDetailsPage",
                  "features/journal_entries/presentation/pages/AddJournalEntryPage",
                  "features/journal_entries/presentation/widgets/DayField", "presentation/DatePickerDialog",
                  "presentation/NotFoundView", "presentation/BackButton"}) {
                // "presentation/BackButton", for example, becomes
                // qrc:/Tallyvane/presentation/BackButton.qml. The component is only compiled,
                // never created, so the page needs no state here.
                QQmlComponent component(
                    &engine, QUrl(QStringLiteral("qrc:/Tallyvane/%1.qml").arg(QLatin1String(file))));
                QVERIFY2(component.isReady(), qPrintable(component.errorString()));
            }
        }
        // No desktop handlers anywhere the lookup reads.
        QVERIFY(m_xdg.isValid());
        // The system-wide and the per-user locations are all redirected. If one were left alone, a
        // dialler installed on the machine could be found, and the "no handler" row of
        // noTelHandler() would get a link launched instead of a message.
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_xdg.filePath("etc")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(m_xdg.filePath("share")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_xdg.filePath("config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_xdg.filePath("data")));
        qputenv("PATH", "/nonexistent"); // no xdg-mime either: the files decide

        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_backend = std::make_unique<SignedInRegistry>(m_server.baseUrl());
        m_backend->signIn();
        // Done before the app is built, so that the app does not start out with the real launcher.
        // The cast to the base type keeps the same object, which the tests go on steering through
        // m_launcher.
        m_backend->registry->overrideWith(urlLauncherProvider, std::shared_ptr<UrlLauncher>(m_launcher));
        m_app = std::make_unique<TallyvaneApp>(*m_backend->registry);
        m_engine = m_app->createWindow();
        QVERIFY(window());
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        // A signed-in start ends on the client list. Waiting for it keeps the first test from
        // navigating while the start-up redirect is still under way.
        QTRY_COMPARE_WITH_TIMEOUT(router()->location(), QStringLiteral("/clients"), 10000);
    }
    void init() {
        // The messenger is one object for the whole process, so a message from the previous test
        // could still be on show and end up in this test's screenshots.
        TransientMessenger::instance()->hideCurrent();
        QVERIFY(m_server.clearFaults());
        QVERIFY(m_server.clearRequests());
        m_launcher->useDesktop = false;
        m_launcher->refuse = false;
        m_launcher->launched.clear();
    }
    // Runs after failed tests too. A test that does not choose a look therefore runs in Arabic and
    // light, and the screenshots with "ar-light" in their fixed names depend on that.
    void cleanup() { TestSupport::setLook(QStringLiteral("ar"), false); }
    void cleanupTestCase() {
        // The app is missing when initTestCase() stopped early, and router() would then
        // dereference a null pointer.
        if (!m_app)
            return;
        // Lets a running navigation finish before the window goes. After a timeout the resets
        // below are skipped, and the members' own destruction takes things down in the same order.
        QTRY_VERIFY_WITH_TIMEOUT(!router()->busy(), 5000);
        m_engine.reset();
        m_app.reset();
        m_backend.reset();
    }

    // --- client ---

    void clientDetails_data() { TestSupport::addLookRows(); }
    void clientDetails() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        TestSupport::setLook(language, dark);
        auto *state = open<ClientDetailsState>(QStringLiteral("/client-details/1001"));
        QVERIFY(state);
        QCOMPARE(state->phase(), ScreenState::Ready);
        // Client 1001 comes from the development server's own data. Only the id is fixed here;
        // name and initial are compared with the loaded model, so a changed sample name does not
        // break the test.
        QCOMPARE(state->model()->id, QStringLiteral("1001"));
        QCOMPARE(textOf("clientName"), state->model()->name);
        QCOMPARE(textOf("clientInitial"), ClientDetailsState::initialOf(state->model()->name));
        QVERIFY(find("callButton"));
        QVERIFY(find("phoneRow"));
        QVERIFY(find("financialCard"));
        verifyAccessibleNames();
        TestSupport::saveScreenshot(window(), QStringLiteral("client-details-") + QTest::currentDataTag());
        scrollTo(find("financialCard"));
        TestSupport::saveScreenshot(window(),
                                    QStringLiteral("client-details-bottom-") + QTest::currentDataTag());
    }

    void clientRows_data() {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        QTest::newRow("sparse record")
            << clientRecord() << "A" << QStringList{"phoneRow", "outstandingBalanceRow", "lastPurchaseRow"}
            << QStringList{"emailRow",          "addressRow", "cityRow",
                           "totalPurchasesRow", "notesCard",  "clientCompany"};
        // An amount that arrives as JSON text still counts when it reads as a number: "125000"
        // gives a row with the formatted 125,000. The next case sends "plenty", which does not,
        // and there the row is left out while the page still loads.
        QTest::newRow("numeric text purchases")
            << clientRecord({{"total_purchases", "125000"},
                             {"notes", "pays on time"},
                             {"name", QString::fromUtf8("شركة")}})
            << QString::fromUtf8("ش") << QStringList{"totalPurchasesRow", "notesCard"} << QStringList{};
        QTest::newRow("text purchases") << clientRecord({{"total_purchases", "plenty"}, {"name", ""}}) << "?"
                                        << QStringList{} << QStringList{"totalPurchasesRow"};
    }
    void clientRows() {
        QFETCH(QJsonObject, record);
        QFETCH(QString, initial);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        TestSupport::setLook(QStringLiteral("en"), false);
        answer(QStringLiteral("/v1/clients/c-x"), record);
        auto *state = open<ClientDetailsState>(QStringLiteral("/client-details/c-x"));
        QVERIFY(state);
        QCOMPARE(state->phase(), ScreenState::Ready);
        QCOMPARE(textOf("clientInitial"), initial);
        for (const QString &name : shown)
            QVERIFY2(find(name), qPrintable(name));
        for (const QString &name : hidden)
            QVERIFY2(!find(name), qPrintable(name));
        // The amount was sent as text, and the row must look just as it would for the number
        // 125000.
        if (shown.contains("totalPurchasesRow"))
            QCOMPARE(valueOf("totalPurchasesRow"),
                     CurrencyFormatter::format(125000) + QStringLiteral(" SAR"));
        // These checks are chosen by the row's tag. Renaming the tag in clientRows_data() alone
        // would skip them without a failure.
        if (QTest::currentDataTag() == QLatin1String("sparse record")) {
            // 21:30 UTC on 11 November is 12 November in Riyadh.
            QVERIFY2(valueOf("lastPurchaseRow").contains(QString::fromUtf8("١٢")),
                     qPrintable(valueOf("lastPurchaseRow")));
            // Seven characters: the right-to-left mark, the five of "20.00" and the no-break
            // space. The currency that follows is not compared.
            QCOMPARE(valueOf("outstandingBalanceRow").left(7), QStringLiteral("\u200F20.00\u00A0"));
        }
    }

    void clientLoadFailures_data() {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errorPart");
        QTest::newRow("not found") << QJsonObject{{"error", "not_found"}, {"message", "No such client"}}
                                   << 404 << "404";
        // The request succeeds, but the record is malformed. The page must end in the error view,
        // just as for a 404, and show the reason the parser gave.
        QTest::newRow("id a number") << clientRecord({{"id", 5}}) << 200 << "'id' must be text";
    }
    void clientLoadFailures() {
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        QFETCH(QString, errorPart);
        answer(QStringLiteral("/v1/clients/c-x"), body, status);
        auto *state = open<ClientDetailsState>(QStringLiteral("/client-details/c-x"));
        QVERIFY(state);
        QCOMPARE(state->phase(), ScreenState::Error);
        // A failed load leaves no model behind, so there is nothing to call and the call button is
        // gone as well.
        QVERIFY(!state->model());
        QVERIFY(find("clientNotFound"));
        QVERIFY(!find("callButton"));
        QVERIFY2(textOf("notFoundError").contains(errorPart), qPrintable(textOf("notFoundError")));
        TestSupport::saveScreenshot(window(), QStringLiteral("client-not-found-") + QTest::currentDataTag());
        // Retry once the back end answers.
        QVERIFY(m_server.clearFaults());
        answer(QStringLiteral("/v1/clients/c-x"), clientRecord());
        click(find("retryButton"));
        // `state` is still the object from the failed load. The retry has to load into that same
        // state; if the page were rebuilt, this pointer would be left dangling.
        QTRY_COMPARE(state->phase(), ScreenState::Ready);
        QCOMPARE(textOf("clientName"), QStringLiteral("acme"));
    }

    void dialText_data() {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("dialled");
        QTest::newRow("spaces, parentheses, hyphens") << "(050) 123-45 67"
                                                      << "0501234567";
        QTest::newRow("plus kept") << "+966 50 123 4567"
                                   << "+966501234567";
        QTest::newRow("every plus kept") << "+1+2"
                                         << "+1+2";
        // Only the digits survive: "050" and "1" join to "0501", and the letters leave no trace.
        QTest::newRow("letters dropped") << "call 050-ABC-1"
                                         << "0501";
        // These are digits to Unicode, and a test with QChar::isDigit() would keep them. Only the
        // plain 0 to 9 and the plus sign are dialled, so the result is empty.
        QTest::newRow("Arabic-Indic digits dropped") << QString::fromUtf8("٠٥٠") << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void dialText() {
        QFETCH(QString, phone);
        QFETCH(QString, dialled);
        QCOMPARE(ClientDetailsState::dialText(phone), dialled);
    }

    void initials_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");
        QTest::newRow("Latin lower case") << "acme"
                                          << "A";
        QTest::newRow("Latin upper case") << "Zed"
                                          << "Z";
        QTest::newRow("Arabic") << QString::fromUtf8("محمد") << QString::fromUtf8("م");
        QTest::newRow("empty") << ""
                               << "?";
        QTest::newRow("digit") << "7up"
                               << "7";
    }
    // The initial is the first character in upper case, so "acme" gives "A". Arabic letters and
    // digits have no upper case and come back unchanged, and an empty name gives "?" so that the
    // circle is never blank.
    void initials() {
        QFETCH(QString, name);
        QFETCH(QString, initial);
        QCOMPARE(ClientDetailsState::initialOf(name), initial);
    }

    void callButtonDials_data() {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("link");
        QTest::newRow("local") << "(050) 123-45 67"
                               << "tel:0501234567";
        QTest::newRow("international") << "+966 (50) 123 4567"
                                       << "tel:+966501234567";
    }
    // Follows a call from the button to the launcher. The number goes through the same reduction
    // as in dialText() and gets "tel:" in front: "(050) 123-45 67" becomes tel:0501234567. With
    // useDesktop off the launcher says it can open the link, so the installed programs play no
    // part.
    void callButtonDials() {
        QFETCH(QString, phone);
        QFETCH(QString, link);
        answer(QStringLiteral("/v1/clients/c-x"), clientRecord({{"phone_number", phone}}));
        QVERIFY(open<ClientDetailsState>(QStringLiteral("/client-details/c-x")));
        click(find("callButton"));
        // The launcher's methods are coroutines, so the link may be recorded only some time after
        // the click returns.
        QTRY_COMPARE(m_launcher->launched.size(), 1);
        QCOMPARE(m_launcher->launched.first().toString(), link);
    }

    // No handler for "tel", or one the desktop fails to hand the link to: either says so.
    void noTelHandler_data() {
        QTest::addColumn<bool>("refuse");
        QTest::newRow("no handler") << false;
        QTest::newRow("hand-over fails") << true;
    }
    void noTelHandler() {
        QFETCH(bool, refuse);
        // The two rows fail at different steps. In the first, the real lookup finds no handler and
        // launch() is not reached. In the second, canLaunch() says yes and launch() returns false.
        // The user must get the same message for both.
        m_launcher->useDesktop = !refuse;
        m_launcher->refuse = refuse;
        auto *state = open<ClientDetailsState>(QStringLiteral("/client-details/1001"));
        QVERIFY(state);
        // Has to exist before the click, since a spy only records signals sent after it was made.
        QSignalSpy shown(TransientMessenger::instance(), &TransientMessenger::showRequested);
        click(find("callButton"));
        QTRY_COMPARE(shown.size(), 1);
        QCOMPARE(shown.first().at(0).toString(), AppLocalizations::instance()->translate("cannot_make_call"));
        QCOMPARE(shown.first().at(1).toInt(), int(TransientMessenger::Failure));
        QVERIFY(m_launcher->launched.isEmpty());
    }

    // Calls the lookup with its own directories, so neither the environment nor the machine
    // matters. The files are built up in steps, with a check after each, to show which one tips
    // the answer: nothing at all, a default whose desktop file is missing, that file added, and
    // finally the file declaring the type without any default.
    void telHandlerLookup() {
        QTemporaryDir dir;
        const QString share = dir.filePath("share");
        const QString config = dir.filePath("config");
        QDir().mkpath(share + "/applications");
        QDir().mkpath(config);
        const QString type = QStringLiteral("x-scheme-handler/tel");
        QVERIFY(!DesktopUrlLauncher::hasRegisteredHandler(type, {config}, {share}, {}));
        // A default naming a desktop file that is not installed does not count.
        QFile list(config + "/mimeapps.list");
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("[Default Applications]\nx-scheme-handler/tel=dialer.desktop\n");
        // Closing writes the buffered text to disk. Without it the lookup could read an empty
        // file.
        list.close();
        QVERIFY(!DesktopUrlLauncher::hasRegisteredHandler(type, {config}, {share}, {}));
        QFile desktop(share + "/applications/dialer.desktop");
        QVERIFY(desktop.open(QIODevice::WriteOnly));
        desktop.write("[Desktop Entry]\nType=Application\nName=Dialer\nExec=dialer %u\n");
        desktop.close();
        QVERIFY(DesktopUrlLauncher::hasRegisteredHandler(type, {config}, {share}, {}));
        // The handler counts only for the scheme it was registered for, so "sip" stays without one
        // while "tel" has one.
        QVERIFY(!DesktopUrlLauncher::hasRegisteredHandler("x-scheme-handler/sip", {config}, {share}, {}));
        // A desktop file that declares the type is enough on its own.
        QVERIFY(list.remove());
        // Truncating drops the earlier text. The default list is gone by now, so the MimeType line
        // written here is the only thing that ties the dialler to "tel".
        QVERIFY(desktop.open(QIODevice::WriteOnly | QIODevice::Truncate));
        desktop.write(
            "[Desktop Entry]\nType=Application\nName=Dialer\nMimeType=text/plain;x-scheme-handler/tel;\n");
        desktop.close();
        QVERIFY(DesktopUrlLauncher::hasRegisteredHandler(type, {config}, {share}, {}));
    }

    // --- journal entry details ---

    void entryDetails_data() { TestSupport::addLookRows(); }
    void entryDetails() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        TestSupport::setLook(language, dark);
        auto *state = open<JournalEntryDetailsState>(QStringLiteral("/journal-entries/je-1001"));
        QVERIFY(state);
        QCOMPARE(state->phase(), ScreenState::Ready);
        QVERIFY(state->balanced());
        QCOMPARE(textOf("balanceText"), QStringLiteral("balanced"));
        QCOMPARE(textOf("entryNumber"), QStringLiteral("JE-1001"));
        // Cards are numbered from 0, so this is the entry's third line.
        QVERIFY(find("lineCard_2"));
        QVERIFY(find("editButton"));
        verifyAccessibleNames();
        TestSupport::saveScreenshot(window(),
                                    QStringLiteral("journal-entry-details-") + QTest::currentDataTag());
        scrollTo(find("totalsCard"));
        TestSupport::saveScreenshot(window(), QStringLiteral("journal-entry-details-bottom-") +
                                                  QTest::currentDataTag());
    }

    void entryDetailsCases_data() {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<bool>("balanced");
        QTest::addColumn<QString>("difference");
        QTest::newRow("500 and 400") << journalEntry() << false << "100.00 SAR";
        // A stored entry with totals of 0 and 0 counts as balanced here. The editor is stricter:
        // untouchedLinesDoNotBalance() expects it to refuse the same totals. The lines still hold
        // 500 and 400, so the verdict comes from the totals and not from the lines.
        QTest::newRow("both zero") << journalEntry({{"total_debit", 0}, {"total_credit", 0}}) << true
                                   << "0.00 SAR";
        // As doubles, 0.1 + 0.2 is 0.30000000000000004 and not 0.3. The page must not call such an
        // entry unbalanced over a difference far below a cent.
        QTest::newRow("cents") << journalEntry({{"total_debit", 0.1 + 0.2}, {"total_credit", 0.3}}) << true
                               << "0.00 SAR";
        QTest::newRow("no amounts, no reference, no notes")
            << journalEntry({{"lines", QJsonArray{QJsonObject{{"id", "1"},
                                                              {"account_code", "9"},
                                                              {"account_name", "Suspense"},
                                                              {"debit", 0},
                                                              {"credit", 0},
                                                              {"description", QJsonValue()}}}},
                             {"total_debit", 10},
                             {"total_credit", 10},
                             {"reference", QJsonValue()},
                             {"notes", QJsonValue()}})
            << true << "0.00 SAR";
    }
    // Each record is served under the same id and checked for everything that depends on the
    // balance: word, icon, difference and colours. For 500 against 400 these are "unbalanced", the
    // warning icon, 100.00 SAR in red and the error colour on the card.
    void entryDetailsCases() {
        QFETCH(QJsonObject, record);
        QFETCH(bool, balanced);
        QFETCH(QString, difference);
        TestSupport::setLook(QStringLiteral("en"), false);
        answer(QStringLiteral("/v1/journal-entries/je-x"), record);
        auto *state = open<JournalEntryDetailsState>(QStringLiteral("/journal-entries/je-x"));
        QVERIFY(state);
        QCOMPARE(state->phase(), ScreenState::Ready);
        QCOMPARE(state->balanced(), balanced);
        QCOMPARE(textOf("balanceText"), balanced ? QStringLiteral("balanced") : QStringLiteral("unbalanced"));
        QCOMPARE(textOf("balanceGlyph"),
                 balanced ? QStringLiteral("check_circle") : QStringLiteral("warning"));
        QCOMPARE(valueOf("differenceRow"), difference);
        // The green and red of the difference are fixed colours, while the card and the other
        // texts take theirs from the theme.
        QCOMPARE(valueColour("differenceRow"),
                 balanced ? QColor(0x4C, 0xAF, 0x50) : QColor(0xF4, 0x43, 0x36));
        // Reads the theme at the time of the call, so the colours are those of the look set at the
        // top of the test.
        const auto theme = [](const char *name) {
            return AppTheme::instance()->property(name).value<QColor>();
        };
        QCOMPARE(find("totalsCard")->property("color").value<QColor>(),
                 theme(balanced ? "primaryContainer" : "errorContainer"));
        QCOMPARE(valueColour("totalDebitRow"), theme(balanced ? "onPrimaryContainer" : "textPrimary"));
        QCOMPARE(find("statusText")->property("color").value<QColor>(), theme("primary"));
        QCOMPARE(find("statusBox")->property("color").value<QColor>(), theme("primaryContainer"));
        // 21:00 UTC on 11 November is 12 November in Riyadh.
        QVERIFY2(valueOf("dateRow").contains(QStringLiteral("12/11/2026")), qPrintable(valueOf("dateRow")));
        // The tag decides which set of checks applies. In the sparse case the reference row and
        // the notes card must be absent, and in the other cases present.
        const bool sparse = QTest::currentDataTag() == QLatin1String("no amounts, no reference, no notes");
        QCOMPARE(find("referenceRow") != nullptr, !sparse);
        QCOMPARE(find("notesCard") != nullptr, !sparse);
        if (sparse) {
            QQuickItem *card = find("lineCard_0");
            QVERIFY(card);
            QCOMPARE(findVisibleItem(card, "accountCode")->property("text").toString(), QStringLiteral("9"));
            QCOMPARE(findVisibleItem(card, "accountName")->property("text").toString(),
                     QStringLiteral("Suspense"));
            // The line has 0 on both sides. A zero amount is left out rather than shown as 0.00.
            QVERIFY(!findVisibleItem(card, "lineDebit"));
            QVERIFY(!findVisibleItem(card, "lineCredit"));
        } else {
            QCOMPARE(findVisibleItem(find("lineCard_0"), "lineDebit")->property("text").toString(),
                     QStringLiteral("Debit: 500.00 SAR"));
            QCOMPARE(findVisibleItem(find("lineCard_1"), "lineCredit")->property("text").toString(),
                     QStringLiteral("Credit: 400.00 SAR"));
        }
        // Only one data row is unbalanced, so the fixed file name is written once and not
        // overwritten by a later row.
        if (!balanced) {
            scrollTo(find("totalsCard"));
            TestSupport::saveScreenshot(window(), QStringLiteral("journal-entry-unbalanced-en-light"));
        }
    }

    // No answer is prepared here, so the 404 is the server's own for an id it does not know.
    void entryNotFound() {
        auto *state = open<JournalEntryDetailsState>(QStringLiteral("/journal-entries/je-none"));
        QVERIFY(state);
        QCOMPARE(state->phase(), ScreenState::Error);
        QVERIFY(!state->entry());
        QVERIFY(find("entryNotFound"));
        QVERIFY(!find("editButton"));
        QVERIFY(textOf("notFoundError").contains("404"));
        TestSupport::saveScreenshot(window(), QStringLiteral("journal-entry-not-found-ar-light"));
    }

    void deleteFromMenu() {
        // An entry of its own to delete.
        ApiService *api = m_backend->registry->read(apiServiceProvider);
        // Made through the API and not through the window. Deleting one of the server's sample
        // entries would take away what other tests open, such as je-1001 and je-1002.
        const QJsonObject created =
            TestSupport::finish(api->createJournalEntry(QCborMap::fromJsonObject(QJsonObject{
                {"description", "To delete"},
                {"date", "2026-11-12T00:00:00"},
                {"lines",
                 QJsonArray{
                     QJsonObject{{"account_code", "a"}, {"account_name", "a"}, {"debit", 5}, {"credit", 0}},
                     QJsonObject{{"account_code", "b"}, {"account_name", "b"}, {"debit", 0}, {"credit", 5}}}},
                {"total_debit", 5},
                {"total_credit", 5}})));
        const QString id = created.value("id").toString();
        router()->go(QStringLiteral("/clients"));
        QTRY_COMPARE(router()->location(), QStringLiteral("/clients"));
        // Pushed on top of the client list, so there is a known page to come back to once the
        // entry is gone. open() uses go() instead, which is why its waiting is repeated here.
        router()->push(QStringLiteral("/journal-entries/") + id);
        QPointer<JournalEntryDetailsState> state;
        QTRY_VERIFY_WITH_TIMEOUT((state = stateIn<JournalEntryDetailsState>(window()->contentItem())) &&
                                     state->phase() == ScreenState::Ready,
                                 10000);
        waitForStack();
        click(find("menuButton"));
        QTRY_VERIFY(find("deleteMenuItem"));
        click(find("deleteMenuItem"));
        QTRY_VERIFY(find("confirmDelete"));
        // Read as written, not in the style's capitals.
        for (const char *button : {"confirmDelete", "cancelDelete"})
            QCOMPARE(find(button)->property("font").value<QFont>().capitalization(), QFont::MixedCase);
        waitForStack(); // the menu fades out, the dialog in
        TestSupport::saveScreenshot(window(), QStringLiteral("journal-entry-delete-dialog-ar-light"));
        QSignalSpy shown(TransientMessenger::instance(), &TransientMessenger::showRequested);
        click(find("confirmDelete"));
        QTRY_COMPARE(router()->location(), QStringLiteral("/clients"));
        // Exactly one request, so the confirm button did not send the deletion twice.
        QCOMPARE(requestsTo("DELETE", "/v1/journal-entries/" + id).size(), 1);
        QCOMPARE(shown.first().at(0).toString(), QStringLiteral("journal_entry_deleted"));
    }

    // --- editor ---

    void editorAddMode_data() { TestSupport::addLookRows(); }
    void editorAddMode() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        TestSupport::setLook(language, dark);
        auto *editor = open<JournalEntryEditor>(QStringLiteral("/journal-entries/add"));
        QVERIFY(editor);
        QVERIFY(!editor->editMode());
        // A new entry starts with two lines, and neither can be removed while there are only two.
        // deleteButtonsAboveTwoLines() covers the case of three.
        QCOMPARE(editor->lineCount(), 2);
        QVERIFY(find("lineCard_1"));
        QVERIFY(!find("removeLine_0"));
        QVERIFY(!find("removeLine_1"));
        verifyAccessibleNames();
        // The day is labelled above its field, not again inside it.
        QVERIFY(!find("dateField")->property("captioned").toBool());
        TestSupport::saveScreenshot(window(), QStringLiteral("journal-entry-add-") + QTest::currentDataTag());
        scrollTo(find("summaryCard"));
        TestSupport::saveScreenshot(window(),
                                    QStringLiteral("journal-entry-add-bottom-") + QTest::currentDataTag());
    }

    void untouchedLinesDoNotBalance() {
        auto *editor = open<JournalEntryEditor>(QStringLiteral("/journal-entries/add"));
        QVERIFY(editor);
        // Filled in so that the missing description is not what stops the save.
        type("descriptionField", "Nothing");
        QSignalSpy shown(TransientMessenger::instance(), &TransientMessenger::showRequested);
        click(find("saveButton"));
        QTRY_COMPARE(shown.size(), 1);
        QCOMPARE(shown.first().at(0).toString(),
                 AppLocalizations::instance()->translate("entry_not_balanced"));
        // The sums are equal, 0 and 0, yet the entry does not count as balanced: an entry without
        // amounts must not be saved, and no request may leave the app.
        QVERIFY(!editor->isBalanced());
        QCOMPARE(requestsTo("POST", "/v1/journal-entries").size(), 0);
    }

    void descriptionRequired() {
        auto *editor = open<JournalEntryEditor>(QStringLiteral("/journal-entries/add"));
        QVERIFY(editor);
        click(find("saveButton"));
        QTRY_COMPARE(editor->descriptionError(), AppLocalizations::instance()->translate("field_required"));
        QCOMPARE(find("descriptionField")->property("errorText").toString(), editor->descriptionError());
    }

    // Two lines are the minimum, so the remove buttons appear with the third line and vanish when
    // the count drops back.
    void deleteButtonsAboveTwoLines() {
        auto *editor = open<JournalEntryEditor>(QStringLiteral("/journal-entries/add"));
        QVERIFY(editor);
        type("accountField_0", "First");
        type("accountField_1", "Second");
        click(find("addLineButton"));
        QTRY_COMPARE(editor->lineCount(), 3);
        for (const char *name : {"removeLine_0", "removeLine_1", "removeLine_2"})
            QTRY_VERIFY2(find(name), name);
        // The items are named by position, so the names move when a line goes. "Second" moves from
        // place 1 to place 0, and the empty line added last moves from 2 to 1. If the fields kept
        // their texts by position, "First" would still stand in place 0.
        click(find("removeLine_0"));
        QTRY_COMPARE(editor->lineCount(), 2);
        QVERIFY(!find("removeLine_0"));
        QVERIFY(!find("removeLine_1"));
        // The remaining lines keep their own texts.
        QCOMPARE(find("accountField_0")->property("text").toString(), QStringLiteral("Second"));
        QCOMPARE(find("accountField_1")->property("text").toString(), QString());
    }

    // A line carries a debit or a credit, not both. Typing 50 as credit on a line with a debit of
    // 100 clears the debit, so the totals go from 100 and 0 to 0 and 50.
    void oppositeSideEmptied() {
        auto *editor = open<JournalEntryEditor>(QStringLiteral("/journal-entries/add"));
        QVERIFY(editor);
        type("debitField_0", "100");
        QCOMPARE(editor->totalDebitText(), QStringLiteral("100.00"));
        type("creditField_0", "50");
        QCOMPARE(find("debitField_0")->property("text").toString(), QString());
        QCOMPARE(editor->totalDebit(), 0.0);
        QCOMPARE(editor->totalCredit(), 50.0);
        // A letter in the debit field of a line with a credit of 30: 0 and 0, credit emptied.
        retype("creditField_1", "30");
        // The letter counts as 0 but stays in the field for the user to correct. Typing it still
        // clears the 30 on the other side, so the credit total is the 50 of the first line alone.
        type("debitField_1", "a");
        QCOMPARE(find("creditField_1")->property("text").toString(), QString());
        QCOMPARE(find("debitField_1")->property("text").toString(), QStringLiteral("a"));
        QCOMPARE(editor->totalCredit(), 50.0);
        QCOMPARE(editor->totalDebit(), 0.0);
    }

    void centsBalance() {
        auto *editor = open<JournalEntryEditor>(QStringLiteral("/journal-entries/add"));
        QVERIFY(editor);
        // A line holds only one side, so two debits and a credit that matches their sum need a
        // third line.
        click(find("addLineButton"));
        QTRY_COMPARE(editor->lineCount(), 3);
        QTRY_VERIFY(find("debitField_2"));
        type("debitField_0", "0.1");
        type("debitField_1", "0.2");
        type("creditField_2", "0.3");
        // Guards the test itself: if these sums were equal as doubles, the next check would say
        // nothing about rounding.
        QVERIFY(editor->totalDebit() != editor->totalCredit()); // not equal as doubles
        QVERIFY(editor->isBalanced());
        QCOMPARE(textOf("differenceText"),
                 QStringLiteral("0.00 ") + AppLocalizations::instance()->translate("currency"));
        QCOMPARE(find("differenceText")->property("color").value<QColor>(), QColor(0x4C, 0xAF, 0x50));
    }

    // Follows one new entry all the way: from the typed fields to the payload and its encoded
    // text, then the request the server received, and last the record in the sync queue.
    void addModeSave() {
        TestSupport::setLook(QStringLiteral("en"), false);
        auto *editor = open<JournalEntryEditor>(QStringLiteral("/journal-entries/add"));
        QVERIFY(editor);
        type("descriptionField", "Rent");
        type("accountField_0", "Cash");
        type("accountField_1", "Bank");
        type("debitField_0", "100");
        type("creditField_1", "100");
        QVERIFY(editor->isBalanced());
        // The body's keys go in this order, reals as reals.
        const QCborMap payload = editor->payload();
        QStringList keys;
        for (auto it = payload.constBegin(); it != payload.constEnd(); ++it)
            keys.append(it.key().toString());
        QCOMPARE(keys, QStringList({"description", "reference", "notes", "date", "total_debit",
                                    "total_credit", "lines", "entry_number"}));
        const QByteArray wire = JsonText::encode(payload);
        // Whole amounts must go out as 100.0 and not 100. The one account field fills both the
        // code and the name, so "Cash" appears twice.
        QVERIFY2(wire.contains(R"("total_debit":100.0,"total_credit":100.0,"lines":[{"account_code":"Cash",)"
                               R"("account_name":"Cash","debit":100.0,"credit":0.0},)"),
                 wire.constData());
        QCOMPARE(textOf("differenceText"), QStringLiteral("0.00 SAR"));
        QCOMPARE(find("differenceText")->property("color").value<QColor>(), QColor(0x4C, 0xAF, 0x50));
        QCOMPARE(find("summaryCard")->property("color").value<QColor>(),
                 AppTheme::instance()->property("primaryContainer").value<QColor>());
        QCOMPARE(find("totalDebitText")->property("color").value<QColor>(),
                 AppTheme::instance()->property("onPrimaryContainer").value<QColor>());
        scrollTo(find("summaryCard"));
        TestSupport::saveScreenshot(window(), QStringLiteral("journal-entry-add-balanced-en-light"));
        QSignalSpy shown(TransientMessenger::instance(), &TransientMessenger::showRequested);
        click(find("saveButton"));
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 10000);
        QCOMPARE(shown.first().at(0).toString(), QStringLiteral("Journal entry created successfully"));
        // The page closes after a successful save, so `editor` must not be used from here on.
        QTRY_VERIFY(!stateIn<JournalEntryEditor>(window()->contentItem()));
        const QJsonArray posts = requestsTo("POST", "/v1/journal-entries");
        QCOMPARE(posts.size(), 1);
        const QJsonObject body = posts.first().toObject().value("body").toObject();
        QVERIFY2(QRegularExpression("^JE-\\d{13}$").match(body.value("entry_number").toString()).hasMatch(),
                 qPrintable(body.value("entry_number").toString()));
        // An empty field is sent as null. A key left out would read as undefined, which does not
        // equal null, so this also shows that the key is there.
        QCOMPARE(body.value("reference"), QJsonValue(QJsonValue::Null));
        QCOMPARE(body.value("notes"), QJsonValue(QJsonValue::Null));
        QVERIFY(!body.contains("status"));
        QCOMPARE(body.value("description").toString(), QStringLiteral("Rent"));
        QCOMPARE(body.value("total_debit").toDouble(), 100.0);
        const QJsonArray lines = body.value("lines").toArray();
        QCOMPARE(lines.size(), 2);
        // Comparing the whole object also catches additional keys in a line.
        QCOMPARE(
            lines[0].toObject(),
            (QJsonObject{{"account_code", "Cash"}, {"account_name", "Cash"}, {"debit", 100}, {"credit", 0}}));
        // A picked day has no zone: local time as typed.
        QVERIFY(!body.value("date").toString().endsWith(u'Z'));
        // The back end's answer waits in the sync queue under its id.
        DatabaseService *database = m_backend->registry->read(databaseServiceProvider);
        const QList<SyncQueueEntry> queued = TestSupport::finish(database->getPendingCachedTransactions());
        QVERIFY(!queued.isEmpty());
        // init() does not empty the queue, and it may hold records from earlier tests, so only the
        // last one is looked at.
        const SyncQueueEntry &last = queued.last();
        QCOMPARE(last.operation, QStringLiteral("create"));
        QCOMPARE(last.tableName, QStringLiteral("journal_entries"));
        QCOMPARE(QJsonDocument::fromJson(last.data.toUtf8()).object().value("id").toString(), last.recordId);
        QVERIFY(last.recordId.startsWith(QLatin1String("je-")));
    }

    // Saves a loaded entry without changing anything, so what came from the server must go back as
    // it was. The number is sent only for a new entry, so it must be missing here.
    void editModeSave() {
        auto *editor = open<JournalEntryEditor>(QStringLiteral("/journal-entries/edit/je-1002"));
        QVERIFY(editor);
        QVERIFY(editor->editMode());
        QCOMPARE(editor->description(), QStringLiteral("Office rent for the month"));
        QCOMPARE(find("debitField_0")->property("text").toString(), QStringLiteral("4000.0"));
        TestSupport::saveScreenshot(window(), QStringLiteral("journal-entry-edit-ar-light"));
        // Taken before the save, as the editor may be gone once its page closes.
        const QString sentDate = editor->payload().value("date").toString();
        QVERIFY(sentDate.endsWith(u'Z')); // loaded in UTC, sent back in UTC
        QSignalSpy shown(TransientMessenger::instance(), &TransientMessenger::showRequested);
        click(find("saveButton"));
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 10000);
        QCOMPARE(shown.first().at(0).toString(), AppLocalizations::instance()->translate("entry_updated"));
        const QJsonArray puts = requestsTo("PUT", "/v1/journal-entries/je-1002");
        QCOMPARE(puts.size(), 1);
        const QJsonObject body = puts.first().toObject().value("body").toObject();
        QVERIFY(!body.contains("entry_number"));
        QCOMPARE(body.value("date").toString(), sentDate);
        QCOMPARE(body.value("reference"), QJsonValue(QJsonValue::Null));
    }

    void editAfterFailedLoad() {
        // Only the GET fails. The PUT sent later reaches the server's normal handling, which does
        // not know this id.
        QVERIFY(m_server.setFault(QJsonObject{
            {"path", "/v1/journal-entries/je-gone"}, {"exact", true}, {"method", "GET"}, {"status", 500}}));
        // Made before the page opens, because the message about the failed load comes while open()
        // is still waiting.
        QSignalSpy shown(TransientMessenger::instance(), &TransientMessenger::showRequested);
        auto *editor = open<JournalEntryEditor>(QStringLiteral("/journal-entries/edit/je-gone"));
        QVERIFY(editor);
        QTRY_COMPARE(shown.size(), 1);
        QVERIFY2(shown.first().at(0).toString().startsWith("Failed to load journal entry: "),
                 qPrintable(shown.first().at(0).toString()));
        // After the failure the form has two empty lines, as for a new entry, but it stays in edit
        // mode. Saving must therefore send a PUT to the same id and must not create a new entry
        // with a POST.
        QCOMPARE(editor->lineCount(), 2);
        QVERIFY(editor->editMode());
        type("descriptionField", "Again");
        type("debitField_0", "10");
        type("creditField_1", "10");
        click(find("saveButton"));
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo("PUT", "/v1/journal-entries/je-gone").size(), 1, 10000);
        QCOMPARE(requestsTo("POST", "/v1/journal-entries").size(), 0);
        // The back end has no such entry: the error is shown and the form stays.
        QTRY_COMPARE(shown.size(), 2);
        QVERIFY(shown.last().at(0).toString().startsWith("Error: "));
        QCOMPARE(editor->description(), QStringLiteral("Again"));
    }

    void editorShowsLocalDay() {
        answer(QStringLiteral("/v1/journal-entries/je-x"), journalEntry());
        auto *editor = open<JournalEntryEditor>(QStringLiteral("/journal-entries/edit/je-x"));
        QVERIFY(editor);
        QCOMPARE(editor->dateText(), QStringLiteral("12/11/2026"));
        QCOMPARE(find("dateField")->property("text").toString(), QStringLiteral("12/11/2026"));
        // Picking 20 November in the calendar: local midnight, sent without a zone.
        click(find("dateField"));
        QTRY_VERIFY(find("datePickerGrid"));
        // The day cells are named by number alone. The calendar opens on the month of the entry,
        // so day-20 is 20 November 2026.
        QTRY_VERIFY(find("day-20"));
        waitForStack(); // the dialog fades in
        TestSupport::saveScreenshot(window(), QStringLiteral("journal-entry-date-picker-ar-light"));
        click(find("day-20"));
        QTRY_COMPARE(editor->dateText(), QStringLiteral("20/11/2026"));
        // A picked day replaces the loaded UTC time and so loses the Z that editModeSave() expects
        // for an untouched date.
        QCOMPARE(editor->payload().value("date").toString(), QStringLiteral("2026-11-20T00:00:00.000"));
    }
};

// The test class is declared in a .cpp file, so the moc output has to be included below for its
// Q_OBJECT code to be built.
TALLYVANE_TEST_MAIN(TestJournalClientsWindow)
#include "tst_journal_clients_window.moc"
