/*
 * Picks the two colours of a status badge. For the four coloured kinds the look's own set wins
 * when it is present; otherwise fixed colours, or for Error the standard scheme, take its place.
 * Neutral takes its colours from the scheme either way.
 */
#include "status_chip_colors.h"

namespace {
QColor withOpacity(QRgb rgb, double opacity) {
    QColor c = QColor::fromRgba(rgb);
    c.setAlphaF(float(opacity));
    return c;
}
} // namespace

QString StatusChipType::toString(Kind kind) {
    // Indexed by the enum's number, so the entries must keep the order and count of Kind: Warning
    // is 2 and gives "StatusChipType.warning".
    static const char *const names[] = {"success", "error", "warning", "info", "neutral"};
    return QStringLiteral("StatusChipType.") + QLatin1String(names[int(kind)]);
}

ChipColors colorsForType(StatusChipType::Kind kind, const ColorScheme &scheme,
                         const std::optional<AppThemeColors> &appColors) {
    using namespace StatusChipType;
    switch (kind) {
    case Success:
        if (appColors)
            return {appColors->successContainer, appColors->success};
        return {withOpacity(0xFF43A047, 0.12), QColor::fromRgba(0xFF43A047)};
    case Error:
        if (appColors)
            return {appColors->errorContainer, appColors->error};
        return {scheme.errorContainer.value_or(scheme.error), scheme.error};
    case Warning:
        if (appColors)
            return {appColors->warningContainer, appColors->warning};
        return {withOpacity(0xFFFF6F00, 0.12), QColor::fromRgba(0xFFFF6F00)};
    case Info:
        if (appColors)
            return {appColors->infoContainer, appColors->info};
        return {withOpacity(0xFF1976D2, 0.12), QColor::fromRgba(0xFF1976D2)};
    case Neutral:
        break;
    }
    // Neutral ends here, and so would a number outside the enum.
    return {scheme.surfaceVariant.value_or(scheme.surface), scheme.onSurface};
}
