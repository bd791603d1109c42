import QtQuick

// A Material icon by its name, drawn from the bundled icon font.
Text {
    textFormat: Text.PlainText
    property string name: ""
    property int size: 24

    text: name
    font.family: "Material Icons"
    font.pixelSize: size
    renderType: Text.QtRendering
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
