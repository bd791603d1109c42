pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// The desktop's share dialog for one file (a ShareRequest): open it, attach it to a new e-mail,
// copy its path or show it in its folder. Closing the dialog, whatever was chosen, completes the
// share; so does the dialog going away with its page.
Dialog {
    id: dialog
    objectName: "shareDialog"
    property ShareRequest request: null

    function offer(shareRequest) {
        // A share still offered ends here: each share completes exactly once.
        finish()
        request = shareRequest
        open()
    }
    function finish() {
        if (request)
            request.close()
        request = null
    }

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(parent ? parent.width - 32 : 420, 420)
    title: qsTr("share")
    standardButtons: Dialog.Close
    onClosed: finish()
    Component.onDestruction: finish()

    contentItem: ColumnLayout {
        spacing: 4
        Label {
            objectName: "shareText"
            Layout.fillWidth: true
            Layout.bottomMargin: 8
            text: dialog.request ? dialog.request.text + "\n" + dialog.request.fileName : ""
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignLeft // the start side; mirrored in right to left
            wrapMode: Text.Wrap
            font: AppTheme.bodyMedium
            color: AppTheme.textSecondary
        }
        Repeater {
            model: [
                { name: "shareOpen", icon: "open_in_new", key: "share_open_default" },
                { name: "shareMail", icon: "email", key: "share_by_email" },
                { name: "shareCopyPath", icon: "content_copy", key: "share_copy_path" },
                { name: "shareShowInFolder", icon: "folder_open", key: "share_show_in_folder" }
            ]
            delegate: ItemDelegate {
                required property var modelData
                id: entry
                objectName: entry.modelData.name
                Layout.fillWidth: true
                text: qsTr(entry.modelData.key)
                Accessible.name: text
                contentItem: RowLayout {
                    spacing: 16
                    AppIcon { name: entry.modelData.icon; size: 22; color: AppTheme.primary }
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: qsTr(entry.modelData.key)
                        font: AppTheme.bodyLarge
                        color: AppTheme.textPrimary
                        horizontalAlignment: Text.AlignLeft
                        elide: Text.ElideRight
                    }
                }
                onClicked: {
                    if (!dialog.request)
                        return
                    if (entry.modelData.name === "shareOpen")
                        dialog.request.openWithDefault()
                    else if (entry.modelData.name === "shareMail")
                        dialog.request.composeMail()
                    else if (entry.modelData.name === "shareCopyPath")
                        dialog.request.copyPath()
                    else
                        dialog.request.showInFolder()
                    dialog.close()
                }
            }
        }
    }
}
