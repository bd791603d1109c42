import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

ApplicationWindow {
    width: 1100
    height: 760
    visible: true
    title: "Floor window"
}
