import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// The sales point's title bar: the title at the start, the time of the last redraw at the end.
ToolBar {
    id: bar
    property string title: ""
    property string clockText: ""

    Material.background: AppTheme.appBarBackground
    Material.foreground: AppTheme.appBarForeground
    implicitHeight: 56

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 12
        Label {
            objectName: "titleBarTitle"
            Layout.fillWidth: true
            text: bar.title
            font: AppTheme.titleLarge
            color: AppTheme.appBarForeground
            elide: Text.ElideRight
        }
        Label {
            objectName: "titleBarClock"
            visible: bar.clockText !== ""
            // Left to right in Arabic too, so the date and the time keep their order.
            text: BidiText.ltr(bar.clockText)
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
            color: AppTheme.appBarForeground
        }
    }
}
