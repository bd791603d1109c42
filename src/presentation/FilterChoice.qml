pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Tallyvane

// One choice among a list filter's values (status, type) as a compact drop-down. `choices` are
// the state's [{value, key}] (the key names the text); `value` is the state's choice and a pick
// reaches the state through `chosen(value)` only.
ComboBox {
    id: box
    required property var choices
    property string value: ""
    property string accessibleName: ""
    signal chosen(string value)

    model: box.choices.map(choice => ({ value: choice.value, text: qsTr(choice.key) }))
    textRole: "text"
    valueRole: "value"
    currentIndex: Math.max(0, box.choices.findIndex(choice => choice.value === box.value))
    Accessible.name: box.accessibleName + ": " + box.displayText
    implicitHeight: 36
    topInset: 0
    bottomInset: 0
    topPadding: 0
    bottomPadding: 0
    font: AppTheme.titleSmall
    onActivated: index => box.chosen(box.choices[index].value)

    contentItem: Label {
        leftPadding: 12
        rightPadding: box.indicator ? box.indicator.width : 0
        text: box.displayText
        textFormat: Text.PlainText
        font: box.font
        color: box.value !== "" ? AppTheme.primary : AppTheme.textPrimary
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignLeft
        elide: Text.ElideRight
    }
    delegate: ItemDelegate {
        id: entry
        required property var modelData
        required property int index
        width: ListView.view ? ListView.view.width : implicitWidth
        text: modelData.text
        Accessible.name: text
        highlighted: box.highlightedIndex === index
        contentItem: Label {
            text: entry.text
            textFormat: Text.PlainText
            font: AppTheme.bodyLarge
            color: AppTheme.textPrimary
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
            verticalAlignment: Text.AlignVCenter
        }
    }
    background: Rectangle {
        implicitWidth: 140
        radius: 18
        color: box.value !== "" ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.16)
                                : (box.hovered ? AppTheme.hoverOverlay : "transparent")
        border.width: box.activeFocus ? 2 : 1
        border.color: box.value !== "" || box.activeFocus ? AppTheme.primary : AppTheme.outline
    }
}
