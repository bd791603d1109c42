pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// The settings tab: the theme mode, the language, the change-password dialog, signing out, the
// sync state and the seller.
Page {
    id: page
    property var routeParams: ({})

    background: Rectangle { color: AppTheme.background }

    function modeName(mode) {
        return mode === AppTheme.Light ? qsTr("light") : mode === AppTheme.Dark ? qsTr("dark") : qsTr("system")
    }

    header: AppTitleBar {
        title: qsTr("settings")
        scrolledUnder: !scroller.atYBeginning
        actions: MainOverflowMenu {}
    }

    // One row of a card: a glyph, a title (and optional subtitle), and something at the end.
    component SettingsRow: ItemDelegate {
        id: row
        property string glyph: ""
        property color glyphColor: AppTheme.primary
        property color titleColor: AppTheme.textPrimary
        property int titleWeight: Font.Normal
        property string subtitle: ""
        property string trailingGlyph: ""
        property int trailingSize: 20
        Layout.fillWidth: true
        leftPadding: 8
        rightPadding: 8
        Accessible.name: text
        background: Rectangle {
            radius: 8
            color: row.down ? AppTheme.pressedOverlay : row.hovered ? AppTheme.hoverOverlay : "transparent"
        }
        contentItem: RowLayout {
            spacing: 16
            AppIcon { name: row.glyph; color: row.glyphColor; size: 24 }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                // Aligned to the reading direction, whatever the script of the text (a
                // language's own name may be written in the other direction).
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: row.text
                    color: row.titleColor
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 16
                    font.weight: row.titleWeight
                    elide: Text.ElideRight
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    visible: row.subtitle !== ""
                    horizontalAlignment: Text.AlignLeft
                    text: row.subtitle
                    color: AppTheme.textSecondary
                    font: AppTheme.bodyMedium
                }
            }
            AppIcon {
                visible: row.trailingGlyph !== ""
                name: row.trailingGlyph
                size: row.trailingSize
                color: AppTheme.textSecondary
                // Points along the reading direction.
                transform: Scale { xScale: AppLocalizations.isRTL ? -1 : 1; origin.x: 10 }
            }
        }
    }

    // A hidden password field with its own show/hide toggle.
    component PasswordField: IconTextField {
        property bool hidden: true
        Layout.fillWidth: true
        leadingIcon: "lock"
        echoMode: hidden ? TextInput.Password : TextInput.Normal
        secretText: true
        trailingIcon: hidden ? "visibility_off" : "visibility"
        trailingName: (hidden ? qsTr("show_text") : qsTr("hide_text")) + " " + placeholderText
        onTrailingClicked: hidden = !hidden
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: cards.implicitHeight + 2 * AppTheme.cardMarginH
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: cards
            x: AppTheme.cardMarginH
            y: AppTheme.cardMarginH
            width: scroller.width - 2 * AppTheme.cardMarginH
            spacing: 16

            AppCard {
                Layout.fillWidth: true
                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 8
                    Label { textFormat: Text.PlainText; objectName: "themeHeading"; text: qsTr("theme_mode"); font: AppTheme.titleMediumBold; color: AppTheme.textPrimary }
                    SettingsRow {
                        objectName: "themeModeRow"
                        glyph: "dark_mode"
                        text: qsTr("dark_theme")
                        subtitle: page.modeName(AppTheme.themeMode)
                        trailingGlyph: "chevron_right"
                        onClicked: themeSheet.openWith(AppTheme.themeMode)
                    }
                    SettingsRow {
                        objectName: "languageRow"
                        glyph: "language"
                        text: qsTr("language")
                        subtitle: AppLocalizations.nativeName(AppLocalizations.languageCode)
                        trailingGlyph: "chevron_right"
                        onClicked: languageSheet.openWith(AppLocalizations.languageCode)
                    }
                }
            }
            AppCard {
                Layout.fillWidth: true
                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 8
                    Label { textFormat: Text.PlainText; text: qsTr("security"); font: AppTheme.titleMediumBold; color: AppTheme.textPrimary }
                    SettingsRow {
                        objectName: "changePasswordRow"
                        glyph: "lock"
                        text: qsTr("change_password")
                        trailingGlyph: "arrow_forward_ios"
                        trailingSize: 16
                        onClicked: passwordDialog.openEmpty()
                    }
                }
            }
            AppCard {
                Layout.fillWidth: true
                SettingsRow {
                    objectName: "logoutRow"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    glyph: "logout"
                    glyphColor: AppTheme.error
                    titleColor: AppTheme.error
                    titleWeight: Font.DemiBold
                    text: qsTr("logout")
                    onClicked: logoutDialog.open()
                }
            }
            SyncStatusCard { Layout.fillWidth: true }
            // What the printed documents look like: their language and the till paper.
            AppCard {
                objectName: "documentsCard"
                Layout.fillWidth: true
                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 8
                    Label { textFormat: Text.PlainText; text: qsTr("documents_heading"); font: AppTheme.titleMediumBold; color: AppTheme.textPrimary }
                    SettingsRow {
                        objectName: "documentLanguageRow"
                        glyph: "translate"
                        text: qsTr("document_language")
                        subtitle: (AppLocalizations.revision,
                                   AppLocalizations.translate(documentLanguage.nameKey(documentLanguage.language)))
                        trailingGlyph: "chevron_right"
                        enabled: documentLanguage.loaded
                        onClicked: documentLanguageSheet.openWith(documentLanguage.language)
                    }
                    SettingsRow {
                        objectName: "receiptPaperRow"
                        glyph: "receipt"
                        text: qsTr("receipt_paper_width")
                        subtitle: (AppLocalizations.revision,
                                   AppLocalizations.translate(receiptPaper.nameKey(receiptPaper.choice)))
                        trailingGlyph: "chevron_right"
                        enabled: receiptPaper.loaded
                        onClicked: receiptPaperSheet.openWith(receiptPaper.choice)
                    }
                }
            }
            SellerCard {
                objectName: "sellerCard"
                Layout.fillWidth: true
            }
        }
    }

    // Theme mode picker: a sheet rising from the bottom.
    BottomSheet {
        id: themeSheet
        objectName: "themeModeSheet"
        property int modeWhenOpened: AppTheme.System
        function openWith(mode) {
            modeWhenOpened = mode
            open()
        }
        height: sheetColumn.implicitHeight + 32

        ColumnLayout {
            id: sheetColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 16
            spacing: 4
            Label {
                textFormat: Text.PlainText
                Layout.bottomMargin: 8
                text: qsTr("theme_mode")
                font: AppTheme.titleLarge
                color: AppTheme.textPrimary
            }
            Repeater {
                model: [
                    { mode: AppTheme.Light, glyph: "light_mode", key: "light" },
                    { mode: AppTheme.Dark, glyph: "dark_mode", key: "dark" },
                    { mode: AppTheme.System, glyph: "brightness_auto", key: "system" }
                ]
                delegate: SettingsRow {
                    required property var modelData
                    objectName: "themeMode_" + modelData.key
                    glyph: modelData.glyph
                    glyphColor: modelData.mode === themeSheet.modeWhenOpened ? AppTheme.primary : AppTheme.textSecondary
                    text: (AppLocalizations.revision, AppLocalizations.translate(modelData.key))
                    onClicked: {
                        AppTheme.setThemeMode(modelData.mode)
                        themeSheet.close()
                    }
                }
            }
        }
    }

    // Language picker: the same kind of sheet, each language under its own name.
    BottomSheet {
        id: languageSheet
        objectName: "languageSheet"
        property string languageWhenOpened: "ar"
        function openWith(code) {
            languageWhenOpened = code
            open()
        }
        height: languageColumn.implicitHeight + 32

        ColumnLayout {
            id: languageColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 16
            spacing: 4
            Label {
                textFormat: Text.PlainText
                Layout.bottomMargin: 8
                text: qsTr("language")
                font: AppTheme.titleLarge
                color: AppTheme.textPrimary
            }
            Repeater {
                model: AppLocalizations.languageCodes()
                delegate: SettingsRow {
                    required property string modelData
                    objectName: "language_" + modelData
                    glyph: modelData === languageSheet.languageWhenOpened ? "radio_button_checked" : "radio_button_unchecked"
                    glyphColor: modelData === languageSheet.languageWhenOpened ? AppTheme.primary : AppTheme.textSecondary
                    text: AppLocalizations.nativeName(modelData)
                    onClicked: {
                        AppLocalizations.chooseLanguage(modelData)
                        languageSheet.close()
                    }
                }
            }
        }
    }

    // The invoice document's language: a sheet like the interface language's.
    DocumentLanguageSetting { id: documentLanguage }

    BottomSheet {
        id: documentLanguageSheet
        objectName: "documentLanguageSheet"
        property string languageWhenOpened: "en"
        function openWith(code) {
            languageWhenOpened = code
            open()
        }
        height: documentLanguageColumn.implicitHeight + 32

        ColumnLayout {
            id: documentLanguageColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 16
            spacing: 4
            Label {
                textFormat: Text.PlainText
                Layout.bottomMargin: 8
                text: qsTr("document_language")
                font: AppTheme.titleLarge
                color: AppTheme.textPrimary
            }
            Repeater {
                model: documentLanguage.codes()
                delegate: SettingsRow {
                    required property string modelData
                    objectName: "documentLanguage_" + modelData
                    glyph: modelData === documentLanguageSheet.languageWhenOpened ? "radio_button_checked" : "radio_button_unchecked"
                    glyphColor: modelData === documentLanguageSheet.languageWhenOpened ? AppTheme.primary : AppTheme.textSecondary
                    text: (AppLocalizations.revision, AppLocalizations.translate(documentLanguage.nameKey(modelData)))
                    onClicked: {
                        documentLanguage.choose(modelData)
                        documentLanguageSheet.close()
                    }
                }
            }
        }
    }

    // The receipt paper's width: a sheet like the document language's.
    ReceiptPaperSetting { id: receiptPaper }

    BottomSheet {
        id: receiptPaperSheet
        objectName: "receiptPaperSheet"
        property string paperWhenOpened: "80"
        function openWith(code) {
            paperWhenOpened = code
            open()
        }
        height: receiptPaperColumn.implicitHeight + 32

        ColumnLayout {
            id: receiptPaperColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 16
            spacing: 4
            Label {
                textFormat: Text.PlainText
                Layout.bottomMargin: 8
                text: qsTr("receipt_paper_width")
                font: AppTheme.titleLarge
                color: AppTheme.textPrimary
            }
            Repeater {
                model: receiptPaper.codes()
                delegate: SettingsRow {
                    required property string modelData
                    objectName: "receiptPaper_" + modelData
                    glyph: modelData === receiptPaperSheet.paperWhenOpened ? "radio_button_checked" : "radio_button_unchecked"
                    glyphColor: modelData === receiptPaperSheet.paperWhenOpened ? AppTheme.primary : AppTheme.textSecondary
                    text: (AppLocalizations.revision, AppLocalizations.translate(receiptPaper.nameKey(modelData)))
                    onClicked: {
                        receiptPaper.choose(modelData)
                        receiptPaperSheet.close()
                    }
                }
            }
        }
    }

    ChangePasswordForm {
        id: passwordForm
        onChanged: passwordDialog.close()
    }

    Dialog {
        id: passwordDialog
        objectName: "changePasswordDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(page.width - 48, 440)
        modal: true
        Overlay.modal: Rectangle { color: AppTheme.scrim }
        title: qsTr("change_password")
        closePolicy: Popup.CloseOnEscape
        // A change still running when the dialog closes is no longer this dialog's business.
        onClosed: passwordForm.abandon()
        Material.background: AppTheme.surface

        function openEmpty() {
            for (const field of [currentField, newField, confirmField]) {
                field.text = ""
                field.hidden = true
            }
            passwordForm.clear()
            open()
        }

        contentItem: ColumnLayout {
            spacing: 16
            PasswordField {
                id: currentField
                objectName: "currentPasswordField"
                placeholderText: qsTr("current_password")
                errorText: passwordForm.currentError ? qsTr(passwordForm.currentError) : ""
            }
            PasswordField {
                id: newField
                objectName: "newPasswordField"
                placeholderText: qsTr("new_password")
                errorText: passwordForm.newError ? qsTr(passwordForm.newError) : ""
            }
            PasswordField {
                id: confirmField
                objectName: "confirmPasswordField"
                placeholderText: qsTr("confirm_password")
                errorText: passwordForm.confirmError ? qsTr(passwordForm.confirmError) : ""
            }
        }

        // Cancel, then Save at the end; Save closes the dialog only once the change went through.
        footer: RowLayout {
            spacing: 8
            Item { Layout.fillWidth: true }
            Button {
                objectName: "changePasswordCancel"
                flat: true
                text: qsTr("cancel")
                onClicked: passwordDialog.close()
            }
            Button {
                objectName: "changePasswordSave"
                Layout.rightMargin: 16
                flat: true
                text: qsTr("save")
                enabled: !passwordForm.busy
                onClicked: passwordForm.save(currentField.text, newField.text, confirmField.text)
            }
        }
    }

    Dialog {
        id: logoutDialog
        objectName: "logoutDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(page.width - 48, 400)
        modal: true
        Overlay.modal: Rectangle { color: AppTheme.scrim }
        title: qsTr("logout")
        Material.background: AppTheme.surface

        contentItem: Label {
            textFormat: Text.PlainText
            text: qsTr("logout_confirmation")
            wrapMode: Text.Wrap
            color: AppTheme.textPrimary
            font: AppTheme.bodyLarge
        }
        footer: RowLayout {
            spacing: 8
            Item { Layout.fillWidth: true }
            Button {
                objectName: "logoutCancel"
                flat: true
                text: qsTr("cancel")
                onClicked: logoutDialog.close()
            }
            Button {
                id: confirmLogout
                objectName: "logoutConfirm"
                Layout.rightMargin: 16
                Layout.bottomMargin: 8
                text: qsTr("logout")
                Accessible.name: text
                contentItem: Label {
                    textFormat: Text.PlainText
                    objectName: "logoutConfirmLabel"
                    text: confirmLogout.text
                    font: confirmLogout.font
                    color: AppTheme.onError
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    implicitHeight: 40
                    implicitWidth: 88
                    radius: 8
                    color: confirmLogout.down ? AppTheme.errorPressed : AppTheme.error
                }
                onClicked: {
                    logoutDialog.close()
                    SignOut.perform(page)
                }
            }
        }
    }
}
