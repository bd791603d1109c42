#pragma once

#include "core/security/secret_store.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <memory>
#include <optional>

// Keeps the signed-in user's credentials between runs in the operating system's secret store.
// Nothing is cached: every read goes to the store at the moment of use. Failures of the store
// reach the caller as SecureStorageException.
class SecureStorageService : public QObject {
    Q_OBJECT
public:
    static constexpr auto kAccessToken = "access_token";
    static constexpr auto kRefreshToken = "refresh_token";
    static constexpr auto kAccessTokenExpiry = "access_token_expiry";
    static constexpr auto kUserData = "user_data";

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
    // Removes every entry this program keeps in the store, and nothing else.
    QCoro::Task<> clearAll();

    SecretStore &store() { return *m_store; }

private:
    std::unique_ptr<SecretStore> m_store;
};
