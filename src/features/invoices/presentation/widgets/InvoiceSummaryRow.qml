import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// One row of the editor's summary: the label at the start, the amount with two decimals and the
// currency at the end; the total row in bold with the amount in the primary colour.
RowLayout {
    id: row
    property string label
    property real amount
    property bool isTotal: false
    // Shows the amount negated, sign always written: 50 shows as -50.00, 0 as -0.00.
    property bool negated: false

    spacing: 8
    Label {
        Layout.fillWidth: true
        text: row.label
        textFormat: Text.PlainText
        font.family: AppTheme.bodyLarge.family
        font.pixelSize: AppTheme.bodyLarge.pixelSize
        font.weight: row.isTotal ? Font.Bold : Font.Normal
        color: AppTheme.textPrimary
        horizontalAlignment: Text.AlignLeft
        elide: Text.ElideRight
    }
    Label {
        objectName: row.objectName ? row.objectName + "Amount" : ""
        // The amount kept left to right, so its sign stays in front of it in Arabic too.
        Accessible.name: BidiText.plain(text)
        text: BidiText.ltr(row.negated ? (row.amount >= 0 ? "-" + row.amount.toFixed(2) : (-row.amount).toFixed(2))
                                       : row.amount.toFixed(2)) + " " + qsTr("currency")
        textFormat: Text.PlainText
        font.family: AppTheme.bodyLarge.family
        font.pixelSize: AppTheme.bodyLarge.pixelSize
        font.weight: row.isTotal ? Font.Bold : Font.Normal
        color: row.isTotal ? AppTheme.primary : AppTheme.textPrimary
    }
}
