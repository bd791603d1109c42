pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// The shown rows of a list as a table, for wide windows: the row count and the CSV export, a
// header of sort buttons (again for the other order), then a TableView of the list state's
// `table` (its declared columns; only the rows in view are made). Arrow keys, Home/End and
// PageUp/PageDown move the current row; Enter, or a double click, opens it (`opened(recordId)`).
// Right to left the model gives the columns in the reverse order, so the physical layout below
// is never mirrored: the first column stands on the right.
FocusScope {
    id: root
    objectName: "listTable"
    required property ListScreenState listState
    readonly property var model: root.listState.table
    readonly property int count: root.listState.table.count
    property int currentRow: 0
    // Room below the last row (a floating add button).
    property real bottomMargin: 0
    readonly property real rowHeight: 44
    // Rows a page key moves by: those in view.
    readonly property int pageRows: Math.max(1, Math.floor(view.height / root.rowHeight) - 1)
    readonly property bool rightToLeft: AppLocalizations.isRTL
    signal opened(string recordId)

    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    Binding {
        target: root.listState.table
        property: "rightToLeft"
        value: root.rightToLeft
    }

    // A share of the width is never narrower than this: a table of many columns scrolls
    // sideways instead of eliding every header.
    readonly property real minShareWidth: 90
    readonly property real totalShare: {
        let total = 0
        for (const column of root.model.columns)
            total += column.share
        return total
    }
    readonly property real contentWidth: Math.max(sideways.width, root.totalShare * root.minShareWidth)
    // The start of a row in view: right to left the first column stands on the right.
    function showStart() {
        sideways.contentX = root.rightToLeft ? Math.max(0, root.contentWidth - sideways.width) : 0
    }
    onRightToLeftChanged: root.showStart()

    // Whole pixels that add up to the content's width (no gap beside the last column).
    function columnWidth(column) {
        const columns = root.model.columns
        if (column < 0 || column >= columns.length || root.totalShare <= 0)
            return 0
        let before = 0
        for (let i = 0; i < column; ++i)
            before += columns[i].share
        const edge = share => Math.floor(root.contentWidth * share / root.totalShare)
        return edge(before + columns[column].share) - edge(before)
    }
    function moveTo(row) {
        if (root.count <= 0)
            return
        root.currentRow = Math.max(0, Math.min(root.count - 1, row))
        view.positionViewAtRow(root.currentRow, TableView.Contain)
    }
    function openCurrent() {
        if (root.currentRow >= 0 && root.currentRow < root.count)
            root.opened(root.model.recordId(root.currentRow))
    }
    function sortBy(column) {
        const kept = root.model.sortBy(column, root.currentRow)
        root.moveTo(kept >= 0 ? kept : 0)
    }
    // The filter or a reload may leave fewer rows than the current one.
    onCountChanged: if (root.currentRow >= root.count) root.currentRow = Math.max(0, root.count - 1)

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 4
            Layout.bottomMargin: 4
            layoutDirection: root.rightToLeft ? Qt.RightToLeft : Qt.LeftToRight
            spacing: 8
            Label {
                objectName: "rowsCount"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: qsTr("rows_count").replace("{count}", root.count)
                horizontalAlignment: root.rightToLeft ? Text.AlignRight : Text.AlignLeft
                font: AppTheme.bodyMedium
                color: AppTheme.textSecondary
            }
            Button {
                objectName: "exportCsvButton"
                flat: true
                text: qsTr("export_csv")
                Accessible.name: text
                enabled: !root.listState.exporting && root.count > 0
                onClicked: root.listState.exportCsv()
            }
        }

        // Header and rows scroll sideways together when the columns need more than the width.
        Flickable {
            id: sideways
            objectName: "tableSideways"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: root.contentWidth
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            interactive: contentWidth > width
            ScrollBar.horizontal: ScrollBar {}
            onContentWidthChanged: root.showStart()
            onWidthChanged: root.showStart()

            Column {
                width: root.contentWidth
                height: sideways.height

                Rectangle {
                    objectName: "tableHeader"
                    width: parent.width
                    height: 44
                    color: AppTheme.surfaceVariant
                    Row {
                        height: parent.height
                        Repeater {
                            model: root.model.columns
                            delegate: AbstractButton {
                                id: headerCell
                                required property var modelData
                                required property int index
                                objectName: "tableHeader_" + index
                                width: root.columnWidth(index)
                                height: parent.height
                                readonly property int sorted: root.model.sortedViewColumn !== index ? 0
                                                              : root.model.sortedAscending ? 1 : -1
                                readonly property string arrow: sorted > 0 ? "\u25B2" : sorted < 0 ? "\u25BC" : ""
                                text: modelData.title
                                Accessible.role: Accessible.Button
                                Accessible.name: sorted > 0 ? qsTr("sorted_ascending").replace("{column}", modelData.title)
                                                 : sorted < 0 ? qsTr("sorted_descending").replace("{column}", modelData.title)
                                                 : modelData.title
                                focusPolicy: Qt.TabFocus
                                onClicked: root.sortBy(index)
                                // A quick second click is a double click: it still turns the order.
                                onDoubleClicked: root.sortBy(index)
                                background: Rectangle {
                                    color: headerCell.down ? AppTheme.pressedOverlay
                                                           : headerCell.hovered ? AppTheme.hoverOverlay : "transparent"
                                }
                                contentItem: Label {
                                    textFormat: Text.PlainText
                                    leftPadding: 12
                                    rightPadding: 12
                                    text: headerCell.arrow.length > 0
                                          ? (headerCell.modelData.end !== root.rightToLeft
                                             ? headerCell.arrow + " " + headerCell.text
                                             : headerCell.text + " " + headerCell.arrow)
                                          : headerCell.text
                                    horizontalAlignment: headerCell.modelData.end !== root.rightToLeft ? Text.AlignRight
                                                                                                       : Text.AlignLeft
                                    verticalAlignment: Text.AlignVCenter
                                    elide: Text.ElideRight
                                    font: AppTheme.titleSmallBold
                                    color: AppTheme.textPrimary
                                }
                            }
                        }
                    }
                    Rectangle {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        height: 1
                        color: AppTheme.divider
                    }
                }

                TableView {
                    id: view
                    objectName: "tableView"
                    width: parent.width
                    height: parent.height - 44
                    clip: true
                    focus: true
                    activeFocusOnTab: true
                    boundsBehavior: Flickable.StopAtBounds
                    flickableDirection: Flickable.VerticalFlick
                    bottomMargin: root.bottomMargin
                    model: root.model
                    columnWidthProvider: column => root.columnWidth(column)
                    rowHeightProvider: () => root.rowHeight
                    onWidthChanged: forceLayout()
                    ScrollBar.vertical: ScrollBar {}
                    Accessible.role: Accessible.Table
                    Accessible.name: qsTr("list_table").replace("{count}", root.count)

                    Connections {
                        target: root.model
                        function onColumnsChanged() { view.forceLayout() }
                    }

                    Keys.onPressed: event => {
                        switch (event.key) {
                        case Qt.Key_Down: root.moveTo(root.currentRow + 1); break
                        case Qt.Key_Up: root.moveTo(root.currentRow - 1); break
                        case Qt.Key_Home: root.moveTo(0); break
                        case Qt.Key_End: root.moveTo(root.count - 1); break
                        case Qt.Key_PageDown: root.moveTo(root.currentRow + root.pageRows); break
                        case Qt.Key_PageUp: root.moveTo(root.currentRow - root.pageRows); break
                        case Qt.Key_Return:
                        case Qt.Key_Enter: root.openCurrent(); break
                        default: return
                        }
                        event.accepted = true
                    }

                    delegate: Rectangle {
                        id: cell
                        required property int row
                        required property int column
                        required property string text
                        required property string rowName
                        readonly property var columnInfo: root.model.columns[column] ?? ({})
                        readonly property bool current: row === root.currentRow
                        // The declared first column names the row; the others are its cells.
                        readonly property bool heads: column === (root.rightToLeft ? root.model.columns.length - 1 : 0)
                        objectName: heads ? "tableRow_" + row : ""
                        implicitHeight: root.rowHeight
                        color: cell.current ? (view.activeFocus ? AppTheme.primaryContainer : AppTheme.outlinedPressed)
                                            : row % 2 === 1 ? AppTheme.tile : AppTheme.surface
                        Accessible.role: cell.heads ? Accessible.Row : Accessible.Cell
                        Accessible.name: cell.heads ? BidiText.plain(cell.rowName) : BidiText.plain(cell.text)
                        Accessible.selected: cell.current
                        Accessible.focusable: cell.heads
                        Accessible.focused: cell.heads && cell.current && view.activeFocus
                        Accessible.onPressAction: {
                            root.currentRow = cell.row
                            root.openCurrent()
                        }

                        Label {
                            anchors.fill: parent
                            leftPadding: 12
                            rightPadding: 12
                            textFormat: Text.PlainText
                            text: cell.columnInfo.ltr ? BidiText.ltr(cell.text) : cell.text
                            Accessible.name: BidiText.plain(cell.text)
                            horizontalAlignment: (cell.columnInfo.end === true) !== root.rightToLeft ? Text.AlignRight : Text.AlignLeft
                            verticalAlignment: Text.AlignVCenter
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font: AppTheme.bodyMedium
                            color: AppTheme.textPrimary
                        }
                        Rectangle {
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            height: 1
                            color: AppTheme.lineDivider
                        }
                        TapHandler {
                            onTapped: {
                                root.currentRow = cell.row
                                view.forceActiveFocus(Qt.MouseFocusReason)
                            }
                            onDoubleTapped: {
                                root.currentRow = cell.row
                                root.openCurrent()
                            }
                        }
                    }
                }
            }
        }

        ListMoreFooter {
            objectName: "tableMoreFooter"
            Layout.fillWidth: true
            listState: root.listState
        }
    }
}
