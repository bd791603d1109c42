import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// The invoices tab: search by invoice number, the list state's invoices as cards, pull to
// refresh, a card opens the invoice, the wide button starts a new one.
Page {
    id: page
    objectName: "invoicesListPage"
    property var routeParams: ({})
    // How far the list must be pulled past its top to reload.
    readonly property real refreshThreshold: 64
    readonly property color mutedColor: AppTheme.appColors ? AppTheme.appColors.muted : AppTheme.outline

    background: Rectangle { color: AppTheme.background }

    InvoicesList {
        id: invoices
        cards.searchText: searchField.text
    }

    function signOut() {
        SignOut.perform(page)
    }
    function openInvoice(id) {
        App.router.push("/invoice-details/" + encodeURIComponent(id))
    }
    function addInvoice() {
        // The editor closes with true once it created an invoice; only then the list reloads,
        // and only while this page still exists.
        App.router.pushThen("/add-invoice", page, function(created) {
            if (created === true)
                invoices.load()
        })
    }
    function pullToRefresh() {
        invoices.load()
    }

    header: AppTitleBar {
        title: qsTr("invoices")
        actions: ToolButton {
            objectName: "logoutButton"
            Accessible.name: qsTr("logout")
            ToolTip.visible: hovered
            ToolTip.text: qsTr("logout")
            contentItem: AppIcon { name: "logout"; color: AppTheme.appBarForeground }
            onClicked: page.signOut()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        AppTextField {
            id: searchField
            objectName: "searchField"
            Layout.fillWidth: true
            Layout.margins: 16
            placeholderText: qsTr("search")
            // Padding is physical: the glyph side follows the direction.
            readonly property real startPadding: 48
            readonly property real endPadding: clearButton.visible ? 48 : 16
            leftPadding: mirrored ? endPadding : startPadding
            rightPadding: mirrored ? startPadding : endPadding
            horizontalAlignment: TextInput.AlignLeft

            AppIcon {
                name: "search"
                color: AppTheme.textSecondary
                anchors.left: parent.left
                anchors.leftMargin: 14
                anchors.verticalCenter: parent.verticalCenter
            }
            ToolButton {
                id: clearButton
                objectName: "clearSearchButton"
                visible: searchField.text.length > 0
                anchors.right: parent.right
                anchors.rightMargin: 2
                anchors.verticalCenter: parent.verticalCenter
                Accessible.name: qsTr("clear")
                ToolTip.visible: hovered
                ToolTip.text: qsTr("clear")
                contentItem: AppIcon { name: "close"; color: AppTheme.textSecondary }
                onClicked: searchField.clear()
            }
        }

        Item {
            id: content
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "loadingIndicator"
                anchors.centerIn: parent
                running: visible
                visible: invoices.view === "loading"
            }

            EmptyState {
                objectName: "errorView"
                anchors.fill: parent
                visible: invoices.view === "error"
                icon: "error_outline"
                iconSize: 64
                message: qsTr("error_occurred")
                action: AppButton {
                    objectName: "retryButton"
                    text: qsTr("retry")
                    // Room for the glyph on the start side (padding itself is physical).
                    leftPadding: mirrored ? 24 : 56
                    rightPadding: mirrored ? 56 : 24
                    onClicked: invoices.load()
                    AppIcon {
                        objectName: "retryGlyph"
                        name: "refresh"
                        color: AppTheme.buttonForeground
                        anchors.left: parent.left
                        anchors.leftMargin: 24
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }

            EmptyState {
                objectName: "emptyView"
                anchors.fill: parent
                visible: invoices.view === "data" && invoices.cards.count === 0
                icon: "receipt_long"
                iconSize: 64
                message: qsTr(invoices.cards.emptyMessageKey)
            }

            ListView {
                id: list
                objectName: "invoiceList"
                anchors.fill: parent
                visible: invoices.view === "data" && invoices.cards.count > 0
                model: invoices.cards
                clip: true
                spacing: 0
                bottomMargin: 88 // room above the add button
                boundsBehavior: Flickable.DragAndOvershootBounds
                reuseItems: true
                ScrollBar.vertical: ScrollBar {}

                readonly property real pulled: Math.max(0, originY - contentY)
                property bool armed: false
                onDraggingChanged: {
                    if (dragging)
                        armed = false
                    else if (armed)
                        page.pullToRefresh()
                }
                onPulledChanged: if (dragging && pulled >= page.refreshThreshold) armed = true

                delegate: InvoiceCard {
                    width: ListView.view.width
                    onOpened: (id) => page.openInvoice(id)
                }
            }

            // The pull-to-refresh indicator, over the list while pulling or reloading.
            BusyIndicator {
                objectName: "refreshIndicator"
                anchors.horizontalCenter: parent.horizontalCenter
                y: 8 + Math.min(list.pulled, page.refreshThreshold) / 2
                width: 40
                height: 40
                visible: list.visible && (invoices.refreshing || list.pulled > 0)
                running: visible
                opacity: invoices.refreshing ? 1 : Math.min(1, list.pulled / page.refreshThreshold)
            }
        }
    }

    RoundButton {
        id: addButton
        objectName: "addInvoiceButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        height: 56
        radius: 16
        leftPadding: 20
        rightPadding: 24
        text: qsTr("add_invoice")
        Accessible.name: text
        Material.elevation: 4
        Material.background: AppTheme.fabBackground
        onClicked: page.addInvoice()
        contentItem: RowLayout {
            spacing: 8
            AppIcon { name: "add"; color: AppTheme.fabForeground }
            Label {
                text: addButton.text
                font: AppTheme.titleMedium
                color: AppTheme.fabForeground
            }
        }
    }
}
