pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// A new payment: received from a customer or issued to a supplier. Save sends it, queues the
// back end's answer for the synchroniser and returns to the list. From an invoice
// ("/invoice-payment/:invoice") it starts filled for that invoice once the invoice has loaded.
EditorScreen {
    id: page
    objectName: "addPaymentPage"
    title: qsTr("add_payment")
    formName: "paymentForm"
    loading: editor.invoiceId !== "" && editor.phase === ScreenState.Loading
    editor: PaymentEditor {
        id: editor
        invoiceId: page.routeParams && page.routeParams.invoice !== undefined ? String(page.routeParams.invoice) : ""
    }

    function openDatePicker() {
        const start = editor.pickerStartParts()
        datePicker.openWith(new Date(start[0], start[1] - 1, start[2]))
    }

    Label {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        text: qsTr("payment_type")
        horizontalAlignment: Text.AlignLeft
        font.family: AppTheme.titleMedium.family
        font.pixelSize: AppTheme.titleMedium.pixelSize
        font.weight: Font.Bold
        color: AppTheme.textPrimary
    }
    PaymentTypeSelector {
        objectName: "typeSelector"
        Layout.fillWidth: true
        Layout.bottomMargin: 8
        value: editor.paymentType
        onChosen: value => editor.paymentType = value
    }

    PaymentFieldLabel { text: qsTr("amount") }
    AppTextField {
        id: amountField
        objectName: "amountField"
        Layout.fillWidth: true
        placeholderText: qsTr("amount")
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        text: editor.amountText
        onTextEdited: editor.amountText = text
        errorText: editor.amountMissing && editor.amountText.length === 0 ? qsTr("field_required")
                 : editor.amountNotFinite ? qsTr("amount_not_finite") : ""
        // The currency prefix sits at the start; padding is physical.
        readonly property real startInset: currencyPrefix.implicitWidth + 20
        leftPadding: page.mirrored ? 16 : startInset
        rightPadding: page.mirrored ? startInset : 16
        Label {
            textFormat: Text.PlainText
            id: currencyPrefix
            objectName: "currencyPrefix"
            text: qsTr("currency") + " "
            font: AppTheme.bodyLarge
            color: AppTheme.textSecondary
            // Anchors follow the mirroring: the start side in both directions.
            anchors.baseline: amountField.baseline
            anchors.left: amountField.left
            anchors.leftMargin: 16
        }
    }

    PaymentFieldLabel { text: qsTr("date") }
    AbstractButton {
        id: dateField
        objectName: "dateField"
        Layout.fillWidth: true
        implicitHeight: 56
        text: editor.dateText
        Accessible.name: qsTr("date") + " " + editor.dateText
        onClicked: page.openDatePicker()
        background: Rectangle {
            radius: 12
            color: AppTheme.inputFill
            border.width: dateField.activeFocus ? 2 : 1
            border.color: dateField.activeFocus ? AppTheme.inputFocusedBorder : AppTheme.inputBorder
        }
        contentItem: RowLayout {
            spacing: 12
            AppIcon {
                Layout.leftMargin: 14
                Layout.rightMargin: 0
                name: "calendar_today"
                size: 22
                color: AppTheme.textSecondary
            }
            Label {
                objectName: "dateText"
                Layout.fillWidth: true
                text: dateField.text
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                font: AppTheme.bodyLarge
                color: AppTheme.textPrimary
            }
        }
    }

    PaymentFieldLabel {
        text: editor.paymentType === "received" ? qsTr("customer_name") : qsTr("supplier_name")
    }
    ChoiceField {
        objectName: "customer"
        visible: editor.paymentType === "received"
        Layout.fillWidth: true
        accessibleName: qsTr("customer_name")
        hint: qsTr("select_customer")
        model: editor.customerLabels
        currentIndex: editor.selectedCustomer
        onActivated: (i) => editor.selectCustomer(i)
    }
    AppTextField {
        objectName: "supplierField"
        visible: editor.paymentType !== "received"
        Layout.fillWidth: true
        placeholderText: qsTr("supplier_name")
        text: editor.supplierName
        onTextEdited: editor.supplierName = text
    }

    PaymentFieldLabel { text: qsTr("payment_method") }
    ComboBox {
        id: methodBox
        objectName: "methodBox"
        Layout.fillWidth: true
        readonly property var methods: ["cash", "bank_transfer", "check", "credit_card"]
        model: methods.map(m => qsTr(m))
        currentIndex: methods.indexOf(editor.paymentMethod)
        Accessible.name: qsTr("payment_method")
        font: AppTheme.bodyLarge
        onActivated: index => editor.paymentMethod = methods[index]
        background: Rectangle {
            implicitHeight: 56
            radius: 12
            color: AppTheme.inputFill
            border.width: methodBox.activeFocus ? 2 : 1
            border.color: methodBox.activeFocus ? AppTheme.inputFocusedBorder : AppTheme.inputBorder
        }
        contentItem: Label {
            textFormat: Text.PlainText
            leftPadding: methodBox.mirrored ? methodBox.indicator.width : 12
            rightPadding: methodBox.mirrored ? 12 : methodBox.indicator.width
            text: methodBox.displayText
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: Text.AlignLeft
            font: AppTheme.bodyLarge
            color: AppTheme.textPrimary
        }
    }

    PaymentFieldLabel {
        visible: editor.paymentMethod === "bank_transfer"
        text: qsTr("bank_account")
    }
    AppTextField {
        objectName: "bankAccountField"
        visible: editor.paymentMethod === "bank_transfer"
        Layout.fillWidth: true
        placeholderText: qsTr("bank_account")
        text: editor.bankAccount
        onTextEdited: editor.bankAccount = text
    }
    PaymentFieldLabel {
        visible: editor.paymentMethod === "check"
        text: qsTr("check_number")
    }
    AppTextField {
        objectName: "checkNumberField"
        visible: editor.paymentMethod === "check"
        Layout.fillWidth: true
        placeholderText: qsTr("check_number")
        text: editor.checkNumber
        onTextEdited: editor.checkNumber = text
    }

    PaymentFieldLabel { text: qsTr("reference") }
    AppTextField {
        objectName: "referenceField"
        Layout.fillWidth: true
        placeholderText: qsTr("reference")
        text: editor.reference
        onTextEdited: editor.reference = text
    }

    PaymentFieldLabel { text: qsTr("notes") }
    TextArea {
        id: notesField
        objectName: "notesField"
        Layout.fillWidth: true
        Layout.preferredHeight: Math.max(implicitHeight, 3 * (font.pixelSize * 1.5) + 32)
        placeholderText: qsTr("notes")
        Accessible.name: qsTr("notes")
        wrapMode: TextEdit.Wrap
        font: AppTheme.bodyLarge
        color: AppTheme.textPrimary
        padding: 16
        text: editor.notes
        onTextChanged: if (text !== editor.notes) editor.notes = text
        background: Rectangle {
            radius: 12
            color: AppTheme.inputFill
            border.width: notesField.activeFocus ? 2 : 1
            border.color: notesField.activeFocus ? AppTheme.inputFocusedBorder : AppTheme.inputBorder
        }
    }

    // The date picker: from 1 January 2020 to 1 January 2030, starting at the held day (brought
    // into that range). Dates cross into QML as day parts, never as JS dates, so no zone shifts them.
    DatePickerDialog {
        id: datePicker
        from: new Date(2020, 0, 1)
        to: new Date(2030, 0, 1)
        onPicked: day => editor.pickDayParts(day.getFullYear(), day.getMonth() + 1, day.getDate())
    }

    buttons: IconButton {
        objectName: "saveButton"
        Layout.fillWidth: true
        implicitHeight: 52
        iconName: "save"
        text: qsTr("save")
        onClicked: editor.save()
    }
}
