pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tallyvane

// A calendar in a modal dialog: one month at a time, only the days from `from` to `to` can be
// chosen. `openWith(date)` shows it on that day (a day outside the range is moved to its nearest
// end); a confirmed choice emits `picked(day)` with the day at local midnight. Cancel, Escape or a
// click outside close it without a pick.
//
// Keyboard: the arrows move the highlighted day (left and right follow the reading direction),
// Page Up/Down change the month, with Shift the year, Home/End go to the first/last day of the
// month, Enter or Space pick the highlighted day, Escape cancels.
Dialog {
    id: dialog
    objectName: "datePickerDialog"

    // First and last days that can be chosen (their time of day is ignored).
    property date from: new Date(2020, 0, 1)
    property date to: new Date(2030, 0, 1)
    // The chosen day; it becomes what `picked` gives on confirmation.
    property date selectedDate: new Date()
    // The day the keyboard is on; the month on show follows it.
    property date cursorDate: selectedDate
    property int shownYear: cursorDate.getFullYear()
    property int shownMonth: cursorDate.getMonth()

    signal picked(date date)

    // Local midnight of the day of `d`.
    function dayOf(d) {
        return new Date(d.getFullYear(), d.getMonth(), d.getDate())
    }
    readonly property date firstDay: dayOf(from)
    // With an empty range (first after last) the first day is the only one.
    readonly property date lastDay: dayOf(to) < firstDay ? firstDay : dayOf(to)

    function clamp(d) {
        const day = dayOf(d)
        if (day < firstDay)
            return firstDay
        if (day > lastDay)
            return lastDay
        return day
    }
    function inRange(d) {
        const day = dayOf(d)
        return day >= firstDay && day <= lastDay
    }
    // `d` moved by whole months, on the same day of the month or the month's last day.
    function addMonths(d, months) {
        const first = new Date(d.getFullYear(), d.getMonth() + months, 1)
        const last = new Date(first.getFullYear(), first.getMonth() + 1, 0).getDate()
        return new Date(first.getFullYear(), first.getMonth(), Math.min(d.getDate(), last))
    }
    function moveCursor(d) {
        cursorDate = clamp(d)
        shownYear = cursorDate.getFullYear()
        shownMonth = cursorDate.getMonth()
    }
    // Shows the month `months` away from the one on show, keeping the highlighted day in range.
    function showMonth(months) {
        moveCursor(addMonths(cursorDate, months))
    }
    function canShow(months) {
        const first = new Date(shownYear, shownMonth + months, 1)
        const last = new Date(shownYear, shownMonth + months + 1, 0)
        return last >= firstDay && first <= lastDay
    }

    // Opens the dialog on `date` (moved into the range when it lies outside).
    function openWith(date) {
        selectedDate = clamp(date)
        moveCursor(selectedDate)
        open()
    }
    function pick(d) {
        if (!inRange(d))
            return
        selectedDate = dayOf(d)
        moveCursor(selectedDate)
        dialog.accept()
    }

    onAccepted: picked(dayOf(selectedDate))
    onOpened: grid.forceActiveFocus()

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    topPadding: 0
    bottomPadding: 8
    width: Math.min(360, parent ? parent.width - 32 : 360)

    readonly property var calendarLocale: AppLocalizations.locale // qmllint disable type

    contentItem: ColumnLayout {
        id: content
        spacing: 0
        LayoutMirroring.enabled: AppLocalizations.isRTL
        LayoutMirroring.childrenInherit: true

        // The chosen day, large, on the primary colour.
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: headline.implicitHeight + 32
            color: AppTheme.primary
            radius: 4
            Label {
                id: headline
                objectName: "datePickerHeadline"
                anchors.fill: parent
                anchors.margins: 16
                text: dialog.selectedDate.toLocaleDateString(dialog.calendarLocale, "dddd d MMMM yyyy")
                textFormat: Text.PlainText
                font: AppTheme.titleLarge
                color: AppTheme.onPrimary
                horizontalAlignment: Text.AlignLeft
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
        }

        // Month and year navigation. The arrows point the way the calendar reads.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Layout.topMargin: 8
            spacing: 0

            // Inline components do not see the file's ids: the users bind `enabled` and clicks.
            component NavButton: ToolButton {
                id: nav
                property string glyph
                focusPolicy: Qt.NoFocus
                ToolTip.visible: hovered
                ToolTip.text: Accessible.name
                contentItem: AppIcon {
                    name: nav.glyph
                    color: AppTheme.textPrimary
                    opacity: nav.enabled ? 1 : 0.3
                }
            }

            NavButton {
                objectName: "previousYearButton"
                enabled: dialog.canShow(-12)
                onClicked: dialog.showMonth(-12)
                glyph: content.LayoutMirroring.enabled ? "last_page" : "first_page"
                Accessible.name: qsTr("previous_year")
            }
            NavButton {
                objectName: "previousMonthButton"
                enabled: dialog.canShow(-1)
                onClicked: dialog.showMonth(-1)
                glyph: content.LayoutMirroring.enabled ? "chevron_right" : "chevron_left"
                Accessible.name: qsTr("previous_month")
            }
            Label {
                objectName: "datePickerMonthTitle"
                Layout.fillWidth: true
                text: dialog.calendarLocale.standaloneMonthName(dialog.shownMonth) + " " + dialog.shownYear
                textFormat: Text.PlainText
                font: AppTheme.titleMedium
                color: AppTheme.textPrimary
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
            }
            NavButton {
                objectName: "nextMonthButton"
                enabled: dialog.canShow(1)
                onClicked: dialog.showMonth(1)
                glyph: content.LayoutMirroring.enabled ? "chevron_left" : "chevron_right"
                Accessible.name: qsTr("next_month")
            }
            NavButton {
                objectName: "nextYearButton"
                enabled: dialog.canShow(12)
                onClicked: dialog.showMonth(12)
                glyph: content.LayoutMirroring.enabled ? "first_page" : "last_page"
                Accessible.name: qsTr("next_year")
            }
        }

        DayOfWeekRow {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            locale: dialog.calendarLocale // qmllint disable type
            delegate: Label {
                required property string shortName
                text: shortName
                textFormat: Text.PlainText
                font: AppTheme.bodySmall
                color: AppTheme.textSecondary
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
        }

        DatePickerMonthGrid {
            id: grid
            objectName: "datePickerGrid"
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            implicitHeight: 6 * 44
            month: dialog.shownMonth
            year: dialog.shownYear
            locale: dialog.calendarLocale // qmllint disable type
            calendarLocale: dialog.calendarLocale // qmllint disable type
            firstDay: dialog.firstDay
            lastDay: dialog.lastDay
            selectedDate: dialog.selectedDate
            cursorDate: dialog.cursorDate
            onDayClicked: (day) => dialog.pick(day)
            focus: true
            Accessible.role: Accessible.Table
            Accessible.name: dialog.calendarLocale.standaloneMonthName(dialog.shownMonth) + " " + dialog.shownYear

            Keys.onPressed: (event) => {
                const forward = grid.LayoutMirroring.enabled ? -1 : 1
                const c = dialog.cursorDate
                const shift = event.modifiers & Qt.ShiftModifier
                switch (event.key) {
                case Qt.Key_Left: dialog.moveCursor(new Date(c.getFullYear(), c.getMonth(), c.getDate() - forward)); break
                case Qt.Key_Right: dialog.moveCursor(new Date(c.getFullYear(), c.getMonth(), c.getDate() + forward)); break
                case Qt.Key_Up: dialog.moveCursor(new Date(c.getFullYear(), c.getMonth(), c.getDate() - 7)); break
                case Qt.Key_Down: dialog.moveCursor(new Date(c.getFullYear(), c.getMonth(), c.getDate() + 7)); break
                case Qt.Key_PageUp: dialog.showMonth(shift ? -12 : -1); break
                case Qt.Key_PageDown: dialog.showMonth(shift ? 12 : 1); break
                case Qt.Key_Home: dialog.moveCursor(new Date(c.getFullYear(), c.getMonth(), 1)); break
                case Qt.Key_End: dialog.moveCursor(new Date(c.getFullYear(), c.getMonth() + 1, 0)); break
                case Qt.Key_Return:
                case Qt.Key_Enter:
                case Qt.Key_Space: dialog.pick(c); break
                default: return
                }
                event.accepted = true
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            spacing: 8
            Item { Layout.fillWidth: true }
            Button {
                objectName: "datePickerCancel"
                flat: true
                text: qsTr("cancel")
                Accessible.name: text
                onClicked: dialog.reject()
            }
            Button {
                objectName: "datePickerConfirm"
                flat: true
                text: qsTr("confirm")
                Accessible.name: text
                onClicked: dialog.pick(dialog.cursorDate)
            }
        }
    }
}
