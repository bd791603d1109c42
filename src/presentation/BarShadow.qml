import QtQuick
import Tallyvane

// A bar's soft shadow: a strip along one edge of the bar, outside it, fading away from it. Drawn
// as a plain gradient, where the style's elevation would render the bar into an offscreen layer
// and draw its shadow with a shader of its own. Put it in the bar's background.
Rectangle {
    id: shadow
    // The bar's edge it lies along: Qt.BottomEdge, Qt.TopEdge, or Qt.RightEdge for the end side
    // of a rail (the left in right to left).
    property int edge: Qt.BottomEdge
    property real depth: 6
    readonly property bool vertical: edge === Qt.RightEdge
    // True when the dark side is at the gradient's end: above a bottom bar, and beside a rail
    // mirrored to the right of the window.
    readonly property bool darkAtEnd: edge === Qt.TopEdge || (vertical && LayoutMirroring.enabled)

    anchors.top: edge === Qt.BottomEdge ? parent.bottom : (vertical ? parent.top : undefined)
    anchors.bottom: edge === Qt.TopEdge ? parent.top : (vertical ? parent.bottom : undefined)
    anchors.left: vertical ? parent.right : parent.left
    anchors.right: vertical ? undefined : parent.right
    width: vertical ? depth : undefined
    height: vertical ? undefined : depth

    gradient: Gradient {
        orientation: shadow.vertical ? Gradient.Horizontal : Gradient.Vertical
        GradientStop { position: 0; color: shadow.darkAtEnd ? "transparent" : AppTheme.barShadow }
        GradientStop { position: 1; color: shadow.darkAtEnd ? AppTheme.barShadow : "transparent" }
    }
}
