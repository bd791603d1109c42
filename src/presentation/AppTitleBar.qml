import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// The title bar of the theme: centred title, white text and icons; elevation 2 when content
// scrolls beneath it (`scrolledUnder`). Put action buttons in `actions`, a leading one in `leading`.
ToolBar {
    id: bar
    property string title: ""
    property bool scrolledUnder: false
    property alias leading: leadingSlot.data
    property alias actions: actionsRow.data

    Material.background: AppTheme.appBarBackground
    Material.foreground: AppTheme.appBarForeground
    implicitHeight: 56
    // Elevation 2 when scrolled under, drawn without an offscreen layer.
    Material.elevation: 0
    background: Rectangle {
        color: bar.Material.toolBarColor
        BarShadow {
            visible: bar.scrolledUnder
            depth: 4
        }
    }

    RowLayout {
        id: leadingSlot
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 4
    }
    Label {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 2 * Math.max(leadingSlot.width, actionsRow.width) - 16)
        text: bar.title
        font: AppTheme.headlineSmall
        color: AppTheme.appBarForeground
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
    }
    RowLayout {
        id: actionsRow
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.rightMargin: 4
    }
}
