import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// The page's body reaches the page's ids. Qt 6.4 cannot load a bound component from another
// file, so this file and the pages that fill it stay unbound and tell qmllint so.
// qmllint disable unqualified

// The scaffold of a details screen: the title bar with the back arrow, the page's own buttons
// and a menu; then, by the phase of `details` (a RecordScreenState), the busy indicator, the
// failed load or the page's `body`, each made only while its phase lasts. The body scrolls.
// A deletion confirmed in `confirmDialog` runs `details.removeRecord()`; once the record is
// gone the screen leaves (`leave()`).
//
//     DetailsScreen {
//         id: page
//         title: qsTr("payment_details")
//         details: screenState
//         PaymentDetails { id: screenState; recordId: page.routeId }
//         menuItems: [ ActionMenuItem { ...; onTriggered: page.confirmDelete() } ]
//         body: Component { ColumnLayout { ... page.record.amountText ... } }
//     }
Page {
    id: screen
    property var routeParams: ({})
    // The record's id from the route ("/payment-details/:id").
    readonly property string routeId: routeParams && routeParams.id !== undefined ? String(routeParams.id) : ""
    required property RecordScreenState details
    // What the body shows: the state's one snapshot of the record.
    readonly property var record: details.record
    property Component body
    // The scroller's objectName (tests and the keyboard find it) and its space under the body.
    property string bodyName: "detailsBody"
    property int bodyBottomPadding: 16
    // A failed load: with a title, "what was not found" (NotFoundView) named `failureName`; with a
    // fallback, the failure's text alone (the fallback when it has none); with neither, "An error
    // occurred" (ErrorView).
    property string notFoundTitle: ""
    property string notFoundFallback: ""
    property string failureName: notFoundTitle !== "" || notFoundFallback !== "" ? "notFoundView" : "errorView"
    // Buttons of the title bar before the menu, and the menu's entries (the menu button shows
    // only with entries); the menu button's name for assistive technology.
    property alias actions: extraActions.data
    property alias menuItems: actionsMenu.contentData
    property string menuName: qsTr("more_options")
    // The delete confirmation's texts and its buttons' names.
    property alias confirmDialog: deleteDialog
    readonly property bool ready: details.phase === ScreenState.Ready && details.hasRecord

    function confirmDelete() { deleteDialog.open() }
    // The one way out once the record is gone: this visit closes (screens opened over it stay).
    function leave() { App.router.close(screen) }

    background: Rectangle { color: AppTheme.background }

    Connections {
        target: screen.details
        function onDeleted() { screen.leave() }
    }

    header: AppTitleBar {
        title: screen.title
        scrolledUnder: bodyLoader.item ? !(bodyLoader.item as Flickable).atYBeginning : false
        leading: BackButton {}
        actions: [
            RowLayout {
                id: extraActions
                spacing: 0
                visible: screen.ready
            },
            ToolButton {
                id: menuButton
                objectName: "menuButton"
                visible: screen.ready && actionsMenu.count > 0
                enabled: !screen.details.deleting
                Accessible.name: screen.menuName
                ToolTip.visible: hovered
                ToolTip.text: screen.menuName
                contentItem: AppIcon { name: "more_vert"; color: AppTheme.appBarForeground }
                onClicked: actionsMenu.open()

                Menu {
                    id: actionsMenu
                    objectName: "actionsMenu"
                    y: menuButton.height
                    // The menu opens under the button, towards the inside of the window.
                    x: screen.mirrored ? 0 : menuButton.width - width
                }
            }
        ]
    }

    Loader {
        id: bodyLoader
        anchors.fill: parent
        active: screen.ready
        sourceComponent: Flickable {
            id: scroller
            objectName: screen.bodyName
            contentHeight: content.implicitHeight + screen.bodyBottomPadding
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            Loader {
                id: content
                width: scroller.width
                sourceComponent: screen.body
            }
        }
    }

    Loader {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 480)
        active: screen.details.phase === ScreenState.Error
        sourceComponent: screen.notFoundTitle !== "" || screen.notFoundFallback !== "" ? notFound : failed
    }
    Component {
        id: notFound
        NotFoundView {
            objectName: screen.failureName
            title: screen.notFoundTitle
            errorText: screen.notFoundTitle === "" && screen.details.errorMessage === ""
                       ? screen.notFoundFallback : screen.details.errorMessage
            onRetry: screen.details.reload()
        }
    }
    Component {
        id: failed
        ErrorView {
            objectName: screen.failureName
            errorText: screen.details.errorMessage
            onRetry: screen.details.reload()
        }
    }

    Loader {
        anchors.centerIn: parent
        z: 2
        active: screen.details.phase === ScreenState.Loading || screen.details.deleting
        sourceComponent: BusyIndicator {
            objectName: "loadingIndicator"
            running: true
        }
    }

    ConfirmDialog {
        id: deleteDialog
        onAccepted: screen.details.removeRecord()
    }
}
