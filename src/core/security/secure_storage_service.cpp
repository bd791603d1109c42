/*
 * Keeps a session as text entries in a SecretStore: tokens as they are, the expiry as ISO-8601,
 * the user data and pending sign-outs as compact JSON. Session entries are named through keyName
 * at the moment of each call, so the scope in force then decides whose entries are touched.
 * Operations on several keys are plain sequences of awaited calls without a transaction: a store
 * failure leaves as an exception at that step, with the earlier steps already done. The order of
 * steps therefore matters, above all in keepForSignOut.
 */
#include "secure_storage_service.h"

#include "core/utils/iso8601.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <array>

namespace {
// The keys of one signed-in session.
const std::array<const char *, 4> kSessionKeys = {
    SecureStorageService::kAccessToken, SecureStorageService::kRefreshToken,
    SecureStorageService::kAccessTokenExpiry, SecureStorageService::kUserData};
// Every key this program writes. Writes only ever use these, so removing them removes
// everything the program has put in the store.
const std::array<const char *, 5> kAllKeys = {
    SecureStorageService::kAccessToken, SecureStorageService::kRefreshToken,
    SecureStorageService::kAccessTokenExpiry, SecureStorageService::kUserData,
    SecureStorageService::kPendingSignOut};

// A missing member and one that is not a string both read as an empty string, so damaged JSON
// yields blank fields instead of an error.
QString textMember(const QJsonObject &object, const char *key) {
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}
} // namespace

// Only the identifier is trimmed and case is ignored: " Clerk1 " names the account stored as
// "clerk1". A blank identifier names no account, and an entry stored without names matches no
// identifier.
bool SecureStorageService::PendingSignOut::isAccount(const QString &identifier) const {
    const QString wanted = identifier.trimmed();
    if (wanted.isEmpty())
        return false;
    return (!username.isEmpty() && username.compare(wanted, Qt::CaseInsensitive) == 0) ||
           (!email.isEmpty() && email.compare(wanted, Qt::CaseInsensitive) == 0);
}

SecureStorageService::SecureStorageService(std::unique_ptr<SecretStore> store, QObject *parent)
    : QObject(parent)
    , m_store(std::move(store)) {}

SecureStorageService *SecureStorageService::instance() {
    // Built on the first call and not deleted, so pointers to it stay valid until the process
    // ends.
    static auto *service = new SecureStorageService(std::make_unique<KeychainSecretStore>());
    return service;
}

void SecureStorageService::prepare() {
    // The name bypasses keyName, so it does not depend on setScope having been called.
    m_store->prepare(QStringLiteral("connection_check"));
}

QString SecureStorageService::keyName(const char *key) const {
    const QString name = QString::fromLatin1(key);
    // With scope "b", "refresh_token" becomes "refresh_token@b". Entries stored under another form
    // of the name would no longer be found.
    return m_scope.isEmpty() ? name : name + QLatin1Char('@') + m_scope;
}

QCoro::Task<> SecureStorageService::saveAccessToken(QString token) {
    co_await m_store->write(keyName(kAccessToken), token);
}

QCoro::Task<std::optional<QString>> SecureStorageService::getAccessToken() {
    co_return co_await m_store->read(keyName(kAccessToken));
}

QCoro::Task<> SecureStorageService::saveRefreshToken(QString token) {
    co_await m_store->write(keyName(kRefreshToken), token);
}

QCoro::Task<std::optional<QString>> SecureStorageService::getRefreshToken() {
    co_return co_await m_store->read(keyName(kRefreshToken));
}

QCoro::Task<> SecureStorageService::saveAccessTokenExpiry(QDateTime expiry) {
    co_await m_store->write(keyName(kAccessTokenExpiry), Iso8601::format(expiry));
}

QCoro::Task<std::optional<QDateTime>> SecureStorageService::getAccessTokenExpiry() {
    const std::optional<QString> text = co_await m_store->read(keyName(kAccessTokenExpiry));
    if (!text)
        co_return std::nullopt;
    co_return Iso8601::parse(*text);
}

QCoro::Task<> SecureStorageService::saveUserData(QJsonObject user) {
    const QString json = QString::fromUtf8(QJsonDocument(user).toJson(QJsonDocument::Compact));
    co_await m_store->write(keyName(kUserData), json);
}

QCoro::Task<std::optional<QJsonObject>> SecureStorageService::getUserData() {
    const std::optional<QString> text = co_await m_store->read(keyName(kUserData));
    if (!text)
        co_return std::nullopt;
    // Unreadable JSON becomes an empty object, so a returned value alone does not prove that user
    // data was there.
    co_return QJsonDocument::fromJson(text->toUtf8()).object();
}

QCoro::Task<> SecureStorageService::clearAll() {
    for (const char *key : kAllKeys)
        co_await m_store->remove(keyName(key));
}

QCoro::Task<> SecureStorageService::clearSession() {
    // Removal stops at the first failure and leaves the later keys. Calling again is fine, because
    // removing a missing key is not a failure.
    for (const char *key : kSessionKeys)
        co_await m_store->remove(keyName(key));
}

QCoro::Task<> SecureStorageService::keepForSignOut() {
    const std::optional<QString> refresh = co_await m_store->read(keyName(kRefreshToken));
    // Without a refresh token there is nothing to hand to the back end later, so only the local
    // session is cleared.
    if (refresh && !refresh->isEmpty()) {
        // Read now because clearSession below removes the user data too.
        const std::optional<QJsonObject> userData = co_await getUserData();
        const QJsonObject user = userData.value_or(QJsonObject());
        QList<PendingSignOut> pending = co_await getPendingSignOuts();
        PendingSignOut entry{*refresh, textMember(user, "username"), textMember(user, "email")};
        // Equality covers the token and both names. clearSession removes the token before the user
        // data, so a repeat after a failed removal of the token builds the same entry and adds no
        // duplicate.
        if (!pending.contains(entry))
            pending.append(std::move(entry));
        // Written before anything is removed: the token is never out of the store.
        co_await savePendingSignOuts(std::move(pending));
    }
    // Not reached when a step above throws; the session's keys then remain, and performLogout
    // clears them itself.
    co_await clearSession();
}

QCoro::Task<QList<SecureStorageService::PendingSignOut>> SecureStorageService::getPendingSignOuts() {
    const std::optional<QString> text = co_await m_store->read(keyName(kPendingSignOut));
    QList<PendingSignOut> pending;
    if (!text)
        co_return pending;
    // Text that is not a JSON array gives no elements, and an element that is not an object reads
    // as one with blank fields.
    for (const QJsonValue &element : QJsonDocument::fromJson(text->toUtf8()).array()) {
        const QJsonObject object = element.toObject();
        PendingSignOut entry{textMember(object, "refresh_token"), textMember(object, "username"),
                             textMember(object, "email")};
        // An entry without a token could not end a session, so it is dropped.
        if (!entry.refreshToken.isEmpty())
            pending.append(std::move(entry));
    }
    co_return pending;
}

// Replaces the whole stored list: an entry missing from `pending` is gone, so callers start from
// getPendingSignOuts.
QCoro::Task<> SecureStorageService::savePendingSignOuts(QList<PendingSignOut> pending) {
    if (pending.isEmpty()) {
        co_await m_store->remove(keyName(kPendingSignOut));
        co_return;
    }
    QJsonArray list;
    for (const PendingSignOut &entry : pending)
        list.append(QJsonObject{{QStringLiteral("refresh_token"), entry.refreshToken},
                                {QStringLiteral("username"), entry.username},
                                {QStringLiteral("email"), entry.email}});
    const QString json = QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
    co_await m_store->write(keyName(kPendingSignOut), json);
}
