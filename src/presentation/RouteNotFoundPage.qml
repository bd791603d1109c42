import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// The page for locations that match no route.
Page {
    id: page
    property var routeParams: ({})
    title: "Error"

    // The texts of this page are fixed English.
    background: Rectangle { color: AppTheme.background }
    header: AppTitleBar { title: "Error" }

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 16
        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "error"
            size: 64
            color: AppTheme.alert
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: page.routeParams.message ? page.routeParams.message + ": " + page.routeParams.path
                                           : "Route not found: " + (page.routeParams.path || "")
            // The path may come from outside the program (a link): shown as it is, never as markup.
            textFormat: Text.PlainText
            color: AppTheme.textPrimary
            font: AppTheme.bodyLarge
        }
        AppButton {
            Layout.alignment: Qt.AlignHCenter
            text: "Go to Home"
            onClicked: App.router.go("/splash")
        }
    }
}
