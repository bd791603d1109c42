import QtQuick
import QtQuick.Controls
import Tallyvane

// The editor's date as day/month/year. The day typed is taken when the field is left or Enter
// is pressed; a text that is not a day between 1/1/2020 and 1/1/2030 goes back to the held day.
IconTextField {
    id: field
    property string dayText: ""
    property string accessibleName: ""
    signal picked(int year, int month, int day)

    leadingIcon: "calendar_today"
    text: dayText
    placeholderText: accessibleName
    inputMethodHints: Qt.ImhPreferNumbers

    function take() {
        const m = /^\s*(\d{1,2})\/(\d{1,2})\/(\d{4})\s*$/.exec(text)
        if (m) {
            const d = new Date(Number(m[3]), Number(m[2]) - 1, Number(m[1]))
            const ok = d.getFullYear() === Number(m[3]) && d.getMonth() === Number(m[2]) - 1
                       && d.getDate() === Number(m[1])
            const inRange = d >= new Date(2020, 0, 1) && d <= new Date(2030, 0, 1)
            if (ok && inRange) {
                picked(d.getFullYear(), d.getMonth() + 1, d.getDate())
                return
            }
        }
        text = Qt.binding(() => field.dayText)
    }
    onEditingFinished: take()
}
