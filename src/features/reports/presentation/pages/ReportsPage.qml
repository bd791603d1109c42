pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// The day's takings at a glance: a period picker, then sales, by status, money in and out by
// method, the VAT summary, the top items, and the chart. The menu saves the report as CSV or PDF
// and the day-end summary (80 mm). Figures come from ReportsState; this page only shows them.
Page {
    id: page
    objectName: "reportsPage"
    property var routeParams: ({})
    readonly property var report: reports.report
    readonly property bool hasReport: report.chart !== undefined
    readonly property string currency: qsTr("currency")

    function money(amount) {
        return amount !== undefined ? BidiText.ltr(amount) + " " + page.currency : ""
    }

    background: Rectangle { color: AppTheme.background }

    ReportsState {
        id: reports
    }

    header: AppTitleBar {
        title: qsTr("reports")
        leading: ToolButton {
            objectName: "backButton"
            Accessible.name: qsTr("back")
            ToolTip.visible: hovered
            ToolTip.text: qsTr("back")
            contentItem: AppIcon { name: page.mirrored ? "arrow_forward" : "arrow_back"; color: AppTheme.appBarForeground }
            onClicked: App.router.pop()
        }
        actions: ToolButton {
            id: exportButton
            objectName: "exportButton"
            enabled: reports.phase === ScreenState.Ready && !reports.exporting && !reports.computing
            Accessible.name: qsTr("export")
            ToolTip.visible: hovered
            ToolTip.text: qsTr("export")
            contentItem: AppIcon { name: "file_download"; color: AppTheme.appBarForeground }
            onClicked: exportMenu.open()
            Menu {
                id: exportMenu
                objectName: "exportMenu"
                y: exportButton.height
                x: exportButton.mirrored ? 0 : exportButton.width - width
                Material.background: AppTheme.surface
                Repeater {
                    model: [
                        { key: "export_csv", kind: ReportsState.Csv },
                        { key: "export_pdf", kind: ReportsState.Pdf },
                        { key: "day_end", kind: ReportsState.DayEnd }
                    ]
                    delegate: MenuItem {
                        required property var modelData
                        objectName: "menu_" + modelData.key
                        text: qsTr(modelData.key)
                        Accessible.name: text
                        onTriggered: reports.exportFile(modelData.kind)
                    }
                }
                MenuItem {
                    objectName: "menu_print_day_end"
                    text: qsTr("print_day_end")
                    Accessible.name: text
                    onTriggered: reports.printDayEnd()
                }
            }
        }
    }

    BusyIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        visible: reports.phase === ScreenState.Loading || (reports.computing && !page.hasReport)
        running: visible
    }

    ErrorView {
        objectName: "errorView"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        visible: reports.phase === ScreenState.Error
        errorText: reports.errorMessage
        glyph: "error_outline"
        busy: reports.busy
        onRetry: reports.reload()
    }

    Flickable {
        id: scroll
        objectName: "reportContent"
        anchors.fill: parent
        visible: reports.phase === ScreenState.Ready && page.hasReport
        contentHeight: column.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: scroll.width
            spacing: 12

            // The period: four fixed ones and a range of days picked on the calendar.
            Flow {
                objectName: "periodPicker"
                Layout.fillWidth: true
                Layout.topMargin: 12
                Layout.leftMargin: AppTheme.cardMarginH
                Layout.rightMargin: AppTheme.cardMarginH
                spacing: 8
                Repeater {
                    model: [
                        { key: "today", kind: ReportsState.Today },
                        { key: "yesterday", kind: ReportsState.Yesterday },
                        { key: "this_month", kind: ReportsState.ThisMonth },
                        { key: "this_year", kind: ReportsState.ThisYear },
                        { key: "date_range", kind: ReportsState.Range }
                    ]
                    delegate: AbstractButton {
                        id: chip
                        required property var modelData
                        readonly property bool selected: reports.periodKind === modelData.kind
                        objectName: "period_" + modelData.key
                        text: qsTr(modelData.key)
                        Accessible.name: text
                        Accessible.role: Accessible.RadioButton
                        checkable: true
                        checked: selected
                        implicitHeight: 36
                        implicitWidth: chipLabel.implicitWidth + 32
                        onClicked: {
                            // The choice is the state's: the chip shows it, not its own toggle.
                            checked = Qt.binding(() => chip.selected)
                            if (modelData.kind === ReportsState.Range)
                                firstDayPicker.openWith(reports.rangeFirst)
                            else
                                reports.choosePeriod(modelData.kind)
                        }
                        background: Rectangle {
                            radius: 18
                            color: chip.selected ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.16)
                                                 : (chip.hovered ? AppTheme.hoverOverlay : "transparent")
                            border.width: 1
                            border.color: chip.selected ? AppTheme.primary : AppTheme.outline
                        }
                        contentItem: Label {
                            id: chipLabel
                            text: chip.text
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font: AppTheme.titleSmall
                            color: chip.selected ? AppTheme.primary : AppTheme.textPrimary
                        }
                    }
                }
            }
            Label {
                objectName: "periodText"
                Layout.fillWidth: true
                Layout.leftMargin: AppTheme.cardMarginH
                Layout.rightMargin: AppTheme.cardMarginH
                text: BidiText.ltr(reports.periodText)
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                font: AppTheme.bodyMediumBold
                color: AppTheme.textSecondary
                Accessible.name: qsTr("date_range") + ": " + reports.periodText
            }
            // Offline: the figures come from the records kept on this computer, as of when.
            Label {
                objectName: "reportAsOf"
                visible: reports.offline
                Layout.fillWidth: true
                Layout.leftMargin: AppTheme.cardMarginH
                Layout.rightMargin: AppTheme.cardMarginH
                // The day and the time keep their order in Arabic too.
                text: qsTr("report_as_of").replace("{time}", BidiText.ltr(reports.asOfText))
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                font: AppTheme.bodySmall
                color: AppTheme.onSurfaceVariant
                Accessible.name: qsTr("report_as_of").replace("{time}", reports.asOfText)
            }

            Label {
                objectName: "cappedNote"
                visible: reports.capped
                Layout.fillWidth: true
                Layout.leftMargin: AppTheme.cardMarginH
                Layout.rightMargin: AppTheme.cardMarginH
                text: qsTr("list_more_not_shown")
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                font: AppTheme.bodySmall
                color: AppTheme.warning
            }

            ReportBlock {
                objectName: "chartBlock"
                title: page.report.hourly ? qsTr("sales_per_hour") : qsTr("sales_per_day")
                ReportChart {
                    Layout.fillWidth: true
                    visible: page.report.hasActivity === true
                    buckets: page.report.chart ?? []
                    maxValue: page.report.chartMax ?? 0
                }
                Label {
                    objectName: "nothingSold"
                    visible: page.report.hasActivity !== true
                    Layout.fillWidth: true
                    text: qsTr("nothing_sold")
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    font: AppTheme.bodyMedium
                    color: AppTheme.muted
                }
            }

            ReportBlock {
                objectName: "salesBlock"
                title: qsTr("sales")
                ReportRow { objectName: "salesCount"; Layout.fillWidth: true; label: qsTr("invoices"); value: BidiText.ltr(String(page.report.invoiceCount ?? 0)) }
                ReportRow { objectName: "salesSubtotal"; Layout.fillWidth: true; label: qsTr("subtotal"); value: page.money(page.report.subtotal) }
                ReportRow { objectName: "salesVat"; Layout.fillWidth: true; label: qsTr("vat"); value: page.money(page.report.vat) }
                ReportRow { objectName: "salesDiscount"; Layout.fillWidth: true; label: qsTr("discount"); value: page.money(page.report.discount) }
                ReportRow { objectName: "salesTotal"; Layout.fillWidth: true; label: qsTr("total_revenue"); value: page.money(page.report.total); strong: true }
            }

            ReportBlock {
                objectName: "statusBlock"
                title: qsTr("by_status")
                Repeater {
                    model: page.report.byStatus ?? []
                    delegate: ReportRow {
                        required property var modelData
                        objectName: "status_" + modelData.key
                        Layout.fillWidth: true
                        label: qsTr(modelData.key)
                        count: String(modelData.count)
                        value: page.money(modelData.total)
                    }
                }
            }

            ReportBlock {
                objectName: "moneyBlock"
                title: qsTr("cash_flow")
                ReportRow { objectName: "receivedTotal"; Layout.fillWidth: true; label: qsTr("payment_received"); value: page.money(page.report.receivedTotal); strong: true }
                Repeater {
                    model: page.report.received ?? []
                    delegate: ReportRow {
                        required property var modelData
                        objectName: "received_" + modelData.key
                        Layout.fillWidth: true
                        label: qsTr(modelData.key)
                        count: String(modelData.count)
                        value: page.money(modelData.amount)
                    }
                }
                ReportRow { objectName: "issuedTotal"; Layout.fillWidth: true; label: qsTr("payment_issued"); value: page.money(page.report.issuedTotal); strong: true }
                Repeater {
                    model: page.report.issued ?? []
                    delegate: ReportRow {
                        required property var modelData
                        objectName: "issued_" + modelData.key
                        Layout.fillWidth: true
                        label: qsTr(modelData.key)
                        count: String(modelData.count)
                        value: page.money(modelData.amount)
                    }
                }
                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.divider }
                ReportRow { objectName: "net"; Layout.fillWidth: true; label: qsTr("net"); value: page.money(page.report.net); strong: true }
            }

            ReportBlock {
                objectName: "vatBlock"
                title: qsTr("vat_summary")
                Repeater {
                    model: page.report.vatRates ?? []
                    delegate: ReportRow {
                        required property var modelData
                        objectName: "vat_" + modelData.rate
                        Layout.fillWidth: true
                        label: BidiText.ltr(modelData.rate) + " · " + qsTr("taxable_amount") + " " + page.money(modelData.taxable)
                        count: String(modelData.count)
                        value: page.money(modelData.vat)
                    }
                }
                ReportRow { objectName: "vatTotal"; Layout.fillWidth: true; label: qsTr("taxable_amount"); value: page.money(page.report.taxableTotal) }
                ReportRow { objectName: "vatAmountTotal"; Layout.fillWidth: true; label: qsTr("vat"); value: page.money(page.report.vat); strong: true }
            }

            Repeater {
                model: [
                    { key: "top_items_by_amount", rows: "topByAmount" },
                    { key: "top_items_by_quantity", rows: "topByQuantity" }
                ]
                delegate: ReportBlock {
                    id: topBlock
                    required property var modelData
                    objectName: modelData.rows + "Block"
                    title: qsTr(modelData.key)
                    Repeater {
                        model: page.report[topBlock.modelData.rows] ?? []
                        delegate: ReportRow {
                            required property var modelData
                            required property int index
                            objectName: topBlock.modelData.rows + "_" + index
                            Layout.fillWidth: true
                            label: modelData.description
                            count: String(modelData.quantity)
                            value: page.money(modelData.amount)
                        }
                    }
                }
            }
            Item { implicitHeight: 8 }
        }
    }

    DatePickerDialog {
        id: firstDayPicker
        objectName: "rangeFirstPicker"
        title: qsTr("range_first_day")
        from: new Date(2020, 0, 1)
        to: new Date()
        onPicked: day => {
            lastDayPicker.from = day
            lastDayPicker.openWith(day)
        }
    }
    DatePickerDialog {
        id: lastDayPicker
        objectName: "rangeLastPicker"
        title: qsTr("range_last_day")
        to: new Date()
        onPicked: day => reports.chooseRange(lastDayPicker.from, day)
    }
}
