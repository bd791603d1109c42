import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// The body is loaded by DetailsScreen and reaches this page's ids (unbound, see there).
// qmllint disable unqualified

// One client ("/client-details/:id"): the header with the initial, the call button, contact,
// financial summary, open invoices by due date and notes. A failed load shows what failed and a
// retry.
DetailsScreen {
    id: page
    objectName: "clientDetailsPage"
    title: qsTr("client_details")
    details: screenState
    bodyBottomPadding: 0
    notFoundTitle: qsTr("client_not_found")
    failureName: "clientNotFound"

    readonly property color blueAmount: AppTheme.fixedBlue
    readonly property color orangeAmount: AppTheme.fixedOrange
    // The looks have no primary container: the primary colour stands in.
    readonly property color containerColor: AppTheme.primary
    readonly property var client: page.record

    ClientDetailsState {
        id: screenState
        recordId: page.routeId
    }

    // A contact row: glyph, label over value.
    component ContactRow: InfoRow {
        stacked: true
    }

    // A financial row: the label at the start, the value at the end.
    component SummaryRow: InfoRow {
        valueWeight: Font.Bold
    }

    component CardHeading: Label {
        textFormat: Text.PlainText
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.titleMedium.pixelSize
        font.bold: true
        color: AppTheme.textPrimary
    }

    component CardDivider: Rectangle {
        Layout.fillWidth: true
        Layout.topMargin: 8
        Layout.bottomMargin: 8
        implicitHeight: 1
        color: AppTheme.divider
    }

    function amountText(value) { return Formatters.formatCurrency(value) + " " + qsTr("currency") }

    body: ColumnLayout {
        spacing: 0

        // Header: primary to the container colour, top left to bottom right.
        Rectangle {
            objectName: "clientHeader"
            Layout.fillWidth: true
            implicitHeight: headerColumn.implicitHeight + 48
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: AppTheme.primary }
                GradientStop { position: 1; color: page.containerColor }
            }
            ColumnLayout {
                id: headerColumn
                anchors.centerIn: parent
                width: parent.width - 48
                spacing: 8
                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: 100
                    implicitHeight: 100
                    radius: 50
                    color: AppTheme.onPrimary
                    Label {
                        objectName: "clientInitial"
                        anchors.centerIn: parent
                        text: screenState.initial
                        textFormat: Text.PlainText
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 48
                        font.bold: true
                        color: AppTheme.primary
                    }
                }
                Label {
                    objectName: "clientName"
                    Layout.fillWidth: true
                    text: page.client.name !== undefined ? page.client.name : ""
                    textFormat: Text.PlainText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 24
                    font.bold: true
                    color: AppTheme.onPrimary
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
                Label {
                    objectName: "clientCompany"
                    Layout.fillWidth: true
                    visible: page.client.company !== undefined
                    text: visible ? page.client.company : ""
                    textFormat: Text.PlainText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                    color: Qt.rgba(AppTheme.onPrimary.r, AppTheme.onPrimary.g, AppTheme.onPrimary.b, 0.7)
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 16

            Button {
                id: callButton
                objectName: "callButton"
                Layout.fillWidth: true
                text: qsTr("call_client")
                enabled: !screenState.calling
                Accessible.name: text
                font.family: AppTheme.fontFamily
                font.pixelSize: 18
                topPadding: 14
                bottomPadding: 14
                Material.elevation: 2
                contentItem: RowLayout {
                    spacing: 8
                    Item { Layout.fillWidth: true }
                    AppIcon { name: "phone"; size: 22; color: AppTheme.buttonForeground }
                    Label {
                        textFormat: Text.PlainText
                        text: callButton.text
                        font: callButton.font
                        color: AppTheme.buttonForeground
                    }
                    Item { Layout.fillWidth: true }
                }
                background: Rectangle {
                    implicitHeight: 52
                    radius: 12
                    color: callButton.down ? AppTheme.buttonPressed : AppTheme.buttonBackground
                    opacity: callButton.enabled ? 1 : 0.6
                }
                onClicked: screenState.makePhoneCall(page.client.phoneNumber)
            }

            AppCard {
                objectName: "contactCard"
                Layout.fillWidth: true
                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 8
                    CardHeading { text: qsTr("contact_info") }
                    ContactRow {
                        objectName: "phoneRow"
                        glyph: "phone"
                        label: qsTr("phone")
                        value: page.client.phoneNumber !== undefined ? page.client.phoneNumber : ""
                        leftToRight: true
                    }
                    CardDivider { visible: emailRow.visible }
                    ContactRow {
                        id: emailRow
                        objectName: "emailRow"
                        visible: page.client.email !== undefined
                        glyph: "email"
                        label: qsTr("email")
                        value: visible ? page.client.email : ""
                        leftToRight: true
                    }
                    CardDivider { visible: addressRow.visible }
                    ContactRow {
                        id: addressRow
                        objectName: "addressRow"
                        visible: page.client.address !== undefined
                        glyph: "location_on"
                        label: qsTr("address")
                        value: visible ? page.client.address : ""
                    }
                    CardDivider { visible: cityRow.visible }
                    ContactRow {
                        id: cityRow
                        objectName: "cityRow"
                        visible: page.client.city !== undefined
                        glyph: "location_city"
                        label: qsTr("city")
                        value: visible ? page.client.city : ""
                    }
                }
            }

            AppCard {
                objectName: "financialCard"
                Layout.fillWidth: true
                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 8
                    CardHeading { text: qsTr("financial_summary") }
                    SummaryRow {
                        id: purchasesRow
                        objectName: "totalPurchasesRow"
                        visible: page.client.totalPurchases !== undefined
                        label: qsTr("total_purchases")
                        value: visible ? page.amountText(page.client.totalPurchases) : ""
                        valueColor: page.blueAmount
                    }
                    CardDivider { visible: purchasesRow.visible && (balanceRow.visible || lastRow.visible) }
                    SummaryRow {
                        id: balanceRow
                        objectName: "outstandingBalanceRow"
                        visible: page.client.outstandingBalance !== undefined
                        label: qsTr("outstanding_balance")
                        value: visible ? page.amountText(page.client.outstandingBalance) : ""
                        valueColor: page.orangeAmount
                    }
                    CardDivider { visible: balanceRow.visible && lastRow.visible }
                    SummaryRow {
                        id: lastRow
                        objectName: "lastPurchaseRow"
                        visible: page.client.lastPurchaseText !== undefined
                        label: qsTr("last_purchase")
                        value: visible ? page.client.lastPurchaseText : ""
                        valueWeight: Font.DemiBold
                    }
                }
            }

            // What the client owes: open invoices by how long they are past due; a bucket lists its
            // invoices, each opening its details.
            AppCard {
                objectName: "ageingCard"
                Layout.fillWidth: true
                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 8
                    CardHeading { text: qsTr("open_invoices") }
                    BusyIndicator {
                        objectName: "ageingBusy"
                        Layout.alignment: Qt.AlignHCenter
                        visible: screenState.ageingPhase === ClientDetailsState.AgeingLoading
                        running: visible
                    }
                    RowLayout {
                        visible: screenState.ageingPhase === ClientDetailsState.AgeingFailed
                        Layout.fillWidth: true
                        spacing: 8
                        Label {
                            objectName: "ageingError"
                            Layout.fillWidth: true
                            text: qsTr("open_invoices_failed")
                            textFormat: Text.PlainText
                            font: AppTheme.bodyMedium
                            color: AppTheme.error
                            wrapMode: Text.Wrap
                        }
                        Button {
                            objectName: "ageingRetry"
                            text: qsTr("retry")
                            Accessible.name: text
                            flat: true
                            onClicked: screenState.retryAgeing()
                        }
                    }
                    ColumnLayout {
                        objectName: "ageingBody"
                        visible: screenState.ageingPhase === ClientDetailsState.AgeingReady
                        Layout.fillWidth: true
                        spacing: 4
                        SummaryRow {
                            objectName: "owedTotalRow"
                            label: qsTr("owed_on_open_invoices")
                            value: page.amountText(screenState.owedTotal)
                            valueColor: page.orangeAmount
                        }
                        Label {
                            objectName: "noOpenInvoices"
                            visible: screenState.openCount === 0
                            text: qsTr("no_open_invoices")
                            textFormat: Text.PlainText
                            font: AppTheme.bodyMedium
                            color: AppTheme.muted
                        }
                        CardDivider { visible: screenState.openCount > 0 }
                        Repeater {
                            model: screenState.openCount > 0 ? screenState.buckets : []
                            // A bucket, and under it its invoices while it is chosen.
                            delegate: ColumnLayout {
                                id: bucket
                                required property var modelData
                                Layout.fillWidth: true
                                spacing: 0
                                ItemDelegate {
                                    id: bucketRow
                                    readonly property var modelData: bucket.modelData
                                    readonly property bool chosen: screenState.selectedBucket === modelData.bucket
                                    readonly property string label:
                                        (AppLocalizations.revision, AppLocalizations.translate(modelData.key))
                                    objectName: "ageingBucket_" + modelData.bucket
                                    Layout.fillWidth: true
                                    enabled: modelData.count > 0
                                    leftPadding: 8
                                    rightPadding: 8
                                    text: label
                                    Accessible.name: BidiText.plain(label + ", " + modelData.count + ", "
                                                                    + page.amountText(modelData.amount))
                                    background: Rectangle {
                                        radius: 8
                                        color: bucketRow.chosen ? AppTheme.pressedOverlay
                                             : bucketRow.hovered ? AppTheme.hoverOverlay : "transparent"
                                    }
                                    contentItem: RowLayout {
                                        spacing: 8
                                        Label {
                                            Layout.fillWidth: true
                                            text: bucketRow.label + "  (" + bucketRow.modelData.count + ")"
                                            textFormat: Text.PlainText
                                            font: AppTheme.bodyMedium
                                            color: bucketRow.enabled ? AppTheme.textPrimary : AppTheme.muted
                                            elide: Text.ElideRight
                                        }
                                        Label {
                                            objectName: "amount"
                                            text: page.amountText(bucketRow.modelData.amount)
                                            Accessible.name: BidiText.plain(text)
                                            textFormat: Text.PlainText
                                            font: AppTheme.bodyMediumBold
                                            color: bucketRow.enabled ? AppTheme.textPrimary : AppTheme.muted
                                        }
                                        AppIcon {
                                            name: bucketRow.chosen ? "expand_less" : "expand_more"
                                            size: 20
                                            color: bucketRow.enabled ? AppTheme.textSecondary : "transparent"
                                        }
                                    }
                                    onClicked: screenState.selectBucket(modelData.bucket)
                                }
                                Repeater {
                                    model: bucketRow.chosen ? screenState.selectedInvoices : []
                                    delegate: ItemDelegate {
                                        id: invoiceRow
                                        required property var modelData
                                        readonly property string dueText:
                                            (AppLocalizations.revision, AppLocalizations.translate("due_on"))
                                                .replace("{date}", BidiText.ltr(modelData.dueText))
                                        objectName: "openInvoice_" + modelData.invoiceNumber
                                        Layout.fillWidth: true
                                        leftPadding: 24
                                        rightPadding: 8
                                        text: modelData.invoiceNumber
                                        Accessible.name: BidiText.plain(modelData.invoiceNumber + ", " + dueText + ", "
                                                                        + page.amountText(modelData.outstanding))
                                        background: Rectangle {
                                            radius: 8
                                            color: invoiceRow.down ? AppTheme.pressedOverlay
                                                 : invoiceRow.hovered ? AppTheme.hoverOverlay : "transparent"
                                        }
                                        contentItem: RowLayout {
                                            spacing: 8
                                            ColumnLayout {
                                                Layout.fillWidth: true
                                                spacing: 0
                                                Label {
                                                    Layout.fillWidth: true
                                                    text: BidiText.ltr(invoiceRow.modelData.invoiceNumber)
                                                    Accessible.name: BidiText.plain(text)
                                                    textFormat: Text.PlainText
                                                    font: AppTheme.bodyMediumBold
                                                    color: AppTheme.primary
                                                    horizontalAlignment: Text.AlignLeft
                                                }
                                                Label {
                                                    Layout.fillWidth: true
                                                    text: invoiceRow.dueText
                                                    Accessible.name: BidiText.plain(text)
                                                    textFormat: Text.PlainText
                                                    font: AppTheme.bodySmall
                                                    color: AppTheme.muted
                                                    horizontalAlignment: Text.AlignLeft
                                                }
                                            }
                                            Label {
                                                text: page.amountText(invoiceRow.modelData.outstanding)
                                                Accessible.name: BidiText.plain(text)
                                                textFormat: Text.PlainText
                                                font: AppTheme.bodyMedium
                                                color: page.orangeAmount
                                            }
                                            AppIcon {
                                                name: "chevron_right"
                                                size: 20
                                                color: AppTheme.textSecondary
                                                // Points along the reading direction.
                                                transform: Scale { xScale: AppLocalizations.isRTL ? -1 : 1; origin.x: 10 }
                                            }
                                        }
                                        onClicked: App.router.push("/invoice-details/" + encodeURIComponent(modelData.id))
                                    }
                                }
                            }
                        }
                    }
                }
            }

            AppCard {
                objectName: "notesCard"
                Layout.fillWidth: true
                visible: page.client.notes !== undefined
                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 8
                    CardHeading { text: qsTr("notes") }
                    Label {
                        objectName: "notesText"
                        Layout.fillWidth: true
                        text: page.client.notes !== undefined ? page.client.notes : ""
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
}
