#pragma once

#include "core/security/secret_store.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <memory>
#include <optional>

// Keeps the signed-in user's credentials between runs in the operating system's secret store.
// Nothing is cached: every read goes to the store at the moment of use. Failures of the store
// reach the caller as SecureStorageException. Each back end's session lives under keys of its
// own (see setScope), so a run at one address never sees another's tokens.
class SecureStorageService : public QObject {
    Q_OBJECT
public:
    static constexpr auto kAccessToken = "access_token";
    static constexpr auto kRefreshToken = "refresh_token";
    static constexpr auto kAccessTokenExpiry = "access_token_expiry";
    static constexpr auto kUserData = "user_data";
    // Sessions signed out here whose back-end sign-out is still due (JSON list, see below).
    static constexpr auto kPendingSignOut = "pending_sign_out";

    // A session the back end may still hold: its refresh token and whose it is.
    struct PendingSignOut {
        QString refreshToken;
        QString username;
        QString email;
        bool operator==(const PendingSignOut &) const = default;
        // True when `identifier` (a user name or e-mail address) names this account.
        bool isAccount(const QString &identifier) const;
    };

    explicit SecureStorageService(std::unique_ptr<SecretStore> store, QObject *parent = nullptr);

    // The process-wide instance, backed by the desktop's Secret Service.
    static SecureStorageService *instance();

    QCoro::Task<> saveAccessToken(QString token);
    QCoro::Task<std::optional<QString>> getAccessToken();
    QCoro::Task<> saveRefreshToken(QString token);
    QCoro::Task<std::optional<QString>> getRefreshToken();
    // Stored as ISO-8601 with milliseconds; "Z" only when the instant is in UTC.
    QCoro::Task<> saveAccessTokenExpiry(QDateTime expiry);
    // No value when the key is missing or its text is not a date-time.
    QCoro::Task<std::optional<QDateTime>> getAccessTokenExpiry();
    QCoro::Task<> saveUserData(QJsonObject user);
    // No value when the key is missing; a text that is not a JSON object reads as {}.
    QCoro::Task<std::optional<QJsonObject>> getUserData();
    // Removes every entry this program keeps in the store for this scope, and nothing else.
    QCoro::Task<> clearAll();
    // Removes the signed-in session (the four keys) and keeps the pending sign-outs.
    QCoro::Task<> clearSession();

    // Signs out locally while the back end may still hold the session: the stored refresh token
    // (when there is one) joins the pending sign-outs first, then the session's keys go.
    QCoro::Task<> keepForSignOut();
    QCoro::Task<QList<PendingSignOut>> getPendingSignOuts();
    // An empty list removes the key.
    QCoro::Task<> savePendingSignOuts(QList<PendingSignOut> pending);

    // Lets the store open its connection for the reads of the start while the window is made.
    // Reads a key that holds nothing, so no session's entry is touched.
    void prepare();

    // The back end whose session the keys name. Empty (the default): the plain key names, which
    // belong to the back end TokenServerBinding records as the home one; any other scope appends
    // "@<scope>" to every key. Set before anything reads the session.
    void setScope(QString scope) { m_scope = std::move(scope); }
    QString scope() const { return m_scope; }
    // The name under which `key` is stored in this scope.
    QString keyName(const char *key) const;

    SecretStore &store() { return *m_store; }

private:
    std::unique_ptr<SecretStore> m_store;
    QString m_scope;
};
