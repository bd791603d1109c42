import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// Stands in for a screen that is not part of this build yet.
Page {
    property var routeParams: ({})
    background: Rectangle { color: AppTheme.background }

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 12
        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "construction"
            size: 48
            color: AppTheme.textSecondary
        }
        Label {
            textFormat: Text.PlainText
            Layout.alignment: Qt.AlignHCenter
            objectName: "placeholderLocation"
            text: App.router.location
            color: AppTheme.textSecondary
            font: AppTheme.bodyLarge
        }
        Button {
            Layout.alignment: Qt.AlignHCenter
            visible: App.router.canPop
            objectName: "placeholderBack"
            text: qsTr("back")
            Accessible.name: text
            onClicked: App.router.pop()
        }
    }
}
