import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// The body is loaded by DetailsScreen and reaches this page's ids (unbound, see there).
// qmllint disable unqualified

// One payment: direction banner, number and amount, date, the details, the invoice it pays (a
// link to it) and the notes. The menu deletes it after a confirmation; a failed load shows the
// failure and a retry.
DetailsScreen {
    id: page
    objectName: "paymentDetailsPage"
    title: qsTr("payment_details")
    details: screenState
    bodyName: "detailsContent"
    bodyBottomPadding: 32
    notFoundFallback: "Payment not found"
    menuName: qsTr("delete")
    menuItems: [
        ActionMenuItem {
            objectName: "deleteMenuItem"
            text: qsTr("delete")
            iconName: "delete"
            destructive: true
            onTriggered: page.confirmDelete()
        }
    ]
    confirmDialog.title: qsTr("delete_payment")
    confirmDialog.text: qsTr("delete_payment_confirmation")
    confirmDialog.confirmName: "deleteConfirm"
    confirmDialog.cancelName: "deleteCancel"

    readonly property bool received: page.record.received === true
    readonly property color accent: received ? AppTheme.success : AppTheme.info
    readonly property color accentFill: Qt.rgba(accent.r, accent.g, accent.b, 0.12)

    PaymentDetails {
        id: screenState
        recordId: page.routeId
    }

    body: ColumnLayout {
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
                            color: AppTheme.muted
                        }
                        Label {
                            objectName: "paymentNumberValue"
                            Layout.fillWidth: true
                            text: page.record.paymentNumber ?? ""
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
                            text: page.record.amountText !== undefined ? page.record.amountText + " " + qsTr("currency") : ""
                            textFormat: Text.PlainText
                            color: page.accent
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 18
                            font.weight: Font.Bold
                        }
                    }
                }
                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.divider }
                PaymentRow {
                    objectName: "dateRow"
                    label: qsTr("date")
                    value: page.record.dateText ?? ""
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
                PaymentRow {
                    objectName: "methodRow"
                    label: qsTr("payment_method")
                    value: page.record.paymentMethod !== undefined ? qsTr(page.record.paymentMethod) : ""
                }
                Repeater {
                    model: [
                        { key: "customerName", label: "customer_name" },
                        { key: "supplierName", label: "supplier_name" },
                        { key: "reference", label: "reference" },
                        { key: "bankAccount", label: "bank_account" },
                        { key: "checkNumber", label: "check_number" }
                    ]
                    delegate: PaymentRow {
                        required property var modelData
                        objectName: modelData.key + "Row"
                        visible: page.record[modelData.key] !== undefined
                        label: qsTr(modelData.label)
                        value: page.record[modelData.key] ?? ""
                    }
                }
                PaymentRow {
                    objectName: "statusRow"
                    label: qsTr("status")
                    value: page.record.status !== undefined ? qsTr(page.record.status) : ""
                }
                IconButton {
                    objectName: "viewInvoiceButton"
                    visible: page.record.paysInvoice !== undefined
                    Layout.alignment: Qt.AlignLeft
                    outlined: true
                    iconName: "receipt"
                    text: qsTr("view_invoice")
                    onClicked: App.router.push("/invoice-details/" + encodeURIComponent(page.record.paysInvoice))
                }
            }
        }

        AppCard {
            objectName: "notesCard"
            Layout.fillWidth: true
            Layout.leftMargin: AppTheme.cardMarginH
            Layout.rightMargin: AppTheme.cardMarginH
            visible: page.record.notes !== undefined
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
                    text: page.record.notes ?? ""
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.Wrap
                    font: AppTheme.bodyMedium
                    color: AppTheme.textPrimary
                }
            }
        }
    }

    // The payment's rows: the label in the muted colour, the value at the end.
    component PaymentRow: InfoRow {
        labelColor: AppTheme.muted
        gap: 16
    }
}
