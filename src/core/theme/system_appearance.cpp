/*
 * Follows the desktop's dark preference over the session bus. start() subscribes to the portal's
 * change signal and then sends one asynchronous read; the reply and matching signals end in
 * setFromValue(), which updates m_dark and emits changed() when the answer flips. Without a
 * session bus, or when the read fails, m_dark keeps its value, false at first.
 */
#include "system_appearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {
const QString kNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");

// The portal wraps the value in one or two variants.
QVariant unwrap(QVariant value) {
    // Peels one layer per turn and stops at the first plain value, after three layers at the
    // latest.
    for (int i = 0;
         i < 3 && value.canConvert<QDBusVariant>() && value.metaType() == QMetaType::fromType<QDBusVariant>();
         ++i)
        value = value.value<QDBusVariant>().variant();
    return value;
}
} // namespace

SystemAppearance::SystemAppearance(QString service, QObject *parent)
    : QObject(parent)
    , m_service(std::move(service)) {}

void SystemAppearance::start() {
    if (m_started)
        return;
    // Set before the bus is checked, so a second call does nothing even when the first found no
    // bus.
    m_started = true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribed before the read is sent, so a change made while the read is under way is not
    // missed.
    bus.connect(m_service, QString::fromLatin1(kPortalPath), QString::fromLatin1(kSettingsInterface),
                QStringLiteral("SettingChanged"), this, SLOT(onSettingChanged(QDBusMessage)));
    QDBusMessage call =
        QDBusMessage::createMethodCall(m_service, QString::fromLatin1(kPortalPath),
                                       QString::fromLatin1(kSettingsInterface), QStringLiteral("Read"));
    call << kNamespace << kKey;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *w;
        if (reply.isError())
            return; // no portal or no such setting: stay light
        setFromValue(reply.argumentAt(0));
    });
}

void SystemAppearance::onSettingChanged(const QDBusMessage &message) {
    const QList<QVariant> args = message.arguments();
    if (args.size() == 3 && args.at(0).toString() == kNamespace && args.at(1).toString() == kKey)
        setFromValue(args.at(2));
}

void SystemAppearance::setFromValue(const QVariant &value) {
    // 1 = prefers dark, 2 = prefers light, 0 = no preference.
    const bool dark = unwrap(value).toUInt() == 1;
    // Going from 0 to 2 leaves dark false, so no signal is sent.
    if (dark == m_dark)
        return;
    m_dark = dark;
    emit changed();
}
