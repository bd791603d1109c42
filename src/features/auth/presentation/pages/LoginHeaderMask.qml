import QtQuick
import Qt5Compat.GraphicalEffects

// The sign-in screen's header picture drawn with rounded corners. The sign-in screen loads this
// only once a configured picture has arrived, so a start without one loads no graphical effects.
Item {
    id: rounded
    required property Item picture

    Rectangle {
        id: mask
        anchors.fill: parent
        radius: 12
        visible: false
    }
    OpacityMask {
        anchors.fill: parent
        source: rounded.picture
        maskSource: mask
    }
}
