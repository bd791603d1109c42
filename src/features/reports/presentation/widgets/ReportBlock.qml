import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// A block of the report: a card with its title and its lines (ReportRow) below.
AppCard {
    id: block
    property string title: ""
    default property alias rows: body.data

    Layout.fillWidth: true
    Layout.leftMargin: AppTheme.cardMarginH
    Layout.rightMargin: AppTheme.cardMarginH

    contentItem: ColumnLayout {
        id: body
        spacing: 8
        Label {
            objectName: "blockTitle"
            Layout.fillWidth: true
            text: block.title
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignLeft
            font: AppTheme.titleMediumBold
            color: AppTheme.textPrimary
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }
}
