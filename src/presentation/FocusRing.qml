import QtQuick
import QtQuick.Controls
import Tallyvane

// The one focus ring of the window: a clear outline around the control that took the focus from
// the keyboard (Tab, Shift+Tab or a shortcut), over pages and dialogs alike, in the theme's
// primary colour with a contrasting halo. A control scrolled out of its list or page is brought
// into view first.
Rectangle {
    id: ring
    readonly property var window: Window.window
    readonly property var target: window ? window.activeFocusItem : null
    // Controls know how they got the focus; other items never show the ring. Qt 6.4 text fields
    // and areas have no visualFocus: the reason of their active focus tells a key from a click.
    readonly property bool shown: target !== null && target.visible && (target.visualFocus === true
        || (target.visualFocus === undefined && target.activeFocus === true && fromKeyboard(target.focusReason)))

    // Over dialogs while one holds the focus; else over the pages (the overlay, once it has a
    // child, stays shown and would take the clicks meant for the pages).
    readonly property bool inPopup: {
        for (let p = target; p; p = p.parent) {
            if (p === Overlay.overlay)
                return true
        }
        return false
    }
    objectName: "focusRing"
    parent: inPopup ? Overlay.overlay : (window ? window.contentItem : null)
    z: 1e6
    visible: shown && width > 0
    color: "transparent"
    radius: 10
    border.width: 3
    border.color: AppTheme.primary
    antialiasing: true

    Rectangle {
        // The halo keeps the ring apart from controls of its own colour.
        anchors.fill: parent
        anchors.margins: ring.border.width
        radius: Math.max(0, ring.radius - ring.border.width)
        color: "transparent"
        border.width: 1
        border.color: AppTheme.background
    }

    function fromKeyboard(reason) {
        return reason === Qt.TabFocusReason || reason === Qt.BacktabFocusReason || reason === Qt.ShortcutFocusReason
    }

    function place() {
        if (!shown || !parent)
            return
        const p = target.mapToItem(parent, 0, 0)
        x = Math.round(p.x) - 3
        y = Math.round(p.y) - 3
        width = Math.round(target.width) + 6
        height = Math.round(target.height) + 6
    }

    // Scrolls the lists and pages around the focused control, nearest first, so that it is in
    // view: a text area scrolls inside its own view, and that view inside the page. Of a control
    // taller than the view its top is shown.
    function bringIntoView() {
        if (!shown)
            return
        for (let p = target.parent; p; p = p.parent) {
            const flick = p as Flickable
            if (!flick)
                continue
            const at = target.mapToItem(flick.contentItem, 0, 0)
            const height = Math.min(target.height, Math.max(0, flick.height - 16))
            const top = flick.originY
            const bottom = Math.max(top, flick.originY + flick.contentHeight - flick.height)
            if (at.y < flick.contentY)
                flick.contentY = Math.max(top, at.y - 8)
            else if (at.y + height > flick.contentY + flick.height)
                flick.contentY = Math.min(bottom, at.y + height - flick.height + 8)
        }
    }

    onTargetChanged: {
        bringIntoView()
        place()
    }
    // A text field may learn how it got the focus only after it became the focus item.
    onShownChanged: {
        bringIntoView()
        place()
    }
    // A control that grows while it has the ring (an error shown under a field) stays in view.
    Connections {
        target: ring.shown ? ring.target : null
        ignoreUnknownSignals: true
        function onHeightChanged() { ring.bringIntoView() }
    }
    // Follows the control while it moves (scrolling, page transitions, resizing).
    Connections {
        target: ring.window
        function onAfterAnimating() { ring.place() }
    }
}
