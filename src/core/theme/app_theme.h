#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The light and dark looks of the application and the one in use.
class AppTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(QColor primary READ primary NOTIFY changed)
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    Q_PROPERTY(QColor background READ background NOTIFY changed)
    Q_PROPERTY(QColor surface READ surface NOTIFY changed)
    Q_PROPERTY(QColor error READ error NOTIFY changed)
    Q_PROPERTY(QColor textPrimary READ textPrimary NOTIFY changed)
    Q_PROPERTY(QColor textSecondary READ textSecondary NOTIFY changed)

public:
    static AppTheme *instance();
    static AppTheme *create(QQmlEngine *, QJSEngine *);

    bool dark() const { return m_dark; }
    QColor primary() const { return m_dark ? QColor(0x4D, 0xB6, 0xAC) : QColor(0x00, 0x69, 0x5C); }
    QColor onPrimary() const { return Qt::white; }
    QColor accent() const { return QColor(0xFF, 0xA0, 0x00); }
    QColor background() const { return m_dark ? QColor(0x12, 0x12, 0x12) : QColor(0xF5, 0xF7, 0xFA); }
    QColor surface() const { return m_dark ? QColor(0x1E, 0x1E, 0x1E) : Qt::white; }
    QColor error() const { return m_dark ? QColor(0xEF, 0x53, 0x50) : QColor(0xD3, 0x2F, 0x2F); }
    QColor textPrimary() const { return m_dark ? QColor(0xEE, 0xEE, 0xEE) : QColor(0x21, 0x21, 0x21); }
    QColor textSecondary() const { return m_dark ? QColor(0xB0, 0xB0, 0xB0) : QColor(0x75, 0x75, 0x75); }

    Q_INVOKABLE void setDark(bool dark);

signals:
    void changed();

private:
    explicit AppTheme(QObject *parent = nullptr);
    bool m_dark = false;
};
