import QtQuick
import QtQuick.Controls
import Tallyvane

// A filled text field with rounded outlines: light grey fill, thin outline, a 2-wide primary one
// when focused and the error colour when `errorText` is set (shown under the field).
TextField {
    id: field
    property string errorText: ""

    font: AppTheme.bodyLarge
    color: AppTheme.textPrimary
    placeholderTextColor: AppTheme.textSecondary
    padding: 16
    topPadding: 16
    bottomPadding: 16 + (errorText ? errorLabel.implicitHeight + 4 : 0)
    Accessible.name: placeholderText
    Accessible.description: errorText

    background: Item {
        implicitWidth: 200
        implicitHeight: 56
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: 56
            radius: 12
            color: AppTheme.inputFill
            border.width: field.errorText ? 1 : (field.activeFocus ? 2 : 1)
            border.color: field.errorText ? AppTheme.inputErrorBorder
                                          : (field.activeFocus ? AppTheme.inputFocusedBorder : AppTheme.inputBorder)
        }
        Label {
            textFormat: Text.PlainText
            id: errorLabel
            visible: field.errorText !== ""
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            leftPadding: 12
            rightPadding: 12
            text: field.errorText
            color: AppTheme.error
            font: AppTheme.bodySmall
            wrapMode: Text.Wrap
        }
    }
}
