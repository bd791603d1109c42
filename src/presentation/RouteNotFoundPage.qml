import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// The page for locations that match no route.
Page {
    property var routeParams: ({})
    title: "Error"

    header: ToolBar {
        Material.background: AppTheme.primary
        Label {
            anchors.centerIn: parent
            text: "Error"
            color: AppTheme.onPrimary
            font.pixelSize: 20
            font.bold: true
        }
    }

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 16
        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "error"
            size: 64
            color: "red"
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: routeParams.message ? routeParams.message + ": " + routeParams.path
                                      : "Route not found: " + (routeParams.path || "")
            color: AppTheme.textPrimary
        }
        Button {
            Layout.alignment: Qt.AlignHCenter
            text: "Go to Home"
            highlighted: true
            onClicked: App.router.go("/splash")
        }
    }
}
