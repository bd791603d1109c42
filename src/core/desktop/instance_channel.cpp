/*
 * Lets one process own a name on the session bus and receive routes from later starts. claim takes
 * the name and exports this object, or tells the caller which role is left. A process told Running
 * can use the static handOver, which calls Open in the owner, and Open turns that call into
 * openRequested. m_registered is set only once both registrations succeed, and the destructor
 * undoes them only then.
 */
#include "instance_channel.h"

#include "core/logging/log_categories.h"
#include "core/router/external_route.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

InstanceChannel::InstanceChannel(QObject *parent)
    : QObject(parent) {}

InstanceChannel::~InstanceChannel() {
    if (!m_registered)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(QString::fromLatin1(kObjectPath));
    bus.unregisterService(QString::fromLatin1(kServiceName));
}

InstanceChannel::Claim InstanceChannel::claim() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return Claim::Standalone;
    // Without queueing, a taken name is answered at once and this process does not become its next
    // owner; without replacement, a later start cannot take the name away.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        QString::fromLatin1(kServiceName), QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        qCWarning(lcUi) << "The session bus refused the application's name:" << reply.error().message();
        return Claim::Standalone;
    }
    if (reply.value() != QDBusConnectionInterface::ServiceRegistered)
        return Claim::Running;
    if (!bus.registerObject(QString::fromLatin1(kObjectPath), this, QDBusConnection::ExportScriptableSlots)) {
        qCWarning(lcUi) << "The window's bus object could not be registered";
        // Keeping the name without an object would make later starts see Running and hand their
        // routes to a process that cannot answer.
        bus.unregisterService(QString::fromLatin1(kServiceName));
        return Claim::Standalone;
    }
    m_registered = true;
    return Claim::First;
}

bool InstanceChannel::handOver(const QString &route, QString *error) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(kServiceName), QString::fromLatin1(kObjectPath),
                                       QString::fromLatin1(kInterface), QStringLiteral("Open"));
    call << route;
    // Blocks the caller for up to 10 seconds; a timeout also comes back as an error message, so
    // false can mean a slow owner.
    const QDBusMessage answer = QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
    if (answer.type() == QDBusMessage::ErrorMessage) {
        if (error)
            *error = answer.errorMessage();
        return false;
    }
    return true;
}

void InstanceChannel::Open(const QString &route) {
    if (route.isEmpty()) {
        emit openRequested(QString());
        return;
    }
    const std::optional<QString> checked = ExternalRoute::parse(route);
    if (!checked) {
        qCWarning(lcUi) << "A route handed over by another start was refused";
        // A refused route still brings the window forward, and the calling process gets a normal
        // reply.
        emit openRequested(QString());
        return;
    }
    emit openRequested(*checked);
}
