import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// A failed load: "An error occurred", the error's text (plain) and a retry button; optionally a
// large error glyph above, and without the error's text where the screen does not show it.
ColumnLayout {
    id: view
    property string errorText: ""
    property bool showsErrorText: true
    property string glyph: ""
    // A retry under way: the view stays (on screens that keep it until the answer) and its
    // button waits.
    property bool busy: false
    signal retry()

    spacing: 12
    AppIcon {
        objectName: "errorGlyph"
        visible: view.glyph !== ""
        Layout.alignment: Qt.AlignHCenter
        name: view.glyph
        size: 64
        color: AppTheme.error
    }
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
        visible: view.showsErrorText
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
        enabled: !view.busy
        onClicked: view.retry()
    }
}
