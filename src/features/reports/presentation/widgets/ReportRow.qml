import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// One line of a report block: the label at the start, an optional count, the value at the end.
// Assistive technology reads the line as one text ("Cash, 2: 150.00 SAR"), the same words and
// digits as shown, without direction marks.
RowLayout {
    id: row
    property string label: ""
    property string count: ""
    property string value: ""
    property bool strong: false

    spacing: 12
    Accessible.role: Accessible.StaticText
    Accessible.name: BidiText.plain(row.label + (row.count !== "" ? ", " + row.count : "") + ": " + row.value)

    Label {
        objectName: "rowLabel"
        Layout.fillWidth: true
        text: row.label
        textFormat: Text.PlainText
        Accessible.name: BidiText.plain(text)
        horizontalAlignment: Text.AlignLeft
        elide: Text.ElideRight
        font: row.strong ? AppTheme.bodyMediumBold : AppTheme.bodyMedium
        color: row.strong ? AppTheme.textPrimary : AppTheme.muted
        Accessible.ignored: true
    }
    Label {
        objectName: "rowCount"
        visible: row.count !== ""
        Layout.preferredWidth: 48
        text: BidiText.ltr(row.count)
        textFormat: Text.PlainText
        Accessible.name: BidiText.plain(text)
        horizontalAlignment: Text.AlignRight
        font: AppTheme.bodyMedium
        color: AppTheme.muted
        Accessible.ignored: true
    }
    Label {
        objectName: "rowValue"
        text: row.value
        textFormat: Text.PlainText
        Accessible.name: BidiText.plain(text)
        horizontalAlignment: Text.AlignRight // the end side; mirrored in right to left
        font.family: AppTheme.bodyMedium.family
        font.pixelSize: AppTheme.bodyMedium.pixelSize
        font.weight: row.strong ? Font.Bold : Font.DemiBold
        color: AppTheme.textPrimary
        Accessible.ignored: true
    }
}
