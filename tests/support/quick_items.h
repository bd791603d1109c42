#pragma once

// Finding, typing into and checking the items of a window under test.
#include "presentation/bidi_text.h"

#include <QAccessible>
#include <QQuickItem>
#include <QStringList>
#include <QTest>
#include <QWindow>

namespace TestSupport {

// The first item named `objectName` under `root` (depth first), visible or not.
inline QQuickItem *findItem(QQuickItem *root, const QString &objectName) {
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == objectName)
            return child;
        if (QQuickItem *found = findItem(child, objectName))
            return found;
    }
    return nullptr;
}

// Like findItem, but only through visible items (the screen on top of the stack).
inline QQuickItem *findVisibleItem(QQuickItem *root, const QString &objectName) {
    for (QQuickItem *child : root->childItems()) {
        if (!child->isVisible())
            continue;
        if (child->objectName() == objectName)
            return child;
        if (QQuickItem *found = findVisibleItem(child, objectName))
            return found;
    }
    return nullptr;
}

// The first visible item under `root` (depth first) whose `text` is exactly `text`.
inline QQuickItem *findByText(QQuickItem *root, const QString &text) {
    for (QQuickItem *child : root->childItems()) {
        if (child->isVisible() && child->property("text").toString() == text)
            return child;
        if (QQuickItem *found = findByText(child, text))
            return found;
    }
    return nullptr;
}

// Qt 6.4 has no keyClicks for a QWindow: one key at a time (ASCII is all the tests type).
inline void typeText(QWindow *window, const QString &text) {
    for (const QChar ch : text)
        QTest::keyClick(window, ch.toLatin1());
}

// Visible buttons and text fields under `root` without an accessible name ("Class/objectName"),
// and visible items whose accessible name carries direction marks.
inline QStringList unnamedControls(QQuickItem *root) {
    QStringList out;
    for (QQuickItem *child : root->childItems()) {
        if (!child->isVisible() || child->opacity() == 0)
            continue;
        const QString what =
            QString::fromLatin1(child->metaObject()->className()) + u'/' + child->objectName();
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(child);
        const QString name = iface ? iface->text(QAccessible::Name) : QString();
        if ((child->inherits("QQuickAbstractButton") || child->inherits("QQuickTextInput") ||
             child->inherits("QQuickTextEdit")) &&
            name.trimmed().isEmpty())
            out << what;
        // A name is read as shown, without the direction marks that keep amounts and numbers in
        // order on screen.
        if (BidiText::plain(name) != name)
            out << what + QStringLiteral(" (direction marks in its name)");
        out << unnamedControls(child);
    }
    return out;
}

} // namespace TestSupport

// Fails the running test when a visible control under `item` has no accessible name.
#define TALLYVANE_VERIFY_CONTROLS_NAMED(item)                                                                \
    do {                                                                                                     \
        const QStringList unnamedControls_ = TestSupport::unnamedControls(item);                             \
        QVERIFY2(unnamedControls_.isEmpty(), qPrintable(unnamedControls_.join(u", ")));                      \
    } while (0)
