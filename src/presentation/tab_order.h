#pragma once

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

// Tab and Shift+Tab among the controls of `scope` in the order a page gives (`order`: a function
// of the direction, true for Tab, returning the controls), not in the order of the item tree, which a list's
// header, delegates and footer do not keep. The focus on a control outside the order, in a popup, or past
// either end of it moves as Qt Quick moves it; Ctrl+Tab and Alt+Tab are left to the control. A text field
// reached so has its text selected, so typing replaces it.
class TabOrder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QJSValue order READ order WRITE setOrder NOTIFY orderChanged)

public:
    explicit TabOrder(QObject *parent = nullptr);

    QQuickItem *scope() const { return m_scope; }
    void setScope(QQuickItem *scope);
    QJSValue order() const { return m_order; }
    void setOrder(const QJSValue &order);

    // The controls in order, as `order` gives them now for a move that way.
    QList<QQuickItem *> items(bool forward) const;
    // Moves the focus from the control holding `from` to the next one that can take it; false
    // when `from` is in no control of the order or nothing follows it.
    Q_INVOKABLE bool step(QQuickItem *from, bool forward);

signals:
    void scopeChanged();
    void orderChanged();
    // `step` gave the focus to `item` (a page may bring what holds it into view).
    void moved(QQuickItem *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow();

    QPointer<QQuickItem> m_scope;
    QPointer<QQuickWindow> m_window;
    QJSValue m_order;
};
