import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// One line of the invoice editor: its number and delete button, the catalogue drop-down, the
// description, and quantity / unit price / total. The quantity field shows the line's quantity
// anew whenever it changes from elsewhere (a catalogue choice resets it to 1). A quantity above
// the item's stock shows a warning under the line; the line is saved all the same.
AppCard {
    id: card
    required property int index
    required property string description
    required property int quantity
    required property real unitPrice
    required property real lineTotal
    required property int catalogIndex
    required property bool overStock
    required property string stockText
    property var catalogue: []
    // The picker's filter rule: typed text → indices into `catalogue`.
    property var catalogueMatches: null
    // The line's controls in Tab order.
    readonly property var tabItems: [catalogChoice.box, quantityField, removeButton]

    signal removeRequested()
    signal catalogChosen(int catalogIndex)
    signal quantityEdited(string text)

    padding: 16

    onQuantityChanged: {
        // Typing that reads as the same quantity keeps the field as it is.
        if (parseInt(quantityField.text, 10) !== quantity)
            quantityField.text = String(quantity)
    }

    contentItem: ColumnLayout {
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            Label {
                objectName: "lineTitle"
                Layout.fillWidth: true
                text: qsTr("item") + " " + (card.index + 1)
                textFormat: Text.PlainText
                font.family: AppTheme.titleMedium.family
                font.pixelSize: AppTheme.titleMedium.pixelSize
                font.weight: Font.Bold
                color: AppTheme.textPrimary
                horizontalAlignment: Text.AlignLeft
            }
            ToolButton {
                id: removeButton
                objectName: "removeLineButton"
                Accessible.name: qsTr("delete") + " " + qsTr("item") + " " + (card.index + 1)
                ToolTip.visible: hovered
                ToolTip.text: Accessible.name
                contentItem: AppIcon { name: "delete"; color: AppTheme.error }
                onClicked: card.removeRequested()
            }
        }

        ChoiceField {
            id: catalogChoice
            objectName: "catalogChoice"
            Layout.fillWidth: true
            label: qsTr("select_item")
            hint: qsTr("select_item")
            model: card.catalogue
            matchesOf: card.catalogueMatches
            currentIndex: card.catalogIndex
            textOf: (entry) => entry.name + " (" + Math.round(entry.price) + " " + qsTr("currency") + ")"
            onActivated: (i) => card.catalogChosen(i)
        }

        AppTextField {
            objectName: "descriptionField"
            Layout.fillWidth: true
            readOnly: true
            text: card.description
            placeholderText: qsTr("description")
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            ColumnLayout {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                spacing: 4
                Label { text: qsTr("quantity"); font: AppTheme.bodySmall; color: AppTheme.textSecondary; textFormat: Text.PlainText }
                AppTextField {
                    id: quantityField
                    objectName: "quantityField"
                    Layout.fillWidth: true
                    text: String(card.quantity)
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    Accessible.name: qsTr("quantity") + " " + (card.index + 1)
                    Accessible.description: card.overStock ? BidiText.plain(stockWarning.text) : ""
                    onTextEdited: card.quantityEdited(text)
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                spacing: 4
                Label { text: qsTr("unit_price"); font: AppTheme.bodySmall; color: AppTheme.textSecondary; textFormat: Text.PlainText }
                Label {
                    objectName: "unitPriceText"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 56
                    verticalAlignment: Text.AlignVCenter
                    horizontalAlignment: Text.AlignLeft
                    Accessible.name: BidiText.plain(text)
                    text: BidiText.ltr(card.unitPrice.toFixed(2))
                    textFormat: Text.PlainText
                    font: AppTheme.bodyLarge
                    color: AppTheme.textPrimary
                    elide: Text.ElideRight
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                spacing: 4
                Label { text: qsTr("total"); font: AppTheme.bodySmall; color: AppTheme.textSecondary; textFormat: Text.PlainText }
                Label {
                    objectName: "lineTotalText"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 56
                    verticalAlignment: Text.AlignVCenter
                    horizontalAlignment: Text.AlignLeft
                    Accessible.name: BidiText.plain(text)
                    text: BidiText.ltr(card.lineTotal.toFixed(2))
                    textFormat: Text.PlainText
                    font.family: AppTheme.bodyLarge.family
                    font.pixelSize: AppTheme.bodyLarge.pixelSize
                    font.weight: Font.Bold
                    color: AppTheme.primary
                    elide: Text.ElideRight
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            visible: card.overStock
            spacing: 6
            AppIcon { name: "warning"; size: 18; color: AppTheme.warning }
            Label {
                id: stockWarning
                objectName: "stockWarning"
                Layout.fillWidth: true
                text: qsTr("over_stock").replace("{stock}", BidiText.ltr(card.stockText))
                textFormat: Text.PlainText
                Accessible.role: Accessible.AlertMessage
                Accessible.name: BidiText.plain(text)
                font: AppTheme.bodyMediumBold
                color: AppTheme.warning
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
            }
        }
    }
}
