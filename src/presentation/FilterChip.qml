import QtQuick
import QtQuick.Controls
import Tallyvane

// A compact rounded button of a list's filter bar: filled with the primary tint while `selected`
// (a filter is on), outlined otherwise. `checkable` ones are toggles (Accessible.checked).
AbstractButton {
    id: chip
    property bool selected: false
    property string iconName: ""

    Accessible.name: text
    Accessible.role: checkable ? Accessible.CheckBox : Accessible.Button
    Accessible.checkable: checkable
    Accessible.checked: checkable && selected
    checked: selected
    focusPolicy: Qt.StrongFocus
    implicitHeight: 36
    implicitWidth: row.implicitWidth + 24
    onClicked: {
        // What the chip shows is the state's, not its own toggle.
        checked = Qt.binding(() => chip.selected)
    }

    background: Rectangle {
        radius: 18
        color: chip.selected ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.16)
                             : (chip.hovered ? AppTheme.hoverOverlay : "transparent")
        border.width: chip.activeFocus ? 2 : 1
        border.color: chip.selected || chip.activeFocus ? AppTheme.primary : AppTheme.outline
    }
    contentItem: Row {
        id: row
        spacing: 6
        leftPadding: 12
        rightPadding: 12
        AppIcon {
            visible: chip.iconName !== ""
            name: chip.iconName
            size: 18
            color: chipLabel.color
            anchors.verticalCenter: parent.verticalCenter
        }
        Label {
            id: chipLabel
            text: chip.text
            textFormat: Text.PlainText
            font: AppTheme.titleSmall
            color: chip.selected ? AppTheme.primary : AppTheme.textPrimary
            anchors.verticalCenter: parent.verticalCenter
            // Read as shown, without the marks that keep a day in order.
            Accessible.name: BidiText.plain(text)
        }
    }
}
