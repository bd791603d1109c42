import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// The customers tab ("/clients", "/customers-list"): search, balances and the way to each
// customer's statement.
Page {
    id: page
    objectName: "customersListPage"
    property var routeParams: ({})

    readonly property color mutedColor: AppTheme.appColors ? AppTheme.appColors.muted : AppTheme.textSecondary

    background: Rectangle { color: AppTheme.background }

    CustomersListState { id: screenState }
    Component.onCompleted: screenState.loadCustomers()

    header: PointTitleBar {
        title: qsTr("customers_list")
        clockText: screenState.clockText
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SearchField {
            id: search
            objectName: "customersSearch"
            Layout.fillWidth: true
            Layout.margins: 16
            placeholderText: qsTr("search_by") + " ID, " + qsTr("name") + ", " + qsTr("remarks") + ", " + qsTr("address")
            onEdited: text => screenState.onSearchChanged(text)
            onCleared: screenState.clearSearch()
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "customersLoading"
                anchors.centerIn: parent
                visible: screenState.contentState === "loading"
                running: visible
            }
            ErrorView {
                objectName: "customersError"
                anchors.centerIn: parent
                width: Math.min(parent.width - 32, 480)
                visible: screenState.contentState === "error"
                errorText: screenState.errorText
                onRetry: screenState.loadCustomers()
            }
            EmptyState {
                objectName: "customersEmpty"
                anchors.fill: parent
                visible: screenState.contentState === "empty"
                icon: "people_outline"
                message: qsTr("no_customers")
                action: IconButton {
                    objectName: "retryButton"
                    iconName: "refresh"
                    text: qsTr("retry")
                    onClicked: screenState.loadCustomers()
                }
            }
            EmptyState {
                objectName: "customersNoResults"
                anchors.fill: parent
                visible: screenState.contentState === "noResults"
                icon: "people_outline"
                message: qsTr("no_results")
            }

            ListView {
                id: list
                objectName: "customersList"
                anchors.fill: parent
                visible: screenState.contentState === "list"
                model: screenState.customers
                clip: true
                topMargin: 0
                bottomMargin: 8
                spacing: AppTheme.cardMarginV
                ScrollBar.vertical: ScrollBar {}

                delegate: Pane {
                    id: card
                    required property int index
                    required property string custId
                    required property string custName
                    required property string custPhones
                    required property string custAddress
                    required property string custRemarks
                    required property bool hasRemarks
                    required property string balanceText
                    required property bool balanceNegative

                    objectName: "customerCard_" + custId
                    x: AppTheme.cardMarginH
                    width: list.width - 2 * AppTheme.cardMarginH
                    padding: 16
                    Material.elevation: 2
                    background: Rectangle {
                        radius: AppTheme.radius
                        color: AppTheme.card
                        border.width: AppTheme.dark ? 0 : 1
                        border.color: Qt.rgba(0, 0, 0, 0.06)
                    }

                    contentItem: ColumnLayout {
                        spacing: 8
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 12
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Label {
                                    text: qsTr("customer_id") + ": " + card.custId
                                    font: AppTheme.bodySmall
                                    color: page.mutedColor
                                }
                                Label {
                                    objectName: "customerName"
                                    Layout.fillWidth: true
                                    text: card.custName
                                    horizontalAlignment: Text.AlignLeft
                                    font.family: AppTheme.titleMedium.family
                                    font.pixelSize: AppTheme.titleMedium.pixelSize
                                    font.weight: Font.Bold
                                    color: AppTheme.textPrimary
                                    elide: Text.ElideRight
                                }
                            }
                            StatusChip {
                                objectName: "balanceChip"
                                label: BidiText.ltr(card.balanceText) + " " + qsTr("currency")
                                type: card.balanceNegative ? StatusChipType.Error : StatusChipType.Success
                            }
                        }
                        PointInfoRow { glyph: "phone"; text: card.custPhones; color: page.mutedColor; physical: true }
                        PointInfoRow { glyph: "location_on"; text: card.custAddress; color: page.mutedColor }
                        PointInfoRow {
                            visible: card.hasRemarks
                            glyph: "note"
                            text: card.custRemarks
                            color: page.mutedColor
                        }
                        IconButton {
                            objectName: "statementButton"
                            Layout.fillWidth: true
                            Layout.topMargin: 4
                            outlined: true
                            iconName: "description"
                            text: qsTr("statement")
                            onClicked: App.router.push(screenState.statementLocation(card.index))
                        }
                    }
                }
            }
        }
    }
}
