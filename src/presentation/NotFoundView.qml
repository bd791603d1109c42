import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// A details screen whose record did not load: a red error glyph, what was not found, the
// error's text (plain) and a retry button. Without a title the error's text stands alone, in the
// title's size and the error colour.
ColumnLayout {
    id: view
    property string title: ""
    property string errorText: ""
    signal retry()

    spacing: 12
    AppIcon {
        Layout.alignment: Qt.AlignHCenter
        name: "error_outline"
        size: 64
        color: AppTheme.error
    }
    Label {
        objectName: "notFoundTitle"
        visible: view.title !== ""
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: 480
        text: view.title
        textFormat: Text.PlainText
        font: AppTheme.bodyLarge
        color: AppTheme.textPrimary
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
    Label {
        objectName: "notFoundError"
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: 480
        visible: view.errorText !== ""
        text: view.errorText
        textFormat: Text.PlainText
        font: view.title === "" ? AppTheme.bodyLarge : AppTheme.bodySmall
        color: view.title === "" ? AppTheme.error : AppTheme.textSecondary
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        maximumLineCount: 4
        elide: Text.ElideRight
    }
    IconButton {
        objectName: "retryButton"
        Layout.alignment: Qt.AlignHCenter
        iconName: "refresh"
        text: qsTr("retry")
        onClicked: view.retry()
    }
}
