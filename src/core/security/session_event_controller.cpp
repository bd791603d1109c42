/*
 * Holds one pending session-end event and signals its arrival. The notify methods fill the slot
 * and emit changed(), which carries no data; a receiver fetches the event with
 * consumePendingEvent, which empties the slot. A second event arriving before that replaces the
 * first.
 */
#include "session_event_controller.h"

#include <QHashFunctions>

QString toString(SessionTerminationReason reason) {
    switch (reason) {
    case SessionTerminationReason::singleSessionEnforced:
        return QStringLiteral("SessionTerminationReason.singleSessionEnforced");
    case SessionTerminationReason::sessionExpired:
        return QStringLiteral("SessionTerminationReason.sessionExpired");
    }
    Q_UNREACHABLE();
}

QString SessionTerminationEvent::toString() const {
    // The "::" is needed because the member toString hides the free function of that name.
    return QStringLiteral("SessionTerminationEvent(reason: %1, message: %2)")
        .arg(::toString(reason), message ? *message : QStringLiteral("null"));
}

size_t qHash(const SessionTerminationEvent &event, size_t seed) {
    return qHashMulti(seed, int(event.reason), event.message.value_or(QString()), event.message.has_value());
}

void SessionEventController::notifySessionTermination(std::optional<QString> message) {
    // Blank text such as "  " counts as no message.
    std::optional<QString> normalized;
    if (message) {
        const QString trimmed = message->trimmed();
        if (!trimmed.isEmpty())
            normalized = trimmed;
    }
    // Stored before the signal, since a directly connected slot may consume the event during the
    // emit.
    m_pending = SessionTerminationEvent{SessionTerminationReason::singleSessionEnforced, normalized};
    emit changed();
}

void SessionEventController::notifySessionExpired() {
    m_pending = SessionTerminationEvent{SessionTerminationReason::sessionExpired, std::nullopt};
    emit changed();
}

std::optional<SessionTerminationEvent> SessionEventController::consumePendingEvent() {
    // The exchange leaves the slot empty, so a second call returns nothing.
    return std::exchange(m_pending, std::nullopt);
}

SessionEventController *sharedSessionEventController() {
    static auto *controller = new SessionEventController();
    return controller;
}
