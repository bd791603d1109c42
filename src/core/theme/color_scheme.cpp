/*
 * Builds the two fixed colour schemes, light and dark, as plain values. Each call fills a fresh
 * ColorScheme and returns it, so callers share no state. Both functions set the optional roles
 * too, so the fallbacks that views keep for absent roles do not come into play with these two
 * schemes.
 */
#include "color_scheme.h"

namespace {
QColor c(QRgb v) {
    // The top byte is alpha and fromRgba keeps it, so a value without the leading FF would be
    // fully transparent.
    return QColor::fromRgba(v);
}
} // namespace

// Roles not fixed by the looks come from the Material 3 tonal palettes of each seed.
ColorScheme ColorScheme::lightScheme() {
    ColorScheme s;
    s.dark = false;
    s.primary = c(0xFF1976D2);
    s.onPrimary = c(0xFFFFFFFF);
    s.primaryContainer = c(0xFFD1E4FF);
    s.onPrimaryContainer = c(0xFF001D36);
    s.secondary = c(0xFF1565C0);
    s.tertiary = c(0xFF42A5F5);
    s.error = c(0xFFE53935);
    s.onError = c(0xFFFFFFFF);
    s.errorContainer = c(0xFFFFDAD6);
    s.background = c(0xFFFDFCFF);
    s.onBackground = c(0xFF1A1C1E);
    s.surface = c(0xFFFFFFFF);
    s.onSurface = c(0xFF1A1C1E);
    s.surfaceVariant = c(0xFFE0E2EC);
    s.onSurfaceVariant = c(0xFF43474E);
    s.outline = c(0xFF74777F);
    return s;
}

ColorScheme ColorScheme::darkScheme() {
    ColorScheme s;
    s.dark = true;
    s.primary = c(0xFF42A5F5);
    s.onPrimary = c(0xFF003355);
    s.primaryContainer = c(0xFF004A77);
    s.onPrimaryContainer = c(0xFFCFE5FF);
    s.secondary = c(0xFF42A5F5);
    s.tertiary = c(0xFF42A5F5);
    s.error = c(0xFFE53935);
    s.onError = c(0xFF690005);
    s.errorContainer = c(0xFF93000A);
    s.background = c(0xFF1A1C1E);
    s.onBackground = c(0xFFE2E2E5);
    s.surface = c(0xFF1A1C1E);
    s.onSurface = c(0xFFE2E2E5);
    s.surfaceVariant = c(0xFF42474E);
    s.onSurfaceVariant = c(0xFFC2C7CF);
    s.outline = c(0xFF8C9199);
    return s;
}
