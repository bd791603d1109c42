#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <exception>

class QQmlEngine;
class QJSEngine;

// The host of transient messages, reachable from C++ outside the screen tree. The window's
// message bar shows what it is told; `available` says whether a window is there to show it.
//
// A message says what kind it is; the bar takes the kind's colour from the theme, so no screen
// picks a colour. A failure with a cause writes the cause to the log as well (the message itself
// is what the user reads; the log line keeps the detail).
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

    enum Kind {
        Neutral,  // plain information
        Success,  // something was done
        Failure,  // something could not be done
        Progress, // something is under way (usually with a short duration)
    };
    Q_ENUM(Kind)

    // durationMs: how long the message stays; 0 keeps the bar's own time.
    Q_INVOKABLE void show(const QString &text, TransientMessenger::Kind kind = Neutral, int durationMs = 0);
    void success(const QString &text) { show(text, Success); }
    void progress(const QString &text, int durationMs = 0) { show(text, Progress, durationMs); }
    void failure(const QString &text) { show(text, Failure); }
    // A failure whose cause goes to the log ("<what>: <cause>", under the interface's category).
    void failure(const QString &text, const char *what, std::exception_ptr cause);
    Q_INVOKABLE void hideCurrent();

signals:
    void availableChanged();
    // kind: a TransientMessenger::Kind.
    void showRequested(const QString &text, int kind, int durationMs);
    void hideRequested();

private:
    explicit TransientMessenger(QObject *parent = nullptr);
    bool m_available = false;
};
