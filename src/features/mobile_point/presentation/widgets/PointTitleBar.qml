import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// The sales point's title bar: an optional back button and the title at the start, the time of
// the last redraw and (on the tabs) the connection's state and the main menu at the end.
ToolBar {
    id: bar
    property string title: ""
    property string clockText: ""
    property bool showBack: false
    // The main screen's menu at the very end (the tabs' bars only).
    property bool showMainMenu: false
    signal back()

    Material.background: AppTheme.appBarBackground
    Material.foreground: AppTheme.appBarForeground
    implicitHeight: 56
    // The style's elevation 4, drawn without an offscreen layer.
    Material.elevation: 0
    background: Rectangle {
        color: bar.Material.toolBarColor
        BarShadow {}
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 12
        // The back button and the main menu are made only on the bars that show them.
        Loader {
            active: bar.showBack
            visible: active
            Layout.leftMargin: -8
            Layout.rightMargin: -8
            sourceComponent: ToolButton {
                objectName: "backButton"
                Accessible.name: qsTr("back")
                ToolTip.visible: hovered
                ToolTip.text: qsTr("back")
                // The arrow points to the start side.
                contentItem: AppIcon {
                    name: AppLocalizations.isRTL ? "arrow_forward" : "arrow_back"
                    color: AppTheme.appBarForeground
                }
                onClicked: bar.back() // qmllint disable unqualified
            }
        }
        Label {
            textFormat: Text.PlainText
            objectName: "titleBarTitle"
            Layout.fillWidth: true
            text: bar.title
            font: AppTheme.titleLarge
            color: AppTheme.appBarForeground
            elide: Text.ElideRight
        }
        Label {
            textFormat: Text.PlainText
            objectName: "titleBarClock"
            visible: bar.clockText !== ""
            // Left to right in Arabic too, so the date and the time keep their order.
            Accessible.name: BidiText.plain(text)
            text: BidiText.ltr(bar.clockText)
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
            color: AppTheme.appBarForeground
        }
        // The tabs' bars show the state of the connection before the menu.
        Loader {
            active: bar.showMainMenu
            visible: active
            sourceComponent: ConnectionChip {}
        }
        Loader {
            active: bar.showMainMenu
            visible: active
            Layout.rightMargin: -8
            sourceComponent: MainOverflowMenu {}
        }
    }
}
