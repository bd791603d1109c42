import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// A button with a Material glyph before its text; `outlined` for the light variant.
Button {
    id: button
    property string iconName: ""
    property bool outlined: false

    flat: outlined
    Accessible.name: text
    font: AppTheme.titleSmall
    Material.background: outlined ? "transparent" : AppTheme.buttonBackground
    Material.foreground: outlined ? AppTheme.primary : AppTheme.buttonForeground

    contentItem: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        AppIcon {
            objectName: "buttonGlyph"
            name: button.iconName
            size: 20
            color: button.Material.foreground
        }
        Label {
            textFormat: Text.PlainText
            objectName: "buttonLabel"
            text: button.text
            font: button.font
            color: button.Material.foreground
            elide: Text.ElideRight
        }
        Item { Layout.fillWidth: true }
    }
    background: Rectangle {
        implicitHeight: 44
        radius: 8
        color: button.outlined ? (button.down ? AppTheme.outlinedPressed : "transparent")
                               : (button.down ? AppTheme.buttonPressed : AppTheme.buttonBackground)
        border.width: button.outlined ? 1 : 0
        border.color: AppTheme.outline
    }
}
