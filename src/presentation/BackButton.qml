import QtQuick
import QtQuick.Controls
import Tallyvane

// The title bar's back arrow (pointing to the start of the line in either direction); leaves
// the page at once. Hidden when nothing lies under the page.
ToolButton {
    objectName: "backButton"
    visible: App.router.canPop
    Accessible.name: qsTr("back")
    ToolTip.visible: hovered
    ToolTip.text: Accessible.name
    contentItem: AppIcon {
        name: AppLocalizations.isRTL ? "arrow_forward" : "arrow_back"
        color: AppTheme.appBarForeground
    }
    onClicked: App.router.pop()
}
