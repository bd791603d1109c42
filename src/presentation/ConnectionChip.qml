import QtQuick
import Tallyvane

// The header's small state of the connection: online, offline (with how many records wait to
// be sent) or sending. Its accessible name says the same after "Connection:".
StatusChip {
    id: chip
    objectName: "connectionChip"
    readonly property string stateKey: SyncStatus.running ? "sending"
                                       : !SyncStatus.online ? "offline" : "online"
    label: chip.stateKey === "sending" ? qsTr("connection_sending")
           : chip.stateKey === "offline"
             ? (SyncStatus.pendingCount > 0
                ? qsTr("connection_offline_unsent").replace("{count}", SyncStatus.pendingCount)
                : qsTr("connection_offline"))
             : qsTr("connection_online")
    type: chip.stateKey === "sending" ? StatusChipType.Info
          : chip.stateKey === "offline" ? StatusChipType.Neutral : StatusChipType.Success
    fontSize: 12
    Accessible.name: qsTr("connection_state_name").replace("{state}", BidiText.plain(chip.label))
}
