import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// The body is loaded by DetailsScreen and reaches this page's ids (unbound, see there).
// qmllint disable unqualified

// One invoice in full: status banner, summary, customer, lines, totals (with what was paid and
// what is left) and notes; mark as paid, take a payment and send at the bottom; edit (a draft
// only) in the title bar; duplicate, print, share, save as PDF, the receipt (printed or saved) and
// delete in the menu. A failed load shows the error with a retry, never an invoice. The invoice is
// fetched again when an editor or a payment opened from here closes with a save.
DetailsScreen {
    id: page
    title: qsTr("invoice_details")
    details: screenState
    actions: ToolButton {
        objectName: "editInvoiceButton"
        visible: page.record.editable === true
        Accessible.name: qsTr("edit_invoice")
        ToolTip.visible: hovered
        ToolTip.text: Accessible.name
        contentItem: AppIcon { name: "edit"; color: AppTheme.appBarForeground }
        onClicked: page.openThenReload("/edit-invoice/")
    }
    menuItems: [
        ActionMenuItem {
            objectName: "menu_duplicate"
            text: qsTr("duplicate")
            iconName: "content_copy"
            onTriggered: App.router.push("/duplicate-invoice/" + encodeURIComponent(page.routeId))
        },
        ActionMenuItem { objectName: "menu_print"; text: qsTr("print"); iconName: "print"; onTriggered: screenState.printDocument() },
        ActionMenuItem { objectName: "menu_share"; text: qsTr("share"); iconName: "share"; onTriggered: screenState.share() },
        ActionMenuItem {
            objectName: "menu_download"
            text: qsTr("download_pdf")
            iconName: "download"
            onTriggered: screenState.download()
        },
        ActionMenuItem {
            objectName: "menu_print_receipt"
            text: qsTr("print_receipt")
            iconName: "receipt_long"
            onTriggered: screenState.printReceipt()
        },
        ActionMenuItem {
            objectName: "menu_save_receipt"
            text: qsTr("save_receipt_pdf")
            iconName: "receipt"
            onTriggered: screenState.saveReceipt()
        },
        ActionMenuItem {
            objectName: "menu_delete"
            text: qsTr("delete")
            iconName: "delete"
            destructive: true
            onTriggered: page.confirmDelete()
        }
    ]
    confirmDialog.title: qsTr("delete_invoice")
    confirmDialog.text: qsTr("delete_invoice_confirmation")
    confirmDialog.confirmName: "deleteConfirmButton"
    confirmDialog.cancelName: "deleteCancelButton"

    readonly property color greyText: AppTheme.fixedGrey
    readonly property string currencyText: qsTr("currency")
    readonly property color statusColor: page.record.statusColor ?? AppTheme.fixedGrey

    InvoiceDetails {
        id: screenState
        recordId: page.routeId
        onShareRequested: (request) => shareDialog.offer(request)
    }

    // Opens `path` + this invoice's id; a save there shows here once the invoice is fetched again.
    function openThenReload(path) {
        App.router.pushThen(path + encodeURIComponent(page.routeId), page, function(saved) {
            if (saved === true)
                screenState.reload()
        })
    }

    // The amount read left to right in either direction (a negative keeps its sign in front).
    function money(value) {
        return "\u200E" + screenState.amount(value) + " " + page.currencyText
    }

    body: ColumnLayout {
        spacing: 16

        // Status banner.
        Rectangle {
            objectName: "statusBanner"
            Layout.fillWidth: true
            implicitHeight: bannerRow.implicitHeight + 32
            color: Qt.rgba(page.statusColor.r, page.statusColor.g, page.statusColor.b, 0.1)
            RowLayout {
                id: bannerRow
                anchors.centerIn: parent
                spacing: 8
                AppIcon {
                    objectName: "statusGlyph"
                    name: page.record.statusIcon ?? ""
                    color: page.statusColor
                }
                Label {
                    objectName: "statusLabel"
                    text: qsTr(page.record.status ?? "")
                    textFormat: Text.PlainText
                    color: page.statusColor
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 16
                    font.bold: true
                }
            }
        }

        // Summary.
        AppCard {
            objectName: "summaryCard"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            contentItem: ColumnLayout {
                spacing: 12
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: qsTr("invoice_number")
                            font: AppTheme.bodySmall
                            color: page.greyText
                            horizontalAlignment: Text.AlignLeft
                        }
                        Label {
                            objectName: "invoiceNumber"
                            Layout.fillWidth: true
                            text: page.record.invoiceNumber ?? ""
                            textFormat: Text.PlainText
                            font.family: AppTheme.titleLarge.family
                            font.pixelSize: AppTheme.titleLarge.pixelSize
                            font.bold: true
                            color: AppTheme.textPrimary
                            horizontalAlignment: Text.AlignLeft
                            wrapMode: Text.WrapAnywhere
                        }
                    }
                    Rectangle {
                        objectName: "totalBox"
                        radius: 20
                        color: AppTheme.primaryContainer
                        implicitWidth: totalBadge.implicitWidth + 32
                        implicitHeight: totalBadge.implicitHeight + 16
                        Label {
                            id: totalBadge
                            objectName: "totalBadge"
                            anchors.centerIn: parent
                            Accessible.name: BidiText.plain(text)
                            text: page.money(page.record.total ?? 0)
                            textFormat: Text.PlainText
                            color: AppTheme.primary
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 18
                            font.bold: true
                        }
                    }
                }
                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.divider }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    Repeater {
                        model: [
                            { key: "invoice_date", name: "invoiceDate" },
                            { key: "due_date", name: "dueDate" }
                        ]
                        delegate: ColumnLayout {
                            required property var modelData
                            id: dateEntry
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            spacing: 2
                            Label {
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                text: qsTr(dateEntry.modelData.key)
                                font: AppTheme.bodySmall
                                color: page.greyText
                                horizontalAlignment: Text.AlignLeft
                            }
                            Label {
                                objectName: dateEntry.modelData.name
                                Layout.fillWidth: true
                                text: dateEntry.modelData.name === "invoiceDate" ? (page.record.dateText ?? "") : (page.record.dueDateText ?? "")
                                textFormat: Text.PlainText
                                font.family: AppTheme.titleMedium.family
                                font.pixelSize: AppTheme.titleMedium.pixelSize
                                font.bold: true
                                color: AppTheme.textPrimary
                                horizontalAlignment: Text.AlignLeft
                            }
                        }
                    }
                }
            }
        }

        // Customer.
        AppCard {
            objectName: "customerCard"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            contentItem: ColumnLayout {
                spacing: 12
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: qsTr("customer_info")
                    font: AppTheme.titleMedium
                    color: AppTheme.textPrimary
                    horizontalAlignment: Text.AlignLeft
                }
                Repeater {
                    model: [
                        { icon: "person", name: "customerName" },
                        { icon: "phone", name: "customerPhone" },
                        { icon: "email", name: "customerEmail" }
                    ]
                    delegate: RowLayout {
                        required property var modelData
                        id: contactEntry
                        Layout.fillWidth: true
                        spacing: 12
                        AppIcon { name: contactEntry.modelData.icon; size: 20; color: page.greyText }
                        Label {
                            objectName: contactEntry.modelData.name
                            Layout.fillWidth: true
                            text: page.record[contactEntry.modelData.name] ?? ""
                            textFormat: Text.PlainText
                            font: AppTheme.bodyMedium
                            color: AppTheme.textPrimary
                            horizontalAlignment: Text.AlignLeft
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }
        }

        // Lines.
        AppCard {
            objectName: "itemsCard"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            contentItem: ColumnLayout {
                spacing: 8
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: qsTr("items")
                    font: AppTheme.titleMedium
                    color: AppTheme.textPrimary
                    horizontalAlignment: Text.AlignLeft
                }
                Repeater {
                    objectName: "itemRows"
                    model: page.record.items ?? []
                    delegate: Rectangle {
                        required property var modelData
                        id: lineEntry
                        objectName: "itemRow"
                        Layout.fillWidth: true
                        radius: 8
                        color: AppTheme.surfaceVariant
                        implicitHeight: itemColumn.implicitHeight + 24
                        ColumnLayout {
                            id: itemColumn
                            anchors.fill: parent
                            anchors.margins: 12
                            spacing: 4
                            Label {
                                objectName: "itemDescription"
                                Layout.fillWidth: true
                                text: lineEntry.modelData.description
                                textFormat: Text.PlainText
                                font.family: AppTheme.titleSmall.family
                                font.pixelSize: AppTheme.titleSmall.pixelSize
                                font.bold: true
                                color: AppTheme.textPrimary
                                horizontalAlignment: Text.AlignLeft
                                wrapMode: Text.Wrap
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 8
                                Label {
                                    objectName: "itemQuantity"
                                    Layout.fillWidth: true
                                    text: lineEntry.modelData.quantity + " × " + screenState.amount(lineEntry.modelData.unitPrice)
                                    textFormat: Text.PlainText
                                    font: AppTheme.bodyMedium
                                    color: page.greyText
                                    horizontalAlignment: Text.AlignLeft
                                }
                                Label {
                                    objectName: "itemTotal"
                                    Accessible.name: BidiText.plain(text)
                                    text: page.money(lineEntry.modelData.total)
                                    textFormat: Text.PlainText
                                    font.family: AppTheme.titleSmall.family
                                    font.pixelSize: AppTheme.titleSmall.pixelSize
                                    font.bold: true
                                    color: AppTheme.primary
                                }
                            }
                        }
                    }
                }
            }
        }

        // Totals.
        AppCard {
            objectName: "totalsCard"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            contentItem: ColumnLayout {
                spacing: 8
                SummaryRow { objectName: "subtotalRow"; label: qsTr("subtotal"); value: page.money(page.record.subtotal ?? 0) }
                SummaryRow {
                    objectName: "taxRow"
                    label: qsTr("tax") + " (" + (page.record.taxRateText ?? "") + "%)"
                    value: page.money(page.record.taxAmount ?? 0)
                }
                SummaryRow {
                    objectName: "discountRow"
                    visible: (page.record.discount ?? 0) > 0
                    label: qsTr("discount")
                    value: page.money(-(page.record.discount ?? 0))
                }
                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.divider }
                SummaryRow { objectName: "totalRow"; label: qsTr("total"); value: page.money(page.record.total ?? 0); isTotal: true }
                SummaryRow {
                    objectName: "paidSoFarRow"
                    visible: page.record.paidSoFar !== undefined
                    label: qsTr("paid_so_far")
                    value: page.money(page.record.paidSoFar ?? 0)
                }
                SummaryRow {
                    objectName: "outstandingRow"
                    visible: page.record.outstanding !== undefined
                    label: qsTr("outstanding")
                    value: page.money(page.record.outstanding ?? 0)
                }
            }
        }

        // Notes (an empty text still counts as notes).
        AppCard {
            objectName: "notesCard"
            visible: page.record.notes !== undefined
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            contentItem: ColumnLayout {
                spacing: 8
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: qsTr("notes")
                    font: AppTheme.titleMedium
                    color: AppTheme.textPrimary
                    horizontalAlignment: Text.AlignLeft
                }
                Label {
                    objectName: "notesText"
                    Layout.fillWidth: true
                    text: page.record.notes ?? ""
                    textFormat: Text.PlainText
                    font: AppTheme.bodyMedium
                    color: AppTheme.textPrimary
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    // A line of the totals: the label at the start, the amount at the end.
    component SummaryRow: InfoRow {
        property bool isTotal: false
        valueName: "amount"
        labelFont: isTotal ? Qt.font({ family: AppTheme.fontFamily, pixelSize: 20, bold: true }) : AppTheme.bodyLarge
        labelColor: isTotal ? AppTheme.primary : AppTheme.textPrimary
        valueColor: labelColor
        valueWeight: isTotal ? Font.Bold : Font.Normal
        valueSize: isTotal ? 20 : AppTheme.bodyLarge.pixelSize
    }

    footer: ToolBar {
        objectName: "bottomBar"
        visible: page.ready
        Material.background: AppTheme.surface
        implicitHeight: visible ? 76 : 0
        // Raised above the details by a drawn shadow, not the style's offscreen layer.
        Material.elevation: 0
        background: Rectangle {
            color: AppTheme.surface
            BarShadow {
                edge: Qt.TopEdge
                depth: 8
            }
        }
        RowLayout {
            anchors.fill: parent
            anchors.margins: 16
            anchors.topMargin: 12
            anchors.bottomMargin: 12
            spacing: 12
            IconButton {
                objectName: "markPaidButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                outlined: true
                iconName: "check_circle"
                text: qsTr("mark_paid")
                enabled: page.record.isPaid !== true
                opacity: enabled ? 1 : 0.45
                onClicked: screenState.markAsPaid()
            }
            IconButton {
                objectName: "addPaymentButton"
                visible: page.record.takesPayment === true
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                outlined: true
                iconName: "payment"
                text: qsTr("add_payment")
                onClicked: page.openThenReload("/invoice-payment/")
            }
            IconButton {
                objectName: "sendButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                iconName: "send"
                text: qsTr("send")
                onClicked: screenState.sendInvoice()
            }
        }
    }

    ShareDialog {
        id: shareDialog
    }
}
