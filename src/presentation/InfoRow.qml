import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// The one label/value row of the details screens: the label at the start in the muted colour,
// the value at the end (`stacked`: the value under the label, at the start), optionally after a
// glyph. `leftToRight`: the value is a telephone number, code or date that reads left to right in
// Arabic too. The value label is named `valueName` (tests read it).
RowLayout {
    id: row
    property string label: ""
    property string value: ""
    property string glyph: ""
    property bool stacked: false
    property bool leftToRight: false
    property color labelColor: AppTheme.fixedGrey
    property color glyphColor: AppTheme.primary
    property color valueColor: AppTheme.textPrimary
    property int valueWeight: Font.DemiBold
    property int valueSize: AppTheme.bodyMedium.pixelSize
    property font labelFont: stacked ? AppTheme.bodySmall : AppTheme.bodyMedium
    property string valueName: "value"
    // Between the label and the value side by side.
    property int gap: 12

    Layout.fillWidth: true
    spacing: glyph !== "" ? 16 : 12
    AppIcon {
        visible: row.glyph !== ""
        name: row.glyph
        size: 20
        color: row.glyphColor
        Layout.alignment: Qt.AlignVCenter
    }
    GridLayout {
        Layout.fillWidth: true
        columns: row.stacked ? 1 : 2
        rowSpacing: 2
        columnSpacing: row.gap
        Label {
            text: row.label
            textFormat: Text.PlainText
            Layout.fillWidth: row.stacked
            Layout.alignment: Qt.AlignTop
            font: row.labelFont
            color: row.labelColor
        }
        Label {
            objectName: row.valueName
            Layout.fillWidth: true
            Accessible.name: BidiText.plain(text)
            text: row.leftToRight ? BidiText.ltr(row.value) : row.value
            textFormat: Text.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: row.valueSize
            font.weight: row.valueWeight
            color: row.valueColor
            // The end side unless under the label; mirrored in right to left.
            horizontalAlignment: row.stacked ? Text.AlignLeft : Text.AlignRight
            wrapMode: Text.Wrap
        }
    }
}
