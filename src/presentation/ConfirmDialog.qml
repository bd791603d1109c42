import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tallyvane

// The one confirmation before deleting: a question and Cancel / Delete ("accepted" on Delete).
// The buttons' objectNames are the screen's own (tests find them).
Dialog {
    id: dialog
    property string text: ""
    property string confirmText: qsTr("delete")
    property string confirmName: "confirmDelete"
    property string cancelName: "cancelDelete"

    objectName: "deleteDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 360, 420)
    modal: true
    Overlay.modal: Rectangle { color: AppTheme.scrim }
    Material.background: AppTheme.surface

    contentItem: Label {
        text: dialog.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
        font: AppTheme.bodyMedium
        color: AppTheme.textPrimary
    }
    footer: DialogButtonBox {
        Button {
            objectName: dialog.cancelName
            text: qsTr("cancel")
            flat: true
            Accessible.name: text
            onClicked: dialog.reject()
        }
        Button {
            objectName: dialog.confirmName
            text: dialog.confirmText
            flat: true
            Accessible.name: text
            Material.foreground: AppTheme.fixedRed
            onClicked: dialog.accept()
        }
    }
}
