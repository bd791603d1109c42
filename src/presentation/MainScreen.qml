pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// The frame of the five main tabs: the current tab's screen above the bottom navigation bar, or,
// in a wide window, beside a navigation rail on the start side (same destinations and behaviour).
Page {
    id: mainScreen
    property var routeParams: ({})
    readonly property var shellPage: App.router.shellPage
    readonly property int selectedIndex: MainScreenNavigation.indexFromLocation(App.router.location)
    readonly property bool wide: width >= AppTheme.wideWindowWidth
    // The screen of the tab shown now (the window routes its keyboard shortcuts to it).
    readonly property Item shownScreen: content.item as Item

    readonly property var destinations: [
        { key: "clients", icon: "people_outline", selectedIcon: "people" },
        { key: "invoices", icon: "receipt", selectedIcon: "receipt_long" },
        { key: "payments", icon: "credit_card", selectedIcon: "payment" },
        { key: "items_list", icon: "inventory_2", selectedIcon: "inventory" },
        { key: "settings", icon: "settings", selectedIcon: "settings" }
    ]

    background: Rectangle { color: AppTheme.background }

    // One destination of the bar or the rail: glyph in its selection pill, label under it.
    component Destination: ItemDelegate {
        id: destination
        required property var modelData
        required property int index
        property bool selected: false
        readonly property string label: (AppLocalizations.revision, AppLocalizations.translate(modelData.key))
        text: label
        Accessible.name: label
        Accessible.role: Accessible.PageTab
        Accessible.selectable: true
        Accessible.selected: selected
        checkable: false
        highlighted: selected
        onClicked: App.router.go(MainScreenNavigation.locationForIndex(index))
        background: Item {}
        // The label may use nearly the whole rail: "قائمة الأصناف" does not fit between the
        // style's 16-pixel paddings.
        leftPadding: 4
        rightPadding: 4

        contentItem: ColumnLayout {
            spacing: 2
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                width: 56
                height: 28
                radius: 14
                color: destination.selected ? AppTheme.navigationIndicator : "transparent"
                AppIcon {
                    anchors.centerIn: parent
                    name: destination.selected ? destination.modelData.selectedIcon : destination.modelData.icon
                    color: destination.selected ? AppTheme.primary : AppTheme.textSecondary
                }
            }
            Label {
                textFormat: Text.PlainText
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: destination.availableWidth
                text: destination.label
                font.pixelSize: 12
                font.weight: destination.selected ? Font.DemiBold : Font.Normal
                color: destination.selected ? AppTheme.primary : AppTheme.textSecondary
                elide: Text.ElideRight
            }
        }
    }

    Pane {
        id: rail
        objectName: "navigationRail"
        visible: mainScreen.wide
        anchors.left: parent.left // the start side: mirrored in right to left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: visible ? 88 : 0
        z: 1 // its shadow lies over the content's edge
        padding: 0
        Material.background: AppTheme.navigationBar
        // Raised above the content by a drawn shadow, not the style's offscreen layer.
        background: Rectangle {
            color: AppTheme.navigationBar
            BarShadow {
                edge: Qt.RightEdge
                depth: 8
            }
        }

        ColumnLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.topMargin: 16
            spacing: 8
            Repeater {
                // Only the navigation shown has its destinations made.
                model: mainScreen.wide ? mainScreen.destinations : []
                delegate: Destination {
                    objectName: "rail_" + modelData.key
                    selected: index === mainScreen.selectedIndex
                    Layout.fillWidth: true
                    Layout.preferredHeight: 64
                }
            }
        }
    }

    Loader {
        id: content
        objectName: "shellContent"
        anchors.fill: parent
        anchors.leftMargin: rail.width
        // A new screen per location: each visit of a tab starts fresh.
        property string loadedKey: ""
        function reload() {
            const page = mainScreen.shellPage
            if (!page || !page.url || page.key === loadedKey)
                return
            loadedKey = page.key
            setSource(page.url, { routeParams: page.routeParams })
        }
        Component.onCompleted: reload()
        // In a wide window the tab's content keeps a readable width; its title bar spans the window.
        onLoaded: {
            const page = item as Page
            if (!page)
                return
            page.leftPadding = Qt.binding(() => Math.max(0, (page.width - AppTheme.readableWidth) / 2))
            page.rightPadding = Qt.binding(() => page.leftPadding)
        }
        Connections {
            target: mainScreen
            function onShellPageChanged() { content.reload() }
        }
    }

    footer: Pane {
        id: bar
        objectName: "bottomBar"
        visible: !mainScreen.wide
        height: visible ? AppTheme.navigationBarHeight : 0
        padding: 0
        Material.background: AppTheme.navigationBar
        background: Rectangle {
            color: AppTheme.navigationBar
            BarShadow {
                edge: Qt.TopEdge
                depth: 8
            }
        }

        RowLayout {
            anchors.fill: parent
            spacing: 0
            Repeater {
                model: mainScreen.wide ? [] : mainScreen.destinations
                delegate: Destination {
                    objectName: "tab_" + modelData.key
                    selected: index === mainScreen.selectedIndex
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                }
            }
        }
    }
}
