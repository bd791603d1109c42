import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// One line of the payment details: the label at the start (muted), the value at the end.
RowLayout {
    id: row
    property string label: ""
    property string value: ""
    property color mutedColor: AppTheme.muted

    spacing: 16
    Label {
        objectName: "infoLabel"
        text: row.label
        textFormat: Text.PlainText
        font: AppTheme.bodyMedium
        color: row.mutedColor
    }
    Label {
        objectName: "infoValue"
        Layout.fillWidth: true
        text: row.value
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignRight // the end side; mirrored in right to left
        wrapMode: Text.Wrap
        font.family: AppTheme.bodyMedium.family
        font.pixelSize: AppTheme.bodyMedium.pixelSize
        font.weight: Font.DemiBold
        color: AppTheme.textPrimary
    }
}
