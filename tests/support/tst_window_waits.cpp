// The waits the window tests use instead of fixed pauses, in a real window (Xvfb): each returns
// only once what it waits for is over, and gives up, bounded, on what never comes to rest.
#include "quick_items.h"
#include "test_support.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

// One scene serves all the tests, with an item for each case. "outside" spans x 380 to 420 in a
// window 400 wide, so it is never wholly inside. The slide, the popup's fade and the page's push
// each last 400 ms, long enough to be caught under way.
const QByteArray kScene = R"(
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    width: 400; height: 400; visible: true
    function slide() { slideAnimation.restart() }
    function openPopup() { popup.open() }
    function push() { stack.push(page) }
    property bool popupOpened: popup.opened
    property bool stackBusy: stack.busy
    Rectangle {
        id: sliding
        objectName: "sliding"
        width: 40; height: 40
        NumberAnimation { id: slideAnimation; target: sliding; property: "x"; from: 0; to: 200; duration: 400 }
    }
    Rectangle {
        objectName: "bouncing"
        x: 100; width: 40; height: 40
        NumberAnimation on y { from: 100; to: 200; duration: 300; loops: Animation.Infinite }
    }
    Rectangle { objectName: "faint"; y: 300; width: 40; height: 40; opacity: 0.5 }
    Rectangle { objectName: "outside"; x: 380; width: 40; height: 40 }
    Popup {
        id: popup
        x: 50; y: 50; width: 100; height: 100
        enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 400 } }
    }
    Component { id: page; Rectangle { color: "gray" } }
    StackView {
        id: stack
        x: 0; y: 200; width: 200; height: 100
        initialItem: Item {}
        // On the render thread: the page's place reads as final all along.
        pushEnter: Transition { XAnimator { from: 200; to: 0; duration: 400 } }
    }
}
)";

// The engine owns the window it loads, so `window` is valid only as long as this object. Each test
// makes its own, and no movement carries over to the next.
struct Scene {
    QQmlApplicationEngine engine;
    QQuickWindow *window = nullptr;

    // False when the QML gives no root object or its root is not a window. The wait for exposure
    // matters because the later waits count rendered frames.
    bool load() {
        engine.loadData(kScene);
        window = engine.rootObjects().isEmpty() ? nullptr
                                                : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        return window && QTest::qWaitForWindowExposed(window);
    }
    // Needs a load() that returned true, since `window` is dereferenced unchecked.
    QQuickItem *item(const QString &name) const { return TestSupport::findItem(window->contentItem(), name); }
    void call(const char *function) const { QMetaObject::invokeMethod(window, function); }
};

} // namespace

class TestWindowWaits : public QObject {
    Q_OBJECT

private slots:
    void framesAreCounted() {
        Scene s;
        QVERIFY(s.load());
        QVERIFY(TestSupport::waitForFrame(s.window));
        // Each call counts from zero, so the frame seen by the first cannot satisfy the second.
        QVERIFY(TestSupport::waitForFrame(s.window));
    }

    void anItemComesToRestWhereItsMoveEnds() {
        Scene s;
        QVERIFY(s.load());
        QQuickItem *sliding = s.item(QStringLiteral("sliding"));
        QVERIFY(sliding);
        s.call("slide");
        QVERIFY(TestSupport::waitUntilAtRest(sliding));
        // The slide runs from 0 to 200, so a wait that returned early would leave a smaller x
        // here.
        QCOMPARE(sliding->x(), 200.0);
    }

    // Each row defeats a different condition: two equal poses in a row, full opacity, and a place
    // inside the window.
    void whatNeverRestsIsGivenUpOn_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("moving all along") << "bouncing";
        QTest::newRow("half transparent") << "faint";
        QTest::newRow("partly outside the window") << "outside";
    }
    void whatNeverRestsIsGivenUpOn() {
        QFETCH(QString, name);
        Scene s;
        QVERIFY(s.load());
        QQuickItem *item = s.item(name);
        QVERIFY(item);
        QVERIFY(!TestSupport::waitUntilAtRest(item, 500));
        // Without an item there is no window to watch, so this returns false at once instead of
        // using up the 500 ms.
        QVERIFY(!TestSupport::waitUntilAtRest(nullptr, 500));
    }

    void theWindowSettlesOnceItsPopupsAndStacksDo() {
        Scene s;
        QVERIFY(s.load());
        s.call("openPopup");
        // `opened` turns true only when the enter transition ends, which proves the wait below
        // starts while the popup is still fading in.
        QVERIFY(!s.window->property("popupOpened").toBool());
        QVERIFY(TestSupport::waitUntilSettled(s.window));
        QVERIFY(s.window->property("popupOpened").toBool());

        s.call("push");
        // The animator leaves the page's x reading as final, so only the stack's busy flag can
        // tell the wait that something is moving.
        QVERIFY(s.window->property("stackBusy").toBool());
        QVERIFY(TestSupport::waitUntilSettled(s.window));
        QVERIFY(!s.window->property("stackBusy").toBool());
        // Nor is an item at rest while the stack moves.
        s.call("push");
        // The square was never slid in this scene and stays at x 0, so its own pose would pass at
        // once; the busy stack is what holds the wait back.
        QVERIFY(TestSupport::waitUntilAtRest(s.item(QStringLiteral("sliding"))));
        QVERIFY(!s.window->property("stackBusy").toBool());
    }
};

TALLYVANE_TEST_MAIN(TestWindowWaits)
#include "tst_window_waits.moc"
