/*
 * Holds the light and dark looks and computes the one in force as a blend of the two. The theme
 * mode and the desktop's preference meet in update(), which picks the target look and starts the
 * animation; every animation step goes through setProgress(), which rebuilds the blend and emits
 * changed. The look in force is therefore derived from the progress value and the extra-colours
 * switch, and a direct edit to it would be lost at the next step.
 */
#include "app_theme.h"

#include "core/utils/preference_store.h"
#include "system_appearance.h"

#include <QEasingCurve>
#include <QJSEngine>

namespace {
QColor c(QRgb v) {
    return QColor::fromRgba(v);
}

QColor withOpacity(QRgb v, double opacity) {
    QColor color = c(v);
    color.setAlphaF(float(opacity));
    return color;
}

// Each side falls back on its own substitute, so a colour that only one look defines still fades
// smoothly: with `b` unset the blend runs from a's colour to `fb`.
QColor lerpOpt(const std::optional<QColor> &a, const std::optional<QColor> &b, const QColor &fa,
               const QColor &fb, double t) {
    return lerpColor(a.value_or(fa), b.value_or(fb), t);
}
} // namespace

ThemeLook ThemeLook::lerp(const ThemeLook &a, const ThemeLook &b, double t) {
    // At or beyond either end the look is returned as it is, which keeps unset optional colours
    // unset; between the ends, the blended optional scheme colours are always set.
    if (t <= 0)
        return a;
    if (t >= 1)
        return b;
    ThemeLook r;
    const ColorScheme &x = a.scheme;
    const ColorScheme &y = b.scheme;
    // A flag cannot be blended, so it flips halfway, at 0.5.
    r.scheme.dark = t >= 0.5 ? y.dark : x.dark;
    r.scheme.primary = lerpColor(x.primary, y.primary, t);
    r.scheme.onPrimary = lerpColor(x.onPrimary, y.onPrimary, t);
    r.scheme.primaryContainer = lerpColor(x.primaryContainer, y.primaryContainer, t);
    r.scheme.onPrimaryContainer = lerpColor(x.onPrimaryContainer, y.onPrimaryContainer, t);
    r.scheme.secondary = lerpColor(x.secondary, y.secondary, t);
    r.scheme.tertiary = lerpColor(x.tertiary, y.tertiary, t);
    r.scheme.error = lerpColor(x.error, y.error, t);
    r.scheme.onError = lerpColor(x.onError, y.onError, t);
    r.scheme.errorContainer = lerpOpt(x.errorContainer, y.errorContainer, x.error, y.error, t);
    r.scheme.background = lerpColor(x.background, y.background, t);
    r.scheme.onBackground = lerpColor(x.onBackground, y.onBackground, t);
    r.scheme.surface = lerpColor(x.surface, y.surface, t);
    r.scheme.onSurface = lerpColor(x.onSurface, y.onSurface, t);
    r.scheme.surfaceVariant = lerpOpt(x.surfaceVariant, y.surfaceVariant, x.surface, y.surface, t);
    r.scheme.onSurfaceVariant = lerpOpt(x.onSurfaceVariant, y.onSurfaceVariant, x.onSurface, y.onSurface, t);
    r.scheme.outline = lerpOpt(x.outline, y.outline, x.onBackground, y.onBackground, t);
    // A colour added to ThemeLook must be listed here too, or it stays an invalid QColor while a
    // change of look is running.
    QColor ThemeLook::*const fields[] = {&ThemeLook::background,
                                         &ThemeLook::appBarBackground,
                                         &ThemeLook::appBarForeground,
                                         &ThemeLook::card,
                                         &ThemeLook::inputFill,
                                         &ThemeLook::inputBorder,
                                         &ThemeLook::inputFocusedBorder,
                                         &ThemeLook::inputErrorBorder,
                                         &ThemeLook::buttonBackground,
                                         &ThemeLook::buttonForeground,
                                         &ThemeLook::fabBackground,
                                         &ThemeLook::fabForeground,
                                         &ThemeLook::navigationBar,
                                         &ThemeLook::navigationIndicator,
                                         &ThemeLook::divider};
    for (QColor ThemeLook::*field : fields)
        r.*field = lerpColor(a.*field, b.*field, t);
    // When either look lacks the extra colours there is nothing to blend: a's value, set or not,
    // holds below 0.5 and b's from there on.
    if (a.appColors && b.appColors)
        r.appColors = a.appColors->lerp(*b.appColors, t);
    else
        r.appColors = t >= 0.5 ? b.appColors : a.appColors;
    return r;
}

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const ThemeLook &AppTheme::lightTheme() {
    static const ThemeLook look = [] {
        ThemeLook l;
        l.scheme = ColorScheme::lightScheme();
        l.background = c(0xFFFAFAFA);
        l.appBarBackground = c(0xFF1976D2);
        l.appBarForeground = c(0xFFFFFFFF);
        l.card = c(0xFFFFFFFF);
        l.inputFill = c(0xFFF5F5F5);
        l.inputBorder = c(0xFFE0E0E0);
        l.inputFocusedBorder = c(0xFF1976D2);
        l.inputErrorBorder = c(0xFFE53935);
        l.buttonBackground = c(0xFF1976D2);
        l.buttonForeground = c(0xFFFFFFFF);
        l.fabBackground = c(0xFF42A5F5);
        l.fabForeground = c(0xFFFFFFFF);
        l.navigationBar = c(0xFFFFFFFF);
        l.navigationIndicator = withOpacity(0xFF1976D2, 0.2);
        l.divider = c(0xFFC3C6CF);
        l.appColors = AppThemeColors::light();
        return l;
    }();
    return look;
}

const ThemeLook &AppTheme::darkTheme() {
    static const ThemeLook look = [] {
        ThemeLook l;
        l.scheme = ColorScheme::darkScheme();
        l.background = l.scheme.background;
        l.appBarBackground = l.scheme.surface;
        l.appBarForeground = c(0xFFFFFFFF);
        l.card = c(0xFF22262B); // the surface raised by two steps of elevation
        l.inputFill = c(0xFF2C3035);
        // Needs darkScheme() to set an outline; dereferencing an empty optional is undefined
        // behaviour.
        l.inputBorder = *l.scheme.outline;
        l.inputFocusedBorder = c(0xFF1976D2);
        l.inputErrorBorder = c(0xFFE53935);
        l.buttonBackground = c(0xFF1976D2);
        l.buttonForeground = c(0xFFFFFFFF);
        l.fabBackground = c(0xFF42A5F5);
        l.fabForeground = c(0xFFFFFFFF);
        l.navigationBar = c(0xFF202428);
        l.navigationIndicator = withOpacity(0xFF42A5F5, 0.3);
        l.divider = c(0xFF42474E);
        l.appColors = AppThemeColors::dark();
        return l;
    }();
    return look;
}

QFont AppTheme::textStyle(int pixelSize, QFont::Weight weight, bool italic) {
    QFont font(fontFamily());
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    font.setItalic(italic);
    return font;
}

// Any string other than "success" and "warning", including an empty one, gets the danger colour.
QColor AppTheme::stockLevelColor(const QString &level) const {
    if (level == QLatin1String("success"))
        return success();
    if (level == QLatin1String("warning"))
        return warning();
    return danger();
}

// The initial light look agrees with the defaults of m_dark (false) and m_progress (0), so
// update() has nothing to do until dark is wanted.
AppTheme::AppTheme(QObject *parent)
    : QObject(parent)
    , m_look(lightTheme()) {
    m_animation.setDuration(kAnimationMs);
    // The easing is slow at both ends: after 50 of the 200 ms the progress is 4 × 0.25³ = 0.0625,
    // and after 100 ms it is 0.5.
    m_animation.setEasingCurve(QEasingCurve::InOutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setProgress(value.toDouble()); });
    connect(&m_modes, &ThemeModeNotifier::changed, this, [this] {
        emit themeModeChanged();
        update();
    });
}

// Created on first use and never deleted; C++ callers and QML share this one object.
AppTheme *AppTheme::instance() {
    static auto *theme = new AppTheme();
    return theme;
}

AppTheme *AppTheme::create(QQmlEngine *, QJSEngine *) {
    auto *self = instance();
    // Without this the QML engine could delete an object that C++ code still uses.
    QJSEngine::setObjectOwnership(self, QJSEngine::CppOwnership);
    return self;
}

QVariant AppTheme::appColorsVariant() const {
    return m_look.appColors ? QVariant::fromValue(*m_look.appColors) : QVariant();
}

void AppTheme::setThemeMode(int mode) {
    // Values outside the enum are ignored. The test relies on System being the lowest and Dark the
    // highest value.
    if (mode < int(ThemeMode::System) || mode > int(ThemeMode::Dark))
        return;
    m_modes.setThemeMode(ThemeMode(mode));
}

void AppTheme::setDark(bool dark) {
    setThemeMode(dark ? Dark : Light);
}

// An out-of-range kind is moved to the nearest end: below Success it becomes Success, above
// Neutral it becomes Neutral.
QVariantMap AppTheme::chipColors(int kind) const {
    const auto k =
        StatusChipType::Kind(std::clamp(kind, int(StatusChipType::Success), int(StatusChipType::Neutral)));
    const ChipColors pair = colorsForType(k, m_look.scheme, m_look.appColors);
    return {{QStringLiteral("background"), pair.background}, {QStringLiteral("foreground"), pair.foreground}};
}

QCoro::Task<> AppTheme::load(PreferenceStore *store) {
    return m_modes.load(store);
}

// Null is allowed and makes the system mode resolve to light. The object is not owned here, so it
// must stay alive until another one replaces it.
void AppTheme::followSystem(SystemAppearance *system) {
    if (m_system)
        disconnect(m_system, nullptr, this, nullptr);
    m_system = system;
    if (m_system) {
        // Connected before start(), so a change reported while starting is not missed.
        connect(m_system, &SystemAppearance::changed, this, &AppTheme::update);
        m_system->start();
    }
    update();
}

void AppTheme::setAppColorsEnabled(bool enabled) {
    m_appColorsEnabled = enabled;
    // Rebuilds the look at the same progress, because extra colours dropped earlier can only come
    // back from the two base looks.
    setProgress(m_progress);
}

void AppTheme::finishAnimation() {
    if (m_animation.state() == QAbstractAnimation::Running) {
        // stop() leaves the value where it was, so the final progress has to be set by hand.
        m_animation.stop();
        setProgress(m_dark ? 1.0 : 0.0);
    }
}

// m_dark is the target and m_progress the point reached so far. A mode change that resolves to the
// same target, such as System to Dark on a dark desktop, ends early without an animation.
void AppTheme::update() {
    bool dark = false;
    switch (m_modes.mode()) {
    case ThemeMode::Dark:
        dark = true;
        break;
    case ThemeMode::Light:
        break;
    case ThemeMode::System:
        dark = m_system && m_system->prefersDark();
        break;
    }
    if (dark == m_dark)
        return;
    m_dark = dark;
    m_animation.stop();
    // Starting from the current progress avoids a jump when the target changes midway: a change to
    // dark interrupted at 0.4 runs back from 0.4 to 0, still over the full duration.
    m_animation.setStartValue(m_progress);
    m_animation.setEndValue(dark ? 1.0 : 0.0);
    m_animation.start();
    // Announces the new value of dark() straight away; the colours follow with the animation
    // steps.
    emit changed();
}

void AppTheme::setProgress(double t) {
    m_progress = t;
    m_look = ThemeLook::lerp(lightTheme(), darkTheme(), t);
    // Must come after the blend, which would otherwise bring the extra colours back.
    if (!m_appColorsEnabled)
        m_look.appColors.reset();
    emit changed();
}
