import QtQuick
import QtQuick.Controls
import Tallyvane

// Shows one transient message at a time at the bottom of the window, dismissed after a while.
Item {
    id: host
    height: bar.visible ? bar.height + 24 : 0
    z: 1000

    property int timeout: 4000

    Component.onCompleted: TransientMessenger.available = true
    Component.onDestruction: TransientMessenger.available = false

    Connections {
        target: TransientMessenger
        function onShowRequested(text, background, durationMs) {
            label.text = text
            bar.color = background
            bar.visible = true
            dismiss.interval = durationMs > 0 ? durationMs : host.timeout
            dismiss.restart()
        }
        function onHideRequested() {
            bar.visible = false
            dismiss.stop()
        }
    }

    Timer {
        id: dismiss
        onTriggered: bar.visible = false
    }

    Rectangle {
        id: bar
        objectName: "transientMessage"
        visible: false
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12
        width: Math.min(parent.width - 32, 640)
        height: label.implicitHeight + 28
        radius: 6
        color: "#323232"

        Accessible.role: Accessible.AlertMessage
        Accessible.name: label.text

        Label {
            id: label
            objectName: "transientMessageText"
            anchors.fill: parent
            anchors.margins: 14
            color: "white"
            wrapMode: Text.Wrap
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: Text.AlignLeft // mirrored in right-to-left
            font: AppTheme.bodyMedium
        }
    }
}
