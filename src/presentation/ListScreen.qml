import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// The list's footer reaches the screen's ids. Qt 6.4 cannot create a ListView header or footer of
// a bound component, so this file stays unbound and tells qmllint so.
// qmllint disable unqualified

// The body of every list screen over a ListScreenState: the search field (when
// `searchPlaceholder` is set), then one of busy, error with retry, empty, no results or the list,
// chosen by the state's phase, under the offline banner while the rows shown are the kept ones.
// `pullToRefresh` lets the list be pulled down to reload. Further
// pages arrive at the list's end; a failed one shows its error and a retry there
// (`ListMoreFooter`, also over the no-results view, whose search may match what is missing).
//
//   ListScreen {
//       listState: payments                      // a ListScreenState
//       searchPlaceholder: qsTr("search")
//       emptyIcon: "payments"; emptyMessage: qsTr("no_payments")
//       pullToRefresh: true
//       delegate: PaymentCard { width: ListView.view.width }
//       canAdd: true; onAddRequested: App.router.push("/add-payment")   // Ctrl+N
//   }
//
// The window's keyboard shortcuts reach the shown list through `focusSearch()`, `reload()` and,
// when `canAdd`, `addRequested()`. In a wide window the column keeps a readable width, centred.
// A list that declares columns shows its rows as a table (`ListTable`) once the window is
// `tableWidth` wide, across the whole width; a row opened there is `rowOpened(recordId)`.
Item {
    id: screen
    required property ListScreenState listState
    property string searchPlaceholder: ""
    property string emptyIcon: "inbox"
    property string emptyMessage: ""
    property string noResultsIcon: emptyIcon
    property string noResultsMessage: qsTr("no_results")
    // The empty view offers retry too (lists whose empty answer may be a passing fault).
    property bool retryWhenEmpty: false
    // The error view shows the failure's text; without it, an error glyph over "An error occurred".
    property bool errorDetails: true
    property bool pullToRefresh: false
    // Reuse delegates while scrolling (long lists; a reused card stays in the tree, culled).
    property bool reuseItems: false
    property Component delegate
    property real listBottomMargin: 8
    property real listSpacing: AppTheme.cardMarginV
    property string listObjectName: "list"
    // The list's filters under the search field (a FilterBar), when it has any.
    property Component filterBar: null
    readonly property alias list: listView
    readonly property alias searchField: search
    // How far the list must be pulled past its top to reload.
    readonly property real refreshThreshold: 64
    // The shown tab offers a new record (the window's Ctrl+N asks for it).
    property bool canAdd: false
    signal addRequested()
    // From this window width on, a list with columns is a table.
    readonly property int tableWidth: 1000
    readonly property bool tableMode: screen.listState.table.hasColumns && screen.Window.width >= screen.tableWidth
    signal rowOpened(string recordId)
    // The page around the list: the window pads it to a readable width, which a table spans.
    readonly property Item hostPage: {
        let item = screen.parent
        while (item && !(item instanceof Page))
            item = item.parent
        return item
    }

    function focusSearch() {
        if (!search.visible)
            return false
        search.forceActiveFocus(Qt.ShortcutFocusReason)
        search.selectAll()
        return true
    }
    function reload() {
        screen.listState.reload()
    }

    ColumnLayout {
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: screen.tableMode ? (screen.hostPage ? screen.hostPage.width : parent.width)
                                : Math.min(parent.width, AppTheme.readableWidth)
        spacing: 0

        SearchField {
            id: search
            objectName: "searchField"
            visible: screen.searchPlaceholder.length > 0
            Layout.fillWidth: true
            Layout.margins: 16
            placeholderText: screen.searchPlaceholder
            text: screen.listState.searchText
            onEdited: text => screen.listState.searchText = text
            onCleared: {
                screen.listState.searchText = ""
                screen.listState.applySearchNow()
            }
        }

        Loader {
            objectName: "filterBarLoader"
            active: screen.filterBar !== null
            visible: active
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: search.visible ? -8 : 8
            Layout.bottomMargin: 8
            sourceComponent: screen.filterBar
        }

        OfflineBanner {
            Layout.fillWidth: true
            listState: screen.listState
        }

        Item {
            id: content
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "loadingIndicator"
                anchors.centerIn: parent
                visible: screen.listState.phase === ScreenState.Loading
                running: visible
            }
            // The views of the other phases are made when their phase comes (most visits
            // only ever show the busy indicator and the list).
            Loader {
                anchors.centerIn: parent
                width: Math.min(parent.width - 32, 480)
                active: screen.listState.phase === ScreenState.Error
                sourceComponent: ErrorView {
                    objectName: "errorView"
                    errorText: screen.listState.errorMessage
                    showsErrorText: screen.errorDetails
                    glyph: screen.errorDetails ? "" : "error_outline"
                    busy: screen.listState.busy
                    onRetry: screen.listState.reload()
                }
            }
            Loader {
                anchors.fill: parent
                active: screen.listState.phase === ScreenState.Empty
                sourceComponent: EmptyState {
                    objectName: "emptyView"
                    icon: screen.emptyIcon
                    message: screen.emptyMessage
                    action: screen.retryWhenEmpty ? emptyRetry : null
                    IconButton {
                        id: emptyRetry
                        objectName: "retryButton"
                        visible: screen.retryWhenEmpty
                        iconName: "refresh"
                        text: qsTr("retry")
                        onClicked: screen.listState.reload()
                    }
                }
            }
            Loader {
                anchors.fill: parent
                active: screen.listState.phase === ScreenState.NoResults
                sourceComponent: Item {
                    EmptyState {
                        objectName: "noResultsView"
                        anchors.fill: parent
                        icon: screen.noResultsIcon
                        message: screen.noResultsMessage
                    }
                    ListMoreFooter {
                        objectName: "noResultsMoreFooter"
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: screen.listBottomMargin
                        listState: screen.listState
                    }
                }
            }

            ListView {
                id: listView
                objectName: screen.listObjectName
                anchors.fill: parent
                visible: screen.listState.phase === ScreenState.Ready && !screen.tableMode
                // The cards are not made while the table shows the rows.
                model: screen.tableMode ? null : screen.listState.items
                delegate: screen.delegate
                clip: true
                spacing: screen.listSpacing
                bottomMargin: screen.listBottomMargin
                boundsBehavior: screen.pullToRefresh ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds
                reuseItems: screen.reuseItems
                ScrollBar.vertical: ScrollBar {}
                footer: ListMoreFooter {
                    objectName: "moreFooter"
                    width: listView.width
                    listState: screen.listState
                }

                readonly property real pulled: Math.max(0, originY - contentY)
                property bool armed: false
                onDraggingChanged: {
                    if (!screen.pullToRefresh)
                        return
                    if (dragging)
                        armed = false
                    else if (armed)
                        screen.listState.reload()
                }
                onPulledChanged: if (dragging && pulled >= screen.refreshThreshold) armed = true
            }

            Loader {
                objectName: "tableLoader"
                anchors.fill: parent
                active: screen.tableMode
                visible: screen.listState.phase === ScreenState.Ready
                sourceComponent: ListTable {
                    listState: screen.listState
                    bottomMargin: screen.listBottomMargin
                    onOpened: recordId => screen.rowOpened(recordId)
                }
            }

            // The pull-to-refresh indicator, over the list while pulling or reloading (made only
            // for lists that can be pulled).
            Loader {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 8 + Math.min(listView.pulled, screen.refreshThreshold) / 2
                width: 40
                height: 40
                active: screen.pullToRefresh
                sourceComponent: BusyIndicator {
                    objectName: "refreshIndicator"
                    visible: listView.visible && (screen.listState.refreshing || listView.pulled > 0)
                    running: visible
                    opacity: screen.listState.refreshing ? 1 : Math.min(1, listView.pulled / screen.refreshThreshold)
                }
            }
        }
    }
}
