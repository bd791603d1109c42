import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// The main screen's small menu in the title bars: ways into screens that no tab leads to.
ToolButton {
    id: button
    objectName: "mainMenuButton"
    Accessible.name: qsTr("more_options")
    ToolTip.visible: hovered
    ToolTip.text: qsTr("more_options")
    contentItem: AppIcon { name: "more_vert"; color: AppTheme.appBarForeground }
    // The menu is made at its first opening.
    onClicked: {
        menu.active = true
        const shown = menu.item as Menu
        shown.open()
    }

    Loader {
        id: menu
        active: false
        sourceComponent: Menu {
            objectName: "mainMenu"
            parent: button // qmllint disable unqualified
            y: button.height // qmllint disable unqualified
            // Opens under the button, towards the inside of the window.
            x: button.mirrored ? 0 : button.width - width // qmllint disable unqualified
            Material.background: AppTheme.surface

            MenuItem {
                id: journalEntry
                objectName: "menu_add_journal_entry"
                text: qsTr("add_journal_entry")
                Accessible.name: text
                contentItem: RowLayout {
                    spacing: 12
                    AppIcon { name: "post_add"; size: 22; color: AppTheme.textSecondary }
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: journalEntry.text
                        font: AppTheme.bodyLarge
                        color: AppTheme.textPrimary
                    }
                }
                onTriggered: App.router.push("/journal-entries/add")
            }
            MenuItem {
                id: reports
                objectName: "menu_reports"
                text: qsTr("reports")
                Accessible.name: text
                contentItem: RowLayout {
                    spacing: 12
                    AppIcon { name: "bar_chart"; size: 22; color: AppTheme.textSecondary }
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: reports.text
                        font: AppTheme.bodyLarge
                        color: AppTheme.textPrimary
                    }
                }
                onTriggered: App.router.push("/reports")
            }
        }
    }
}
