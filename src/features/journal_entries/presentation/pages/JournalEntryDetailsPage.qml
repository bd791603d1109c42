import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// The body is loaded by DetailsScreen and reaches this page's ids (unbound, see there).
// qmllint disable unqualified

// One journal entry ("/journal-entries/:id"): whether it balances, its number, status, date,
// description and reference, its lines, totals and notes; edit and delete from the title bar.
DetailsScreen {
    id: page
    objectName: "journalEntryDetailsPage"
    title: qsTr("journal_entry_details")
    details: screenState
    bodyBottomPadding: 0
    notFoundFallback: "Journal Entry not found"
    failureName: "entryNotFound"
    menuName: qsTr("delete")
    actions: ToolButton {
        objectName: "editButton"
        Accessible.name: qsTr("edit")
        ToolTip.visible: hovered
        ToolTip.text: Accessible.name
        contentItem: AppIcon { name: "edit"; color: AppTheme.appBarForeground }
        // Shown again from the back end once the editor closes, so a saved change shows.
        onClicked: App.router.pushThen("/journal-entries/edit/" + encodeURIComponent(page.routeId), page,
                                       () => screenState.reload())
    }
    menuItems: [
        ActionMenuItem {
            objectName: "deleteMenuItem"
            text: qsTr("delete")
            iconName: "delete"
            destructive: true
            onTriggered: page.confirmDelete()
        }
    ]
    confirmDialog.title: qsTr("delete_journal_entry")
    confirmDialog.text: qsTr("delete_journal_entry_confirmation")

    readonly property color green: AppTheme.fixedGreen
    readonly property color red: AppTheme.fixedRed
    readonly property color blue: AppTheme.fixedBlue
    readonly property bool balanced: page.record.balanced === true
    // Not "onContainerColor": beside `containerColor` QML reads that name as a change handler.
    readonly property color containerColor: AppTheme.primaryContainer
    readonly property color containerTextColor: AppTheme.onPrimaryContainer
    readonly property color totalsColor: balanced ? containerColor : AppTheme.errorContainer
    readonly property color balancedTextColor: balanced ? containerTextColor : AppTheme.textPrimary

    function amount(text) { return text + " " + qsTr("currency") }

    JournalEntryDetailsState {
        id: screenState
        recordId: page.routeId
    }

    component TotalRow: InfoRow {
        property bool strong: false
        labelFont: strong ? AppTheme.titleSmall : AppTheme.bodyMedium
        labelColor: page.balancedTextColor
        valueColor: page.balancedTextColor
        valueWeight: Font.Bold
        valueSize: AppTheme.titleSmall.pixelSize
    }

    body: ColumnLayout {
        spacing: 0

        // Balanced banner.
        Rectangle {
            id: balanceBanner
            objectName: "balanceBanner"
            Layout.fillWidth: true
            implicitHeight: bannerRow.implicitHeight + 24
            readonly property color tone: page.balanced ? page.green : page.red
            color: Qt.rgba(tone.r, tone.g, tone.b, 0.1)
            RowLayout {
                id: bannerRow
                anchors.centerIn: parent
                spacing: 8
                AppIcon {
                    objectName: "balanceGlyph"
                    name: page.balanced ? "check_circle" : "warning"
                    color: balanceBanner.tone
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "balanceText"
                    text: page.balanced ? qsTr("balanced") : qsTr("unbalanced")
                    color: balanceBanner.tone
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 16
                    font.bold: true
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 16

            // Summary.
            AppCard {
                objectName: "summaryCard"
                Layout.fillWidth: true
                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 8
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label { textFormat: Text.PlainText; text: qsTr("entry_number"); font: AppTheme.bodySmall; color: AppTheme.fixedGrey }
                            Label {
                                objectName: "entryNumber"
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignLeft
                                text: page.record.entryNumber ?? ""
                                textFormat: Text.PlainText
                                font.family: AppTheme.fontFamily
                                font.pixelSize: AppTheme.titleLarge.pixelSize
                                font.bold: true
                                color: AppTheme.textPrimary
                                elide: Text.ElideRight
                            }
                        }
                        Rectangle {
                            objectName: "statusBox"
                            radius: 8
                            color: page.containerColor
                            implicitWidth: statusLabel.implicitWidth + 24
                            implicitHeight: statusLabel.implicitHeight + 12
                            Label {
                                id: statusLabel
                                objectName: "statusText"
                                anchors.centerIn: parent
                                text: qsTr(page.record.status ?? "")
                                textFormat: Text.PlainText
                                font.family: AppTheme.fontFamily
                                font.pixelSize: AppTheme.bodyMedium.pixelSize
                                font.bold: true
                                color: AppTheme.primary
                            }
                        }
                    }
                    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.divider }
                    InfoRow { objectName: "dateRow"; label: qsTr("date"); value: page.record.dateText ?? ""; leftToRight: true }
                    InfoRow { objectName: "descriptionRow"; label: qsTr("description"); value: page.record.description ?? "" }
                    InfoRow {
                        objectName: "referenceRow"
                        visible: page.record.reference !== undefined
                        label: qsTr("reference")
                        value: page.record.reference ?? ""
                    }
                }
            }

            // Lines.
            AppCard {
                objectName: "linesCard"
                Layout.fillWidth: true
                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 8
                    Label {
                        textFormat: Text.PlainText
                        text: qsTr("journal_lines")
                        font.family: AppTheme.fontFamily
                        font.pixelSize: AppTheme.titleMedium.pixelSize
                        font.bold: true
                        color: AppTheme.textPrimary
                    }
                    Repeater {
                        model: page.record.lines ?? []
                        delegate: Rectangle {
                            objectName: "lineCard_" + index
                            required property var modelData
                            id: entry
                            required property int index
                            Layout.fillWidth: true
                            implicitHeight: lineColumn.implicitHeight + 24
                            radius: 8
                            color: Qt.rgba(AppTheme.surfaceVariant.r, AppTheme.surfaceVariant.g,
                                           AppTheme.surfaceVariant.b, 0.3)
                            ColumnLayout {
                                id: lineColumn
                                anchors.fill: parent
                                anchors.margins: 12
                                spacing: 4
                                Label {
                                    objectName: "accountCode"
                                    Layout.fillWidth: true
                                    horizontalAlignment: Text.AlignLeft
                                    text: entry.modelData.accountCode
                                    textFormat: Text.PlainText
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: 11
                                    color: AppTheme.fixedGrey
                                }
                                Label {
                                    objectName: "accountName"
                                    Layout.fillWidth: true
                                    horizontalAlignment: Text.AlignLeft
                                    text: entry.modelData.accountName
                                    textFormat: Text.PlainText
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: AppTheme.titleSmall.pixelSize
                                    font.bold: true
                                    color: AppTheme.textPrimary
                                    wrapMode: Text.Wrap
                                }
                                RowLayout {
                                    spacing: 16
                                    visible: entry.modelData.debit > 0 || entry.modelData.credit > 0
                                    Label {
                                        objectName: "lineDebit"
                                        visible: entry.modelData.debit > 0
                                        text: qsTr("debit") + ": " + page.amount(entry.modelData.debitText)
                                        textFormat: Text.PlainText
                                        color: page.green
                                        font.family: AppTheme.fontFamily
                                        font.pixelSize: AppTheme.bodyMedium.pixelSize
                                        font.bold: true
                                    }
                                    Label {
                                        objectName: "lineCredit"
                                        visible: entry.modelData.credit > 0
                                        text: qsTr("credit") + ": " + page.amount(entry.modelData.creditText)
                                        textFormat: Text.PlainText
                                        color: page.blue
                                        font.family: AppTheme.fontFamily
                                        font.pixelSize: AppTheme.bodyMedium.pixelSize
                                        font.bold: true
                                    }
                                }
                            }
                        }
                    }
                }
            }

            // Totals.
            Rectangle {
                objectName: "totalsCard"
                Layout.fillWidth: true
                implicitHeight: totalsColumn.implicitHeight + 32
                radius: AppTheme.radius
                color: page.totalsColor
                ColumnLayout {
                    id: totalsColumn
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 8
                    TotalRow {
                        objectName: "totalDebitRow"
                        label: qsTr("total_debit")
                        value: page.amount(page.record.totalDebitText ?? "")
                    }
                    TotalRow {
                        objectName: "totalCreditRow"
                        label: qsTr("total_credit")
                        value: page.amount(page.record.totalCreditText ?? "")
                    }
                    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.divider }
                    TotalRow {
                        objectName: "differenceRow"
                        strong: true
                        label: qsTr("difference")
                        value: page.amount(page.record.differenceText ?? "")
                        valueColor: page.balanced ? page.green : page.red
                    }
                }
            }

            // Notes.
            AppCard {
                objectName: "notesCard"
                Layout.fillWidth: true
                visible: page.record.notes !== undefined
                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 8
                    Label {
                        textFormat: Text.PlainText
                        text: qsTr("notes")
                        font.family: AppTheme.fontFamily
                        font.pixelSize: AppTheme.titleMedium.pixelSize
                        font.bold: true
                        color: AppTheme.textPrimary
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
    }
}
