import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// A 16-pixel glyph and a line of text in the muted colour. `physical`: the text is a telephone
// number or code that reads left to right in Arabic too.
RowLayout {
    id: row
    property string glyph: ""
    property string text: ""
    property color color: AppTheme.muted
    property bool physical: false

    Layout.fillWidth: true
    spacing: 8
    AppIcon {
        name: row.glyph
        size: 16
        color: row.color
    }
    Label {
        Layout.fillWidth: true
        Accessible.name: BidiText.plain(text)
        text: row.physical ? BidiText.ltr(row.text) : row.text
        textFormat: Text.PlainText
        font: AppTheme.bodyMedium
        color: row.color
        // At the start beside the glyph, whatever the script of the text.
        horizontalAlignment: Text.AlignLeft
        elide: Text.ElideRight
    }
}
