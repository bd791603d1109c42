import QtQuick
import QtQuick.Controls
import Tallyvane

// The first and the last day of a list's day range as two filter chips, each picked on the
// calendar (DatePickerDialog); the state keeps the range and never lets it run backwards.
Row {
    id: range
    required property ListScreenState listState
    spacing: 8

    FilterChip {
        objectName: "fromDayButton"
        iconName: "calendar_today"
        selected: range.listState.fromDayText !== ""
        text: selected ? qsTr("filter_from_day").replace("{day}", BidiText.ltr(range.listState.fromDayText))
                       : qsTr("filter_from_any")
        Accessible.name: selected ? qsTr("filter_from_day").replace("{day}", BidiText.plain(range.listState.fromDayText))
                                  : qsTr("filter_from_any")
        onClicked: fromPicker.openWith(range.listState.fromDayText !== "" ? range.listState.fromDay : new Date())
    }
    FilterChip {
        objectName: "toDayButton"
        iconName: "event"
        selected: range.listState.toDayText !== ""
        text: selected ? qsTr("filter_to_day").replace("{day}", BidiText.ltr(range.listState.toDayText))
                       : qsTr("filter_to_any")
        Accessible.name: selected ? qsTr("filter_to_day").replace("{day}", BidiText.plain(range.listState.toDayText))
                                  : qsTr("filter_to_any")
        onClicked: toPicker.openWith(range.listState.toDayText !== "" ? range.listState.toDay : new Date())
    }

    DatePickerDialog {
        id: fromPicker
        objectName: "fromDayPicker"
        title: qsTr("range_first_day")
        onPicked: day => range.listState.setFromDay(day)
    }
    DatePickerDialog {
        id: toPicker
        objectName: "toDayPicker"
        title: qsTr("range_last_day")
        onPicked: day => range.listState.setToDay(day)
    }
}
