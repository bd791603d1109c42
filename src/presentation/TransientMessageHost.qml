import QtQuick
import QtQuick.Controls
import Tallyvane

// Shows transient messages at the bottom of the window, one at a time and in the order they
// came, each for `timeout` ms. `hideCurrent` drops the one shown and those still waiting (a
// message that replaces everything shows next).
Item {
    id: host
    height: bar.visible ? bar.height + 24 : 0
    z: 1000

    property int timeout: 4000
    property var pending: []
    readonly property int maxWaiting: 3
    readonly property int pendingCount: pending.length

    Component.onCompleted: TransientMessenger.available = true
    Component.onDestruction: TransientMessenger.available = false

    function showNext() {
        if (pending.length === 0) {
            bar.visible = false
            return
        }
        const next = pending[0]
        pending = pending.slice(1)
        label.text = next.text
        bar.kind = next.kind
        bar.visible = true
        dismiss.interval = next.durationMs > 0 ? next.durationMs : host.timeout
        dismiss.restart()
    }

    Connections {
        target: TransientMessenger
        function onShowRequested(text, kind, durationMs) {
            // At most three wait behind the one shown: older ones are stale by the time they
            // would show, and a busy hour would otherwise pile them up.
            host.pending = host.pending.concat([{ text: text, kind: kind, durationMs: durationMs }])
                .slice(-host.maxWaiting)
            if (!bar.visible)
                host.showNext()
        }
        function onHideRequested() {
            dismiss.stop()
            host.pending = []
            bar.visible = false
        }
    }

    Timer {
        id: dismiss
        interval: host.timeout
        onTriggered: host.showNext()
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
        // The kind's colour, from the theme (follows a change of theme while shown).
        property int kind: TransientMessenger.Neutral
        color: kind === TransientMessenger.Success ? AppTheme.success
             : kind === TransientMessenger.Failure ? AppTheme.error
             : AppTheme.snackbar // progress and plain information

        Accessible.role: Accessible.AlertMessage
        Accessible.name: label.text

        Label {
            id: label
            objectName: "transientMessageText"
            anchors.fill: parent
            anchors.margins: 14
            color: AppTheme.onSnackbar
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: Text.AlignLeft // mirrored in right-to-left
            font: AppTheme.bodyMedium
        }
    }
}
