import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// The end of a paged list: a small busy row while the next page is on its way; after a failed
// page, the error's text (plain) and a retry button that asks for that page again; after a walk
// stopped at its cap, a note that more records exist than are shown.
// Collapses to nothing when none applies.
Item {
    id: footer
    required property ListScreenState listState
    readonly property bool failed: footer.listState.moreError.length > 0
    readonly property bool capped: !footer.failed && !footer.listState.loadingMore && footer.listState.capped
    readonly property bool shown: footer.failed || footer.listState.loadingMore || footer.capped

    implicitHeight: shown ? column.implicitHeight + 24 : 0
    visible: shown

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 8

        RowLayout {
            id: loadingRow
            objectName: "moreLoadingRow"
            visible: !footer.failed && footer.listState.loadingMore
            Layout.alignment: Qt.AlignHCenter
            spacing: 8
            BusyIndicator {
                objectName: "moreIndicator"
                Layout.preferredWidth: 28
                Layout.preferredHeight: 28
                running: loadingRow.visible
            }
            Label {
                textFormat: Text.PlainText
                text: qsTr("list_loading_more")
                font: AppTheme.bodySmall
                color: AppTheme.textSecondary
            }
        }

        Label {
            objectName: "moreNotShownText"
            visible: footer.capped
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 560
            textFormat: Text.PlainText
            text: qsTr("list_more_not_shown")
            font: AppTheme.bodySmall
            color: AppTheme.textSecondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        RowLayout {
            visible: footer.failed
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 560
            spacing: 8
            AppIcon {
                name: "error_outline"
                size: 20
                color: AppTheme.error
            }
            Label {
                textFormat: Text.PlainText
                objectName: "moreErrorTitle"
                Layout.maximumWidth: 520
                text: qsTr("list_more_failed")
                font: AppTheme.bodyMediumBold
                color: AppTheme.error
                wrapMode: Text.Wrap
            }
        }
        Label {
            objectName: "moreErrorText"
            visible: footer.failed
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 560
            Layout.fillWidth: true
            text: footer.listState.moreError
            textFormat: Text.PlainText
            font: AppTheme.bodySmall
            color: AppTheme.textSecondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        IconButton {
            objectName: "moreRetryButton"
            visible: footer.failed
            Layout.alignment: Qt.AlignHCenter
            outlined: true
            iconName: "refresh"
            text: qsTr("retry")
            onClicked: footer.listState.retryMore()
        }
    }
}
