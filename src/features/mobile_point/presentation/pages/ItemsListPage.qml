import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// The item catalogue tab ("/items-list"): search, stock, prices with VAT and attachments.
Page {
    id: page
    objectName: "itemsListPage"
    property var routeParams: ({})

    readonly property color mutedColor: AppTheme.appColors ? AppTheme.appColors.muted : AppTheme.textSecondary
    readonly property color tileColor: Qt.rgba(AppTheme.surfaceVariant.r, AppTheme.surfaceVariant.g,
                                               AppTheme.surfaceVariant.b, 0.8)
    function levelColor(level) {
        const c = AppTheme.appColors
        if (level === "success")
            return c ? c.success : "#43A047"
        if (level === "warning")
            return c ? c.warning : "#FF6F00"
        return c ? c.error : "#E53935"
    }

    background: Rectangle { color: AppTheme.background }

    ItemsListState { id: screenState }
    Component.onCompleted: screenState.loadItems()

    header: PointTitleBar {
        title: qsTr("items_list")
        clockText: screenState.clockText
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SearchField {
            objectName: "itemsSearch"
            Layout.fillWidth: true
            Layout.margins: 16
            placeholderText: qsTr("search_by") + " ID, Barcode, " + qsTr("name") + ", " + qsTr("remarks")
            onEdited: text => screenState.onSearchChanged(text)
            onCleared: screenState.clearSearch()
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "itemsLoading"
                anchors.centerIn: parent
                visible: screenState.contentState === "loading"
                running: visible
            }
            ErrorView {
                objectName: "itemsError"
                anchors.centerIn: parent
                width: Math.min(parent.width - 32, 480)
                visible: screenState.contentState === "error"
                errorText: screenState.errorText
                onRetry: screenState.loadItems()
            }
            EmptyState {
                objectName: "itemsEmpty"
                anchors.fill: parent
                visible: screenState.contentState === "empty"
                icon: "inventory_2"
                message: qsTr("no_items")
                action: IconButton {
                    objectName: "retryButton"
                    iconName: "refresh"
                    text: qsTr("retry")
                    onClicked: screenState.loadItems()
                }
            }
            EmptyState {
                objectName: "itemsNoResults"
                anchors.fill: parent
                visible: screenState.contentState === "noResults"
                icon: "inventory_2"
                message: qsTr("no_results")
            }

            ListView {
                id: list
                objectName: "itemsList"
                anchors.fill: parent
                visible: screenState.contentState === "list"
                model: screenState.items
                clip: true
                bottomMargin: 8
                spacing: AppTheme.cardMarginV
                ScrollBar.vertical: ScrollBar {}

                delegate: ItemDelegate {
                    id: card
                    required property string itmId
                    required property string itmBarcode
                    required property string itmName
                    required property string itmRemarks
                    required property bool hasRemarks
                    required property bool hasAttachments
                    required property string attachmentFileName
                    required property string stockText
                    required property string stockLevel
                    required property string priceText
                    required property bool hasVatPrice
                    required property string vatPriceText

                    objectName: "itemCard_" + itmId
                    x: AppTheme.cardMarginH
                    width: list.width - 2 * AppTheme.cardMarginH
                    padding: 16
                    // Only items with an attachment react to a tap.
                    enabled: true
                    hoverEnabled: hasAttachments
                    focusPolicy: hasAttachments ? Qt.StrongFocus : Qt.NoFocus
                    Accessible.name: itmId + " " + itmName
                    onClicked: if (hasAttachments) sheet.openFor(itmName, attachmentFileName)

                    background: Rectangle {
                        radius: AppTheme.radius
                        color: card.hasAttachments && card.down ? Qt.darker(AppTheme.card, 1.05) : AppTheme.card
                        border.width: AppTheme.dark ? 0 : 1
                        border.color: Qt.rgba(0, 0, 0, 0.06)
                    }

                    contentItem: ColumnLayout {
                        spacing: 4
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8
                            RowLayout {
                                Layout.fillWidth: true
                                Layout.alignment: Qt.AlignTop
                                spacing: 4
                                Label {
                                    objectName: "itemCode"
                                    text: card.itmId
                                    font.family: AppTheme.titleSmall.family
                                    font.pixelSize: AppTheme.titleSmall.pixelSize
                                    font.weight: Font.Bold
                                    color: AppTheme.primary
                                }
                                AppIcon {
                                    objectName: "attachmentStar"
                                    visible: card.hasAttachments
                                    name: "star"
                                    size: 16
                                    color: AppTheme.primary
                                }
                                Item { Layout.fillWidth: true }
                            }
                            ColumnLayout {
                                spacing: 4
                                RowLayout {
                                    Layout.alignment: Qt.AlignRight
                                    spacing: 0
                                    Label {
                                        text: qsTr("stock") + ": "
                                        font: AppTheme.bodySmall
                                        color: page.mutedColor
                                    }
                                    Label {
                                        objectName: "itemStock"
                                        text: BidiText.ltr(card.stockText)
                                        font.family: AppTheme.titleSmall.family
                                        font.pixelSize: AppTheme.titleSmall.pixelSize
                                        font.weight: Font.Bold
                                        color: page.levelColor(card.stockLevel)
                                    }
                                }
                                Rectangle {
                                    objectName: "attachmentTile"
                                    Layout.alignment: Qt.AlignRight
                                    width: 48
                                    height: 48
                                    radius: 6
                                    color: page.tileColor
                                    AppIcon {
                                        anchors.centerIn: parent
                                        name: card.hasAttachments ? "image" : "inventory_2"
                                        size: card.hasAttachments ? 28 : 24
                                        color: card.hasAttachments ? AppTheme.primary : page.mutedColor
                                    }
                                }
                            }
                        }
                        Label {
                            Layout.fillWidth: true
                            text: BidiText.ltr(card.itmBarcode)
                            font: AppTheme.bodySmall
                            color: page.mutedColor
                            horizontalAlignment: Text.AlignLeft
                        }
                        Label {
                            objectName: "itemName"
                            Layout.fillWidth: true
                            text: card.itmName
                            horizontalAlignment: Text.AlignLeft
                            font.family: AppTheme.bodyLarge.family
                            font.pixelSize: AppTheme.bodyLarge.pixelSize
                            font.weight: Font.DemiBold
                            color: AppTheme.textPrimary
                            wrapMode: Text.Wrap
                        }
                        Label {
                            Layout.fillWidth: true
                            visible: card.hasRemarks
                            text: card.itmRemarks
                            horizontalAlignment: Text.AlignLeft
                            font.family: AppTheme.bodySmall.family
                            font.pixelSize: AppTheme.bodySmall.pixelSize
                            font.italic: true
                            color: page.mutedColor
                            wrapMode: Text.Wrap
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            Layout.topMargin: 4
                            // Price at the start, the price with VAT at the end.
                            ColumnLayout {
                                Layout.fillWidth: false
                                spacing: 0
                                Label {
                                    text: qsTr("price")
                                    font: AppTheme.bodySmall
                                    color: page.mutedColor
                                }
                                Label {
                                    objectName: "itemPrice"
                                    text: BidiText.ltr(card.priceText) + " " + qsTr("currency")
                                    font.family: AppTheme.titleMedium.family
                                    font.pixelSize: AppTheme.titleMedium.pixelSize
                                    font.weight: Font.Bold
                                    color: AppTheme.textPrimary
                                }
                            }
                            Item { Layout.fillWidth: true }
                            ColumnLayout {
                                Layout.fillWidth: false
                                visible: card.hasVatPrice
                                spacing: 0
                                Label {
                                    Layout.alignment: Qt.AlignRight
                                    text: qsTr("price_with_vat")
                                    font: AppTheme.bodySmall
                                    color: page.mutedColor
                                }
                                Label {
                                    objectName: "itemVatPrice"
                                    Layout.alignment: Qt.AlignRight
                                    text: BidiText.ltr(card.vatPriceText) + " " + qsTr("currency")
                                    font.family: AppTheme.titleMedium.family
                                    font.pixelSize: AppTheme.titleMedium.pixelSize
                                    font.weight: Font.Bold
                                    color: AppTheme.primary
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // The attachments sheet: the file name only; nothing is downloaded or opened.
    Drawer {
        id: sheet
        objectName: "attachmentsSheet"
        property string itemName: ""
        property string fileName: ""
        function openFor(name, file) {
            itemName = name
            fileName = file
            open()
        }
        edge: Qt.BottomEdge
        modal: true
        width: page.width
        height: sheetColumn.implicitHeight + 48
        // Rounded at the top only: the sheet rises from the window's bottom edge.
        background: Item {
            Rectangle {
                anchors.fill: parent
                radius: 16
                color: AppTheme.surface
            }
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 16
                color: AppTheme.surface
            }
        }

        ColumnLayout {
            id: sheetColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 24
            spacing: 12
            RowLayout {
                spacing: 8
                AppIcon { name: "attach_file"; size: 24; color: AppTheme.primary }
                Label {
                    text: qsTr("viewing_attachments")
                    font.family: AppTheme.titleMedium.family
                    font.pixelSize: AppTheme.titleMedium.pixelSize
                    font.weight: Font.Bold
                    color: AppTheme.textPrimary
                }
            }
            Label {
                objectName: "sheetItemName"
                Layout.fillWidth: true
                text: sheet.itemName
                horizontalAlignment: Text.AlignLeft
                font: AppTheme.bodyLarge
                color: AppTheme.textPrimary
                wrapMode: Text.Wrap
            }
            Label {
                text: qsTr("attachment_file")
                font: AppTheme.bodySmall
                color: page.mutedColor
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: fileRow.implicitHeight + 24
                radius: 8
                color: page.tileColor
                RowLayout {
                    id: fileRow
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 8
                    AppIcon { name: "description"; size: 20; color: AppTheme.primary }
                    Label {
                        objectName: "sheetFileName"
                        Layout.fillWidth: true
                        text: sheet.fileName
                        horizontalAlignment: Text.AlignLeft
                        font: AppTheme.bodyMedium
                        color: AppTheme.textPrimary
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }
            Label {
                Layout.fillWidth: true
                text: qsTr("attachments_synced_from_desktop")
                font.family: AppTheme.bodySmall.family
                font.pixelSize: AppTheme.bodySmall.pixelSize
                font.italic: true
                color: page.mutedColor
                wrapMode: Text.Wrap
            }
        }
    }
}
