#pragma once

#include "app_theme_colors.h"
#include "color_scheme.h"
#include "status_chip_colors.h"
#include "theme_mode_provider.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QVariant>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>
#include <optional>

class PreferenceStore;
class QQmlEngine;
class QJSEngine;
class SystemAppearance;

// One complete look: the colour scheme and the colours of the themed elements.
struct ThemeLook {
    ColorScheme scheme;
    QColor background;
    QColor appBarBackground, appBarForeground;
    QColor card;
    QColor inputFill, inputBorder, inputFocusedBorder, inputErrorBorder;
    QColor buttonBackground, buttonForeground;
    QColor fabBackground, fabForeground;
    QColor navigationBar, navigationIndicator;
    QColor divider;
    std::optional<AppThemeColors> appColors;

    // The look between `a` (t = 0) and `b` (t = 1); extra colours only when both have them.
    static ThemeLook lerp(const ThemeLook &a, const ThemeLook &b, double t);
};

// The light and dark looks and the one in force, mapped onto Quick Controls Material by the
// window. A change of look moves every colour over 200 ms; the theme mode (system, light, dark)
// is kept in the `theme` preference, and the system mode follows the desktop live.
class AppTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

#define APP_THEME_COLOR(name, expr)                                                                          \
    Q_PROPERTY(QColor name READ name NOTIFY changed)                                                         \
public:                                                                                                      \
    QColor name() const {                                                                                    \
        return expr;                                                                                         \
    }                                                                                                        \
                                                                                                             \
private:
    APP_THEME_COLOR(primary, m_look.scheme.primary)
    APP_THEME_COLOR(onPrimary, QColor(Qt::white))
    APP_THEME_COLOR(secondary, m_look.scheme.secondary)
    APP_THEME_COLOR(tertiary, m_look.scheme.tertiary)
    APP_THEME_COLOR(accent, m_look.scheme.tertiary)
    APP_THEME_COLOR(background, m_look.background)
    APP_THEME_COLOR(surface, m_look.scheme.surface)
    APP_THEME_COLOR(onSurface, m_look.scheme.onSurface)
    APP_THEME_COLOR(surfaceVariant, m_look.scheme.surfaceVariant.value_or(m_look.scheme.surface))
    APP_THEME_COLOR(onSurfaceVariant, m_look.scheme.onSurfaceVariant.value_or(m_look.scheme.onSurface))
    APP_THEME_COLOR(outline, m_look.scheme.outline.value_or(m_look.scheme.onBackground))
    APP_THEME_COLOR(error, m_look.scheme.error)
    APP_THEME_COLOR(errorContainer, m_look.scheme.errorContainer.value_or(m_look.scheme.error))
    APP_THEME_COLOR(textPrimary, m_look.scheme.onSurface)
    APP_THEME_COLOR(textSecondary, m_look.scheme.onSurfaceVariant.value_or(m_look.scheme.onSurface))
    APP_THEME_COLOR(appBarBackground, m_look.appBarBackground)
    APP_THEME_COLOR(appBarForeground, m_look.appBarForeground)
    APP_THEME_COLOR(card, m_look.card)
    APP_THEME_COLOR(inputFill, m_look.inputFill)
    APP_THEME_COLOR(inputBorder, m_look.inputBorder)
    APP_THEME_COLOR(inputFocusedBorder, m_look.inputFocusedBorder)
    APP_THEME_COLOR(inputErrorBorder, m_look.inputErrorBorder)
    APP_THEME_COLOR(buttonBackground, m_look.buttonBackground)
    APP_THEME_COLOR(buttonForeground, m_look.buttonForeground)
    APP_THEME_COLOR(fabBackground, m_look.fabBackground)
    APP_THEME_COLOR(fabForeground, m_look.fabForeground)
    APP_THEME_COLOR(navigationBar, m_look.navigationBar)
    APP_THEME_COLOR(navigationIndicator, m_look.navigationIndicator)
    APP_THEME_COLOR(divider, m_look.divider)
    APP_THEME_COLOR(primaryContainer, m_look.scheme.primaryContainer)
    APP_THEME_COLOR(onPrimaryContainer, m_look.scheme.onPrimaryContainer)
    APP_THEME_COLOR(onError, m_look.scheme.onError)
    // Secondary texts and glyphs of cards and sheets.
    APP_THEME_COLOR(muted, m_look.appColors ? m_look.appColors->muted : textSecondary())
    // Status colours: positive amounts and stock, low stock, negative amounts and no stock.
    APP_THEME_COLOR(success, m_look.appColors ? m_look.appColors->success : QColor(0xFF43A047))
    APP_THEME_COLOR(warning, m_look.appColors ? m_look.appColors->warning : QColor(0xFFFF6F00))
    APP_THEME_COLOR(danger, m_look.appColors ? m_look.appColors->error : m_look.scheme.error)
    // Neutral information, such as money paid out.
    APP_THEME_COLOR(info, m_look.appColors ? m_look.appColors->info : QColor(0xFF1976D2))
    // Fixed colours with a meaning, the same in every look: balanced and debit amounts (green),
    // unbalanced and destructive actions (red), credits and purchases (blue), outstanding
    // balances (orange), captions of details cards (grey).
    APP_THEME_COLOR(fixedGreen, QColor(0xFF4CAF50))
    APP_THEME_COLOR(fixedRed, QColor(0xFFF44336))
    APP_THEME_COLOR(fixedBlue, QColor(0xFF2196F3))
    APP_THEME_COLOR(fixedOrange, QColor(0xFFFF9800))
    APP_THEME_COLOR(fixedGrey, QColor(0xFF757575))
    // The tile behind an item's picture and the attachment's file name.
    APP_THEME_COLOR(tile, withAlpha(surfaceVariant(), 0.8))
    // Pressed looks: a filled button darkens, an outlined one takes a primary tint.
    APP_THEME_COLOR(buttonPressed, m_look.buttonBackground.darker(115))
    APP_THEME_COLOR(errorPressed, m_look.scheme.error.darker(115))
    APP_THEME_COLOR(outlinedPressed, withAlpha(primary(), 0.12))
    // Text and marks on the splash screen's primary background.
    APP_THEME_COLOR(onSplash, QColor(Qt::white))
    APP_THEME_COLOR(onSplashSecondary, withAlpha(QColor(Qt::white), 0.7))
    // The hairline between the lines of a table.
    APP_THEME_COLOR(lineDivider, withAlpha(outline(), 0.3))
    // The "page not found" glyph.
    APP_THEME_COLOR(alert, QColor(0xFFF44336))
    // The transient-message bar (the same in both looks).
    APP_THEME_COLOR(snackbar, QColor(0xFF323232))
    APP_THEME_COLOR(onSnackbar, QColor(Qt::white))
    // Black tints: a card's hairline border (light look), a pressed or hovered row, the drop
    // shadows (a bar's at its edge), the dimmed window behind a dialog.
    APP_THEME_COLOR(cardBorder, QColor(0, 0, 0, 15))
    APP_THEME_COLOR(pressedOverlay, QColor(0, 0, 0, 15))
    APP_THEME_COLOR(hoverOverlay, QColor(0, 0, 0, 8))
    APP_THEME_COLOR(tagShadow, QColor(0, 0, 0, 26))
    APP_THEME_COLOR(logoShadow, QColor(0, 0, 0, 51))
    APP_THEME_COLOR(barShadow, QColor(0, 0, 0, 61))
    APP_THEME_COLOR(scrim, QColor(0, 0, 0, 128))
#undef APP_THEME_COLOR

#define APP_THEME_FONT(name, size, weight)                                                                   \
    Q_PROPERTY(QFont name READ name CONSTANT)                                                                \
public:                                                                                                      \
    static QFont name() {                                                                                    \
        return textStyle(size, weight);                                                                      \
    }                                                                                                        \
                                                                                                             \
private:
    APP_THEME_FONT(displayLarge, 32, QFont::Bold)
    APP_THEME_FONT(displayMedium, 28, QFont::Bold)
    APP_THEME_FONT(displaySmall, 24, QFont::Bold)
    APP_THEME_FONT(headlineLarge, 22, QFont::DemiBold)
    APP_THEME_FONT(headlineMedium, 20, QFont::DemiBold)
    APP_THEME_FONT(headlineSmall, 18, QFont::DemiBold)
    APP_THEME_FONT(titleLarge, 16, QFont::DemiBold)
    APP_THEME_FONT(titleMedium, 14, QFont::Medium)
    APP_THEME_FONT(titleSmall, 12, QFont::Medium)
    APP_THEME_FONT(bodyLarge, 16, QFont::Normal)
    APP_THEME_FONT(bodyMedium, 14, QFont::Normal)
    APP_THEME_FONT(bodySmall, 12, QFont::Normal)
    // The bold and italic styles the cards and the statement use.
    APP_THEME_FONT(titleLargeBold, 16, QFont::Bold)
    APP_THEME_FONT(titleMediumBold, 14, QFont::Bold)
    APP_THEME_FONT(titleSmallBold, 12, QFont::Bold)
    APP_THEME_FONT(bodyLargeSemiBold, 16, QFont::DemiBold)
    APP_THEME_FONT(bodyMediumBold, 14, QFont::Bold)
    APP_THEME_FONT(bodySmallBold, 12, QFont::Bold)
#undef APP_THEME_FONT
    Q_PROPERTY(QFont bodySmallItalic READ bodySmallItalic CONSTANT)

    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    // The nine extra colours of the look in force, or undefined when the look has none.
    Q_PROPERTY(QVariant appColors READ appColorsVariant NOTIFY changed)
    Q_PROPERTY(int themeMode READ themeMode WRITE setThemeMode NOTIFY themeModeChanged)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(int radius READ radius CONSTANT)
    Q_PROPERTY(int cardMarginH READ cardMarginH CONSTANT)
    Q_PROPERTY(int cardMarginV READ cardMarginV CONSTANT)
    Q_PROPERTY(int navigationBarHeight READ navigationBarHeight CONSTANT)
    Q_PROPERTY(int animationDuration READ animationDuration CONSTANT)
    // From this window width on, the main screen shows its destinations as a rail on the start side.
    Q_PROPERTY(int wideWindowWidth READ wideWindowWidth CONSTANT)
    // The widest a column of reading content grows in a wide window (centred beyond it).
    Q_PROPERTY(int readableWidth READ readableWidth CONSTANT)

public:
    enum Mode { System = int(ThemeMode::System), Light = int(ThemeMode::Light), Dark = int(ThemeMode::Dark) };
    Q_ENUM(Mode)

    static AppTheme *instance();
    static QColor withAlpha(QColor color, double alpha) {
        color.setAlphaF(float(alpha));
        return color;
    }
    static AppTheme *create(QQmlEngine *, QJSEngine *);

    static const ThemeLook &lightTheme();
    static const ThemeLook &darkTheme();
    static QFont textStyle(int pixelSize, QFont::Weight weight, bool italic = false);
    static QFont bodySmallItalic() {
        return textStyle(12, QFont::Normal, true);
    }
    static QString fontFamily() {
        return QStringLiteral("Cairo");
    }
    static constexpr int kAnimationMs = 200;

    bool dark() const {
        return m_dark;
    }
    const ThemeLook &look() const {
        return m_look;
    }
    // The extra colours of the look in force (none when the look carries none).
    std::optional<AppThemeColors> appColors() const {
        return m_look.appColors;
    }
    QVariant appColorsVariant() const;
    int themeMode() const {
        return int(m_modes.mode());
    }
    ThemeModeNotifier *modeNotifier() {
        return &m_modes;
    }
    int radius() const {
        return 12;
    }
    int cardMarginH() const {
        return 16;
    }
    int cardMarginV() const {
        return 8;
    }
    int navigationBarHeight() const {
        return 65;
    }
    int animationDuration() const {
        return kAnimationMs;
    }
    int wideWindowWidth() const {
        return 840;
    }
    int readableWidth() const {
        return 960;
    }

    Q_INVOKABLE void setThemeMode(int mode);
    // Light or dark mode (kept for callers that only switch between the two).
    Q_INVOKABLE void setDark(bool dark);
    // The status badge's colours for a StatusChipType: { background, foreground }.
    Q_INVOKABLE QVariantMap chipColors(int kind) const;
    // The colour of a stock level ("success", "warning" or "error").
    Q_INVOKABLE QColor stockLevelColor(const QString &level) const;

    // Reads the stored theme mode and starts following the desktop; the first frame does not wait.
    QCoro::Task<> load(PreferenceStore *store);
    void followSystem(SystemAppearance *system);
    // Tests: looks built without the extra colours.
    void setAppColorsEnabled(bool enabled);
    // Tests: jump to the end of a running change of look.
    void finishAnimation();

signals:
    void changed();
    void themeModeChanged();

private:
    explicit AppTheme(QObject *parent = nullptr);
    void update();
    void setProgress(double t);

    ThemeModeNotifier m_modes;
    SystemAppearance *m_system = nullptr;
    bool m_dark = false;
    bool m_appColorsEnabled = true;
    double m_progress = 0; // 0 = light look, 1 = dark look
    QVariantAnimation m_animation;
    ThemeLook m_look;
};
