pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// The sales as bars (per hour of one day, or per day) and the payments received as a line over
// them, drawn with plain items so every renderer draws the same. The first bucket stands at the
// start of the reading direction (the window mirrors the list right to left); a long period
// scrolls sideways. Each bar is an item of its own for assistive technology, named with its
// label and both values.
ColumnLayout {
    id: chart
    // The buckets as ReportsState gives them: label, sales, received, salesText, receivedText.
    property var buckets: []
    property real maxValue: 0
    readonly property string currency: qsTr("currency")

    spacing: 8

    // The legend: what the bars and the line are.
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Rectangle { implicitWidth: 12; implicitHeight: 12; radius: 2; color: AppTheme.primary }
        Label {
            text: qsTr("sales")
            textFormat: Text.PlainText
            font: AppTheme.bodySmall
            color: AppTheme.textSecondary
        }
        Item { implicitWidth: 12 }
        Rectangle { implicitWidth: 16; implicitHeight: 3; radius: 1; color: AppTheme.success }
        Label {
            text: qsTr("payment_received")
            textFormat: Text.PlainText
            font: AppTheme.bodySmall
            color: AppTheme.textSecondary
        }
        Item { Layout.fillWidth: true }
        Label {
            objectName: "chartMax"
            visible: chart.maxValue > 0
            text: BidiText.ltr(chart.maxValue.toFixed(2))
            textFormat: Text.PlainText
            Accessible.name: BidiText.plain(text)
            font: AppTheme.bodySmall
            color: AppTheme.muted
            Accessible.ignored: true
        }
    }

    ListView {
        id: bars
        objectName: "chartBars"
        Layout.fillWidth: true
        Layout.preferredHeight: 180
        orientation: ListView.Horizontal
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentWidth > width
        model: chart.buckets
        // Every bucket at least 14 px wide; fewer share the width.
        readonly property real slot: Math.max(14, width / Math.max(1, count))
        readonly property real labelHeight: 18
        readonly property real plotHeight: height - labelHeight - 8
        // Bucket labels only as often as they fit.
        readonly property int labelEvery: Math.max(1, Math.ceil(44 / slot))
        Accessible.role: Accessible.Chart
        Accessible.name: chart.buckets.length === 24 ? qsTr("sales_per_hour") : qsTr("sales_per_day")
        ScrollBar.horizontal: ScrollBar { policy: bars.interactive ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

        // The plot's base line.
        Rectangle {
            parent: bars
            y: bars.plotHeight
            width: bars.width
            height: 1
            color: AppTheme.divider
        }

        delegate: Item {
            id: bucket
            required property var modelData
            required property int index
            objectName: "chartBar_" + index
            width: bars.slot
            height: bars.height

            readonly property real salesHeight: chart.maxValue > 0 ? bars.plotHeight * modelData.sales / chart.maxValue : 0
            readonly property real receivedY: bars.plotHeight - (chart.maxValue > 0 ? bars.plotHeight * modelData.received / chart.maxValue : 0)
            readonly property var next: index + 1 < chart.buckets.length ? chart.buckets[index + 1] : null
            readonly property real nextY: next ? bars.plotHeight - (chart.maxValue > 0 ? bars.plotHeight * next.received / chart.maxValue : 0) : 0
            // The next bucket lies a slot further in the reading direction.
            readonly property real step: bars.effectiveLayoutDirection === Qt.RightToLeft ? -bars.slot : bars.slot

            Accessible.role: Accessible.ListItem
            Accessible.name: BidiText.plain(modelData.label + ": " + qsTr("sales") + " " + modelData.salesText + " "
                                            + chart.currency + ", " + qsTr("payment_received") + " "
                                            + modelData.receivedText + " " + chart.currency)

            Rectangle {
                objectName: "salesBar"
                anchors.horizontalCenter: parent.horizontalCenter
                y: bars.plotHeight - height
                width: Math.min(40, Math.max(4, bars.slot * 0.6))
                height: bucket.salesHeight
                radius: 2
                color: AppTheme.primary
            }
            // The line of payments received: from this bucket's point to the next one's.
            Rectangle {
                visible: bucket.next !== null
                x: bucket.width / 2
                y: bucket.receivedY - 1
                width: Math.sqrt(bucket.step * bucket.step + (bucket.nextY - bucket.receivedY) * (bucket.nextY - bucket.receivedY))
                height: 2
                transformOrigin: Item.Left
                rotation: Math.atan2(bucket.nextY - bucket.receivedY, bucket.step) * 180 / Math.PI
                antialiasing: true
                color: AppTheme.success
            }
            Rectangle {
                x: bucket.width / 2 - 3
                y: bucket.receivedY - 3
                width: 6
                height: 6
                radius: 3
                visible: bucket.modelData.received > 0
                color: AppTheme.success
            }
            Label {
                visible: bucket.index % bars.labelEvery === 0
                anchors.horizontalCenter: parent.horizontalCenter
                y: bars.plotHeight + 4
                text: BidiText.ltr(bucket.modelData.label)
                textFormat: Text.PlainText
                Accessible.name: BidiText.plain(text)
                font: AppTheme.bodySmall
                color: AppTheme.muted
                Accessible.ignored: true
            }
        }
    }
}
