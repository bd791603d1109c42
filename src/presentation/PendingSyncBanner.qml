import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// A slim strip above a list while queue entries wait for the back end; it folds away (height 0)
// once the queue is empty.
Rectangle {
    id: banner
    objectName: "pendingSyncBanner"
    readonly property bool shown: SyncStatus.pendingCount > 0
    visible: shown
    implicitHeight: shown ? row.implicitHeight + 12 : 0
    height: implicitHeight
    color: AppTheme.surfaceVariant

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 8
        AppIcon { name: "cloud_upload"; color: AppTheme.warning; size: 18 }
        Label {
            objectName: "pendingSyncBannerText"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: qsTr("pending_sync_banner").replace("{count}", SyncStatus.pendingCount)
            color: AppTheme.onSurfaceVariant
            font: AppTheme.bodyMedium
            elide: Text.ElideRight
        }
    }
}
