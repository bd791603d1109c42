import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// The keyboard shortcuts' help: a file of its own, so that neither it nor the Material dialog and
// the layouts it uses are loaded before the window's first frame.
Dialog {
    id: dialog
    // The rows: sequences as printed, text keys.
    required property var table

    objectName: "shortcutsDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 480, 480)
    modal: true
    focus: true
    Overlay.modal: Rectangle { color: AppTheme.scrim }
    title: qsTr("keyboard_shortcuts")
    standardButtons: Dialog.Close
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    contentItem: GridLayout {
        // The overlay lies outside the window's mirrored tree: keys at the start in either language.
        LayoutMirroring.enabled: AppLocalizations.isRTL
        LayoutMirroring.childrenInherit: true
        columns: 2
        columnSpacing: 24
        rowSpacing: 10
        Repeater {
            model: dialog.table
            delegate: Label {
                required property var modelData
                required property int index
                Layout.row: index
                Layout.column: 0
                // Key names read left to right in either language.
                Accessible.name: BidiText.plain(text)
                text: BidiText.ltr(modelData.keys)
                textFormat: Text.PlainText
                font: AppTheme.bodyMediumBold
                color: AppTheme.primary
            }
        }
        Repeater {
            model: dialog.table
            delegate: Label {
                required property var modelData
                required property int index
                Layout.row: index
                Layout.column: 1
                Layout.fillWidth: true
                text: (AppLocalizations.revision, AppLocalizations.translate(modelData.text))
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                font: AppTheme.bodyMedium
                color: AppTheme.textPrimary
            }
        }
    }
}
