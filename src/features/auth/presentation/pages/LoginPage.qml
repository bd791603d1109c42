import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// The sign-in screen: header picture, the failure sentence, the two fields checked only when
// the button is pressed, remember-me, forgot-password and the sign-in button.
Page {
    id: page
    property var routeParams: ({})
    property bool obscurePassword: true
    property bool rememberMe: false

    background: Rectangle { color: AppTheme.background }

    Auth { id: auth }
    Component.onCompleted: auth.reset()

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(scroller.width - 48, 480)
            x: (scroller.width - width) / 2
            y: Math.max(24, (scroller.height - implicitHeight) / 2)
            spacing: 0

            // 1. Header picture, or the wallet tile when there is none or it fails to load.
            Item {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: headerImage.showPicture ? Math.min(column.width, headerImage.implicitWidth) : 100
                Layout.preferredHeight: headerImage.showPicture
                                        ? Layout.preferredWidth * headerImage.implicitHeight / Math.max(1, headerImage.implicitWidth)
                                        : 100
                Image {
                    id: headerImage
                    objectName: "loginHeaderImage"
                    readonly property bool showPicture: status === Image.Ready
                    anchors.fill: parent
                    source: auth.headerImageUrl
                    fillMode: Image.PreserveAspectFit
                    visible: false
                    asynchronous: true
                }
                Loader {
                    anchors.fill: parent
                    active: headerImage.showPicture
                    Component.onCompleted: setSource("LoginHeaderMask.qml", { picture: headerImage })
                }
                Rectangle {
                    objectName: "loginHeaderFallback"
                    anchors.fill: parent
                    visible: !headerImage.showPicture
                    radius: 20
                    color: AppTheme.primary
                    AppIcon {
                        anchors.centerIn: parent
                        name: "account_balance_wallet"
                        size: 56
                        color: AppTheme.onPrimary
                    }
                }
            }

            // 2. The failure sentence, while the last sign-in failed.
            Label {
                textFormat: Text.PlainText
                objectName: "loginErrorText"
                Layout.fillWidth: true
                Layout.topMargin: 16
                visible: auth.state === Auth.Error
                text: auth.errorMessage
                color: AppTheme.error
                font: AppTheme.bodyMedium
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }

            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                Layout.topMargin: 24
                text: qsTr("app_name")
                font: AppTheme.displaySmall
                color: AppTheme.textPrimary
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: qsTr("login")
                font: AppTheme.bodyLarge
                color: AppTheme.textSecondary
                horizontalAlignment: Text.AlignHCenter
            }

            IconTextField {
                id: usernameField
                objectName: "usernameField"
                Layout.fillWidth: true
                Layout.topMargin: 32
                placeholderText: qsTr("username")
                leadingIcon: "person"
                errorText: auth.usernameInvalid ? qsTr("field_required") : ""
                inputMethodHints: Qt.ImhNoAutoUppercase
            }
            IconTextField {
                id: passwordField
                objectName: "passwordField"
                Layout.fillWidth: true
                Layout.topMargin: 16
                placeholderText: qsTr("password")
                leadingIcon: "lock"
                echoMode: page.obscurePassword ? TextInput.Password : TextInput.Normal
                secretText: true
                trailingIcon: page.obscurePassword ? "visibility_off" : "visibility"
                trailingName: (page.obscurePassword ? qsTr("show_text") : qsTr("hide_text")) + " " + qsTr("password")
                errorText: auth.passwordInvalid ? qsTr("field_required") : ""
                onTrailingClicked: page.obscurePassword = !page.obscurePassword
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 8
                CheckBox {
                    objectName: "rememberMe"
                    text: qsTr("remember_me")
                    checked: page.rememberMe
                    onToggled: page.rememberMe = checked
                    leftPadding: 0
                }
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "forgotPassword"
                    flat: true
                    text: qsTr("forgot_password")
                    Material.foreground: AppTheme.primary
                    onClicked: App.router.push("/forgot-password")
                }
            }

            AppButton {
                id: loginButton
                objectName: "loginButton"
                Layout.fillWidth: true
                Layout.topMargin: 24
                Layout.preferredHeight: 50
                implicitHeight: 50
                topPadding: 0
                bottomPadding: 0
                topInset: 0
                bottomInset: 0
                enabled: !auth.busy
                text: qsTr("login")
                font: AppTheme.titleLarge
                contentItem: Item {
                    Label {
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        visible: !auth.busy
                        text: loginButton.text
                        font: loginButton.font
                        color: AppTheme.buttonForeground
                    }
                    BusyIndicator {
                        objectName: "loginBusy"
                        anchors.centerIn: parent
                        visible: auth.busy
                        running: auth.busy
                        width: 20
                        height: 20
                        padding: 0
                        Material.accent: AppTheme.buttonForeground
                    }
                }
                onClicked: auth.submit(usernameField.text, passwordField.text)
            }

            // The back end, when it is not the build's own (chosen with --server or TALLYVANE_SERVER).
            Label {
                objectName: "serverHost"
                Layout.fillWidth: true
                Layout.topMargin: 16
                visible: auth.serverHost !== ""
                text: auth.serverHost
                textFormat: Text.PlainText
                font: AppTheme.bodySmall
                color: AppTheme.textSecondary
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideMiddle
                Accessible.name: text
            }
        }
    }
}
