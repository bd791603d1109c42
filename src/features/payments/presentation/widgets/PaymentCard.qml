import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// One payment of the list: a round badge with the direction arrow, number, counterparty and
// date, and the amount at the end. Green for money received, blue otherwise; one made on this
// computer and not sent yet carries the "Not sent yet" tag. Tapping it asks to open the payment.
Item {
    id: card
    required property string paymentId
    required property string paymentNumber
    required property bool received
    required property string counterparty
    required property string dateText
    required property string amountText
    required property bool notSent
    signal opened(string id)

    // Fixed fall-backs when the look has no extra colours.
    readonly property color accent: card.received ? AppTheme.success : AppTheme.info
    readonly property color mutedColor: AppTheme.muted

    implicitHeight: frame.implicitHeight + AppTheme.cardMarginV

    AppCard {
        id: frame
        objectName: "paymentCard"
        x: AppTheme.cardMarginH
        width: parent.width - 2 * AppTheme.cardMarginH
        padding: 16

        contentItem: RowLayout {
            spacing: 16
            Rectangle {
                objectName: "directionBadge"
                Layout.alignment: Qt.AlignVCenter
                implicitWidth: 48
                implicitHeight: 48
                radius: 24
                color: Qt.rgba(card.accent.r, card.accent.g, card.accent.b, 0.12)
                AppIcon {
                    objectName: "directionArrow"
                    anchors.centerIn: parent
                    name: card.received ? "arrow_downward" : "arrow_upward"
                    color: card.accent
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Label {
                        objectName: "paymentNumberLabel"
                        Layout.fillWidth: true
                        text: card.paymentNumber
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignLeft
                        font.family: AppTheme.titleMedium.family
                        font.pixelSize: AppTheme.titleMedium.pixelSize
                        font.weight: Font.Bold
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
                }
                Label {
                    objectName: "counterpartyLabel"
                    Layout.fillWidth: true
                    text: card.counterparty
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                    font: AppTheme.bodyMedium
                    color: AppTheme.textPrimary
                    elide: Text.ElideRight
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    AppIcon { name: "calendar_today"; size: 14; color: card.mutedColor }
                    Label {
                        objectName: "dateLabel"
                        Layout.fillWidth: true
                        text: card.dateText
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignLeft
                        font: AppTheme.bodySmall
                        color: card.mutedColor
                        elide: Text.ElideRight
                    }
                }
            }
            ColumnLayout {
                Layout.alignment: Qt.AlignVCenter
                spacing: 2
                Label {
                    objectName: "amountLabel"
                    Layout.alignment: Qt.AlignRight
                    text: card.amountText
                    textFormat: Text.PlainText
                    font.family: AppTheme.titleMedium.family
                    font.pixelSize: AppTheme.titleMedium.pixelSize
                    font.weight: Font.Bold
                    color: card.accent
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.alignment: Qt.AlignRight
                    text: qsTr("currency")
                    font: AppTheme.bodySmall
                    color: card.mutedColor
                }
            }
        }
    }

    ItemDelegate {
        id: tap
        objectName: "paymentCardTap"
        anchors.fill: frame
        Accessible.name: card.notSent ? card.paymentNumber + ", " + qsTr("not_sent_yet") : card.paymentNumber
        background: Rectangle {
            radius: AppTheme.radius
            color: tap.down ? AppTheme.pressedOverlay : (tap.hovered ? AppTheme.hoverOverlay : "transparent")
        }
        onClicked: card.opened(card.paymentId)
    }
}
