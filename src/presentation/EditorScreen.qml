pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// The scaffold of every editor screen: the title bar (back, close), the scrolling form, and the
// bottom bar with the save buttons and the saving indicator. A page gives its state
// (`editor: PaymentEditor { ... }`), its fields as children (they stack in one column) and its
// buttons (`buttons`). A form that is a list of its own (the invoice's lines) goes in `body`
// instead, with `flickable` set to it.
//
// While the editor saves, the form and the buttons wait. When it finishes (saved, or closed with
// a warning) this screen's own visit closes with true, even when another screen was opened over
// it meanwhile; the opener may reload on that.
Page {
    id: screen

    property var routeParams: ({})
    property EditorState editor
    // The form is not shown yet (an edit that loads its record).
    property bool loading: false
    readonly property bool saving: editor !== null && editor.saving
    // The scrolling part; the title bar is raised once it scrolls.
    property Flickable flickable: scroll
    property alias formName: scroll.objectName
    property alias formSpacing: formColumn.spacing
    // The column's widest, centred in a wider window.
    property real formWidth: 720
    default property alias form: formColumn.data
    property alias body: bodyArea.data
    property alias buttons: buttonRow.data

    // Back and close: to the screen below, or to the start screen when the editor was reached
    // directly.
    function leave() {
        if (App.router.canPop)
            App.router.pop()
        else
            App.router.go("/clients")
    }

    background: Rectangle { color: AppTheme.background }

    Connections {
        target: screen.editor
        function onFinished() {
            App.router.close(screen, true)
        }
    }

    header: AppTitleBar {
        title: screen.title
        scrolledUnder: screen.flickable !== null && !screen.flickable.atYBeginning
        leading: BackButton {}
        actions: ToolButton {
            objectName: "closeButton"
            Accessible.name: qsTr("close")
            ToolTip.visible: hovered
            ToolTip.text: Accessible.name
            contentItem: AppIcon { name: "close"; color: AppTheme.appBarForeground }
            onClicked: screen.leave()
        }
    }

    BusyIndicator {
        objectName: "editorBusy"
        anchors.centerIn: parent
        visible: screen.loading
        running: visible
    }

    Item {
        id: bodyArea
        anchors.fill: parent
        visible: !screen.loading
        enabled: !screen.saving

        Flickable {
            id: scroll
            anchors.fill: parent
            visible: screen.flickable === scroll
            contentHeight: formColumn.implicitHeight + 32
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: formColumn
                width: Math.min(scroll.width - 32, screen.formWidth)
                x: (scroll.width - width) / 2
                y: 16
                spacing: 8
            }
        }
    }

    footer: Pane {
        padding: 12
        Material.background: AppTheme.surface
        // Raised above the form by a drawn shadow, not the style's offscreen layer.
        background: Rectangle {
            color: AppTheme.surface
            BarShadow { edge: Qt.TopEdge }
        }
        contentHeight: buttonRow.implicitHeight
        RowLayout {
            id: buttonRow
            anchors.fill: parent
            spacing: 12
            enabled: !screen.saving && !screen.loading
        }
        BusyIndicator {
            objectName: "savingIndicator"
            anchors.centerIn: parent
            width: 32
            height: 32
            visible: screen.saving
            running: visible
        }
    }
}
