#include "secure_storage_service.h"

#include "core/utils/iso8601.h"

#include <QJsonDocument>
#include <array>

namespace {
// Every key this program writes. Writes only ever use these, so removing them removes
// everything the program has put in the store.
const std::array<const char *, 4> kAllKeys = {
    SecureStorageService::kAccessToken, SecureStorageService::kRefreshToken,
    SecureStorageService::kAccessTokenExpiry, SecureStorageService::kUserData};
} // namespace

SecureStorageService::SecureStorageService(std::unique_ptr<SecretStore> store, QObject *parent)
    : QObject(parent)
    , m_store(std::move(store)) {}

SecureStorageService *SecureStorageService::instance() {
    static auto *service = new SecureStorageService(std::make_unique<KeychainSecretStore>());
    return service;
}

QCoro::Task<> SecureStorageService::saveAccessToken(QString token) {
    co_await m_store->write(QString::fromLatin1(kAccessToken), token);
}

QCoro::Task<std::optional<QString>> SecureStorageService::getAccessToken() {
    co_return co_await m_store->read(QString::fromLatin1(kAccessToken));
}

QCoro::Task<> SecureStorageService::saveRefreshToken(QString token) {
    co_await m_store->write(QString::fromLatin1(kRefreshToken), token);
}

QCoro::Task<std::optional<QString>> SecureStorageService::getRefreshToken() {
    co_return co_await m_store->read(QString::fromLatin1(kRefreshToken));
}

QCoro::Task<> SecureStorageService::saveAccessTokenExpiry(QDateTime expiry) {
    co_await m_store->write(QString::fromLatin1(kAccessTokenExpiry), Iso8601::format(expiry));
}

QCoro::Task<std::optional<QDateTime>> SecureStorageService::getAccessTokenExpiry() {
    const std::optional<QString> text = co_await m_store->read(QString::fromLatin1(kAccessTokenExpiry));
    if (!text)
        co_return std::nullopt;
    co_return Iso8601::parse(*text);
}

QCoro::Task<> SecureStorageService::saveUserData(QJsonObject user) {
    const QString json = QString::fromUtf8(QJsonDocument(user).toJson(QJsonDocument::Compact));
    co_await m_store->write(QString::fromLatin1(kUserData), json);
}

QCoro::Task<> SecureStorageService::clearAll() {
    for (const char *key : kAllKeys)
        co_await m_store->remove(QString::fromLatin1(key));
}
