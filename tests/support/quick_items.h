#pragma once

// Finding, typing into and checking the items of a window under test.
#include "presentation/bidi_text.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTest>
#include <QWindow>
#include <memory>
#include <optional>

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

// Every visible item named `objectName` under `root`, in depth-first order, appended to `out`.
inline void findAll(QQuickItem *root, const QString &objectName, QList<QQuickItem *> &out) {
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == objectName && child->isVisible())
            out.append(child);
        findAll(child, objectName, out);
    }
}

// The state object of type `State` of the screen shown under `root`: the stack's pages have no
// QObject parent, so the visual tree is walked, through visible items only.
template <typename State>
State *stateIn(QQuickItem *root) {
    for (QQuickItem *child : root->childItems()) {
        if (!child->isVisible())
            continue;
        if (auto *state = child->findChild<State *>(QString(), Qt::FindDirectChildrenOnly))
            return state;
        if (auto *state = stateIn<State>(child))
            return state;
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

// Waits, bounded, for `window` to put one more frame on screen (the frame is asked for).
inline bool waitForFrame(QQuickWindow *window, int timeoutMs = 5000) {
    // Counted on this thread: a threaded render loop reports frames from its own.
    auto frames = std::make_shared<int>(0);
    const QMetaObject::Connection counting = QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [frames] { ++*frames; }, Qt::QueuedConnection);
    window->update();
    const bool shown = QTest::qWaitFor([&] { return *frames > 0; }, timeoutMs);
    QObject::disconnect(counting);
    return shown;
}

namespace detail {
// What a transition changes about an item: where it is on screen, how big, and how opaque.
struct Pose {
    QRectF rect;
    qreal opacity = 0;
    bool operator==(const Pose &) const = default;
};
inline Pose poseOf(QQuickItem *item) {
    qreal opacity = 1;
    for (QQuickItem *p = item; p; p = p->parentItem())
        opacity *= p->opacity();
    return Pose{item->mapRectToScene(QRectF(0, 0, item->width(), item->height())), opacity};
}
// Whether a page stack under `root` is in a transition (it takes no clicks meanwhile). Its
// animators move the pages on the render thread: their places read as at rest all along.
inline bool stackBusy(QQuickItem *root) {
    for (QQuickItem *child : root->childItems()) {
        if (!child->isVisible())
            continue;
        if (child->inherits("QQuickStackView") && child->property("busy").toBool())
            return true;
        if (stackBusy(child))
            return true;
    }
    return false;
}
// Takes a `sample()` once per rendered frame until two in a row are the same (an empty sample
// never counts), within `timeoutMs`.
template <typename Sample>
bool waitFramesUntil(QQuickWindow *window, int timeoutMs, Sample sample) {
    QElapsedTimer clock;
    clock.start();
    decltype(sample()) last; // an optional: empty until a sample counts
    while (clock.elapsed() < timeoutMs) {
        decltype(sample()) now = sample();
        if (now && last && *now == *last)
            return true;
        last = std::move(now);
        if (!waitForFrame(window, int(qMax<qint64>(1, timeoutMs - clock.elapsed()))))
            return false;
    }
    return false;
}
} // namespace detail

// Waits, bounded, until `item` is visible, fully opaque, inside its window and unmoved over two
// frames in a row, and no page stack is in a transition: a click lands where it stays.
inline bool waitUntilAtRest(QQuickItem *item, int timeoutMs = 10000) {
    const QPointer<QQuickItem> guard(item);
    QQuickWindow *window = item ? item->window() : nullptr;
    if (!window)
        return false;
    return detail::waitFramesUntil(window, timeoutMs, [&]() -> std::optional<detail::Pose> {
        if (!guard || !guard->isVisible() || detail::stackBusy(window->contentItem()))
            return std::nullopt;
        const detail::Pose pose = detail::poseOf(guard);
        if (pose.opacity != 1 || !QRectF(0, 0, window->width(), window->height()).contains(pose.rect))
            return std::nullopt;
        return pose;
    });
}

// Waits, bounded, until `window` has stopped moving: no page stack in a transition and every popup
// open in the overlay fully opaque and unmoved over two frames in a row.
inline bool waitUntilSettled(QQuickWindow *window, int timeoutMs = 10000) {
    return detail::waitFramesUntil(window, timeoutMs, [&]() -> std::optional<QList<detail::Pose>> {
        if (detail::stackBusy(window->contentItem()))
            return std::nullopt;
        QList<detail::Pose> popups;
        for (QQuickItem *layer : window->contentItem()->childItems()) {
            if (!layer->inherits("QQuickOverlay"))
                continue;
            for (QQuickItem *popup : layer->childItems()) {
                if (!popup->isVisible())
                    continue;
                popups.append(detail::poseOf(popup));
                if (popups.last().opacity != 1)
                    return std::nullopt;
            }
        }
        return popups;
    });
}

} // namespace TestSupport

// Fails the running test when a visible control under `item` has no accessible name.
#define TALLYVANE_VERIFY_CONTROLS_NAMED(item)                                                                \
    do {                                                                                                     \
        const QStringList unnamedControls_ = TestSupport::unnamedControls(item);                             \
        QVERIFY2(unnamedControls_.isEmpty(), qPrintable(unnamedControls_.join(u", ")));                      \
    } while (0)
