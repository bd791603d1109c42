import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tallyvane

// The floating action button of the theme. Give it `Accessible.name` (it shows only a glyph).
RoundButton {
    id: fab
    property string glyph: "add"
    width: 56
    height: 56
    Material.elevation: 4
    Material.background: AppTheme.fabBackground
    contentItem: AppIcon {
        name: fab.glyph
        color: AppTheme.fabForeground
    }
}
