/*
 * Turns a user name and password into a stored session and reports errors as a Failure value. The
 * JSON answer is read into an AuthSession, which is then written to the secret store item by item;
 * the caller gets it only when all four writes went through. If one fails, the remote session is
 * ended first and the local remains are cleared after that.
 */
#include "auth_repository_impl.h"

#include "core/errors/error_text.h"
#include "core/errors/failure_mapper.h"
#include "core/logging/log_categories.h"
#include "core/security/secure_storage_service.h"
#include "core/utils/capture.h"
#include "core/utils/iso8601.h"
#include "core/utils/number_text.h"
#include "data/services/api_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace {

// The textual form of a JSON member; empty when it is absent or null.
QString textOf(const QJsonValue &value) {
    return NumberText::jsonText(value).value_or(QString());
}

// Takes the session by value, so the coroutine owns it across its suspensions. A write that throws
// skips the ones after it and can leave earlier items stored; login() clears those.
QCoro::Task<> keepSession(SecureStorageService *storage, AuthSession session) {
    co_await storage->saveAccessToken(session.accessToken);
    co_await storage->saveRefreshToken(session.refreshToken);
    co_await storage->saveUserData(session.userData);
    co_await storage->saveAccessTokenExpiry(session.expiresAt);
}

} // namespace

AuthRepositoryImpl::AuthRepositoryImpl(ApiService *api, SecureStorageService *storage)
    : m_api(api)
    , m_storage(storage) {}

QCoro::Task<Result<AuthSession>> AuthRepositoryImpl::login(AuthCredentials credentials) {
    // From here on the coroutine no longer reads `this`, so only the two services have to outlive
    // the suspensions.
    ApiService *api = m_api;
    SecureStorageService *storage = m_storage;
    const Captured<QJsonObject> signedIn =
        co_await capture(api->login(credentials.username, credentials.password));
    if (!signedIn)
        co_return FailureMapper::fromException(signedIn.error());
    AuthSession session;
    {
        const QJsonObject &answer = signedIn.value();
        session.accessToken = textOf(answer.value(QStringLiteral("access_token")));
        session.refreshToken = textOf(answer.value(QStringLiteral("refresh_token")));
        const QJsonValue user = answer.value(QStringLiteral("user"));
        session.userData = user.isObject() ? user.toObject() : QJsonObject();
        // A missing or unreadable expiry gives no value, so the local clock decides: a sign-in at
        // 10:00:00 expires at 11:00:00.
        const std::optional<QDateTime> expiresAt =
            Iso8601::parse(textOf(answer.value(QStringLiteral("expires_at"))));
        session.expiresAt =
            expiresAt ? *expiresAt : QDateTime::currentDateTime().addSecs(kDefaultLifetimeSeconds);
    }

    const Captured<void> kept = co_await capture(keepSession(storage, session));
    if (kept)
        co_return session;
    qCWarning(lcAuth) << "the tokens of a sign-in could not be kept:" << errorText(kept.error());
    // A session nobody here can use or end later would lock the account out at the back end:
    // it is ended now, with the tokens still in memory, and whatever part was stored goes.
    co_await api->endUnkeptSession(session.accessToken, session.refreshToken);
    // Captured so that a failing removal is only logged and the caller still gets the keyring
    // failure.
    const Captured<void> removed = co_await capture(storage->clearSession());
    if (!removed)
        qCWarning(lcAuth) << "the part of an unkept sign-in that was stored could not be removed";
    co_return Failure::unknown(QString::fromLatin1(kKeyringLocked));
}
