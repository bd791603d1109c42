#include "app_theme.h"

#include <QJSEngine>

AppTheme::AppTheme(QObject *parent) : QObject(parent) {}

AppTheme *AppTheme::instance() {
    static auto *theme = new AppTheme();
    return theme;
}

AppTheme *AppTheme::create(QQmlEngine *, QJSEngine *) {
    auto *self = instance();
    QJSEngine::setObjectOwnership(self, QJSEngine::CppOwnership);
    return self;
}

void AppTheme::setDark(bool dark) {
    if (m_dark == dark)
        return;
    m_dark = dark;
    emit changed();
}
