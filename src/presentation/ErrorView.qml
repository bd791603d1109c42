import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// A failed load: "An error occurred", the error's text (plain) and a retry button.
ColumnLayout {
    id: view
    property string errorText: ""
    signal retry()

    spacing: 12
    Label {
        textFormat: Text.PlainText
        objectName: "errorTitle"
        Layout.alignment: Qt.AlignHCenter
        text: qsTr("error_occurred")
        font: AppTheme.titleMedium
        color: AppTheme.error
    }
    Label {
        objectName: "errorText"
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: 480
        text: view.errorText
        textFormat: Text.PlainText
        font: AppTheme.bodySmall
        color: AppTheme.textSecondary
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        maximumLineCount: 3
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
