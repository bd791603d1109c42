import QtQuick
import QtQuick.Controls
import Tallyvane

// The editor's date as day/month/year with a calendar glyph; a click, Enter or Space opens the
// date picker on that day, limited to 1/1/2020 .. 1/1/2030. A picked day comes out as
// `picked(year, month, day)`.
IconTextField {
    id: field
    property string dayText: ""
    property string accessibleName: ""
    signal picked(int year, int month, int day)

    leadingIcon: "calendar_today"
    text: dayText
    // Named for assistive technology only: the editor's label above says it, so no caption.
    Accessible.name: accessibleName
    readOnly: true
    horizontalAlignment: TextInput.AlignLeft

    // The held day as a local date (dayText is "d/M/yyyy").
    function heldDay() {
        const m = /^(\d{1,2})\/(\d{1,2})\/(\d{4})$/.exec(dayText)
        return m ? new Date(Number(m[3]), Number(m[2]) - 1, Number(m[1])) : new Date()
    }
    function openPicker() { picker.openWith(heldDay()) }

    Keys.onReturnPressed: openPicker()
    Keys.onEnterPressed: openPicker()
    Keys.onSpacePressed: openPicker()
    TapHandler { onTapped: field.openPicker() }

    DatePickerDialog {
        id: picker
        from: new Date(2020, 0, 1)
        to: new Date(2030, 0, 1)
        onPicked: (day) => field.picked(day.getFullYear(), day.getMonth() + 1, day.getDate())
    }
}
