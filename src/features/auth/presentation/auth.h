#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AppLocalizations;
class AppRouter;
class LoginUseCase;

// The sign-in screen's state: idle, loading, success or error (with the sentence to show),
// plus the screen's own submit step. Created by the sign-in page, so each visit starts idle and
// the state goes away with the page.
class Auth : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
    Q_PROPERTY(bool usernameInvalid READ usernameInvalid NOTIFY fieldsChanged)
    Q_PROPERTY(bool passwordInvalid READ passwordInvalid NOTIFY fieldsChanged)
    Q_PROPERTY(QString headerImageUrl READ headerImageUrl CONSTANT)
    // "host" or "host:port" of the back end when it is not the build's own; empty otherwise.
    Q_PROPERTY(QString serverHost READ serverHost CONSTANT)

public:
    enum State { Idle, Loading, Success, Error };
    Q_ENUM(State)

    static constexpr int kPasswordMinLength = 6;
    static constexpr int kPasswordMaxLength = 128;

    explicit Auth(QObject *parent = nullptr);

    State state() const { return m_state; }
    bool busy() const { return m_state == Loading; }
    // The sentence of the last failed sign-in; empty unless the state is Error.
    QString errorMessage() const { return m_errorMessage; }
    bool usernameInvalid() const { return m_usernameInvalid; }
    bool passwordInvalid() const { return m_passwordInvalid; }
    QString headerImageUrl() const;
    QString serverHost() const { return m_serverHost; }

    // User name or e-mail: not empty and at most 128 characters after trimming.
    static bool isUsernameValid(const QString &text);
    // Password as typed (blanks count): 6 to 128 characters.
    static bool isPasswordValid(const QString &text);

    Q_INVOKABLE void reset();
    // The sign-in button: checks both fields, signs in, then goes to the clients tab or shows the
    // failure as a transient message. Ignored while a sign-in runs.
    Q_INVOKABLE void submit(const QString &username, const QString &password);
    QCoro::Task<> handleLogin(QString username, QString password);

    // Runs the sign-in and moves the state; the failure is worded with `localizations`.
    QCoro::Task<> login(QString username, QString password, const AppLocalizations *localizations);

signals:
    void stateChanged();
    void fieldsChanged();

private:
    void setState(State state, QString errorMessage = {});

    LoginUseCase *m_loginUseCase;
    AppRouter *m_router;
    QString m_serverHost;
    State m_state = Idle;
    QString m_errorMessage;
    bool m_usernameInvalid = false;
    bool m_passwordInvalid = false;
};
