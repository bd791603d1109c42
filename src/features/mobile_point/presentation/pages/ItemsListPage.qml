import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// The item catalogue tab ("/items-list"): search, stock, prices with VAT and attachments.
Page {
    id: page
    objectName: "itemsListPage"
    property var routeParams: ({})

    background: Rectangle { color: AppTheme.background }

    function openAttachments(itemName, fileName) {
        sheet.openFor(itemName, fileName)
    }

    ItemsListState { id: screenState }

    header: PointTitleBar {
        title: qsTr("items_list")
        clockText: screenState.clockText
        showMainMenu: true
    }

    ListScreen {
        anchors.fill: parent
        listState: screenState
        searchPlaceholder: qsTr("search_by") + " ID, Barcode, " + qsTr("name") + ", " + qsTr("remarks")
        emptyIcon: "inventory_2"
        emptyMessage: qsTr("no_items")
        retryWhenEmpty: true
        listObjectName: "itemsList"
        // The bar is made from a component, which the 6.4 linter does not follow the page's ids into.
        // qmllint disable unqualified
        filterBar: FilterBar {
            listState: screenState
            FilterChip {
                objectName: "inStockOnly"
                checkable: true
                iconName: "inventory_2"
                selected: screenState.inStockOnly
                text: qsTr("in_stock_only")
                onClicked: screenState.inStockOnly = !screenState.inStockOnly
            }
        }
        // qmllint enable unqualified
        delegate: ItemCard {
            x: AppTheme.cardMarginH
            width: ListView.view.width - 2 * AppTheme.cardMarginH
            // The 6.4 linter does not follow the page's id into a delegate.
            onAttachmentsRequested: page.openAttachments(itmName, attachmentFileName) // qmllint disable unqualified
        }
    }

    // The attachments sheet: the file name only; nothing is downloaded or opened.
    BottomSheet {
        id: sheet
        objectName: "attachmentsSheet"
        property string itemName: ""
        property string fileName: ""
        function openFor(name, file) {
            itemName = name
            fileName = file
            open()
        }
        height: sheetColumn.implicitHeight + 48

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
                    textFormat: Text.PlainText
                    text: qsTr("viewing_attachments")
                    font: AppTheme.titleMediumBold
                    color: AppTheme.textPrimary
                }
            }
            Label {
                objectName: "sheetItemName"
                Layout.fillWidth: true
                text: sheet.itemName
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                font: AppTheme.bodyLarge
                color: AppTheme.textPrimary
                wrapMode: Text.Wrap
            }
            Label {
                textFormat: Text.PlainText
                text: qsTr("attachment_file")
                font: AppTheme.bodySmall
                color: AppTheme.muted
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: fileRow.implicitHeight + 24
                radius: 8
                color: AppTheme.tile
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
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignLeft
                        font: AppTheme.bodyMedium
                        color: AppTheme.textPrimary
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: qsTr("attachments_synced_from_desktop")
                font: AppTheme.bodySmallItalic
                color: AppTheme.muted
                wrapMode: Text.Wrap
            }
        }
    }
}
