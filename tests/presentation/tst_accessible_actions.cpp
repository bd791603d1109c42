// What assistive technology can do with the window's controls: the press action presses every
// kind of button exactly once (plain, named, delegates, menu items, checkable ones), and a
// password field takes the focus and typed text without giving the text back.
#include "presentation/press_action_accessible.h"
#include "presentation/secret_field_accessible.h"
#include "test_support.h"

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <memory>

// Presses controls and edits a password field purely through QAccessible interfaces, the way a
// screen reader would, and reads the effect back from counters and properties of the QML scene.
// The window is built once in initTestCase and shared, so the counters add up over tests and data
// rows, and the expected values depend on the rows running in order. find and actions lead from an
// object name to the interface that a test then calls.
class TestAccessibleActions : public QObject {
    Q_OBJECT

    QQmlEngine m_engine;
    // Declared after m_engine so that it is destroyed first; the objects in the window must not
    // outlive the engine that made them.
    std::unique_ptr<QObject> m_window;

    // Searches the QObject tree, not the visual one, so it also finds the Menu, which is not an
    // item.
    QObject *find(const char *name) const {
        return m_window->findChild<QObject *>(QString::fromLatin1(name));
    }

    // Gives null when the object has no accessible interface or the interface offers no actions,
    // so tests check the result first. Qt keeps the interface in its own cache; callers must not
    // delete it.
    static QAccessibleActionInterface *actions(QObject *object) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
        return iface ? iface->actionInterface() : nullptr;
    }

private slots:
    void initTestCase() {
        // No assistive technology need be connected during a test run, so accessibility is
        // switched on by hand.
        QAccessible::setActive(true);
        // As the application does: before the controls exist (a named control's interface is made
        // as soon as its name is set).
        PressActionAccessible::install();
        QQmlComponent component(&m_engine);
        // Each handler raises a counter on the window, which lets a test tell no press, one press
        // and two presses apart. The disabled button adds 100 to the plain button's counter, so a
        // press that wrongly got through would show as 101.
        component.setData(R"(
            import QtQuick
            import QtQuick.Controls
            ApplicationWindow {
                width: 400; height: 400; visible: true
                property int plainClicks: 0
                property int namedClicks: 0
                property int delegateClicks: 0
                property int menuTriggers: 0
                property int toggles: 0
                Column {
                    Button { objectName: "plain"; text: "Plain"; onClicked: plainClicks++ }
                    ToolButton { objectName: "named"; Accessible.name: "Named"; onClicked: namedClicks++ }
                    ItemDelegate { objectName: "delegate"; text: "Row"; onClicked: delegateClicks++ }
                    CheckBox { objectName: "check"; text: "Check"; onToggled: toggles++ }
                    Button { objectName: "disabled"; text: "Off"; enabled: false; onClicked: plainClicks += 100 }
                    TextField { objectName: "secret"; property bool secretText: true; echoMode: TextInput.Password
                                placeholderText: "Password" }
                }
                Menu {
                    objectName: "menu"
                    MenuItem { objectName: "menuItem"; text: "Entry"; onTriggered: menuTriggers++ }
                }
            })",
                          QUrl(QStringLiteral("qrc:/accessible_actions.qml")));
        m_window.reset(component.create());
        QVERIFY2(m_window, qPrintable(component.errorString()));
        SecretFieldAccessible::install();
        QVERIFY(QTest::qWaitForWindowExposed(qobject_cast<QQuickWindow *>(m_window.get())));
    }

    void pressPressesOnce_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<int>("expected");
        QTest::newRow("plain button") << "plain"
                                      << "plainClicks" << 1;
        QTest::newRow("named tool button") << "named"
                                           << "namedClicks" << 1;
        QTest::newRow("delegate") << "delegate"
                                  << "delegateClicks" << 1;
        QTest::newRow("check box") << "check"
                                   << "toggles" << 1;
        // The 1 comes from the plain button's press in the first row; this row must add nothing to
        // it. Run on its own, the row would find 0.
        QTest::newRow("disabled button") << "disabled"
                                         << "plainClicks" << 1;
    }
    void pressPressesOnce() {
        QFETCH(QString, control);
        QFETCH(QString, counter);
        QFETCH(int, expected);
        QAccessibleActionInterface *action = actions(find(qPrintable(control)));
        QVERIFY(action);
        // Holds for the disabled button too: it still has to offer the press action, although
        // pressing it has no effect.
        QVERIFY(action->actionNames().contains(QAccessibleActionInterface::pressAction()));
        action->doAction(QAccessibleActionInterface::pressAction());
        // Read straight after doAction, without polling, so the press must take effect before the
        // call returns.
        QCOMPARE(m_window->property(qPrintable(counter)).toInt(), expected);
        // The box starts unchecked, so one press leaves it checked and a second would clear it
        // again.
        if (control == QLatin1String("check"))
            QVERIFY(find("check")->property("checked").toBool());
    }

    void menuItemTriggersAndCloses() {
        QObject *menu = find("menu");
        QMetaObject::invokeMethod(menu, "open");
        // Waits for opened, which a popup sets only after its enter transition, so the press meets
        // a fully open menu.
        QTRY_VERIFY(menu->property("opened").toBool());
        QAccessibleActionInterface *action = actions(find("menuItem"));
        QVERIFY(action);
        action->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(m_window->property("menuTriggers").toInt(), 1);
        QTRY_VERIFY(!menu->property("visible").toBool());
    }

    void passwordFieldTakesFocusAndText() {
        QObject *field = find("secret");
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(field);
        QVERIFY(iface && iface->state().passwordEdit);
        QVERIFY(iface->actionInterface());
        iface->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
        QTRY_VERIFY(qobject_cast<QQuickItem *>(field)->hasActiveFocus());
        QAccessibleEditableTextInterface *edit = iface->editableTextInterface();
        QVERIFY(edit);
        // The field is empty at this point, so the range is 0 to 0 and the call amounts to an
        // insertion.
        edit->replaceText(0, iface->textInterface()->characterCount(), QStringLiteral("s3cret-typed"));
        QCOMPARE(field->property("text").toString(), QStringLiteral("s3cret-typed"));
        const QString read = iface->textInterface()->text(0, iface->textInterface()->characterCount());
        // The text read back keeps the real length, 12 characters for s3cret-typed, but none of
        // the typed beginning may appear in it.
        QCOMPARE(read.size(), 12);
        QVERIFY(!read.contains(QLatin1String("s3c")));
        // The end offset is exclusive: 0 to 6 removes s3cret and leaves the hyphen in place.
        edit->deleteText(0, 6);
        QCOMPARE(field->property("text").toString(), QStringLiteral("-typed"));
    }
};

TALLYVANE_TEST_MAIN(TestAccessibleActions)
#include "tst_accessible_actions.moc"
