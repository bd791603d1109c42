import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// The views below are made by Loaders, which cannot make the components of a file with
// `pragma ComponentBehavior: Bound` in Qt 6.4: this file stays unbound and tells qmllint so.
// qmllint disable unqualified

// One customer's account statement ("/customer-statement/:id"): the summary, the lines of the
// statement file and their total.
Page {
    id: page
    objectName: "customerStatementPage"
    property var routeParams: ({})

    readonly property color containerColor: AppTheme.primaryContainer
    readonly property color containerTextColor: AppTheme.onPrimaryContainer
    // "Right-aligned" amounts stay at the physical right in Arabic too (the window mirrors
    // AlignLeft/AlignRight).
    readonly property int amountAlignment: AppLocalizations.isRTL ? Text.AlignLeft : Text.AlignRight
    // Column widths in the ratio 2 : 3 : 2 : 2.
    function columnWidth(total, share) { return (total - 3 * 8) * share / 9 }

    background: Rectangle { color: AppTheme.background }

    CustomerStatementState {
        id: screenState
        customerId: page.routeParams && page.routeParams.id !== undefined ? page.routeParams.id : 0
    }

    // Back to the list as it was left (its search kept); to a fresh list when the statement
    // was opened on its own. The window's Escape calls it too.
    function back() {
        if (App.router.canPop)
            App.router.pop()
        else
            App.router.go("/clients")
    }

    header: PointTitleBar {
        title: qsTr("customer_statement")
        showBack: true
        onBack: page.back()
        clockText: screenState.phase !== ScreenState.Loading && screenState.found ? screenState.clockText : ""
    }

    BusyIndicator {
        objectName: "statementLoading"
        anchors.centerIn: parent
        visible: screenState.phase === ScreenState.Loading
        running: visible
    }

    // Made only when it is shown, like the error view below.
    Loader {
        anchors.centerIn: parent
        active: screenState.phase !== ScreenState.Loading && screenState.phase !== ScreenState.Error
                && !screenState.found
        sourceComponent: Label {
            textFormat: Text.PlainText
            objectName: "customerNotFound"
            text: qsTr("customer_not_found")
            font: AppTheme.titleMedium
            color: AppTheme.textSecondary
        }
    }

    // A statement file that cannot be read: never shown as an empty statement.
    Loader {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 480)
        active: screenState.phase === ScreenState.Error
        sourceComponent: ErrorView {
            objectName: "statementError"
            errorText: screenState.errorMessage
            onRetry: screenState.reload()
        }
    }

    // The statement itself: made while the lines load (over several frames, beside the busy
    // indicator); lines that come first finish it at once.
    Loader {
        anchors.fill: parent
        asynchronous: screenState.phase === ScreenState.Loading
        visible: screenState.phase !== ScreenState.Loading && screenState.phase !== ScreenState.Error
                 && screenState.found
        sourceComponent: ColumnLayout {
            spacing: 0

            // Summary card.
            Rectangle {
                objectName: "statementSummary"
                Layout.fillWidth: true
                Layout.margins: 16
                implicitHeight: summary.implicitHeight + 32
                radius: AppTheme.radius
                color: page.containerColor
                ColumnLayout {
                    id: summary
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 6
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                textFormat: Text.PlainText
                                objectName: "statementCustomerName"
                                Layout.fillWidth: true
                                text: screenState.custName
                                font: AppTheme.titleLargeBold
                                color: page.containerTextColor
                                horizontalAlignment: Text.AlignLeft
                                elide: Text.ElideRight
                            }
                            Label {
                                textFormat: Text.PlainText
                                Accessible.name: BidiText.plain(text)
                                text: BidiText.ltr(screenState.custPhones)
                                font: AppTheme.bodyMedium
                                color: page.containerTextColor
                            }
                        }
                        Rectangle {
                            objectName: "statementBalanceBadge"
                            implicitWidth: badgeText.implicitWidth + 28
                            implicitHeight: badgeText.implicitHeight + 12
                            radius: 20
                            color: screenState.balanceNegative ? AppTheme.danger : AppTheme.success
                            Label {
                                textFormat: Text.PlainText
                                id: badgeText
                                objectName: "statementBalanceText"
                                anchors.centerIn: parent
                                Accessible.name: BidiText.plain(text)
                                text: BidiText.ltr(screenState.balanceText) + " " + qsTr("currency")
                                font: AppTheme.bodyMediumBold
                                color: AppTheme.onPrimary
                            }
                        }
                    }
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: screenState.custAddress
                        font: AppTheme.bodyMedium
                        color: page.containerTextColor
                        horizontalAlignment: Text.AlignLeft
                        wrapMode: Text.Wrap
                    }
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        visible: screenState.hasRemarks
                        text: screenState.custRemarks
                        font: AppTheme.bodySmallItalic
                        color: page.containerTextColor
                        horizontalAlignment: Text.AlignLeft
                        wrapMode: Text.Wrap
                    }
                }
            }

            // Column headings.
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 44
                color: AppTheme.surface
                RowLayout {
                    id: headings
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    spacing: 8
                    Label {
                        textFormat: Text.PlainText
                        Layout.preferredWidth: page.columnWidth(headings.width, 2)
                        text: qsTr("date")
                        font: AppTheme.bodyMediumBold
                        color: AppTheme.textPrimary
                        horizontalAlignment: Text.AlignLeft
                        elide: Text.ElideRight
                    }
                    Label {
                        textFormat: Text.PlainText
                        Layout.preferredWidth: page.columnWidth(headings.width, 3)
                        text: qsTr("description")
                        font: AppTheme.bodyMediumBold
                        color: AppTheme.textPrimary
                        horizontalAlignment: Text.AlignLeft
                        elide: Text.ElideRight
                    }
                    Label {
                        textFormat: Text.PlainText
                        Layout.preferredWidth: page.columnWidth(headings.width, 2)
                        text: qsTr("doc_number")
                        font: AppTheme.bodyMediumBold
                        color: AppTheme.textPrimary
                        horizontalAlignment: Text.AlignLeft
                        elide: Text.ElideRight
                    }
                    Label {
                        textFormat: Text.PlainText
                        Layout.preferredWidth: page.columnWidth(headings.width, 2)
                        text: qsTr("amount")
                        font: AppTheme.bodyMediumBold
                        color: AppTheme.textPrimary
                        horizontalAlignment: page.amountAlignment
                        elide: Text.ElideRight
                    }
                }
            }

            // The lines: only the rows in view are created.
            ListView {
                id: lines
                objectName: "statementLines"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: screenState.lines
                reuseItems: true
                ScrollBar.vertical: ScrollBar {}
                delegate: StatementLine { width: ListView.view.width }
            }

            // Footer total.
            Rectangle {
                objectName: "statementFooter"
                Layout.fillWidth: true
                implicitHeight: 56
                color: page.containerColor
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    height: 2
                    color: AppTheme.primary
                }
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: qsTr("total_balance")
                        font: AppTheme.titleMediumBold
                        color: page.containerTextColor
                    }
                    Label {
                        textFormat: Text.PlainText
                        objectName: "statementTotal"
                        Accessible.name: BidiText.plain(text)
                        text: BidiText.ltr(screenState.totalText) + " " + qsTr("currency")
                        font: AppTheme.titleLargeBold
                        color: AppTheme.primary
                    }
                }
            }
        }
    }

    // Close back to the list, also from the not-found state (the screen has no other way out).
    footer: Item {
        visible: screenState.phase !== ScreenState.Loading
        implicitHeight: closeButton.implicitHeight + 32
        IconButton {
            id: closeButton
            objectName: "statementClose"
            anchors.fill: parent
            anchors.margins: 16
            iconName: "close"
            text: qsTr("close")
            // Close starts the clients tab afresh, whatever was under the statement.
            onClicked: App.router.go("/clients")
        }
    }
}
