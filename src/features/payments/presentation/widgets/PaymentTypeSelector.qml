pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// Two joined segments, exactly one selected: money received (down arrow) or issued (up arrow).
Rectangle {
    id: selector
    property string value: "received"
    signal chosen(string value)

    implicitHeight: 48
    radius: 24
    color: "transparent"
    border.width: 1
    border.color: AppTheme.outline

    RowLayout {
        anchors.fill: parent
        anchors.margins: 1
        spacing: 0
        Repeater {
            model: [
                { value: "received", icon: "arrow_downward", label: "payment_received" },
                { value: "issued", icon: "arrow_upward", label: "payment_issued" }
            ]
            delegate: AbstractButton {
                id: segment
                required property var modelData
                required property int index
                readonly property bool selected: selector.value === modelData.value
                objectName: "segment_" + modelData.value
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                checkable: true
                checked: selected
                text: qsTr(modelData.label)
                Accessible.name: text
                Accessible.role: Accessible.RadioButton
                onClicked: selector.chosen(modelData.value)
                background: Rectangle {
                    radius: 23
                    color: segment.selected ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.16)
                                            : (segment.hovered ? AppTheme.hoverOverlay : "transparent")
                }
                contentItem: RowLayout {
                    spacing: 6
                    Item { Layout.fillWidth: true }
                    AppIcon {
                        visible: segment.selected
                        name: "check"
                        size: 18
                        color: AppTheme.primary
                    }
                    AppIcon {
                        name: segment.modelData.icon
                        size: 18
                        color: segment.selected ? AppTheme.primary : AppTheme.textPrimary
                    }
                    Label {
                        textFormat: Text.PlainText
                        Layout.maximumWidth: segment.width - 72
                        text: segment.text
                        font: AppTheme.titleSmall
                        color: segment.selected ? AppTheme.primary : AppTheme.textPrimary
                        elide: Text.ElideRight
                    }
                    Item { Layout.fillWidth: true }
                }
            }
        }
    }
}
