import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// The invoices tab: search by invoice number, filters by status and days, the list state's invoices as cards, pull to
// refresh, a card opens the invoice, the wide button starts a new one.
Page {
    id: page
    objectName: "invoicesListPage"
    property var routeParams: ({})
    background: Rectangle { color: AppTheme.background }

    InvoicesList { id: invoices }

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
                invoices.reload()
        })
    }

    header: AppTitleBar {
        title: qsTr("invoices")
        actions: [
            ConnectionChip {},
            ToolButton {
                objectName: "logoutButton"
                Accessible.name: qsTr("logout")
                ToolTip.visible: hovered
                ToolTip.text: qsTr("logout")
                contentItem: AppIcon { name: "logout"; color: AppTheme.appBarForeground }
                onClicked: page.signOut()
            },
            MainOverflowMenu {}
        ]
    }

    PendingSyncBanner {
        id: syncBanner
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
    }

    ListScreen {
        id: screen
        anchors.fill: parent
        anchors.topMargin: syncBanner.height
        listState: invoices
        searchPlaceholder: qsTr("search")
        emptyIcon: "receipt_long"
        emptyMessage: qsTr("no_invoices")
        noResultsIcon: "receipt_long"
        pullToRefresh: true
        errorDetails: false
        reuseItems: true
        listObjectName: "invoiceList"
        listSpacing: 0
        listBottomMargin: 88 // room above the add button
        canAdd: true
        onAddRequested: page.addInvoice()
        // The bar is made from a component, which the 6.4 linter does not follow the page's ids into.
        // qmllint disable unqualified
        filterBar: FilterBar {
            listState: invoices
            FilterChoice {
                objectName: "statusFilter"
                choices: invoices.statusChoices
                value: invoices.statusFilter
                accessibleName: qsTr("invoice_status")
                onChosen: value => invoices.statusFilter = value
            }
            DayRangeFilter { listState: invoices }
        }
        // qmllint enable unqualified
        onRowOpened: id => page.openInvoice(id)
        delegate: InvoiceCard {
            width: ListView.view.width
            onOpened: (id) => page.openInvoice(id)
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
                textFormat: Text.PlainText
                text: addButton.text
                font: AppTheme.titleMedium
                color: AppTheme.fabForeground
            }
        }
    }
}
