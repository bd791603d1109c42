import QtQuick
import Tallyvane

// One line of a customer statement: date, description, document and signed amount in columns
// of 2 : 3 : 2 : 2 (the statement's headings use the same shares), a hairline under it. Plain texts
// in a row positioner, each centred in the line's height: a list of thousands of lines makes a
// row for every line scrolled into view, and a layout and controls per row cost more than this.
// Each text is read by assistive technology as it is shown (plain `Text` is not, by itself).
Item {
    id: row
    required property var jourDate
    required property string jourDesc
    required property string jourDoc
    required property string amountText
    required property bool amountNegative

    // "Right-aligned" amounts stay at the physical right in Arabic too (the window mirrors
    // AlignLeft/AlignRight).
    readonly property int amountAlignment: AppLocalizations.isRTL ? Text.AlignLeft : Text.AlignRight
    function columnWidth(share) { return (cells.width - 3 * 8) * share / 9 }

    implicitHeight: Math.max(40, cells.implicitHeight + 16)
    Row {
        id: cells
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 8
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: row.columnWidth(2)
            text: Formatters.formatDate(row.jourDate)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            textFormat: Text.PlainText
            font: AppTheme.bodySmall
            color: AppTheme.textPrimary
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: row.columnWidth(3)
            text: row.jourDesc
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            textFormat: Text.PlainText
            font: AppTheme.bodySmall
            color: AppTheme.textPrimary
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: row.columnWidth(2)
            text: row.jourDoc
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            textFormat: Text.PlainText
            font: AppTheme.bodySmall
            color: AppTheme.textPrimary
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            objectName: "lineAmount"
            width: row.columnWidth(2)
            // Signed amounts read left to right in Arabic too.
            Accessible.role: Accessible.StaticText
            Accessible.name: BidiText.plain(text)
            text: BidiText.ltr(row.amountText)
            textFormat: Text.PlainText
            font: AppTheme.bodySmallBold
            color: row.amountNegative ? AppTheme.danger : AppTheme.success
            horizontalAlignment: row.amountAlignment
        }
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: AppTheme.lineDivider
    }
}
