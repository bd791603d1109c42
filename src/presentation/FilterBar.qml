import QtQuick
import QtQuick.Controls
import Tallyvane

// A list's filters in one wrapping row under its search field (ListScreen's `filterBar`): the
// list's own controls, then "Clear filters" while any filter is on.
//
//   filterBar: FilterBar {
//       listState: invoices
//       FilterChoice { ... }
//       DayRangeFilter { listState: invoices }
//   }
Flow {
    id: bar
    objectName: "filterBar"
    required property ListScreenState listState
    default property alias controls: controlsRow.data
    spacing: 8

    Row {
        id: controlsRow
        spacing: 8
    }
    FilterChip {
        objectName: "clearFiltersButton"
        visible: bar.listState.filtered
        iconName: "close"
        text: qsTr("clear_filters")
        onClicked: bar.listState.clearFilters()
    }
}
