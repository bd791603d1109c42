/*
 * Turns calls from C++ and QML into signals, so callers need no pointer to the bar that draws the
 * message. Nothing is queued here: a request made while no bar is connected is lost.
 */
#include "transient_messenger.h"

#include "core/errors/error_text.h"
#include "core/logging/log_categories.h"

#include <QJSEngine>

TransientMessenger::TransientMessenger(QObject *parent)
    : QObject(parent) {}

TransientMessenger *TransientMessenger::instance() {
    static auto *messenger = new TransientMessenger();
    return messenger;
}

TransientMessenger *TransientMessenger::create(QQmlEngine *, QJSEngine *) {
    auto *self = instance();
    // instance() keeps handing out this same pointer, so the QML engine must not take the object
    // over and delete it.
    QJSEngine::setObjectOwnership(self, QJSEngine::CppOwnership);
    return self;
}

void TransientMessenger::setAvailable(bool available) {
    if (m_available == available)
        return;
    m_available = available;
    emit availableChanged();
}

void TransientMessenger::show(const QString &text, Kind kind, int durationMs) {
    emit showRequested(text, kind, durationMs);
}

void TransientMessenger::failure(const QString &text, const char *what, std::exception_ptr cause) {
    if (cause)
        qCWarning(lcUi).noquote() << what << ":" << errorText(cause);
    show(text, Failure);
}

void TransientMessenger::hideCurrent() {
    emit hideRequested();
}
