/*
 * Catches Tab key presses at the window, before Qt Quick handles them, and moves the focus along a
 * list that a script function returns. setScope() and watchWindow() keep the event filter on
 * whichever window the scope is in; eventFilter() picks the direction and step() makes the move.
 * The list is asked for again on each step, so nothing about it is cached. When step() returns
 * false, the key goes on to Qt Quick's own handling.
 */
#include "tab_order.h"

#include <QKeyEvent>
#include <QQuickWindow>

TabOrder::TabOrder(QObject *parent)
    : QObject(parent) {}

void TabOrder::setScope(QQuickItem *scope) {
    if (scope == m_scope)
        return;
    if (m_scope)
        disconnect(m_scope, nullptr, this, nullptr);
    m_scope = scope;
    if (m_scope)
        connect(m_scope, &QQuickItem::windowChanged, this, &TabOrder::watchWindow);
    // Also called directly, because a scope that already sits in a window sends no windowChanged
    // for it.
    watchWindow();
    emit scopeChanged();
}

void TabOrder::setOrder(const QJSValue &order) {
    m_order = order;
    emit orderChanged();
}

void TabOrder::watchWindow() {
    QQuickWindow *window = m_scope ? m_scope->window() : nullptr;
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

QList<QQuickItem *> TabOrder::items(bool forward) const {
    QList<QQuickItem *> out;
    if (!m_order.isCallable())
        return out;
    const QJSValue list = m_order.call({QJSValue(forward)});
    // A call that throws gives an error object without a length, which reads as 0, so the list is
    // then empty.
    const int length = list.property(QStringLiteral("length")).toInt();
    for (int i = 0; i < length; ++i)
        out.append(qobject_cast<QQuickItem *>(list.property(quint32(i)).toQObject()));
    return out;
}

bool TabOrder::step(QQuickItem *from, bool forward) {
    if (!from)
        return false;
    const QPointer<QQuickItem> guard(from);
    const QList<QQuickItem *> order = items(forward);
    // The order may have remade the list's delegates (and the focused control with them).
    if (!guard)
        return false;
    qsizetype at = -1;
    for (qsizetype i = 0; i < order.size() && at < 0; ++i) {
        if (order.at(i) && (order.at(i) == from || order.at(i)->isAncestorOf(from)))
            at = i;
    }
    if (at < 0)
        return false;
    // With three controls and the focus in the second (at = 1), Tab starts at 2 and Shift+Tab at
    // 0; the bounds end the walk, with no wrapping round.
    for (qsizetype i = forward ? at + 1 : at - 1; i >= 0 && i < order.size(); i += forward ? 1 : -1) {
        QQuickItem *next = order.at(i);
        if (!next || !next->isVisible() || !next->isEnabled())
            continue;
        next->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        if (next->inherits("QQuickTextInput"))
            QMetaObject::invokeMethod(next, "selectAll");
        emit moved(next);
        return true;
    }
    return false;
}

bool TabOrder::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress || watched != m_window || !m_scope || !m_scope->isVisible())
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    if (!tab || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return QObject::eventFilter(watched, event);
    QQuickItem *focus = m_window->activeFocusItem();
    if (!focus || !m_scope->isAncestorOf(focus))
        return QObject::eventFilter(watched, event);
    // Shift+Tab can arrive as Key_Backtab or as Key_Tab with Shift held; both go backward.
    const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
    return step(focus, forward) || QObject::eventFilter(watched, event);
}
