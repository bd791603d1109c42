pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// One journal entry ("/journal-entries/:id"): whether it balances, its number, status, date,
// description and reference, its lines, totals and notes; edit and delete from the title bar.
Page {
    id: page
    objectName: "journalEntryDetailsPage"
    property var routeParams: ({})

    readonly property color green: AppTheme.fixedGreen
    readonly property color red: AppTheme.fixedRed
    readonly property color blue: AppTheme.fixedBlue
    readonly property color grey: AppTheme.fixedGrey
    // Not "onContainerColor": beside `containerColor` QML reads that name as a change handler.
    readonly property color containerColor: AppTheme.primaryContainer
    readonly property color containerTextColor: AppTheme.onPrimaryContainer
    readonly property string entryId: routeParams && routeParams.id !== undefined ? String(routeParams.id) : ""

    function amount(text) { return text + " " + qsTr("currency") }

    background: Rectangle { color: AppTheme.background }

    JournalEntryDetailsState {
        id: screenState
        entryId: page.entryId
        // Opened directly, the screen has nothing under it: the router then goes to the start screen.
        onDeleted: App.router.close(page)
    }

    header: AppTitleBar {
        title: qsTr("journal_entry_details")
        scrolledUnder: !scrollView.atTop
        leading: BackButton {}
        actions: [
            ToolButton {
                objectName: "editButton"
                visible: screenState.phase === ScreenState.Ready
                Accessible.name: qsTr("edit")
                ToolTip.visible: hovered
                ToolTip.text: Accessible.name
                contentItem: AppIcon { name: "edit"; color: AppTheme.appBarForeground }
                // Shown again from the back end once the editor closes, so a saved change shows.
                onClicked: App.router.pushThen("/journal-entries/edit/" + encodeURIComponent(page.entryId), page,
                                               () => screenState.reload())
            },
            ToolButton {
                id: menuButton
                objectName: "menuButton"
                visible: screenState.phase === ScreenState.Ready
                enabled: !screenState.deleting
                Accessible.name: qsTr("delete")
                ToolTip.visible: hovered
                ToolTip.text: Accessible.name
                contentItem: AppIcon { name: "more_vert"; color: AppTheme.appBarForeground }
                onClicked: actionsMenu.open()
                Menu {
                    id: actionsMenu
                    y: menuButton.height
                    MenuItem {
                        objectName: "deleteMenuItem"
                        text: qsTr("delete")
                        Accessible.name: text
                        contentItem: RowLayout {
                            spacing: 12
                            AppIcon { name: "delete"; size: 20; color: page.red }
                            Label { textFormat: Text.PlainText; text: qsTr("delete"); color: page.red; font: AppTheme.bodyLarge; Layout.fillWidth: true }
                        }
                        onTriggered: confirmDialog.open()
                    }
                }
            }
        ]
    }

    Dialog {
        id: confirmDialog
        objectName: "deleteDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent ? parent.width - 48 : 360, 420)
        modal: true
        title: qsTr("delete_journal_entry")
        Label {
            textFormat: Text.PlainText
            width: parent.width
            text: qsTr("delete_journal_entry_confirmation")
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
            font: AppTheme.bodyMedium
        }
        footer: DialogButtonBox {
            Button {
                objectName: "cancelDelete"
                text: qsTr("cancel")
                flat: true
                Accessible.name: text
                onClicked: confirmDialog.reject()
            }
            Button {
                objectName: "confirmDelete"
                text: qsTr("delete")
                flat: true
                Accessible.name: text
                Material.foreground: page.red
                onClicked: confirmDialog.accept()
            }
        }
        onAccepted: screenState.deleteEntry()
    }

    BusyIndicator {
        objectName: "entryLoading"
        anchors.centerIn: parent
        visible: screenState.phase === ScreenState.Loading || screenState.deleting
        running: visible
        z: 2
    }

    NotFoundView {
        objectName: "entryNotFound"
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 480)
        visible: screenState.phase === ScreenState.Error
        title: "Journal Entry not found"
        errorText: screenState.errorMessage
        onRetry: screenState.reload()
    }

    component InfoRow: RowLayout {
        id: info
        property string label: ""
        property string value: ""
        Layout.fillWidth: true
        spacing: 12
        Label {
            textFormat: Text.PlainText
            text: info.label
            font: AppTheme.bodyMedium
            color: page.grey
            Layout.alignment: Qt.AlignTop
        }
        Label {
            objectName: "value"
            Layout.fillWidth: true
            Accessible.name: BidiText.plain(text)
            text: info.value
            textFormat: Text.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.bodyMedium.pixelSize
            font.weight: Font.DemiBold
            color: AppTheme.textPrimary
            horizontalAlignment: Text.AlignRight
            wrapMode: Text.Wrap
        }
    }

    component TotalRow: RowLayout {
        id: total
        property string label: ""
        property string value: ""
        property color valueColor: page.balancedTextColor
        property bool strong: false
        Layout.fillWidth: true
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: total.label
            font: total.strong ? AppTheme.titleSmall : AppTheme.bodyMedium
            color: page.balancedTextColor
        }
        Label {
            objectName: "value"
            text: total.value
            textFormat: Text.PlainText
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.titleSmall.pixelSize
            font.bold: true
            color: total.valueColor
        }
    }

    readonly property color totalsColor: screenState.balanced ? containerColor : AppTheme.errorContainer
    readonly property color balancedTextColor: screenState.balanced ? containerTextColor : AppTheme.textPrimary

    ScrollView {
        id: scrollView
        anchors.fill: parent
        visible: screenState.phase === ScreenState.Ready
        contentWidth: availableWidth
        readonly property bool atTop: (contentItem as Flickable)?.atYBeginning ?? true

        ColumnLayout {
            width: scrollView.availableWidth
            spacing: 0

            // Balanced banner.
            Rectangle {
                id: balanceBanner
                objectName: "balanceBanner"
                Layout.fillWidth: true
                implicitHeight: bannerRow.implicitHeight + 24
                readonly property color tone: screenState.balanced ? page.green : page.red
                color: Qt.rgba(tone.r, tone.g, tone.b, 0.1)
                RowLayout {
                    id: bannerRow
                    anchors.centerIn: parent
                    spacing: 8
                    AppIcon {
                        objectName: "balanceGlyph"
                        name: screenState.balanced ? "check_circle" : "warning"
                        color: balanceBanner.tone
                    }
                    Label {
                        textFormat: Text.PlainText
                        objectName: "balanceText"
                        text: screenState.balanced ? qsTr("balanced") : qsTr("unbalanced")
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
                                Label { textFormat: Text.PlainText; text: qsTr("entry_number"); font: AppTheme.bodySmall; color: page.grey }
                                Label {
                                    objectName: "entryNumber"
                                    Layout.fillWidth: true
                                    horizontalAlignment: Text.AlignLeft
                                    text: screenState.entryNumber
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
                                    text: qsTr(screenState.status)
                                    textFormat: Text.PlainText
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: AppTheme.bodyMedium.pixelSize
                                    font.bold: true
                                    color: AppTheme.primary
                                }
                            }
                        }
                        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.divider }
                        InfoRow { objectName: "dateRow"; label: qsTr("date"); value: BidiText.ltr(screenState.dateText) }
                        InfoRow { objectName: "descriptionRow"; label: qsTr("description"); value: screenState.description }
                        InfoRow {
                            objectName: "referenceRow"
                            visible: screenState.hasReference
                            label: qsTr("reference")
                            value: screenState.reference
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
                            model: screenState.lines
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
                                        color: page.grey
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
                            value: page.amount(screenState.totalDebitText)
                        }
                        TotalRow {
                            objectName: "totalCreditRow"
                            label: qsTr("total_credit")
                            value: page.amount(screenState.totalCreditText)
                        }
                        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.divider }
                        TotalRow {
                            objectName: "differenceRow"
                            strong: true
                            label: qsTr("difference")
                            value: page.amount(screenState.differenceText)
                            valueColor: screenState.balanced ? page.green : page.red
                        }
                    }
                }

                // Notes.
                AppCard {
                    objectName: "notesCard"
                    Layout.fillWidth: true
                    visible: screenState.hasNotes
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
    }
}
