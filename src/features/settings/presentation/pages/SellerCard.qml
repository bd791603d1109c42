import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// The Seller card: the seller name and VAT registration number that the invoice document's tax
// QR code carries. Checked and stored on Save; the fields show the stored values.
AppCard {
    id: card

    SellerSettings {
        id: seller
        onStoredChanged: card.showStored()
    }

    function showStored() {
        nameField.text = seller.name
        vatField.text = seller.vatNumber
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 8

        Label {
            textFormat: Text.PlainText
            objectName: "sellerHeading"
            text: qsTr("seller_info")
            font: AppTheme.titleMediumBold
            color: AppTheme.textPrimary
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: qsTr("seller_qr_hint")
            wrapMode: Text.Wrap
            font: AppTheme.bodyMedium
            color: AppTheme.textSecondary
        }
        Label {
            textFormat: Text.PlainText
            Layout.topMargin: 4
            text: qsTr("seller_name")
            font: AppTheme.bodyMedium
            color: AppTheme.textSecondary
        }
        IconTextField {
            id: nameField
            objectName: "sellerNameField"
            Layout.fillWidth: true
            leadingIcon: "store"
            placeholderText: qsTr("seller_name")
            errorText: seller.nameError ? qsTr(seller.nameError) : ""
            enabled: seller.loaded
        }
        Label {
            textFormat: Text.PlainText
            Layout.topMargin: 4
            text: qsTr("vat_number")
            font: AppTheme.bodyMedium
            color: AppTheme.textSecondary
        }
        IconTextField {
            id: vatField
            objectName: "sellerVatNumberField"
            Layout.fillWidth: true
            leadingIcon: "receipt"
            placeholderText: qsTr("vat_number")
            errorText: seller.vatNumberError ? qsTr(seller.vatNumberError) : ""
            inputMethodHints: Qt.ImhDigitsOnly
            // At the start of the field in both directions (digits alone would sit at the left).
            horizontalAlignment: Text.AlignLeft
            enabled: seller.loaded
        }
        AppButton {
            objectName: "sellerSave"
            Layout.alignment: Qt.AlignRight
            Layout.topMargin: 4
            text: qsTr("save")
            enabled: seller.loaded && !seller.busy
            onClicked: seller.save(nameField.text, vatField.text)
        }
    }
}
