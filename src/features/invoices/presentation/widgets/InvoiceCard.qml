import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// One invoice of the list: number and status badge, customer, date and total; a draft carries
// the corner tag, one made on this computer and not sent yet the "Not sent yet" tag. Tapping it
// asks to open the invoice.
Item {
    id: card
    required property string invoiceId
    required property string invoiceNumber
    required property string customerName
    required property var date
    required property real total
    required property string status
    required property int statusKind
    required property bool isDraft
    required property bool notSent
    signal opened(string id)


    implicitHeight: frame.implicitHeight + 16 // 16 under each card

    AppCard {
        id: frame
        objectName: "invoiceCard"
        x: 16
        width: parent.width - 32
        padding: 0

        contentItem: ColumnLayout {
            spacing: 0
            // A draft's first row starts under its corner tag, so the tag never covers the badge.
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 16 + (card.isDraft ? draftTag.height - 8 : 0)
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                spacing: 8
                Label {
                    textFormat: Text.PlainText
                    objectName: "invoiceNumberLabel"
                    Layout.fillWidth: true
                    text: card.invoiceNumber
                    horizontalAlignment: Text.AlignLeft // the start side; mirrored in right to left
                    font: AppTheme.titleMediumBold
                    color: AppTheme.textPrimary
                    elide: Text.ElideRight
                }
                StatusChip {
                    objectName: "notSentTag"
                    visible: card.notSent
                    label: qsTr("not_sent_yet")
                    type: StatusChipType.Warning
                    fontSize: 12
                }
                StatusChip {
                    objectName: "statusBadge"
                    label: qsTr(card.status)
                    type: card.statusKind
                    fontSize: 12
                }
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                Layout.topMargin: 16
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                text: card.customerName
                horizontalAlignment: Text.AlignLeft
                font: AppTheme.bodyLarge
                color: AppTheme.textPrimary
                elide: Text.ElideRight
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 8
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.bottomMargin: 16
                spacing: 4
                AppIcon { name: "calendar_today"; size: 16; color: AppTheme.muted }
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: Formatters.formatDate(card.date)
                    horizontalAlignment: Text.AlignLeft
                    font: AppTheme.bodySmall
                    color: AppTheme.muted
                    elide: Text.ElideRight
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "totalLabel"
                    text: Formatters.formatCurrency(card.total) + " " + qsTr("currency")
                    font: AppTheme.titleMediumBold
                    color: AppTheme.primary
                }
            }
        }
    }

    ItemDelegate {
        id: tap
        objectName: "invoiceCardTap"
        anchors.fill: frame
        Accessible.name: card.notSent ? card.invoiceNumber + ", " + qsTr("not_sent_yet") : card.invoiceNumber
        background: Rectangle {
            radius: AppTheme.radius
            color: tap.down ? AppTheme.pressedOverlay : (tap.hovered ? AppTheme.hoverOverlay : "transparent")
        }
        onClicked: card.opened(card.invoiceId)
    }

    InvoiceDraftTag {
        id: draftTag
        objectName: "draftTag"
        visible: card.isDraft
        // The physical top right corner, in both directions.
        LayoutMirroring.enabled: false
        anchors.top: frame.top
        anchors.right: frame.right
    }
}
