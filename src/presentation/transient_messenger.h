#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The host of transient messages, reachable from C++ outside the screen tree. The window's
// message bar shows what it is told; `available` says whether a window is there to show it.
class TransientMessenger : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool available READ available WRITE setAvailable NOTIFY availableChanged)

public:
    static TransientMessenger *instance();
    static TransientMessenger *create(QQmlEngine *, QJSEngine *);

    bool available() const { return m_available; }
    void setAvailable(bool available);

    // durationMs: how long the message stays; 0 keeps the bar's own time.
    Q_INVOKABLE void show(const QString &text, const QColor &background, int durationMs = 0);
    Q_INVOKABLE void hideCurrent();

signals:
    void availableChanged();
    void showRequested(const QString &text, const QColor &background, int durationMs);
    void hideRequested();

private:
    explicit TransientMessenger(QObject *parent = nullptr);
    bool m_available = false;
};
