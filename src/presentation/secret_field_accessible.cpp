/*
 * Gives fields marked secretText an accessibility interface of their own, built by the factory
 * that install registers. The interface keeps no copy of the field's state: queries read the
 * item's properties at that moment, and edits are passed by name to the item's own methods.
 * interface_cast is how Qt gets from the base interface to the text, editing and action parts. The
 * field's inner controls are exposed as its children.
 */
#include "secret_field_accessible.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>

namespace {

// Controls inside the field (the show-password toggle): the nearest items with an interface of
// their own, in item order, as Qt Quick lists an item's children.
void collectControls(QQuickItem *parent, QList<QQuickItem *> *found) {
    for (QQuickItem *child : parent->childItems()) {
        // An invisible item hides its whole subtree, so nothing below it is searched either.
        if (!child->isVisible())
            continue;
        // The search stops at an item with an interface, since whatever lies below belongs to that
        // item's own children.
        if (QAccessible::queryAccessibleInterface(child))
            found->append(child);
        else
            collectControls(child, found);
    }
}

class SecretFieldInterface : public QAccessibleObject,
                             public QAccessibleTextInterface,
                             public QAccessibleEditableTextInterface,
                             public QAccessibleActionInterface {
public:
    explicit SecretFieldInterface(QQuickItem *item)
        : QAccessibleObject(item) {}

    // object() becomes null once the item is destroyed while the interface can still be held,
    // hence the null checks in the callers. The static cast relies on the constructor taking only
    // a QQuickItem.
    QQuickItem *item() const { return static_cast<QQuickItem *>(object()); }

    bool isValid() const override { return QAccessibleObject::isValid() && item(); }
    QWindow *window() const override { return item() ? item()->window() : nullptr; }
    QAccessible::Role role() const override { return QAccessible::EditableText; }

    QAccessible::State state() const override {
        QAccessible::State s;
        QQuickItem *field = item();
        if (!field)
            return s;
        s.passwordEdit = true;
        s.editable = !field->property("readOnly").toBool();
        // Derived from editable so that the two flags always contradict each other. A disabled
        // field can still be reported as editable here, although the editing methods refuse to
        // change it.
        s.readOnly = !s.editable;
        s.focusable = field->isEnabled();
        s.focused = field->hasActiveFocus();
        s.disabled = !field->isEnabled();
        s.invisible = !field->isVisible();
        s.offscreen = !field->isVisible();
        return s;
    }

    QRect rect() const override {
        QQuickItem *field = item();
        if (!field || !field->window())
            return {};
        // The item's own coordinates go to the scene and then to the screen. A 200 by 40 unscaled
        // field at (10, 20) in a window whose content starts at (100, 100) gives a rectangle at
        // (110, 120) of the same size.
        const QRectF scene = field->mapRectToScene(QRectF(0, 0, field->width(), field->height()));
        const QPoint origin = field->window()->mapToGlobal(scene.topLeft().toPoint());
        return QRect(origin, scene.size().toSize());
    }

    QAccessibleInterface *parent() const override {
        QQuickItem *field = item();
        if (!field)
            return nullptr;
        // Ancestors without an interface are skipped, as assistive technology does not see them.
        // At the content item the window itself becomes the parent.
        for (QQuickItem *up = field->parentItem(); up; up = up->parentItem()) {
            if (up == field->window()->contentItem())
                return QAccessible::queryAccessibleInterface(field->window());
            if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(up))
                return iface;
        }
        return field->window() ? QAccessible::queryAccessibleInterface(field->window()) : nullptr;
    }
    QAccessibleInterface *child(int index) const override {
        // The list is rebuilt on each call, so an index holds only until a control appears, hides
        // or moves in the item order.
        const QList<QQuickItem *> controls = this->controls();
        return index >= 0 && index < controls.size()
                   ? QAccessible::queryAccessibleInterface(controls.at(index))
                   : nullptr;
    }
    int childCount() const override { return int(controls().size()); }
    int indexOfChild(const QAccessibleInterface *child) const override {
        if (!child)
            return -1;
        // An interface for something other than an item casts to null, which is not in the list,
        // so the result is -1.
        return int(controls().indexOf(qobject_cast<QQuickItem *>(child->object())));
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        QQuickItem *field = item();
        if (!field)
            return {};
        switch (t) {
        case QAccessible::Name: {
            // The attached Accessible.name when set, else what the field asks for.
            const QString placeholder = field->property("placeholderText").toString();
            for (QObject *child : field->children()) {
                if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0) {
                    const QString name = child->property("name").toString();
                    // An empty attached name counts as unset and falls through to the placeholder.
                    if (!name.isEmpty())
                        return name;
                }
            }
            return placeholder;
        }
        case QAccessible::Value:
            return masked();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override {}

    // The result is a bare void pointer, so each branch must first cast to the exact base class:
    // with several bases, their addresses within the object differ, and returning `this` directly
    // would make Qt call through the wrong one.
    void *interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return QAccessibleObject::interface_cast(type);
    }

    // Focus, as every other field offers it, so assistive technology can type into the field.
    QStringList actionNames() const override {
        return item() && item()->isEnabled() ? QStringList{setFocusAction()} : QStringList{};
    }
    void doAction(const QString &actionName) override {
        // The enabled state is tested again, because it may have changed since the action names
        // were listed.
        if (actionName == setFocusAction() && item() && item()->isEnabled())
            item()->forceActiveFocus(Qt::OtherFocusReason);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    // Editing writes into the field without ever reading its text back out.
    void deleteText(int startOffset, int endOffset) override {
        if (editable())
            QMetaObject::invokeMethod(item(), "remove", Q_ARG(int, startOffset), Q_ARG(int, endOffset));
    }
    void insertText(int offset, const QString &text) override {
        if (editable())
            QMetaObject::invokeMethod(item(), "insert", Q_ARG(int, offset), Q_ARG(QString, text));
    }
    void replaceText(int startOffset, int endOffset, const QString &text) override {
        // The deletion comes first so that startOffset still marks the right place. Replacing 1 to
        // 3 of five characters with "xy" leaves three, then inserts at 1 and ends with five. Both
        // steps test editable() themselves.
        deleteText(startOffset, endOffset);
        insertText(startOffset, text);
    }

    // The text interface, over the masked text.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override {
        *startOffset = *endOffset = 0;
        // A text field has at most one selection, at index 0; any other index reports the empty
        // range 0 to 0.
        if (selectionIndex != 0 || !item())
            return;
        *startOffset = item()->property("selectionStart").toInt();
        *endOffset = item()->property("selectionEnd").toInt();
    }
    int selectionCount() const override {
        return item() &&
                       item()->property("selectionStart").toInt() != item()->property("selectionEnd").toInt()
                   ? 1
                   : 0;
    }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return item() ? item()->property("cursorPosition").toInt() : 0; }
    void setCursorPosition(int position) override {
        if (item())
            item()->setProperty("cursorPosition", position);
    }
    QString text(int startOffset, int endOffset) const override {
        const QString shown = masked();
        // With five characters shown, 2 to 9 gives the last three, because mid() stops at the end,
        // while 6 to 9 and 3 to 1 give an empty string.
        if (startOffset < 0 || endOffset < startOffset || startOffset > shown.size())
            return {};
        return shown.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(masked().size()); }
    // No character geometry is offered: the rectangle is empty, and offsetAtPoint answers -1 for
    // every point.
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override {
        *startOffset = offset;
        *endOffset = offset;
        return {};
    }

private:
    // The common condition for deleting and inserting; without it an assistive tool could change a
    // field that is disabled or read-only.
    bool editable() const { return item() && item()->isEnabled() && !item()->property("readOnly").toBool(); }
    QList<QQuickItem *> controls() const {
        QList<QQuickItem *> found;
        if (item())
            collectControls(item(), &found);
        return found;
    }
    // What the field shows: the mask characters while hidden.
    QString masked() const { return item() ? item()->property("displayText").toString() : QString(); }
};

} // namespace

namespace SecretFieldAccessible {

QAccessibleInterface *factory(const QString &, QObject *object) {
    auto *item = qobject_cast<QQuickItem *>(object);
    // An item that never declares secretText yields an invalid variant, which reads as false. The
    // flag is read only here, so changing it later does not alter an interface already made. Null
    // leaves the object to the other factories.
    if (!item || !item->inherits("QQuickTextInput") || !item->property("secretText").toBool())
        return nullptr;
    return new SecretFieldInterface(item);
}

void install() {
    QAccessible::installFactory(&factory);
}

} // namespace SecretFieldAccessible
