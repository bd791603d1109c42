import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// The payments tab: search by payment number, filters by type and days, the payments as cards, pull to refresh, a card
// opens the payment, the wide button records a new one.
Page {
    id: page
    objectName: "paymentsListPage"
    property var routeParams: ({})

    background: Rectangle { color: AppTheme.background }

    PaymentsList {
        id: payments
    }

    function openPayment(id) {
        App.router.push("/payment-details/" + encodeURIComponent(id))
    }

    header: AppTitleBar {
        title: qsTr("payments")
        actions: [
            ConnectionChip {},
            ToolButton {
                objectName: "logoutButton"
                Accessible.name: qsTr("logout")
                ToolTip.visible: hovered
                ToolTip.text: qsTr("logout")
                contentItem: AppIcon { name: "logout"; color: AppTheme.appBarForeground }
                onClicked: SignOut.perform(page)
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
        listState: payments
        searchPlaceholder: qsTr("search")
        emptyIcon: "payments"
        emptyMessage: qsTr("no_payments")
        noResultsMessage: qsTr("no_results")
        pullToRefresh: true
        errorDetails: false
        listObjectName: "paymentList"
        listBottomMargin: 88 // room above the add button
        canAdd: true
        onAddRequested: App.router.push("/add-payment")
        // The bar is made from a component, which the 6.4 linter does not follow the page's ids into.
        // qmllint disable unqualified
        filterBar: FilterBar {
            listState: payments
            FilterChoice {
                objectName: "typeFilter"
                choices: payments.typeChoices
                value: payments.typeFilter
                accessibleName: qsTr("payment_type")
                onChosen: value => payments.typeFilter = value
            }
            DayRangeFilter { listState: payments }
        }
        // qmllint enable unqualified
        onRowOpened: id => page.openPayment(id)
        delegate: PaymentCard {
            width: ListView.view.width
            onOpened: id => page.openPayment(id)
        }
    }

    RoundButton {
        id: addButton
        objectName: "addPaymentButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        height: 56
        radius: 16
        leftPadding: 20
        rightPadding: 24
        text: qsTr("add_payment")
        Accessible.name: text
        Material.elevation: 4
        Material.background: AppTheme.fabBackground
        onClicked: App.router.push("/add-payment")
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
