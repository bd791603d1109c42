pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// The journal entry editor: add mode ("/journal-entries/add") or edit mode
// ("/journal-entries/edit/:id"). Date, description, reference, the lines with their debit and
// credit, the running totals, notes, and Save.
EditorScreen {
    id: page
    objectName: "addJournalEntryPage"
    title: editor.editMode ? qsTr("edit_journal_entry") : qsTr("add_journal_entry")
    loading: editor.phase === ScreenState.Loading
    formSpacing: 12
    editor: JournalEntryEditor {
        id: editor
        entryId: page.routeParams && page.routeParams.id !== undefined ? String(page.routeParams.id) : ""
    }

    function amount(text) { return text + " " + qsTr("currency") }

    // A field with its label above it.
    component Caption: Label {
        font: AppTheme.bodySmall
        color: AppTheme.textSecondary
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 4
        Caption { text: qsTr("date") }
        DayField {
            id: dateField
            objectName: "dateField"
            Layout.fillWidth: true
            dayText: editor.dateText
            accessibleName: qsTr("date")
            onPicked: (year, month, day) => editor.pickDate(year, month, day)
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 4
        Caption { text: qsTr("description") }
        AppTextField {
            objectName: "descriptionField"
            horizontalAlignment: TextInput.AlignLeft
            Layout.fillWidth: true
            placeholderText: qsTr("description")
            text: editor.description
            errorText: editor.descriptionError
            onTextEdited: editor.description = text
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 4
        Caption { text: qsTr("reference") }
        AppTextField {
            objectName: "referenceField"
            horizontalAlignment: TextInput.AlignLeft
            Layout.fillWidth: true
            placeholderText: qsTr("reference")
            text: editor.reference
            onTextEdited: editor.reference = text
        }
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 8
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: qsTr("journal_lines")
            font.family: AppTheme.fontFamily
            font.pixelSize: AppTheme.titleMedium.pixelSize
            font.bold: true
            color: AppTheme.textPrimary
        }
        IconButton {
            objectName: "addLineButton"
            outlined: true
            iconName: "add"
            text: qsTr("add_line")
            onClicked: editor.addLine()
        }
    }

    Repeater {
        model: editor.lines
        delegate: AppCard {
            id: lineCard
            required property int index
            required property string accountName
            required property string debitText
            required property string creditText
            objectName: "lineCard_" + index
            Layout.fillWidth: true

            ColumnLayout {
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 8
                RowLayout {
                    Layout.fillWidth: true
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: qsTr("line") + " " + (lineCard.index + 1)
                        font.family: AppTheme.fontFamily
                        font.pixelSize: AppTheme.titleSmall.pixelSize
                        font.bold: true
                        color: AppTheme.textPrimary
                    }
                    ToolButton {
                        objectName: "removeLine_" + lineCard.index
                        visible: editor.lineCount > 2
                        Accessible.name: qsTr("delete")
                        ToolTip.visible: hovered
                        ToolTip.text: Accessible.name
                        contentItem: AppIcon { name: "delete"; size: 22; color: AppTheme.fixedRed }
                        onClicked: editor.removeLine(lineCard.index)
                    }
                }
                AppTextField {
                    objectName: "accountField_" + lineCard.index
                    horizontalAlignment: TextInput.AlignLeft
                    Layout.fillWidth: true
                    placeholderText: qsTr("account")
                    text: lineCard.accountName
                    onTextEdited: editor.setAccount(lineCard.index, text)
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        // An error under one field leaves the two fields level.
                        Layout.alignment: Qt.AlignTop
                        spacing: 4
                        Caption { text: qsTr("debit") }
                        AppTextField {
                            objectName: "debitField_" + lineCard.index
                            horizontalAlignment: TextInput.AlignLeft
                            Layout.fillWidth: true
                            placeholderText: qsTr("debit")
                            inputMethodHints: Qt.ImhFormattedNumbersOnly
                            text: lineCard.debitText
                            errorText: Formatters.amountError(lineCard.debitText) ? qsTr("amount_not_finite") : ""
                            onTextEdited: editor.setDebitText(lineCard.index, text)
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.alignment: Qt.AlignTop
                        spacing: 4
                        Caption { text: qsTr("credit") }
                        AppTextField {
                            objectName: "creditField_" + lineCard.index
                            horizontalAlignment: TextInput.AlignLeft
                            Layout.fillWidth: true
                            placeholderText: qsTr("credit")
                            inputMethodHints: Qt.ImhFormattedNumbersOnly
                            text: lineCard.creditText
                            errorText: Formatters.amountError(lineCard.creditText) ? qsTr("amount_not_finite") : ""
                            onTextEdited: editor.setCreditText(lineCard.index, text)
                        }
                    }
                }
            }
        }
    }

    // Running totals.
    Rectangle {
        objectName: "summaryCard"
        Layout.fillWidth: true
        implicitHeight: summaryColumn.implicitHeight + 32
        radius: AppTheme.radius
        color: editor.balanced ? AppTheme.primaryContainer : AppTheme.errorContainer
        id: summaryCard
        readonly property color textColor: editor.balanced ? AppTheme.onPrimaryContainer : AppTheme.textPrimary
        ColumnLayout {
            id: summaryColumn
            anchors.fill: parent
            anchors.margins: 16
            spacing: 8
            Repeater {
                model: [
                    { key: "total_debit", name: "totalDebitText", value: editor.totalDebitText },
                    { key: "total_credit", name: "totalCreditText", value: editor.totalCreditText }
                ]
                delegate: RowLayout {
                    required property var modelData
                    id: entry
                    Layout.fillWidth: true
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: qsTr(entry.modelData.key)
                        font: AppTheme.bodyMedium
                        color: summaryCard.textColor
                    }
                    Label {
                        objectName: entry.modelData.name
                        text: page.amount(entry.modelData.value)
                        textFormat: Text.PlainText
                        font.family: AppTheme.fontFamily
                        font.pixelSize: AppTheme.titleSmall.pixelSize
                        font.bold: true
                        color: summaryCard.textColor
                    }
                }
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.divider }
            RowLayout {
                Layout.fillWidth: true
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: qsTr("difference")
                    font: AppTheme.titleSmall
                    color: summaryCard.textColor
                }
                Label {
                    objectName: "differenceText"
                    text: page.amount(editor.differenceText)
                    textFormat: Text.PlainText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: AppTheme.titleSmall.pixelSize
                    font.bold: true
                    color: editor.balanced ? AppTheme.fixedGreen : AppTheme.fixedRed
                }
            }
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 4
        Caption { text: qsTr("notes") }
        ScrollView {
            Layout.fillWidth: true
            implicitHeight: 100
            TextArea {
                objectName: "notesField"
                horizontalAlignment: TextEdit.AlignLeft
                placeholderText: qsTr("notes")
                Accessible.name: qsTr("notes")
                text: editor.notes
                wrapMode: TextArea.Wrap
                font: AppTheme.bodyLarge
                color: AppTheme.textPrimary
                onTextChanged: editor.notes = text
                background: Rectangle {
                    radius: 12
                    color: AppTheme.inputFill
                    border.width: parent.activeFocus ? 2 : 1
                    border.color: parent.activeFocus ? AppTheme.inputFocusedBorder : AppTheme.inputBorder
                }
            }
        }
    }

    buttons: IconButton {
        objectName: "saveButton"
        Layout.fillWidth: true
        implicitHeight: 52
        iconName: "save"
        text: qsTr("save")
        font: AppTheme.titleMedium
        onClicked: editor.save()
    }
}
