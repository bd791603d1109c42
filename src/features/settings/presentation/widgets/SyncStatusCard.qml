import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// The settings screen's sync card: how many entries wait for the back end, when the last sync
// was, and a button that starts a run (or joins the one in flight) with its outcome below it.
AppCard {
    id: card
    objectName: "syncStatusCard"

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 8

        Label {
            textFormat: Text.PlainText
            objectName: "syncStatusHeading"
            text: qsTr("sync_status")
            font: AppTheme.titleMediumBold
            color: AppTheme.textPrimary
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 16
            AppIcon {
                name: SyncStatus.pendingCount > 0 ? "cloud_upload" : "cloud_done"
                color: SyncStatus.pendingCount > 0 ? AppTheme.warning : AppTheme.success
                size: 24
            }
            Label {
                objectName: "syncPendingLabel"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: SyncStatus.pendingCount > 0 ? qsTr("pending_items") + ": " + SyncStatus.pendingCount
                                                  : SyncStatus.pendingCount === 0 ? qsTr("all_synced") : ""
                color: AppTheme.textPrimary
                font: AppTheme.bodyLarge
                wrapMode: Text.Wrap
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 16
            AppIcon { name: "schedule"; color: AppTheme.primary; size: 24 }
            Label {
                objectName: "syncLastSyncLabel"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: qsTr("last_sync") + ": "
                      + (SyncStatus.lastSyncKey !== "" ? qsTr(SyncStatus.lastSyncKey) : SyncStatus.lastSyncText)
                color: AppTheme.textSecondary
                font: AppTheme.bodyMedium
                wrapMode: Text.Wrap
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 4
            spacing: 12
            Label {
                objectName: "syncOutcomeLabel"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: SyncStatus.outcomeKey !== "" ? qsTr(SyncStatus.outcomeKey) : ""
                color: SyncStatus.outcome === SyncStatus.Failed ? AppTheme.error
                     : SyncStatus.outcome === SyncStatus.Partial ? AppTheme.warning
                     : SyncStatus.outcome === SyncStatus.Success ? AppTheme.success : AppTheme.textSecondary
                font: AppTheme.bodyMedium
                wrapMode: Text.Wrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            BusyIndicator {
                objectName: "syncBusy"
                visible: SyncStatus.running
                running: visible
                Layout.preferredWidth: 32
                Layout.preferredHeight: 32
            }
            AppButton {
                objectName: "syncNowButton"
                text: qsTr("sync_now")
                onClicked: SyncStatus.syncNow()
            }
        }
    }
}
