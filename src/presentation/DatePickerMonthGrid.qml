import QtQuick
import QtQuick.Controls
import Tallyvane

// The days of one month for DatePickerDialog: the chosen day filled, the keyboard's day ringed
// while the grid has focus, today outlined, days outside `firstDay`..`lastDay` shown faint and
// disabled. A click on a day emits `dayClicked(day)` with the day at local midnight. The days of
// the months before and after keep their cells, unseen: the grid's positioner closes up behind
// an invisible item, which would move every day of the month away from its weekday.
//
// Kept in a file of its own, with delegates bound the ordinary way: MonthGrid hands each day a
// context property of its own, which a delegate bound to its file's components cannot take. So
// this file stays unbound and tells qmllint so (its days reach the grid's id).
// qmllint disable unqualified
MonthGrid {
    id: grid

    property date firstDay
    property date lastDay
    property date selectedDate
    property date cursorDate
    property var calendarLocale: Qt.locale() // qmllint disable type

    signal dayClicked(date day)

    function sameDay(a, b) {
        return a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate()
    }

    delegate: AbstractButton {
        id: dayButton
        required property var model
        // Built from the parts so the day is local midnight whatever the time zone.
        readonly property date day: new Date(model.year, model.month, model.day)
        readonly property bool inMonth: model.month === grid.month
        readonly property bool selectable: inMonth && day >= grid.firstDay && day <= grid.lastDay
        readonly property bool chosen: inMonth && grid.sameDay(day, grid.selectedDate)
        readonly property bool current: inMonth && grid.sameDay(day, grid.cursorDate)

        objectName: inMonth ? "day-" + model.day : ""
        opacity: inMonth ? 1 : 0
        Accessible.ignored: !inMonth
        enabled: selectable
        focusPolicy: Qt.NoFocus
        implicitHeight: 44
        text: model.day
        Accessible.name: day.toLocaleDateString(grid.calendarLocale, Locale.LongFormat)
        Accessible.selected: chosen
        onClicked: grid.dayClicked(day)

        background: Rectangle {
            anchors.centerIn: parent
            width: Math.min(parent.width, parent.height) - 4
            height: width
            radius: width / 2
            color: dayButton.chosen ? AppTheme.primary
                                    : (dayButton.hovered ? Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.12) : "transparent")
            border.width: dayButton.current && grid.activeFocus ? 2 : (dayButton.model.today ? 1 : 0)
            border.color: dayButton.current && grid.activeFocus ? AppTheme.inputFocusedBorder : AppTheme.primary
        }
        contentItem: Label {
            text: dayButton.text
            textFormat: Text.PlainText
            font: AppTheme.bodyLarge
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: dayButton.chosen ? AppTheme.onPrimary : AppTheme.textPrimary
            opacity: dayButton.selectable ? 1 : 0.35
        }
    }
}
