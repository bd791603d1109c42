#include "press_action_accessible.h"

#include <QAccessible>
#include <QMetaMethod>
#include <QMetaType>
#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QString>
#include <QtQuick/private/qaccessiblequickitem_p.h>
#include <QtQuick/private/qquickitem_p.h>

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

// Qt Quick's own interface of a button, which in 6.4 never reports a disabled button as such.
// A change of `enabled` is announced, so that assistive technology need not ask again.
class ButtonInterface : public QAccessibleQuickItem {
public:
    explicit ButtonInterface(QQuickItem *button)
        : QAccessibleQuickItem(button) {
        QObject::connect(button, &QQuickItem::enabledChanged, button, [button] {
            QAccessible::State changed;
            changed.disabled = true;
            changed.focusable = true;
            QAccessibleStateChangeEvent event(button, changed);
            QAccessible::updateAccessibility(&event);
        });
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleQuickItem::state();
        if (!item()->isEnabled()) {
            state.disabled = true;
            state.focusable = false;
        }
        return state;
    }
};

} // namespace

namespace PressActionAccessible {

QAccessibleInterface *factory(const QString &, QObject *object) {
    if (!object || !object->inherits("QQuickAbstractButton"))
        return nullptr;
    wire(object);
    // As Qt Quick's factory: only items that take part in accessibility get an interface.
    auto *button = static_cast<QQuickItem *>(object);
    if (!QQuickItemPrivate::get(button)->isAccessible)
        return nullptr;
    return new ButtonInterface(button);
}

void install() {
    QAccessible::installFactory(&factory);
}

} // namespace PressActionAccessible

#include "press_action_accessible.moc"
