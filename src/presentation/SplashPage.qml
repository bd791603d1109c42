import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Qt5Compat.GraphicalEffects
import Tallyvane

// Shown at start while the stored token is read.
Page {
    id: splash
    property var routeParams: ({})

    background: Rectangle { color: AppTheme.primary }

    SplashController { id: controller }
    Component.onCompleted: controller.checkAuth()

    Column {
        anchors.centerIn: parent
        spacing: 16

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 150
            height: 150

            DropShadow {
                anchors.fill: logoTile
                source: logoTile
                verticalOffset: 10
                radius: 20
                samples: 41
                color: AppTheme.logoShadow
            }
            Rectangle {
                id: logoTile
                anchors.fill: parent
                radius: 24
                color: AppTheme.onSplash
                Image {
                    anchors.fill: parent
                    anchors.margins: 20
                    source: "qrc:/assets/images/tallyvane_logo.png"
                    fillMode: Image.PreserveAspectFit
                    smooth: true
                    mipmap: true
                    Accessible.name: "Tallyvane"
                }
            }
        }
        Label {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Tallyvane"
            color: AppTheme.onSplash
            font: AppTheme.displayLarge
        }
        Label {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: "محاسب تاليفين"
            color: AppTheme.onSplashSecondary
            font.family: AppTheme.fontFamily
            font.pixelSize: 24
        }
        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: true
            Material.accent: AppTheme.onSplash
        }
    }
}
