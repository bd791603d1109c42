import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// The search field of the lists: a search glyph at the start, a clear button at the end while
// the field holds text. `edited(text)` on every change, `cleared()` for the clear button.
TextField {
    id: field
    signal edited(string text)
    signal cleared()

    Accessible.name: placeholderText
    font: AppTheme.bodyLarge
    color: AppTheme.textPrimary
    placeholderTextColor: AppTheme.textSecondary
    // Paddings are physical: the glyph sits at the start, the clear button at the end.
    readonly property real startPadding: 48
    readonly property real endPadding: text.length > 0 ? 48 : 16
    leftPadding: AppLocalizations.isRTL ? endPadding : startPadding
    rightPadding: AppLocalizations.isRTL ? startPadding : endPadding
    topPadding: 14
    bottomPadding: 14
    onTextEdited: field.edited(text)

    background: Rectangle {
        implicitHeight: 52
        radius: 12
        color: AppTheme.inputFill
        border.width: field.activeFocus ? 2 : 1
        border.color: field.activeFocus ? AppTheme.inputFocusedBorder : AppTheme.inputBorder
    }

    AppIcon {
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        name: "search"
        size: 22
        color: AppTheme.textSecondary
    }
    ToolButton {
        objectName: "searchClearButton"
        visible: field.text.length > 0
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        Accessible.name: qsTr("clear")
        ToolTip.visible: hovered
        ToolTip.text: qsTr("clear")
        contentItem: AppIcon { name: "clear"; size: 22; color: AppTheme.textSecondary }
        onClicked: {
            field.clear()
            field.cleared()
        }
    }
}
