import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// One customer of the list: number, name and balance badge, telephones, address, remarks and
// the button to the statement (`statementRequested(location)`).
Pane {
    id: card
    required property string custId
    required property string custName
    required property string custPhones
    required property string custAddress
    required property string custRemarks
    required property bool hasRemarks
    required property string balanceText
    required property bool balanceNegative
    required property string statementLocation
    signal statementRequested(string location)
    // The name leads to the client's details.
    signal detailsRequested(string location)
    readonly property string detailsLocation: "/client-details/" + custId

    objectName: "customerCard_" + custId
    padding: 16
    Material.elevation: 2
    background: Rectangle {
        radius: AppTheme.radius
        color: AppTheme.card
        border.width: AppTheme.dark ? 0 : 1
        border.color: AppTheme.cardBorder
    }

    contentItem: ColumnLayout {
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    text: qsTr("customer_id") + ": " + card.custId
                    textFormat: Text.PlainText
                    font: AppTheme.bodySmall
                    color: AppTheme.muted
                }
                Label {
                    id: nameLabel
                    objectName: "customerName"
                    Layout.fillWidth: true
                    text: card.custName
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                    font.family: AppTheme.titleMediumBold.family
                    font.pixelSize: AppTheme.titleMediumBold.pixelSize
                    font.weight: AppTheme.titleMediumBold.weight
                    // Underlined under the pointer or the focus: the name is a link to the details.
                    font.underline: nameArea.containsMouse || nameArea.activeFocus
                    color: AppTheme.textPrimary
                    elide: Text.ElideRight
                    Accessible.role: Accessible.Link
                    Accessible.name: card.custName
                    Accessible.description: qsTr("client_details")
                    // A label is no button: its press action is answered here.
                    Accessible.onPressAction: card.detailsRequested(card.detailsLocation)
                    MouseArea {
                        id: nameArea
                        objectName: "customerNameLink"
                        // Only over the name itself, not the empty rest of the row.
                        width: Math.min(parent.width, parent.implicitWidth)
                        height: parent.height
                        x: nameLabel.effectiveHorizontalAlignment === Text.AlignRight ? parent.width - width : 0
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        activeFocusOnTab: true
                        Keys.onReturnPressed: card.detailsRequested(card.detailsLocation)
                        Keys.onEnterPressed: card.detailsRequested(card.detailsLocation)
                        Keys.onSpacePressed: card.detailsRequested(card.detailsLocation)
                        onClicked: card.detailsRequested(card.detailsLocation)
                    }
                }
            }
            StatusChip {
                objectName: "balanceChip"
                label: BidiText.ltr(card.balanceText) + " " + qsTr("currency")
                type: card.balanceNegative ? StatusChipType.Error : StatusChipType.Success
            }
        }
        PointInfoRow { glyph: "phone"; text: card.custPhones; color: AppTheme.muted; physical: true }
        PointInfoRow { glyph: "location_on"; text: card.custAddress; color: AppTheme.muted }
        PointInfoRow {
            visible: card.hasRemarks
            glyph: "note"
            text: card.custRemarks
            color: AppTheme.muted
        }
        IconButton {
            objectName: "statementButton"
            Layout.fillWidth: true
            Layout.topMargin: 4
            outlined: true
            iconName: "description"
            text: qsTr("statement")
            onClicked: card.statementRequested(card.statementLocation)
        }
    }
}
