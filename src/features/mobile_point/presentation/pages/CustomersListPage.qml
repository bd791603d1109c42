import QtQuick
import QtQuick.Controls
import Tallyvane

// The customers tab ("/clients", "/customers-list"): search, balances and the way to each
// customer's statement.
Page {
    id: page
    objectName: "customersListPage"
    property var routeParams: ({})

    background: Rectangle { color: AppTheme.background }

    CustomersListState {
        id: screenState
        // What the customers owe is loaded only for the table.
        tableShown: customersScreen.tableMode
    }

    header: PointTitleBar {
        title: qsTr("customers_list")
        clockText: screenState.clockText
        showMainMenu: true
    }

    ListScreen {
        id: customersScreen
        anchors.fill: parent
        listState: screenState
        searchPlaceholder: qsTr("search_by") + " ID, " + qsTr("name") + ", " + qsTr("remarks") + ", " + qsTr("address")
        emptyIcon: "people_outline"
        emptyMessage: qsTr("no_customers")
        retryWhenEmpty: true
        listObjectName: "customersList"
        onRowOpened: id => App.router.push("/client-details/" + id)
        delegate: CustomerCard {
            x: AppTheme.cardMarginH
            width: ListView.view.width - 2 * AppTheme.cardMarginH
            onStatementRequested: location => App.router.push(location)
            onDetailsRequested: location => App.router.push(location)
        }
    }
}
