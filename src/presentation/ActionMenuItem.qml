import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// An entry of a screen's menu: a glyph and its text; a destructive one (delete) in red.
MenuItem {
    id: entry
    property string iconName: ""
    property bool destructive: false
    readonly property color entryColor: destructive ? AppTheme.fixedRed : AppTheme.textPrimary

    Accessible.name: text
    contentItem: RowLayout {
        spacing: 12
        AppIcon {
            name: entry.iconName
            size: 22
            color: entry.destructive ? entry.entryColor : AppTheme.textSecondary
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: entry.text
            font: AppTheme.bodyLarge
            color: entry.entryColor
            horizontalAlignment: Text.AlignLeft
        }
    }
}
