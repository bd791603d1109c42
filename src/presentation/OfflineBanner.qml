import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// A slim strip above a list whose rows are those kept on this computer because the back end
// could not be reached: it says when they were loaded and offers to load again. It folds away
// (height 0) once a load succeeds.
Rectangle {
    id: banner
    objectName: "offlineBanner"
    required property ListScreenState listState
    readonly property bool shown: banner.listState.offline
                                  && banner.listState.phase !== ScreenState.Loading
                                  && banner.listState.phase !== ScreenState.Error
    visible: shown
    implicitHeight: shown ? row.implicitHeight + 8 : 0
    height: implicitHeight
    color: AppTheme.surfaceVariant

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        spacing: 8
        AppIcon {
            name: "cloud_off"
            color: AppTheme.warning
            size: 18
        }
        Label {
            objectName: "offlineBannerText"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            // The day and the time keep their order in Arabic too.
            text: qsTr("offline_banner").replace("{time}", BidiText.ltr(banner.listState.keptAtText))
            Accessible.name: qsTr("offline_banner").replace("{time}", banner.listState.keptAtText)
            color: AppTheme.onSurfaceVariant
            font: AppTheme.bodyMedium
            elide: Text.ElideRight
        }
        IconButton {
            objectName: "offlineRetryButton"
            outlined: true
            iconName: "refresh"
            text: qsTr("retry")
            enabled: !banner.listState.busy
            onClicked: banner.listState.reload()
        }
    }
}
