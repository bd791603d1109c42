import QtQuick
import QtQuick.Controls
import Tallyvane

// The themed text field with a symbol at its start and, optionally, a button at its end (the
// show/hide toggle of password fields). Both sides follow the text direction.
AppTextField {
    id: field
    property string leadingIcon: ""
    property string trailingIcon: ""
    property string trailingName: ""
    // A field holding a secret: assistive technology gets the masked text only (see
    // SecretFieldAccessible) and the password state.
    property bool secretText: false
    signal trailingClicked()

    Accessible.passwordEdit: secretText

    readonly property int startInset: leadingIcon ? 48 : 16
    readonly property int endInset: trailingIcon ? 52 : 16
    leftPadding: AppLocalizations.isRTL ? endInset : startInset
    rightPadding: AppLocalizations.isRTL ? startInset : endInset

    AppIcon {
        visible: field.leadingIcon !== ""
        anchors.left: parent.left
        anchors.leftMargin: 14
        y: (56 - height) / 2
        name: field.leadingIcon
        size: 22
        color: field.activeFocus ? AppTheme.primary : AppTheme.textSecondary
    }
    ToolButton {
        objectName: field.objectName ? field.objectName + "Toggle" : ""
        visible: field.trailingIcon !== ""
        anchors.right: parent.right
        anchors.rightMargin: 4
        y: (56 - height) / 2
        focusPolicy: Qt.NoFocus
        Accessible.name: field.trailingName
        ToolTip.visible: hovered && field.trailingName !== ""
        ToolTip.text: field.trailingName
        contentItem: AppIcon {
            name: field.trailingIcon
            size: 22
            color: AppTheme.textSecondary
        }
        onClicked: field.trailingClicked()
    }
}
