#pragma once

#include <QDBusMessage>
#include <QObject>
#include <QString>

// The desktop's light/dark preference, as the freedesktop appearance setting publishes it over
// D-Bus (settings portal, namespace org.freedesktop.appearance, key color-scheme). Read
// asynchronously and followed live; light when the desktop publishes nothing.
class SystemAppearance : public QObject {
    Q_OBJECT
public:
    static constexpr auto kPortalService = "org.freedesktop.portal.Desktop";
    static constexpr auto kPortalPath = "/org/freedesktop/portal/desktop";
    static constexpr auto kSettingsInterface = "org.freedesktop.portal.Settings";

    explicit SystemAppearance(QString service = QString::fromLatin1(kPortalService),
                              QObject *parent = nullptr);

    bool prefersDark() const { return m_dark; }
    // Asks the desktop once and subscribes to its changes; returns at once.
    void start();

signals:
    void changed();

private slots:
    void onSettingChanged(const QDBusMessage &message);

private:
    void setFromValue(const QVariant &value);

    QString m_service;
    bool m_started = false;
    bool m_dark = false;
};
