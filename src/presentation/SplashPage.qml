import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tallyvane

// Shown at start while the stored token is read; says so when the start had to stop.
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

            // A soft shadow under the tile from plain rectangles: no shader is built before the
            // first frame.
            Repeater {
                model: 5
                delegate: Rectangle {
                    required property int index
                    readonly property real spread: (index + 1) * 4
                    x: -spread
                    y: 10 - spread
                    width: 150 + 2 * spread
                    height: 150 + 2 * spread
                    radius: 24 + spread
                    color: AppTheme.logoShadow
                    opacity: 0.4 / (index + 1)
                }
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
                    // Decoded at twice the size shown, not at the file's 512 pixels.
                    sourceSize.width: 220
                    sourceSize.height: 220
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
            running: !App.startBlocked
            visible: running
            Material.accent: AppTheme.onSplash
        }
        Label {
            objectName: "startBlockedMessage"
            visible: App.startBlocked
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(splash.width - 48, 480)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: qsTr("keyring_start_blocked")
            color: AppTheme.onSplash
            font: AppTheme.bodyLarge
        }
        AppButton {
            id: startRetry
            objectName: "startRetryButton"
            visible: App.startBlocked
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("retry")
            // No shader on the start path.
            Material.elevation: 0
            // The light theme's button fill is the splash colour itself: the outline shows it.
            background: Rectangle {
                implicitWidth: 64
                implicitHeight: 48
                radius: 12
                color: startRetry.down ? AppTheme.buttonPressed : AppTheme.buttonBackground
                border.color: AppTheme.onSplash
                border.width: 1
            }
            onClicked: App.retryStart()
        }
    }
}
