#include "app_theme_colors.h"

#include <algorithm>
#include <cmath>

namespace {
QColor argb(QRgb value) {
    return QColor::fromRgba(value);
}

int lerpChannel(int a, int b, double t) {
    // Rounds to the nearest step: red 67 (0x43) to 102 (0x66) at t = 0.5 gives 84.5, hence 85. The
    // clamp matters for t outside 0 to 1, where the result could leave the byte range.
    return std::clamp(int(std::lround(a + (b - a) * t)), 0, 255);
}
} // namespace

QColor lerpColor(const QColor &a, const QColor &b, double t) {
    const QRgb x = a.rgba();
    const QRgb y = b.rgba();
    return QColor::fromRgba(qRgba(lerpChannel(qRed(x), qRed(y), t), lerpChannel(qGreen(x), qGreen(y), t),
                                  lerpChannel(qBlue(x), qBlue(y), t), lerpChannel(qAlpha(x), qAlpha(y), t)));
}

AppThemeColors AppThemeColors::light() {
    // Warning: deep amber, 5:1 on its container (bright orange was 2.5:1).
    return {argb(0xFF43A047), argb(0xFFE8F5E9), argb(0xFFE53935), argb(0xFFFFEBEE), argb(0xFFB34700),
            argb(0xFFFFF3E0), argb(0xFF1976D2), argb(0xFFE3F2FD), argb(0xFF757575)};
}

AppThemeColors AppThemeColors::dark() {
    // Warning: light amber on deep brown, 7.6:1 (orange on orange was 1.4:1).
    return {argb(0xFF66BB6A), argb(0xFF1B5E20), argb(0xFFE53935), argb(0xFFB71C1C), argb(0xFFFFB74D),
            argb(0xFF4A2800), argb(0xFF42A5F5), argb(0xFF0D47A1), argb(0xFF9E9E9E)};
}

AppThemeColors AppThemeColors::lerp(const QVariant &other, double t) const {
    // The exact type is required, since canConvert() alone would also accept a type with a
    // registered conversion. Anything else, an empty QVariant included, leaves this set unchanged.
    if (!other.canConvert<AppThemeColors>() || other.metaType() != QMetaType::fromType<AppThemeColors>())
        return *this;
    return lerp(other.value<AppThemeColors>(), t);
}

AppThemeColors AppThemeColors::lerp(const AppThemeColors &o, double t) const {
    return {lerpColor(success, o.success, t), lerpColor(successContainer, o.successContainer, t),
            lerpColor(error, o.error, t),     lerpColor(errorContainer, o.errorContainer, t),
            lerpColor(warning, o.warning, t), lerpColor(warningContainer, o.warningContainer, t),
            lerpColor(info, o.info, t),       lerpColor(infoContainer, o.infoContainer, t),
            lerpColor(muted, o.muted, t)};
}

// A new colour must be added here as well, or sets differing only in it compare equal.
bool operator==(const AppThemeColors &a, const AppThemeColors &b) {
    return a.success == b.success && a.successContainer == b.successContainer && a.error == b.error &&
           a.errorContainer == b.errorContainer && a.warning == b.warning &&
           a.warningContainer == b.warningContainer && a.info == b.info &&
           a.infoContainer == b.infoContainer && a.muted == b.muted;
}
