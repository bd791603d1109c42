import QtQuick
import QtQuick.Controls
import Tallyvane

// A filled text field with rounded outlines: light grey fill, thin outline, a 2-wide primary one
// when focused and the error colour when `errorText` is set (shown under the field). A read-only
// field with a text keeps its name (the placeholder) in view as a caption at its top.
TextField {
    id: field
    property string errorText: ""
    readonly property bool captioned: readOnly && text !== "" && placeholderText !== ""

    font: AppTheme.bodyLarge
    color: AppTheme.textPrimary
    placeholderTextColor: AppTheme.textSecondary
    padding: 16
    topPadding: captioned ? 24 : 16
    bottomPadding: (captioned ? 8 : 16) + (errorText ? errorLabel.implicitHeight + 4 : 0)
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
            objectName: field.objectName ? field.objectName + "Caption" : ""
            visible: field.captioned
            // Over the text, clear of the field's symbols: the paddings are physical already.
            x: field.leftPadding
            width: Math.max(0, field.width - field.leftPadding - field.rightPadding)
            y: 4
            text: field.placeholderText
            textFormat: Text.PlainText
            color: AppTheme.textSecondary
            font: AppTheme.bodySmall
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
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
