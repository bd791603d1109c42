#pragma once

#include <QColor>
#include <QMetaType>
#include <QVariant>

// The nine extra colours of a look, for status displays and muted texts. Immutable; a look may
// carry none (then every user falls back to fixed colours).
class AppThemeColors {
    Q_GADGET
    Q_PROPERTY(QColor success MEMBER success CONSTANT)
    Q_PROPERTY(QColor successContainer MEMBER successContainer CONSTANT)
    Q_PROPERTY(QColor error MEMBER error CONSTANT)
    Q_PROPERTY(QColor errorContainer MEMBER errorContainer CONSTANT)
    Q_PROPERTY(QColor warning MEMBER warning CONSTANT)
    Q_PROPERTY(QColor warningContainer MEMBER warningContainer CONSTANT)
    Q_PROPERTY(QColor info MEMBER info CONSTANT)
    Q_PROPERTY(QColor infoContainer MEMBER infoContainer CONSTANT)
    Q_PROPERTY(QColor muted MEMBER muted CONSTANT)

public:
    QColor success;
    QColor successContainer;
    QColor error;
    QColor errorContainer;
    QColor warning;
    QColor warningContainer;
    QColor info;
    QColor infoContainer;
    QColor muted;

    static AppThemeColors light();
    static AppThemeColors dark();

    // The set between this one (t = 0) and `other` (t = 1), channel by channel. When `other`
    // holds no AppThemeColors, this set unchanged.
    Q_INVOKABLE AppThemeColors lerp(const QVariant &other, double t) const;
    AppThemeColors lerp(const AppThemeColors &other, double t) const;

    friend bool operator==(const AppThemeColors &a, const AppThemeColors &b);
    friend bool operator!=(const AppThemeColors &a, const AppThemeColors &b) { return !(a == b); }
};

Q_DECLARE_METATYPE(AppThemeColors)

// Linear interpolation of two colours per ARGB channel.
QColor lerpColor(const QColor &a, const QColor &b, double t);
