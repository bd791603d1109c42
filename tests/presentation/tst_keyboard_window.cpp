// The window driven from the keyboard alone against the development back end: sign-in, the
// clients, a statement and back; the invoices searched and reloaded; the tab, editor, journal
// and help shortcuts; the focus ring, and Tab scrolling a field into view. Then the wide layout: the
// navigation rail from 840 px on, the bottom bar below, and pictures of both in the four looks.
#include "app_window.h"
#include "core/localization/app_localizations.h"
#include "core/theme/app_theme.h"
#include "devserver_process.h"
#include "features/invoices/data/invoices_providers.h"
#include "features/invoices/presentation/state/invoice_cards_model.h"
#include "features/invoices/presentation/state/invoices_list.h"
#include "presentation/main_screen_navigation.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

QQuickItem *focused(const Running &r) {
    return r.window()->activeFocusItem();
}
QString focusedName(const Running &r) {
    QQuickItem *item = focused(r);
    return item ? item->objectName() : QString();
}
// Presses Tab (or Shift+Tab) until the control named `name` has the focus; the names met on the
// way, `name` last, or an empty list when it is not reached within `limit` presses.
QStringList tabTo(const Running &r, const QString &name, bool backwards = false, int limit = 40) {
    QStringList met;
    for (int i = 0; i < limit; ++i) {
        QTest::keyClick(r.window(), backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        met << focusedName(r);
        if (met.last() == name)
            return met;
    }
    return {};
}
// Shortcuts answer only in the active window.
void activate(const Running &r) {
    QVERIFY(QTest::qWaitForWindowExposed(r.window()));
    r.window()->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(r.window(), 5000));
}
int requestsTo(DevServerProcess &server, const QString &path) {
    int n = 0;
    for (const QJsonValue &v : server.requests()) {
        const QJsonObject request = v.toObject();
        if (request.value("method").toString() == "GET" && request.value("path").toString() == path)
            ++n;
    }
    return n;
}

} // namespace

class TestKeyboardWindow : public QObject {
    Q_OBJECT
    DevServerProcess m_server;

    // The window at the given size, the layout settled.
    static void resize(const Running &r, int width, int height) {
        r.window()->resize(width, height);
        QTRY_COMPARE(r.window()->width(), width);
        QTRY_COMPARE(r.window()->height(), height);
        r.waitForTransitions();
    }
    static void waitForList(const Running &r, const QString &list) {
        QTRY_VERIFY_WITH_TIMEOUT(findVisibleItem(r.window()->contentItem(), list), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(
            findVisibleItem(r.window()->contentItem(), list)->property("count").toInt() > 0, 15000);
        r.waitForTransitions();
    }

private slots:
    void initTestCase() {
        // Each window signs in afresh; the newest session wins.
        QVERIFY2(m_server.start({"--single-session-policy", "replace"}), qPrintable(m_server.errorString()));
    }
    void init() { TestSupport::setLook(QStringLiteral("en"), false); }
    void cleanupTestCase() { TestSupport::setLook(QStringLiteral("ar"), false); }

    // Tab follows the reading order both ways, in both directions of text.
    void tabFollowsReadingOrderOnSignIn_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("ar") << "ar";
    }
    void tabFollowsReadingOrderOnSignIn() {
        QFETCH(QString, language);
        TestSupport::setLook(language, false);
        Running r(m_server.baseUrl());
        r.waitForLogin();
        QVERIFY(!tabTo(r, "usernameField").isEmpty());
        QStringList forward{"usernameField"};
        forward << tabTo(r, "loginButton");
        qDebug() << "Tab order on the sign-in screen:" << forward;
        // The form's controls in reading order, whatever else lies between them.
        QStringList core;
        for (const QString &name : std::as_const(forward))
            if (QStringList{"usernameField", "passwordField", "rememberMe", "forgotPassword", "loginButton"}
                    .contains(name))
                core << name;
        QCOMPARE(core, (QStringList{"usernameField", "passwordField", "rememberMe", "forgotPassword",
                                    "loginButton"}));
        r.waitForTransitions();
        TestSupport::saveScreenshot(r.window(), QStringLiteral("keyboard-login-%1").arg(language));
        // Shift+Tab walks the same way back.
        QStringList backward{"loginButton"};
        backward << tabTo(r, "usernameField", true);
        QCOMPARE(backward, QStringList(forward.rbegin(), forward.rend()));
    }

    // Sign in, open a client's statement and come back, with key presses only.
    void signInClientsStatementAndBack() {
        Running r(m_server.baseUrl());
        r.waitForLogin();
        QVERIFY(!tabTo(r, "usernameField").isEmpty());
        typeText(r.window(), "demo");
        QTest::keyClick(r.window(), Qt::Key_Tab);
        QCOMPARE(focusedName(r), "passwordField");
        typeText(r.window(), "demo1234");
        QVERIFY(!tabTo(r, "loginButton").isEmpty());
        // The focus ring outlines the control reached from the keyboard.
        QQuickItem *ring = r.find("focusRing");
        QVERIFY(ring);
        QTRY_VERIFY(ring->isVisible());
        const QRectF button = focused(r)->mapRectToScene(focused(r)->boundingRect());
        QTRY_VERIFY(ring->mapRectToScene(ring->boundingRect()).contains(button));
        QTest::keyClick(r.window(), Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(r.location(), QStringLiteral("/clients"), 15000);
        waitForList(r, "customersList");

        // Tab through the title bar and the search field to the first card's statement button.
        const QStringList met = tabTo(r, "statementButton");
        qDebug() << "Tab order on the clients:" << met;
        QVERIFY2(!met.isEmpty(), "the statement button is not reached with Tab");
        QVERIFY(met.contains("searchField"));
        QVERIFY(met.indexOf("searchField") < met.indexOf("statementButton"));
        QTRY_VERIFY(ring->isVisible());
        QTest::keyClick(r.window(), Qt::Key_Space);
        QTRY_VERIFY(r.location().startsWith("/customer-statement/"));
        r.waitForTransitions();
        QTRY_VERIFY(findVisibleItem(r.window()->contentItem(), "statementTotal"));

        QTest::keyClick(r.window(), Qt::Key_Escape);
        QTRY_COMPARE(r.location(), QStringLiteral("/clients"));
        r.waitForTransitions();
        QVERIFY(findVisibleItem(r.window()->contentItem(), "customersList"));
    }

    // Ctrl+2 to the invoices, Ctrl+F to their search, type, F5 and Ctrl+R reload from the back end.
    void invoicesSearchAndReload() {
        Running r(m_server.baseUrl(), QStringLiteral("demo"));
        QTRY_COMPARE_WITH_TIMEOUT(r.location(), QStringLiteral("/clients"), 15000);
        activate(r);
        waitForList(r, "customersList");

        QTest::keyClick(r.window(), Qt::Key_2, Qt::ControlModifier);
        QTRY_COMPARE(r.location(), QStringLiteral("/invoices"));
        waitForList(r, "invoiceList");
        InvoicesList *list = r.registry->read(invoicesListProvider)->list();
        QVERIFY(list);
        QTRY_COMPARE(list->phase(), ScreenState::Ready);
        const int all = list->shownCount();

        QTest::keyClick(r.window(), Qt::Key_F, Qt::ControlModifier);
        QTRY_COMPARE(focusedName(r), "searchField");
        const QString number =
            list->items()->data(list->items()->index(0, 0), InvoiceCardsModel::InvoiceNumberRole).toString();
        typeText(r.window(), number);
        QTRY_COMPARE(list->appliedSearch(), number);
        QTRY_VERIFY(list->shownCount() >= 1 && list->shownCount() < all);

        for (const auto &[key, modifiers] :
             {std::pair{Qt::Key_F5, Qt::KeyboardModifiers()},
              std::pair{Qt::Key_R, Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
            QTRY_VERIFY(!list->refreshing() && !list->loadingMore());
            const int before = requestsTo(m_server, "/v1/invoices");
            QTest::keyClick(r.window(), key, modifiers);
            // The reload asks for the first page again (and the later pages after it).
            QTRY_VERIFY_WITH_TIMEOUT(requestsTo(m_server, "/v1/invoices") >= before + 1, 15000);
            QTRY_COMPARE(list->phase(), ScreenState::Ready);
            QTRY_VERIFY(!list->refreshing() && !list->loadingMore());
            // The search is kept across the reload.
            QCOMPARE(list->appliedSearch(), number);
            QVERIFY(list->shownCount() >= 1 && list->shownCount() < all);
        }
    }

    // Tab to a field below the visible part of a form scrolls it into view and rings it: text
    // fields and a text area inside a view of its own alike.
    void tabScrollsTheFieldIntoView_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::newRow("en-light") << "en" << false;
        QTest::newRow("ar-dark") << "ar" << true;
    }
    void tabScrollsTheFieldIntoView() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        TestSupport::setLook(language, dark);
        Running r(m_server.baseUrl(), QStringLiteral("demo"));
        QTRY_COMPARE_WITH_TIMEOUT(r.location(), QStringLiteral("/clients"), 15000);
        activate(r);
        resize(r, 420, 560);
        r.app->router()->push(QStringLiteral("/journal-entries/add"));
        QTRY_VERIFY_WITH_TIMEOUT(findVisibleItem(r.window()->contentItem(), "descriptionField"), 10000);
        r.waitForTransitions();
        QQuickItem *ring = r.find("focusRing");
        // The editor's page: the nearest Page around its fields (the stack names it itself).
        QQuickItem *page = findVisibleItem(r.window()->contentItem(), "descriptionField");
        while (page && !page->inherits("QQuickPage"))
            page = page->parentItem();
        QVERIFY(page);
        auto *header = qvariant_cast<QQuickItem *>(page->property("header"));
        auto *footer = qvariant_cast<QQuickItem *>(page->property("footer"));
        QVERIFY(ring && header && footer);
        const qreal top = header->mapToScene({0, header->height()}).y();
        const qreal bottom = footer->mapToScene({0, 0}).y();
        for (const QString &name : {QStringLiteral("descriptionField"), QStringLiteral("creditField_1"),
                                    QStringLiteral("notesField")}) {
            QVERIFY2(!tabTo(r, name).isEmpty(), qPrintable(name));
            QQuickItem *field = focused(r);
            QTRY_VERIFY2(ring->isVisible(), qPrintable(name));
            QTRY_VERIFY2(field->mapToScene({0, 0}).y() >= top &&
                             field->mapToScene({0, field->height()}).y() <= bottom,
                         qPrintable(name));
            QTRY_VERIFY(ring->mapRectToScene(ring->boundingRect())
                            .contains(field->mapRectToScene(QRectF(0, 0, field->width(), field->height()))));
        }
        TestSupport::saveScreenshot(r.window(),
                                    QStringLiteral("keyboard-notes-ring-") + QTest::currentDataTag());
    }

    // Ctrl+N opens the shown tab's editor, Ctrl+J the journal entry, F1 and Ctrl+/ the list of
    // shortcuts; Escape closes the dialog first, then leaves the pushed screen.
    void editorJournalAndHelp_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("opened");
        QTest::newRow("Ctrl+N on invoices")
            << 2 << int(Qt::Key_N) << int(Qt::ControlModifier) << "/add-invoice";
        QTest::newRow("Ctrl+N on payments")
            << 3 << int(Qt::Key_N) << int(Qt::ControlModifier) << "/add-payment";
        QTest::newRow("Ctrl+J on clients")
            << 1 << int(Qt::Key_J) << int(Qt::ControlModifier) << "/journal-entries/add";
        QTest::newRow("Ctrl+N on clients does nothing")
            << 1 << int(Qt::Key_N) << int(Qt::ControlModifier) << "";
    }
    void editorJournalAndHelp() {
        QFETCH(int, tab);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, opened);
        Running r(m_server.baseUrl(), QStringLiteral("demo"));
        QTRY_COMPARE_WITH_TIMEOUT(r.location(), QStringLiteral("/clients"), 15000);
        activate(r);
        r.waitForTransitions();
        QTest::keyClick(r.window(), Qt::Key(Qt::Key_0 + tab), Qt::ControlModifier);
        const QString tabLocation = MainScreenNavigation::locationForIndex(tab - 1);
        QTRY_COMPARE(r.location(), tabLocation);
        r.waitForTransitions();

        QTest::keyClick(r.window(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        if (opened.isEmpty()) {
            QTest::qWait(200); // a key that opens nothing: no change to wait for
            QCOMPARE(r.location(), tabLocation);
            return;
        }
        QTRY_COMPARE(r.location(), opened);
        r.waitForTransitions();

        for (const auto &[helpKey, helpModifiers] :
             {std::pair{Qt::Key_F1, Qt::KeyboardModifiers()},
              std::pair{Qt::Key_Slash, Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
            QTest::keyClick(r.window(), helpKey, helpModifiers);
            QObject *dialog = r.window()->findChild<QObject *>("shortcutsDialog");
            QVERIFY(dialog);
            QTRY_VERIFY(dialog->property("opened").toBool());
            QTest::keyClick(r.window(), Qt::Key_Escape);
            QTRY_VERIFY(!dialog->property("visible").toBool());
            QCOMPARE(r.location(), opened); // the dialog closed, the page stayed
        }
        QTest::keyClick(r.window(), Qt::Key_Escape);
        QTRY_COMPARE(r.location(), tabLocation);
    }

    // From 840 px on the destinations stand in a rail on the start side; below, in the bottom bar.
    void railOrBottomBar_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        for (const auto &[w, h] : {std::pair{1280, 800}, std::pair{600, 900}})
            for (const QString language : {"ar", "en"})
                for (const bool dark : {false, true})
                    QTest::addRow("%s-%s-%dx%d", qPrintable(language), dark ? "dark" : "light", w, h)
                        << language << dark << w << h;
    }
    void railOrBottomBar() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        QFETCH(int, width);
        QFETCH(int, height);
        TestSupport::setLook(language, dark);
        Running r(m_server.baseUrl(), QStringLiteral("demo"));
        QTRY_COMPARE_WITH_TIMEOUT(r.location(), QStringLiteral("/clients"), 15000);
        activate(r);
        resize(r, width, height);
        const bool wide = width >= 840;
        QQuickItem *rail = r.find("navigationRail");
        QQuickItem *bar = r.find("bottomBar");
        QVERIFY(rail && bar);
        QTRY_COMPARE(rail->isVisible(), wide);
        QCOMPARE(bar->isVisible(), !wide);
        const QString prefix = wide ? "rail_" : "tab_";
        QQuickItem *clients = findVisibleItem(r.window()->contentItem(), prefix + "clients");
        QQuickItem *settings = findVisibleItem(r.window()->contentItem(), prefix + "settings");
        QVERIFY(clients && settings);
        QVERIFY(clients->property("highlighted").toBool());
        QCOMPARE(clients->property("text").toString(), AppLocalizations::instance()->translate("clients"));
        const bool rtl = language == "ar";
        QQuickItem *content = r.find("shellContent");
        if (wide) {
            // A column in the same order, on the start side of the content.
            QVERIFY(clients->mapToScene({0, 0}).y() < settings->mapToScene({0, 0}).y());
            const qreal railX = rail->mapToScene({0, 0}).x();
            const qreal contentX = content->mapToScene({0, 0}).x();
            QVERIFY(rtl ? railX > contentX : railX < contentX);
            QCOMPARE(rtl ? railX + rail->width() : railX, rtl ? qreal(width) : 0.0);
            // From 1000 px the list is a table across the content; narrower, the cards keep a
            // readable width. Either is centred in the content.
            const bool table = width >= 1000;
            waitForList(r, table ? "listTable" : "customersList");
            QQuickItem *list =
                findVisibleItem(r.window()->contentItem(), table ? "listTable" : "customersList");
            const QRectF column = list->mapRectToScene(list->boundingRect());
            const QRectF area = content->mapRectToScene(content->boundingRect());
            if (table)
                QVERIFY(qAbs(column.width() - area.width()) <= 1);
            else
                QVERIFY(list->width() <= AppTheme::instance()->readableWidth());
            QVERIFY(qAbs(column.center().x() - area.center().x()) <= 1);
        } else {
            QVERIFY(rtl ? clients->mapToScene({0, 0}).x() > settings->mapToScene({0, 0}).x()
                        : clients->mapToScene({0, 0}).x() < settings->mapToScene({0, 0}).x());
            QCOMPARE(content->width(), qreal(width));
        }
        waitForList(r, width >= 1000 ? "listTable" : "customersList");
        TestSupport::saveScreenshot(r.window(),
                                    QStringLiteral("wide-%1-clients").arg(QTest::currentDataTag()));

        // Same behaviour: the settings destination from the keyboard.
        settings->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(r.window(), Qt::Key_Space);
        QTRY_COMPARE(r.location(), QStringLiteral("/user-settings"));
        QTRY_VERIFY(findVisibleItem(r.window()->contentItem(), prefix + "settings")
                        ->property("highlighted")
                        .toBool());
        r.waitForTransitions();
        TestSupport::saveScreenshot(r.window(),
                                    QStringLiteral("wide-%1-settings").arg(QTest::currentDataTag()));

        QTest::keyClick(r.window(), Qt::Key_2, Qt::ControlModifier);
        QTRY_COMPARE(r.location(), QStringLiteral("/invoices"));
        waitForList(r, width >= 1000 ? "listTable" : "invoiceList");
        TestSupport::saveScreenshot(r.window(),
                                    QStringLiteral("wide-%1-invoices").arg(QTest::currentDataTag()));

        r.app->router()->push(QStringLiteral("/customer-statement/1001"));
        r.waitForTransitions();
        QTRY_VERIFY_WITH_TIMEOUT(findVisibleItem(r.window()->contentItem(), "statementTotal"), 15000);
        r.waitForTransitions();
        TestSupport::saveScreenshot(r.window(),
                                    QStringLiteral("wide-%1-statement").arg(QTest::currentDataTag()));
        // The help dialog, in this look.
        QTest::keyClick(r.window(), Qt::Key_F1);
        QObject *dialog = r.window()->findChild<QObject *>("shortcutsDialog");
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("opened").toBool());
        TestSupport::saveScreenshot(r.window(), QStringLiteral("wide-%1-help").arg(QTest::currentDataTag()));
        QTest::keyClick(r.window(), Qt::Key_Escape);
        QTRY_VERIFY(!dialog->property("visible").toBool());
    }
};

TALLYVANE_TEST_MAIN(TestKeyboardWindow)
#include "tst_keyboard_window.moc"
