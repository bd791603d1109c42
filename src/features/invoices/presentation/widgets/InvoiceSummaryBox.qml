import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// The editor's summary: tax rate and discount fields, then subtotal, tax, discount and total as
// they follow the typing.
Rectangle {
    id: box
    required property InvoiceEditor editor
    // The two fields in Tab order.
    readonly property var tabItems: [taxRateField, discountField]

    // A form filled from an invoice gives the two fields their texts anew.
    Connections {
        target: box.editor
        function onFilled() {
            taxRateField.text = box.editor.taxRateText
            discountField.text = box.editor.discountText
        }
    }

    implicitHeight: column.implicitHeight + 32
    radius: 12
    color: AppTheme.surfaceVariant
    border.width: 1
    border.color: AppTheme.divider

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                // An error under one field leaves the two fields level.
                Layout.alignment: Qt.AlignTop
                spacing: 4
                Label { text: qsTr("tax_rate") + " %"; textFormat: Text.PlainText; font: AppTheme.bodySmall; color: AppTheme.textSecondary }
                AppTextField {
                    id: taxRateField
                    objectName: "taxRateField"
                    Layout.fillWidth: true
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    Accessible.name: qsTr("tax_rate") + " %"
                    errorText: Formatters.amountError(text) ? qsTr("amount_not_finite") : ""
                    onTextEdited: box.editor.setTaxRateText(text)
                    // The first text only: no binding, so the typing is never rewritten.
                    Component.onCompleted: text = box.editor.taxRateText
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                spacing: 4
                Label { text: qsTr("discount"); textFormat: Text.PlainText; font: AppTheme.bodySmall; color: AppTheme.textSecondary }
                AppTextField {
                    id: discountField
                    objectName: "discountField"
                    Layout.fillWidth: true
                    Component.onCompleted: text = box.editor.initialDiscountText
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    Accessible.name: qsTr("discount")
                    errorText: Formatters.amountError(text) ? qsTr("amount_not_finite") : ""
                    onTextEdited: box.editor.setDiscountText(text)
                }
            }
        }

        InvoiceSummaryRow {
            objectName: "subtotalRow"
            Layout.fillWidth: true
            Layout.topMargin: 8
            label: qsTr("subtotal")
            amount: box.editor.subtotal
        }
        InvoiceSummaryRow {
            objectName: "taxRow"
            Layout.fillWidth: true
            label: qsTr("tax") + " (" + box.editor.taxRateText + "%)"
            amount: box.editor.taxAmount
        }
        InvoiceSummaryRow {
            objectName: "discountRow"
            Layout.fillWidth: true
            label: qsTr("discount")
            amount: box.editor.discount
            negated: true
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.divider }
        InvoiceSummaryRow {
            objectName: "totalRow"
            Layout.fillWidth: true
            label: qsTr("total")
            amount: box.editor.total
            isTotal: true
        }
    }
}
