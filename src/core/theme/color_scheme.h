#pragma once

#include <QColor>
#include <optional>

// The standard colour roles of a look. Some roles are optional so views can fall back the way
// they do for schemes that lack them.
struct ColorScheme {
    bool dark = false;
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer, secondary, tertiary;
    QColor error, onError;
    std::optional<QColor> errorContainer;
    QColor background, onBackground;
    QColor surface, onSurface;
    std::optional<QColor> surfaceVariant, onSurfaceVariant, outline;

    // The schemes of the light look (seed 0xFF1976D2) and the dark look (seed 0xFF42A5F5).
    static ColorScheme lightScheme();
    static ColorScheme darkScheme();
};
