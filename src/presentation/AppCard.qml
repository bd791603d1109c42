import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tallyvane

// A card of the theme: elevation 2, corner radius 12. Callers place it with the theme's margins
// (AppTheme.cardMarginH, AppTheme.cardMarginV).
Pane {
    padding: 16
    Material.elevation: 2
    Material.background: AppTheme.card
    background: Rectangle {
        radius: AppTheme.radius
        color: AppTheme.card
        border.width: AppTheme.dark ? 0 : 1
        border.color: AppTheme.cardBorder
    }
}
