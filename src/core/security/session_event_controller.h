#pragma once

#include <QObject>
#include <QString>
#include <optional>

enum class SessionTerminationReason {
    singleSessionEnforced, // the account is in use elsewhere
    sessionExpired         // the back end refused to renew the session
};

QString toString(SessionTerminationReason reason);

// The back end ended the session: the account is in use elsewhere, or it refused to renew it.
struct SessionTerminationEvent {
    SessionTerminationReason reason = SessionTerminationReason::singleSessionEnforced;
    std::optional<QString> message; // trimmed, never empty when present

    bool operator==(const SessionTerminationEvent &) const = default;
    QString toString() const;
};

size_t qHash(const SessionTerminationEvent &event, size_t seed = 0);

// Keeps the latest session-termination event until the application root takes it, and tells
// every subscriber (the root's handler, the router's redirect) each time one arrives.
class SessionEventController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void notifySessionTermination(std::optional<QString> message = std::nullopt);
    // The session could not be renewed and has been ended here (no message of the back end's).
    void notifySessionExpired();
    std::optional<SessionTerminationEvent> consumePendingEvent();
    bool hasPendingEvent() const { return m_pending.has_value(); }

signals:
    void changed();

private:
    std::optional<SessionTerminationEvent> m_pending;
};

// The process-wide controller; API clients use it unless told otherwise.
SessionEventController *sharedSessionEventController();
