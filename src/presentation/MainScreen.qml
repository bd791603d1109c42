import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// The frame of the five main tabs: the current tab's screen above the bottom navigation bar.
Page {
    id: mainScreen
    property var routeParams: ({})
    readonly property var shellPage: App.router.shellPage
    readonly property int selectedIndex: MainScreenNavigation.indexFromLocation(App.router.location)

    background: Rectangle { color: AppTheme.background }

    Loader {
        id: content
        objectName: "shellContent"
        anchors.fill: parent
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
        Connections {
            target: mainScreen
            function onShellPageChanged() { content.reload() }
        }
    }

    footer: Pane {
        id: bar
        objectName: "bottomBar"
        height: AppTheme.navigationBarHeight
        padding: 0
        Material.elevation: 8
        Material.background: AppTheme.navigationBar

        readonly property var destinations: [
            { key: "clients", icon: "people_outline", selectedIcon: "people" },
            { key: "invoices", icon: "receipt", selectedIcon: "receipt_long" },
            { key: "payments", icon: "credit_card", selectedIcon: "payment" },
            { key: "items_list", icon: "inventory_2", selectedIcon: "inventory" },
            { key: "settings", icon: "settings", selectedIcon: "settings" }
        ]

        RowLayout {
            anchors.fill: parent
            spacing: 0
            Repeater {
                model: bar.destinations
                delegate: ItemDelegate {
                    id: destination
                    required property var modelData
                    required property int index
                    // qmllint disable unqualified
                    readonly property bool selected: index === mainScreen.selectedIndex
                    // qmllint enable unqualified
                    readonly property string label: (AppLocalizations.revision, AppLocalizations.translate(modelData.key))
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    objectName: "tab_" + modelData.key
                    text: label
                    Accessible.name: label
                    Accessible.role: Accessible.PageTab
                    checkable: false
                    highlighted: selected
                    onClicked: App.router.go(MainScreenNavigation.locationForIndex(index))
                    background: Item {}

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
                            Layout.alignment: Qt.AlignHCenter
                            text: destination.label
                            font.pixelSize: 12
                            font.weight: destination.selected ? Font.DemiBold : Font.Normal
                            color: destination.selected ? AppTheme.primary : AppTheme.textSecondary
                        }
                    }
                }
            }
        }
    }
}
