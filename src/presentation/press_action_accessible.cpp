/*
 * Qt calls the factory when it needs an accessibility interface for an object, and that call is
 * used as the moment to wire a button. The wiring connects the pressAction signal of the button's
 * attached object to a PressForwarder, which replays the press on the button.
 */
#include "press_action_accessible.h"

#include <QAccessible>
#include <QMetaMethod>
#include <QMetaType>
#include <QObject>
#include <QQmlEngine>
#include <QString>

namespace {

// Presses one button the way a click ends: a checkable button changes state first.
class PressForwarder : public QObject {
    Q_OBJECT
public:
    // The button is also the parent, so the forwarder is deleted with it.
    explicit PressForwarder(QObject *button)
        : QObject(button)
        , m_button(button) {}

public slots:
    void press() {
        if (!m_button->property("enabled").toBool())
            return;
        if (m_button->property("checkable").toBool()) {
            QMetaObject::invokeMethod(m_button, "toggle");
            // toggle() changes the checked state but does not emit toggled, which stands for a
            // user's change, so the signal is invoked here.
            QMetaObject::invokeMethod(m_button, "toggled");
        }
        QMetaObject::invokeMethod(m_button, "clicked");
    }

private:
    QObject *m_button;
};

// The button's Accessible attached object: the one Qt Quick Controls made, else a new one.
QObject *accessibleAttached(QObject *button) {
    for (QObject *child : button->children()) {
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return child;
    }
    // The type is looked up by its registered name; the meta-object is null while no such type is
    // registered.
    const QMetaObject *type = QMetaType::fromName("QQuickAccessibleAttached*").metaObject();
    if (!type)
        return nullptr;
    return qmlAttachedPropertiesObject(button, qmlAttachedPropertiesFunction(button, type), true);
}

void wire(QObject *button) {
    // A forwarder among the direct children marks a button as wired; a second one would double
    // each press.
    if (button->findChild<PressForwarder *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    QObject *attached = accessibleAttached(button);
    if (!attached)
        return;
    const int signal = attached->metaObject()->indexOfSignal("pressAction()");
    if (signal < 0)
        return;
    auto *forwarder = new PressForwarder(button);
    QObject::connect(attached, attached->metaObject()->method(signal), forwarder,
                     forwarder->metaObject()->method(forwarder->metaObject()->indexOfSlot("press()")));
}

} // namespace

namespace PressActionAccessible {

QAccessibleInterface *factory(const QString &, QObject *object) {
    if (object && object->inherits("QQuickAbstractButton"))
        wire(object);
    // Null lets Qt go on to the other factories for the real interface.
    return nullptr;
}

void install() {
    QAccessible::installFactory(&factory);
}

} // namespace PressActionAccessible

#include "press_action_accessible.moc"
