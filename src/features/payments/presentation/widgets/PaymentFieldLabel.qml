import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tallyvane

// The caption above a field of the payment form.
Label {
    textFormat: Text.PlainText
    Layout.fillWidth: true
    horizontalAlignment: Text.AlignLeft
    font: AppTheme.bodyMedium
    color: AppTheme.textSecondary
}
