import QtQuick
import QtQuick.Controls
import Tallyvane

// A coloured status badge; the label is shown as given (the caller localizes or formats it).
Rectangle {
    id: chip
    required property string label
    required property int type // StatusChipType.Success, Error, Warning, Info, Neutral
    property real fontSize: 0   // 0: the body-medium size of the theme

    // The pair follows every change of look through the look's surface colour (a read whose
    // value is unused would be dropped by the compiled binding).
    readonly property color lookSurface: AppTheme.surface
    readonly property var colors: lookSurface.valid ? AppTheme.chipColors(type) : AppTheme.chipColors(type)

    implicitWidth: text.implicitWidth + 32
    implicitHeight: text.implicitHeight + 12
    radius: 12
    color: colors.background
    Accessible.role: Accessible.StaticText
    Accessible.name: BidiText.plain(label)

    Label {
        textFormat: Text.PlainText
        id: text
        objectName: "statusChipLabel"
        Accessible.name: BidiText.plain(chip.label)
        anchors.centerIn: parent
        text: chip.label
        font.family: AppTheme.bodyMedium.family
        font.pixelSize: chip.fontSize > 0 ? chip.fontSize : AppTheme.bodyMedium.pixelSize
        font.weight: Font.Bold
        color: chip.colors.foreground
    }
}
