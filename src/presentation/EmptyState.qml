import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// The placeholder of an empty or failed list: a large glyph, the message and, optionally, a button.
Item {
    id: root
    required property string icon
    required property string message
    property Item action: null
    property real iconSize: 64

    implicitWidth: column.implicitWidth + 48
    implicitHeight: column.implicitHeight + 48

    onActionChanged: if (action) action.parent = actionSlot

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width - 48)
        spacing: 0

        AppIcon {
            objectName: "emptyStateIcon"
            Layout.alignment: Qt.AlignHCenter
            name: root.icon
            size: root.iconSize
            color: AppTheme.muted
        }
        Label {
            textFormat: Text.PlainText
            objectName: "emptyStateMessage"
            Layout.topMargin: 16
            Layout.fillWidth: true
            Layout.maximumWidth: root.width - 48
            text: root.message
            font: AppTheme.titleMedium
            color: AppTheme.muted
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Item {
            id: actionSlot
            objectName: "emptyStateAction"
            visible: root.action !== null
            Layout.topMargin: visible ? 16 : 0
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: root.action ? root.action.implicitWidth : 0
            implicitHeight: root.action ? root.action.implicitHeight : 0
            Layout.preferredWidth: implicitWidth
            Layout.preferredHeight: visible ? implicitHeight : 0
        }
    }
}
