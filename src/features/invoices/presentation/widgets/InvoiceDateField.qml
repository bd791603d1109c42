import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// A date of the editor shown as day/month/year; pressing it (or Enter/Space on it) asks for
// the picker.
AbstractButton {
    id: field
    property string label
    property string glyph: "calendar_today"
    property string dateText

    implicitHeight: column.implicitHeight
    implicitWidth: 160
    Accessible.name: label + " " + dateText
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: ColumnLayout {
        id: column
        spacing: 4
        Label {
            Layout.fillWidth: true
            text: field.label
            textFormat: Text.PlainText
            font: AppTheme.bodySmall
            color: AppTheme.textSecondary
            elide: Text.ElideRight
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 56
            radius: 12
            color: AppTheme.inputFill
            border.width: field.activeFocus ? 2 : 1
            border.color: field.activeFocus ? AppTheme.inputFocusedBorder : AppTheme.inputBorder
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                spacing: 10
                AppIcon { name: field.glyph; size: 22; color: AppTheme.textSecondary }
                Label {
                    objectName: field.objectName ? field.objectName + "Text" : ""
                    Layout.fillWidth: true
                    text: field.dateText
                    textFormat: Text.PlainText
                    font: AppTheme.bodyLarge
                    color: AppTheme.textPrimary
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                }
            }
        }
    }
}
