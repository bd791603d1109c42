import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// One item of the catalogue: code, stock, bar code, name, remarks, price and price with VAT.
// Only an item with an attachment is a button (`attachmentsRequested()`).
Item {
    id: card
    required property string itmId
    required property string itmBarcode
    required property string itmName
    required property string itmRemarks
    required property bool hasRemarks
    required property bool hasAttachments
    required property string attachmentFileName
    required property string stockText
    required property string stockLevel
    required property string priceText
    required property bool hasVatPrice
    required property string vatPriceText
    signal attachmentsRequested()

    objectName: "itemCard_" + itmId
    implicitHeight: frame.implicitHeight

    Pane {
        id: frame
        width: parent.width
        padding: 16
        background: Rectangle {
            radius: AppTheme.radius
            color: AppTheme.card
            border.width: AppTheme.dark ? 0 : 1
            border.color: AppTheme.cardBorder
        }

        contentItem: ColumnLayout {
            spacing: 4
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                RowLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    spacing: 4
                    Label {
                        objectName: "itemCode"
                        text: card.itmId
                        textFormat: Text.PlainText
                        font: AppTheme.titleSmallBold
                        color: AppTheme.primary
                    }
                    AppIcon {
                        objectName: "attachmentStar"
                        visible: card.hasAttachments
                        name: "star"
                        size: 16
                        color: AppTheme.primary
                    }
                    Item { Layout.fillWidth: true }
                }
                ColumnLayout {
                    spacing: 4
                    RowLayout {
                        Layout.alignment: Qt.AlignRight
                        spacing: 0
                        Label {
                            textFormat: Text.PlainText
                            text: qsTr("stock") + ": "
                            font: AppTheme.bodySmall
                            color: AppTheme.muted
                        }
                        Label {
                            objectName: "itemStock"
                            Accessible.name: BidiText.plain(text)
                            text: BidiText.ltr(card.stockText)
                            textFormat: Text.PlainText
                            font: AppTheme.titleSmallBold
                            color: AppTheme.stockLevelColor(card.stockLevel)
                        }
                    }
                    Rectangle {
                        objectName: "attachmentTile"
                        Layout.alignment: Qt.AlignRight
                        width: 48
                        height: 48
                        radius: 6
                        color: AppTheme.tile
                        AppIcon {
                            anchors.centerIn: parent
                            name: card.hasAttachments ? "image" : "inventory_2"
                            size: card.hasAttachments ? 28 : 24
                            color: card.hasAttachments ? AppTheme.primary : AppTheme.muted
                        }
                    }
                }
            }
            Label {
                Layout.fillWidth: true
                Accessible.name: BidiText.plain(text)
                text: BidiText.ltr(card.itmBarcode)
                textFormat: Text.PlainText
                font: AppTheme.bodySmall
                color: AppTheme.muted
                horizontalAlignment: Text.AlignLeft
            }
            Label {
                objectName: "itemName"
                Layout.fillWidth: true
                text: card.itmName
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                font: AppTheme.bodyLargeSemiBold
                color: AppTheme.textPrimary
                wrapMode: Text.Wrap
            }
            Label {
                Layout.fillWidth: true
                visible: card.hasRemarks
                text: card.itmRemarks
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                font: AppTheme.bodySmallItalic
                color: AppTheme.muted
                wrapMode: Text.Wrap
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 4
                // Price at the start, the price with VAT at the end.
                ColumnLayout {
                    Layout.fillWidth: false
                    spacing: 0
                    Label {
                        textFormat: Text.PlainText
                        text: qsTr("price")
                        font: AppTheme.bodySmall
                        color: AppTheme.muted
                    }
                    Label {
                        objectName: "itemPrice"
                        Accessible.name: BidiText.plain(text)
                        text: BidiText.ltr(card.priceText) + " " + qsTr("currency")
                        textFormat: Text.PlainText
                        font: AppTheme.titleMediumBold
                        color: AppTheme.textPrimary
                    }
                }
                Item { Layout.fillWidth: true }
                ColumnLayout {
                    Layout.fillWidth: false
                    visible: card.hasVatPrice
                    spacing: 0
                    Label {
                        textFormat: Text.PlainText
                        Layout.alignment: Qt.AlignRight
                        text: qsTr("price_with_vat")
                        font: AppTheme.bodySmall
                        color: AppTheme.muted
                    }
                    Label {
                        objectName: "itemVatPrice"
                        Layout.alignment: Qt.AlignRight
                        Accessible.name: BidiText.plain(text)
                        text: BidiText.ltr(card.vatPriceText) + " " + qsTr("currency")
                        textFormat: Text.PlainText
                        font: AppTheme.titleMediumBold
                        color: AppTheme.primary
                    }
                }
            }
        }

    }

    // The tap target over an item with an attachment; other cards are plain content.
    ItemDelegate {
        id: tap
        objectName: "attachmentsButton"
        anchors.fill: frame
        visible: card.hasAttachments
        Accessible.name: card.itmId + " " + card.itmName
        background: Rectangle {
            radius: AppTheme.radius
            color: tap.down ? AppTheme.pressedOverlay : (tap.hovered ? AppTheme.hoverOverlay : "transparent")
        }
        onClicked: card.attachmentsRequested()
    }
}
