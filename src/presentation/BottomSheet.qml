import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tallyvane

// A modal sheet rising from the window's bottom edge, across the whole window (the navigation
// rail included), rounded at the top only. Only its caller opens it: it is not dragged in from
// the window's edge. Give it an `objectName`, a `height` and its content.
Drawer {
    edge: Qt.BottomEdge
    modal: true
    dragMargin: 0
    parent: Overlay.overlay
    width: parent ? parent.width : 0
    Overlay.modal: Rectangle { color: AppTheme.scrim }
    Material.background: AppTheme.surface
    background: Rectangle {
        color: AppTheme.surface
        radius: 16
        // Square at the bottom, where the sheet meets the window's edge.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 16
            color: parent.color
        }
    }
}
