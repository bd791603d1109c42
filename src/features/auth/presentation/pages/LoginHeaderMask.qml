import QtQuick
import Qt5Compat.GraphicalEffects

// The sign-in screen's header picture drawn with rounded corners. The sign-in screen loads this
// only once a configured picture has arrived, so a start without one loads no graphical effects.
// The software renderer draws no shader effects: there a canvas clips the picture instead.
Item {
    id: rounded
    required property Image picture
    readonly property int cornerRadius: 12

    Loader {
        anchors.fill: parent
        sourceComponent: GraphicsInfo.api === GraphicsInfo.Software ? clipped : masked
    }

    Component {
        id: masked
        Item {
            Rectangle {
                id: mask
                anchors.fill: parent
                radius: rounded.cornerRadius // qmllint disable unqualified
                visible: false
            }
            OpacityMask {
                anchors.fill: parent
                source: rounded.picture // qmllint disable unqualified
                maskSource: mask
            }
        }
    }
    Component {
        id: clipped
        Canvas {
            onWidthChanged: requestPaint()
            onHeightChanged: requestPaint()
            onPaint: {
                const context = getContext("2d")
                context.reset()
                context.beginPath()
                const corner = rounded.cornerRadius // qmllint disable unqualified
                context.roundedRect(0, 0, width, height, corner, corner)
                context.clip()
                context.drawImage(rounded.picture, 0, 0, width, height) // qmllint disable unqualified
            }
        }
    }
}
