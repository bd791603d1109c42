pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// One invoice in full: status banner, summary, customer, lines, totals and notes; mark as paid
// and send at the bottom; print, share, save as PDF and delete in the menu. A failed load shows
// the error with a retry, never an invoice.
Page {
    id: page
    property var routeParams: ({})
    readonly property color greyText: AppTheme.fixedGrey
    readonly property string currencyText: qsTr("currency")

    background: Rectangle { color: AppTheme.background }

    InvoiceDetails {
        id: screenState
        invoiceId: page.routeParams && page.routeParams.id !== undefined ? String(page.routeParams.id) : ""
        onDeleted: App.router.close(page)
        onShareRequested: (request) => shareDialog.offer(request)
    }

    // The amount read left to right in either direction (a negative keeps its sign in front).
    function money(value) {
        return "\u200E" + screenState.amount(value) + " " + page.currencyText
    }

    header: AppTitleBar {
        title: qsTr("invoice_details")
        leading: ToolButton {
            objectName: "backButton"
            Accessible.name: qsTr("back")
            ToolTip.visible: hovered
            ToolTip.text: qsTr("back")
            contentItem: AppIcon {
                name: page.mirrored ? "arrow_forward" : "arrow_back"
                color: AppTheme.appBarForeground
            }
            onClicked: App.router.pop()
        }
        actions: ToolButton {
            id: menuButton
            objectName: "menuButton"
            visible: screenState.phase === ScreenState.Ready
            Accessible.name: qsTr("more_options")
            ToolTip.visible: hovered
            ToolTip.text: qsTr("more_options")
            contentItem: AppIcon { name: "more_vert"; color: AppTheme.appBarForeground }
            onClicked: actionsMenu.open()

            Menu {
                id: actionsMenu
                objectName: "actionsMenu"
                y: menuButton.height
                // The menu opens under the button, towards the inside of the window.
                x: page.mirrored ? 0 : menuButton.width - width

                Repeater {
                    model: [
                        { value: "print", icon: "print", key: "print" },
                        { value: "share", icon: "share", key: "share" },
                        { value: "download", icon: "download", key: "download_pdf" },
                        { value: "delete", icon: "delete", key: "delete" }
                    ]
                    delegate: MenuItem {
                        id: entry
                        required property var modelData
                        objectName: "menu_" + modelData.value
                        readonly property color entryColor: modelData.value === "delete" ? AppTheme.fixedRed : AppTheme.textPrimary
                        text: qsTr(modelData.key)
                        Accessible.name: text
                        contentItem: RowLayout {
                            spacing: 12
                            AppIcon {
                                name: entry.modelData.icon
                                size: 22
                                color: entry.modelData.value === "delete" ? entry.entryColor : AppTheme.textSecondary
                            }
                            Label {
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                text: entry.text
                                font: AppTheme.bodyLarge
                                color: entry.entryColor
                                horizontalAlignment: Text.AlignLeft
                            }
                        }
                        onTriggered: page.choose(modelData.value)
                    }
                }
            }
        }
    }

    function choose(value) {
        if (value === "print")
            screenState.printDocument()
        else if (value === "share")
            screenState.share()
        else if (value === "download")
            screenState.download()
        else if (value === "delete")
            deleteDialog.open()
    }

    BusyIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        visible: screenState.phase === ScreenState.Loading
        running: visible
    }

    ErrorView {
        objectName: "errorView"
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 480)
        visible: screenState.phase === ScreenState.Error
        errorText: screenState.errorMessage
        onRetry: screenState.reload()
    }

    Flickable {
        id: body
        objectName: "detailsBody"
        anchors.fill: parent
        visible: screenState.phase === ScreenState.Ready && screenState.hasInvoice
        contentHeight: content.implicitHeight + 16
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            width: body.width
            spacing: 16

            // Status banner.
            Rectangle {
                objectName: "statusBanner"
                Layout.fillWidth: true
                implicitHeight: bannerRow.implicitHeight + 32
                color: Qt.rgba(screenState.statusColor.r, screenState.statusColor.g, screenState.statusColor.b, 0.1)
                RowLayout {
                    id: bannerRow
                    anchors.centerIn: parent
                    spacing: 8
                    AppIcon {
                        objectName: "statusGlyph"
                        name: screenState.statusIcon
                        color: screenState.statusColor
                    }
                    Label {
                        objectName: "statusLabel"
                        text: qsTr(screenState.status)
                        textFormat: Text.PlainText
                        color: screenState.statusColor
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
                                text: screenState.invoiceNumber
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
                                text: page.money(screenState.total)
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
                                    text: dateEntry.modelData.name === "invoiceDate" ? screenState.dateText : screenState.dueDateText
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
                                text: screenState[contactEntry.modelData.name]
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
                        model: screenState.items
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
                    SummaryRow { objectName: "subtotalRow"; label: qsTr("subtotal"); value: page.money(screenState.subtotal) }
                    SummaryRow {
                        objectName: "taxRow"
                        label: qsTr("tax") + " (" + screenState.taxRateText + "%)"
                        value: page.money(screenState.taxAmount)
                    }
                    SummaryRow {
                        objectName: "discountRow"
                        visible: screenState.discount > 0
                        label: qsTr("discount")
                        value: page.money(-screenState.discount)
                    }
                    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.divider }
                    SummaryRow { objectName: "totalRow"; label: qsTr("total"); value: page.money(screenState.total); isTotal: true }
                }
            }

            // Notes (an empty text still counts as notes).
            AppCard {
                objectName: "notesCard"
                visible: screenState.hasNotes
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
                        text: screenState.notes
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

    component SummaryRow: RowLayout {
        property string label: ""
        property string value: ""
        property bool isTotal: false
        Layout.fillWidth: true
        spacing: 12
        Label {
            Layout.fillWidth: true
            text: parent.label
            textFormat: Text.PlainText
            font.family: AppTheme.bodyLarge.family
            font.pixelSize: parent.isTotal ? 20 : AppTheme.bodyLarge.pixelSize
            font.bold: parent.isTotal
            color: parent.isTotal ? AppTheme.primary : AppTheme.textPrimary
            horizontalAlignment: Text.AlignLeft
        }
        Label {
            objectName: "amount"
            Accessible.name: BidiText.plain(text)
            text: parent.value
            textFormat: Text.PlainText
            font.family: AppTheme.bodyLarge.family
            font.pixelSize: parent.isTotal ? 20 : AppTheme.bodyLarge.pixelSize
            font.bold: parent.isTotal
            color: parent.isTotal ? AppTheme.primary : AppTheme.textPrimary
        }
    }

    footer: ToolBar {
        objectName: "bottomBar"
        visible: screenState.phase === ScreenState.Ready && screenState.hasInvoice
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
                enabled: !screenState.isPaid
                opacity: enabled ? 1 : 0.45
                onClicked: screenState.markAsPaid()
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

    Dialog {
        id: deleteDialog
        objectName: "deleteDialog"
        modal: true
        anchors.centerIn: Overlay.overlay
        width: Math.min(page.width - 32, 420)
        title: qsTr("delete_invoice")
        contentItem: Label {
            textFormat: Text.PlainText
            text: qsTr("delete_invoice_confirmation")
            wrapMode: Text.Wrap
            font: AppTheme.bodyMedium
            color: AppTheme.textPrimary
        }
        footer: DialogButtonBox {
            Button {
                objectName: "deleteCancelButton"
                text: qsTr("cancel")
                flat: true
                Accessible.name: text
                onClicked: deleteDialog.reject()
            }
            Button {
                objectName: "deleteConfirmButton"
                text: qsTr("delete")
                flat: true
                Accessible.name: text
                Material.foreground: AppTheme.fixedRed
                onClicked: deleteDialog.accept()
            }
        }
        onAccepted: screenState.deleteInvoice()
    }

    ShareDialog {
        id: shareDialog
    }
}
