#pragma once

#include "app_theme_colors.h"
#include "color_scheme.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The kinds of status badge, in this order (the order is the kind's index).
namespace StatusChipType {
Q_NAMESPACE
QML_ELEMENT
enum Kind { Success, Error, Warning, Info, Neutral };
Q_ENUM_NS(Kind)

// "StatusChipType.success", ...
QString toString(Kind kind);
} // namespace StatusChipType

struct ChipColors {
    QColor background;
    QColor foreground;
    friend bool operator==(const ChipColors &a, const ChipColors &b) {
        return a.background == b.background && a.foreground == b.foreground;
    }
};

// The badge's (background, foreground) for a kind, from the look's extra colours or, when the look
// has none, from fixed colours and the standard colour scheme.
ChipColors colorsForType(StatusChipType::Kind kind, const ColorScheme &scheme,
                         const std::optional<AppThemeColors> &appColors);
