import QtQuick
import Tallyvane

// The style's elevation effect (a control's `layer.effect`) under the software renderer, which
// draws no shader effects: there the style's own effect would leave the control's background
// undrawn. The control is drawn as it is, over a shadow of plain translucent rounded rectangles
// (each a little larger than the last, so they fade out like the soft one the hardware path draws).
// Put in place by PlainElevation::install.
Item {
    id: effect
    // What the style's effect is given (QtQuick.Controls.Material.impl's ElevationEffect).
    property var source
    property int elevation: 0
    property bool fullWidth: false
    property bool fullHeight: false
    readonly property Item sourceItem: source ? source.sourceItem : null
    // The style's backgrounds are rectangles; their corners are the shadow's.
    readonly property real radius: {
        const background = sourceItem as Rectangle
        return background ? background.radius : 0
    }

    // A key shadow under the control and a fainter, wider one all round, each as a few steps of
    // growing rectangles: offset and size grow with the elevation.
    readonly property var layers: {
        const e = elevation
        const out = []
        if (e <= 0)
            return out
        const shadows = [{ offset: Math.round(0.35 * e + 0.5), blur: 0.9 * e + 2, alpha: 0.12 },
                         { offset: Math.round(e / 6), blur: 1.8 * e + 3, alpha: 0.06 }]
        for (const shadow of shadows) {
            const steps = Math.max(2, Math.min(6, Math.ceil(shadow.blur / 2)))
            for (let step = 1; step <= steps; ++step) {
                const grow = shadow.blur / 2 * step / steps
                const growX = fullWidth ? 0 : grow
                const growY = fullHeight ? 0 : grow
                out.push({ x: -growX, y: shadow.offset - growY, width: width + 2 * growX,
                           height: height + 2 * growY, radius: radius + grow,
                           opacity: shadow.alpha / steps / AppTheme.barShadow.a })
            }
        }
        return out
    }

    Repeater {
        model: effect.layers
        Rectangle {
            required property var modelData
            x: modelData.x
            y: modelData.y
            width: modelData.width
            height: modelData.height
            radius: modelData.radius
            color: AppTheme.barShadow
            opacity: modelData.opacity
        }
    }
    // The control itself, drawn again beside its hidden layer.
    ShaderEffectSource {
        anchors.fill: parent
        sourceItem: effect.sourceItem
    }
}
