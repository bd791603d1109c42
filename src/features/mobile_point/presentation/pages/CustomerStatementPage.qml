import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// One customer's account statement ("/customer-statement/:id"): the summary, the lines of the
// statement file and their total.
Page {
    id: page
    objectName: "customerStatementPage"
    property var routeParams: ({})

    readonly property color successColor: AppTheme.appColors ? AppTheme.appColors.success : "#43A047"
    readonly property color errorColor: AppTheme.appColors ? AppTheme.appColors.error : "#E53935"
    // The looks have no primary container: the primary colour stands in, with text on it.
    readonly property color containerColor: AppTheme.primary
    readonly property color containerTextColor: AppTheme.onPrimary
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
    Component.onCompleted: screenState.loadData()

    header: PointTitleBar {
        title: qsTr("customer_statement")
        clockText: !screenState.isLoading && screenState.found ? screenState.clockText : ""
    }

    BusyIndicator {
        objectName: "statementLoading"
        anchors.centerIn: parent
        visible: screenState.isLoading
        running: visible
    }

    Label {
        objectName: "customerNotFound"
        anchors.centerIn: parent
        visible: !screenState.isLoading && !screenState.found
        text: qsTr("customer_not_found")
        font: AppTheme.titleMedium
        color: AppTheme.textSecondary
    }

    ColumnLayout {
        anchors.fill: parent
        visible: !screenState.isLoading && screenState.found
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
                            objectName: "statementCustomerName"
                            Layout.fillWidth: true
                            text: screenState.custName
                            font.family: AppTheme.titleLarge.family
                            font.pixelSize: AppTheme.titleLarge.pixelSize
                            font.weight: Font.Bold
                            color: page.containerTextColor
                            horizontalAlignment: Text.AlignLeft
                            elide: Text.ElideRight
                        }
                        Label {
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
                        color: screenState.balanceNegative ? page.errorColor : page.successColor
                        Label {
                            id: badgeText
                            objectName: "statementBalanceText"
                            anchors.centerIn: parent
                            text: BidiText.ltr(screenState.balanceText) + " " + qsTr("currency")
                            font.family: AppTheme.bodyMedium.family
                            font.pixelSize: AppTheme.bodyMedium.pixelSize
                            font.weight: Font.Bold
                            color: AppTheme.onPrimary
                        }
                    }
                }
                Label {
                    Layout.fillWidth: true
                    text: screenState.custAddress
                    font: AppTheme.bodyMedium
                    color: page.containerTextColor
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.Wrap
                }
                Label {
                    Layout.fillWidth: true
                    visible: screenState.hasRemarks
                    text: screenState.custRemarks
                    font.family: AppTheme.bodySmall.family
                    font.pixelSize: AppTheme.bodySmall.pixelSize
                    font.italic: true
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
                Repeater {
                    model: [{ key: "date", share: 2 }, { key: "description", share: 3 },
                            { key: "doc_number", share: 2 }, { key: "amount", share: 2 }]
                    delegate: Label {
                        required property var modelData
                        required property int index
                        Layout.preferredWidth: page.columnWidth(headings.width, modelData.share)
                        text: qsTr(modelData.key)
                        font.family: AppTheme.bodyMedium.family
                        font.pixelSize: AppTheme.bodyMedium.pixelSize
                        font.weight: Font.Bold
                        color: AppTheme.textPrimary
                        horizontalAlignment: index === 3 ? page.amountAlignment : Text.AlignLeft
                        elide: Text.ElideRight
                    }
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
            delegate: Item {
                id: row
                required property var jourDate
                required property string jourDesc
                required property string jourDoc
                required property string amountText
                required property bool amountNegative
                width: lines.width
                implicitHeight: Math.max(40, cells.implicitHeight + 16)
                RowLayout {
                    id: cells
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    spacing: 8
                    Label {
                        Layout.preferredWidth: page.columnWidth(cells.width, 2)
                        text: Formatters.formatDate(row.jourDate)
                        font: AppTheme.bodySmall
                        color: AppTheme.textPrimary
                        horizontalAlignment: Text.AlignLeft
                        elide: Text.ElideRight
                    }
                    Label {
                        Layout.preferredWidth: page.columnWidth(cells.width, 3)
                        text: row.jourDesc
                        font: AppTheme.bodySmall
                        color: AppTheme.textPrimary
                        horizontalAlignment: Text.AlignLeft
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    Label {
                        Layout.preferredWidth: page.columnWidth(cells.width, 2)
                        text: row.jourDoc
                        font: AppTheme.bodySmall
                        color: AppTheme.textPrimary
                        horizontalAlignment: Text.AlignLeft
                        elide: Text.ElideRight
                    }
                    Label {
                        objectName: "lineAmount"
                        Layout.preferredWidth: page.columnWidth(cells.width, 2)
                        // Signed amounts read left to right in Arabic too.
                        text: BidiText.ltr(row.amountText)
                        font.family: AppTheme.bodySmall.family
                        font.pixelSize: AppTheme.bodySmall.pixelSize
                        font.weight: Font.Bold
                        color: row.amountNegative ? page.errorColor : page.successColor
                        horizontalAlignment: page.amountAlignment
                    }
                }
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 1
                    color: Qt.rgba(AppTheme.outline.r, AppTheme.outline.g, AppTheme.outline.b, 0.3)
                }
            }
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
                    Layout.fillWidth: true
                    text: qsTr("total_balance")
                    font.family: AppTheme.titleMedium.family
                    font.pixelSize: AppTheme.titleMedium.pixelSize
                    font.weight: Font.Bold
                    color: page.containerTextColor
                }
                Label {
                    objectName: "statementTotal"
                    text: BidiText.ltr(screenState.totalText) + " " + qsTr("currency")
                    font.family: AppTheme.titleLarge.family
                    font.pixelSize: AppTheme.titleLarge.pixelSize
                    font.weight: Font.Bold
                    color: page.containerTextColor
                }
            }
        }
    }

    // Close back to the list, also from the not-found state (the screen has no other way out).
    footer: Item {
        visible: !screenState.isLoading
        implicitHeight: closeButton.implicitHeight + 32
        IconButton {
            id: closeButton
            objectName: "statementClose"
            anchors.fill: parent
            anchors.margins: 16
            iconName: "close"
            text: qsTr("close")
            onClicked: App.router.go("/clients")
        }
    }
}
