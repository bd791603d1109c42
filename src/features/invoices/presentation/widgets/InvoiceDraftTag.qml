import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// The "Draft" corner tag: top right corner rounded by 12, bottom left by 6, the other two
// square, with a soft shadow one to the left and one down.
Item {
    id: tag
    readonly property color fill: AppTheme.surfaceVariant
    readonly property color ink: AppTheme.onSurfaceVariant
    implicitWidth: row.implicitWidth + 32
    implicitHeight: row.implicitHeight + 12
    width: implicitWidth
    height: implicitHeight

    Canvas {
        id: shape
        // Room for the shadow's blur outside the tag.
        x: -6
        y: -2
        width: tag.width + 8
        height: tag.height + 8
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        Connections {
            target: tag
            function onFillChanged() { shape.requestPaint() }
        }
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const x0 = 6, y0 = 2, w = tag.width, h = tag.height
            ctx.save()
            ctx.shadowColor = AppTheme.tagShadow
            ctx.shadowBlur = 4
            ctx.shadowOffsetX = -1
            ctx.shadowOffsetY = 1
            ctx.fillStyle = tag.fill
            ctx.beginPath()
            ctx.moveTo(x0, y0)
            ctx.lineTo(x0 + w - 12, y0)
            ctx.arcTo(x0 + w, y0, x0 + w, y0 + 12, 12)
            ctx.lineTo(x0 + w, y0 + h)
            ctx.lineTo(x0 + 6, y0 + h)
            ctx.arcTo(x0, y0 + h, x0, y0 + h - 6, 6)
            ctx.closePath()
            ctx.fill()
            ctx.restore()
        }
    }

    RowLayout {
        id: row
        anchors.centerIn: parent
        spacing: 4
        AppIcon { name: "edit_note"; size: 14; color: tag.ink }
        Label {
            textFormat: Text.PlainText
            objectName: "draftTagLabel"
            text: qsTr("draft")
            font: AppTheme.bodySmallBold
            color: tag.ink
        }
    }
}
