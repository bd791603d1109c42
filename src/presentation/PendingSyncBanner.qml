import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// A slim strip above a list while queue entries wait for the back end; it folds away (height 0)
// once the queue is empty. When the local store's file is damaged it says so instead (the list
// shows what the back end has) and offers to move the file aside, kept, and start afresh.
Rectangle {
    id: banner
    objectName: "pendingSyncBanner"
    readonly property bool damaged: SyncStatus.storeDamaged
    readonly property bool shown: banner.damaged || SyncStatus.pendingCount > 0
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
        AppIcon {
            name: banner.damaged ? "error_outline" : "cloud_upload"
            color: banner.damaged ? AppTheme.error : AppTheme.warning
            size: 18
        }
        Label {
            objectName: "pendingSyncBannerText"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: banner.damaged ? qsTr("store_damaged_banner")
                                 : qsTr("pending_sync_banner").replace("{count}", SyncStatus.pendingCount)
            color: AppTheme.onSurfaceVariant
            font: AppTheme.bodyMedium
            wrapMode: banner.damaged ? Text.Wrap : Text.NoWrap
            elide: Text.ElideRight
        }
        IconButton {
            objectName: "setAsideStoreButton"
            visible: banner.damaged
            outlined: true
            iconName: "refresh"
            text: qsTr("store_set_aside")
            enabled: !SyncStatus.settingAside
            onClicked: SyncStatus.setAsideStore()
        }
    }
}
