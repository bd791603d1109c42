import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tallyvane

// The raised button of the theme: primary background, white text, rounded corners.
Button {
    id: button
    font: AppTheme.titleMedium
    leftPadding: 24
    rightPadding: 24
    topPadding: 14
    bottomPadding: 14
    implicitHeight: Math.max(48, implicitContentHeight + topPadding + bottomPadding)
    Material.elevation: 2
    Accessible.name: text

    contentItem: Label {
        textFormat: Text.PlainText
        text: button.text
        font: button.font
        color: AppTheme.buttonForeground
        opacity: button.enabled ? 1 : 0.6
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        implicitWidth: 64
        implicitHeight: 48
        radius: 12
        color: button.down ? AppTheme.buttonPressed : AppTheme.buttonBackground
        opacity: button.enabled ? 1 : 0.5
    }
}
