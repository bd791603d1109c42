pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// One payment: direction banner, number and amount, date, the details and the notes. The menu
// deletes it after a confirmation; a failed load shows the failure and a retry.
Page {
    id: page
    objectName: "paymentDetailsPage"
    property var routeParams: ({})
    // What the texts below read: every one from this one map (empty while there is none), so no
    // text sees a newer payment than another.
    readonly property var payment: details.payment

    readonly property bool received: page.payment.received === true
    readonly property color accent: received ? AppTheme.success : AppTheme.info
    readonly property color accentFill: Qt.rgba(accent.r, accent.g, accent.b, 0.12)
    readonly property color mutedColor: AppTheme.muted
    // Set once the deletion succeeded: the screen leaves after the next frame.
    property bool leaving: false

    background: Rectangle { color: AppTheme.background }

    PaymentDetails {
        id: details
        paymentId: page.routeParams && page.routeParams.id !== undefined ? page.routeParams.id : ""
        onDeleted: {
            TransientMessenger.show(qsTr("payment_deleted"), TransientMessenger.Success)
            page.leaving = true
            if (page.Window.window)
                page.Window.window.requestUpdate()
        }
        onDeleteFailed: TransientMessenger.show(qsTr("error_occurred"), TransientMessenger.Failure)
    }

    // Closes its own visit once the frame with the message has been drawn (screens opened
    // meanwhile stay).
    Connections {
        target: page.Window.window
        enabled: page.leaving
        function onFrameSwapped() {
            page.leaving = false
            App.router.close(page)
        }
    }

    header: AppTitleBar {
        title: qsTr("payment_details")
        leading: ToolButton {
            objectName: "backButton"
            Accessible.name: qsTr("back")
            ToolTip.visible: hovered
            ToolTip.text: qsTr("back")
            contentItem: AppIcon { name: page.mirrored ? "arrow_forward" : "arrow_back"; color: AppTheme.appBarForeground }
            onClicked: App.router.pop()
        }
        actions: ToolButton {
            id: menuButton
            objectName: "menuButton"
            visible: details.hasPayment
            enabled: !details.deleting
            Accessible.name: qsTr("delete")
            ToolTip.visible: hovered
            ToolTip.text: qsTr("delete")
            contentItem: AppIcon { name: "more_vert"; color: AppTheme.appBarForeground }
            onClicked: menu.open()
            Menu {
                id: menu
                objectName: "paymentMenu"
                y: menuButton.height
                MenuItem {
                    id: deleteItem
                    objectName: "deleteMenuItem"
                    text: qsTr("delete")
                    Accessible.name: text
                    contentItem: RowLayout {
                        spacing: 12
                        AppIcon { name: "delete"; color: AppTheme.error }
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: deleteItem.text
                            color: AppTheme.error
                            font: AppTheme.bodyLarge
                        }
                    }
                    onTriggered: confirmDialog.open()
                }
            }
        }
    }

    BusyIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        visible: details.phase === ScreenState.Loading
        running: visible
    }

    // A load without a payment: the failure's text and a retry.
    ColumnLayout {
        objectName: "notFoundView"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        visible: details.phase === ScreenState.Error
        spacing: 16
        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "error_outline"
            size: 64
            color: AppTheme.error
        }
        Label {
            objectName: "notFoundText"
            Layout.fillWidth: true
            text: details.errorMessage.length > 0 ? details.errorMessage : "Payment not found"
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font: AppTheme.bodyLarge
            color: AppTheme.error
        }
        IconButton {
            objectName: "retryButton"
            Layout.alignment: Qt.AlignHCenter
            iconName: "refresh"
            text: qsTr("retry")
            onClicked: details.reload()
        }
    }

    Flickable {
        id: scroll
        objectName: "detailsContent"
        anchors.fill: parent
        visible: details.phase === ScreenState.Ready && details.hasPayment
        contentHeight: column.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: 0
            y: 0
            width: scroll.width
            spacing: 16

            // Direction banner.
            Rectangle {
                objectName: "directionBanner"
                Layout.fillWidth: true
                implicitHeight: bannerRow.implicitHeight + 32
                color: page.accentFill
                RowLayout {
                    id: bannerRow
                    anchors.centerIn: parent
                    spacing: 8
                    AppIcon {
                        objectName: "bannerArrow"
                        name: page.received ? "arrow_downward" : "arrow_upward"
                        color: page.accent
                    }
                    Label {
                        textFormat: Text.PlainText
                        objectName: "bannerText"
                        text: page.received ? qsTr("payment_received") : qsTr("payment_issued")
                        color: page.accent
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 16
                        font.weight: Font.Bold
                    }
                }
            }

            // Number, amount and date.
            AppCard {
                objectName: "summaryCard"
                Layout.fillWidth: true
                Layout.leftMargin: AppTheme.cardMarginH
                Layout.rightMargin: AppTheme.cardMarginH
                contentItem: ColumnLayout {
                    spacing: 12
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            Label {
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                text: qsTr("payment_number")
                                horizontalAlignment: Text.AlignLeft
                                font: AppTheme.bodySmall
                                color: page.mutedColor
                            }
                            Label {
                                objectName: "paymentNumberValue"
                                Layout.fillWidth: true
                                text: page.payment.paymentNumber ?? ""
                                textFormat: Text.PlainText
                                horizontalAlignment: Text.AlignLeft
                                elide: Text.ElideRight
                                font.family: AppTheme.titleLarge.family
                                font.pixelSize: AppTheme.titleLarge.pixelSize
                                font.weight: Font.Bold
                                color: AppTheme.textPrimary
                            }
                        }
                        Rectangle {
                            Layout.alignment: Qt.AlignVCenter
                            implicitWidth: amountLabel.implicitWidth + 24
                            implicitHeight: amountLabel.implicitHeight + 12
                            radius: 8
                            color: page.accentFill
                            Label {
                                id: amountLabel
                                objectName: "amountValue"
                                anchors.centerIn: parent
                                text: page.payment.amountText !== undefined ? page.payment.amountText + " " + qsTr("currency") : ""
                                textFormat: Text.PlainText
                                color: page.accent
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 18
                                font.weight: Font.Bold
                            }
                        }
                    }
                    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.divider }
                    PaymentInfoRow {
                        objectName: "dateRow"
                        Layout.fillWidth: true
                        label: qsTr("date")
                        value: page.payment.dateText ?? ""
                    }
                }
            }

            // The details.
            AppCard {
                objectName: "detailsCard"
                Layout.fillWidth: true
                Layout.leftMargin: AppTheme.cardMarginH
                Layout.rightMargin: AppTheme.cardMarginH
                contentItem: ColumnLayout {
                    spacing: 12
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: qsTr("payment_details")
                        horizontalAlignment: Text.AlignLeft
                        font.family: AppTheme.titleMedium.family
                        font.pixelSize: AppTheme.titleMedium.pixelSize
                        font.weight: Font.Bold
                        color: AppTheme.textPrimary
                    }
                    PaymentInfoRow {
                        objectName: "methodRow"
                        Layout.fillWidth: true
                        label: qsTr("payment_method")
                        value: page.payment.paymentMethod !== undefined ? qsTr(page.payment.paymentMethod) : ""
                    }
                    Repeater {
                        model: [
                            { key: "customerName", label: "customer_name" },
                            { key: "supplierName", label: "supplier_name" },
                            { key: "reference", label: "reference" },
                            { key: "bankAccount", label: "bank_account" },
                            { key: "checkNumber", label: "check_number" }
                        ]
                        delegate: PaymentInfoRow {
                            required property var modelData
                            objectName: modelData.key + "Row"
                            Layout.fillWidth: true
                            visible: page.payment[modelData.key] !== undefined
                            label: qsTr(modelData.label)
                            value: page.payment[modelData.key] ?? ""
                        }
                    }
                    PaymentInfoRow {
                        objectName: "statusRow"
                        Layout.fillWidth: true
                        label: qsTr("status")
                        value: page.payment.status !== undefined ? qsTr(page.payment.status) : ""
                    }
                }
            }

            AppCard {
                objectName: "notesCard"
                Layout.fillWidth: true
                Layout.leftMargin: AppTheme.cardMarginH
                Layout.rightMargin: AppTheme.cardMarginH
                visible: page.payment.notes !== undefined
                contentItem: ColumnLayout {
                    spacing: 8
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: qsTr("notes")
                        horizontalAlignment: Text.AlignLeft
                        font.family: AppTheme.titleMedium.family
                        font.pixelSize: AppTheme.titleMedium.pixelSize
                        font.weight: Font.Bold
                        color: AppTheme.textPrimary
                    }
                    Label {
                        objectName: "notesText"
                        Layout.fillWidth: true
                        text: page.payment.notes ?? ""
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignLeft
                        wrapMode: Text.Wrap
                        font: AppTheme.bodyMedium
                        color: AppTheme.textPrimary
                    }
                }
            }
        }
    }

    Dialog {
        id: confirmDialog
        objectName: "deleteDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(page.width - 48, 400)
        modal: true
        Overlay.modal: Rectangle { color: AppTheme.scrim }
        title: qsTr("delete_payment")
        Material.background: AppTheme.surface

        contentItem: Label {
            textFormat: Text.PlainText
            text: qsTr("delete_payment_confirmation")
            wrapMode: Text.Wrap
            color: AppTheme.textPrimary
            font: AppTheme.bodyLarge
        }
        footer: DialogButtonBox {
            alignment: Qt.AlignRight
            Button {
                objectName: "deleteCancel"
                flat: true
                text: qsTr("cancel")
                Accessible.name: text
                onClicked: confirmDialog.reject()
            }
            Button {
                objectName: "deleteConfirm"
                flat: true
                text: qsTr("delete")
                Accessible.name: text
                Material.foreground: AppTheme.error
                onClicked: confirmDialog.accept()
            }
        }
        onAccepted: details.deletePayment()
    }
}
