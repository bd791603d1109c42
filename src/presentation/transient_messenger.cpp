/*
 * Turns calls from C++ into signals for the window's message bar; the text, colour and duration go
 * straight through, and the availability flag is the one thing remembered here.
 */
#include "transient_messenger.h"

#include <QJSEngine>

TransientMessenger::TransientMessenger(QObject *parent)
    : QObject(parent) {}

TransientMessenger *TransientMessenger::instance() {
    static auto *messenger = new TransientMessenger();
    return messenger;
}

TransientMessenger *TransientMessenger::create(QQmlEngine *, QJSEngine *) {
    auto *self = instance();
    // C++ callers share this one static instance, so the QML engine must not delete it.
    QJSEngine::setObjectOwnership(self, QJSEngine::CppOwnership);
    return self;
}

void TransientMessenger::setAvailable(bool available) {
    if (m_available == available)
        return;
    m_available = available;
    emit availableChanged();
}

void TransientMessenger::show(const QString &text, const QColor &background, int durationMs) {
    emit showRequested(text, background, durationMs);
}

void TransientMessenger::hideCurrent() {
    emit hideRequested();
}
