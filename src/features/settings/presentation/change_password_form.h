#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class ApiService;

// The change-password dialog's state: the three checks run on Save, then the back end's
// change-password call. Success is reported only once the back end has accepted; on a refusal
// or an unreachable back end the dialog stays open with what was typed. Errors are localization
// keys (empty when the field passed).
class ChangePasswordForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString currentError READ currentError NOTIFY errorsChanged)
    Q_PROPERTY(QString newError READ newError NOTIFY errorsChanged)
    Q_PROPERTY(QString confirmError READ confirmError NOTIFY errorsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    static constexpr int kMinLength = 8;

    struct Checks {
        QString current;
        QString next;
        QString confirm;
        bool passed() const { return current.isEmpty() && next.isEmpty() && confirm.isEmpty(); }
        bool operator==(const Checks &) const = default;
    };
    // Current: not empty. New: not empty, at least 8 UTF-16 code units. Confirm: equal to new.
    static Checks check(const QString &current, const QString &next, const QString &confirm);

    explicit ChangePasswordForm(QObject *parent = nullptr);

    QString currentError() const { return m_checks.current; }
    QString newError() const { return m_checks.next; }
    QString confirmError() const { return m_checks.confirm; }
    bool busy() const { return m_busy; }

    // Forgets the messages of an earlier opening.
    Q_INVOKABLE void clear();
    // The dialog closed: a change still running reports nothing (no message, no `changed`), and
    // the next opening may save at once.
    Q_INVOKABLE void abandon();
    // Save: runs the checks and, when they pass, asks the back end to change the password.
    Q_INVOKABLE void save(const QString &current, const QString &next, const QString &confirm);
    // Finishes with true when the back end accepted the change.
    QCoro::Task<bool> submit(QString current, QString next, QString confirm);

signals:
    void errorsChanged();
    void busyChanged();
    // The back end accepted the change; the dialog closes.
    void changed();

private:
    void setBusy(bool busy);

    ApiService *m_api;
    Checks m_checks;
    bool m_busy = false;
    // Which opening of the dialog a running change belongs to.
    int m_opening = 0;
};
