#include "api_service.h"

#include "api_wire.h"
#include "core/errors/error_text.h"
#include "core/errors/session_taken_exception.h"
#include "core/logging/log_categories.h"
#include "core/security/jwt_helper.h"
#include "core/utils/number_text.h"

#include <QCoroSignal>
#include <QHash>
#include <algorithm>
#include <cmath>

// The session client: sign-in, the single-flight refresh, sign-out (pending ones too) and the
// change of password.

using ApiWire::isSingleSessionTermination;
using ApiWire::kAuthorization;
using ApiWire::kindName;
using ApiWire::makeRequest;
using ApiWire::transportErrorOf;
using ApiWire::trimmedMessage;

// Fires once when a refresh ends; requests that arrived during the refresh wait for it.
class RefreshCompleter : public QObject {
    Q_OBJECT
public:
    bool done = false;
    std::exception_ptr failure; // how the refresh ended, for callers that must know
    void fire() {
        done = true;
        emit fired();
    }
signals:
    void fired();
};

namespace {
// Longer "expires_in" values are not taken as lifetimes (QDateTime's range ends near there).
constexpr qint64 kMaxLifetimeSeconds = qint64(100) * 366 * 86400 * 1000;

// The refreshes under way in this process, by back end and session (see ApiService::flightKey).
// Screens build clients of their own: two of them refreshing at once would send the same refresh
// token twice, and the back end ends a session whose rotated token comes back.
QHash<QString, std::shared_ptr<RefreshCompleter>> &refreshFlights() {
    static QHash<QString, std::shared_ptr<RefreshCompleter>> flights;
    return flights;
}

// The back end answered the refresh and said no (not a time-out, a throttle or its own failure).
bool isRefusedRefresh(const std::exception_ptr &failure) {
    const std::optional<TransportException> error = transportErrorOf(failure);
    if (!error)
        return false;
    const std::optional<int> status = error->status();
    return status && *status >= 400 && *status < 500 && *status != 408 && *status != 429;
}

// A refresh the back end refused leaves a session nobody can use: it ends here too, and the
// sign-in screen says so. A session-termination answer was handled by the error step already.
QCoro::Task<> endRefusedSession(SecureStorageService *storage, QPointer<SessionEventController> events,
                                std::exception_ptr failure) {
    const std::optional<TransportException> error = transportErrorOf(failure);
    if (!error || isSingleSessionTermination(error->body()))
        co_return;
    qCInfo(lcAuth) << "the back end refused to renew the session; signing out here";
    bool cleared = true;
    try {
        co_await storage->clearSession();
    } catch (...) {
        cleared = false;
    }
    if (!cleared)
        qCWarning(lcAuth) << "the secure store could not be cleared after a refused refresh";
    if (events)
        events->notifySessionExpired();
}
} // namespace

QString ApiService::flightKey() const {
    // One session per back end and store (and the store's scope): clients of other stores hold
    // other sessions and refresh on their own.
    return m_baseAddress + QLatin1Char('\n') + QString::number(quintptr(m_storage)) + QLatin1Char('\n') +
           (m_storage ? m_storage->scope() : QString());
}

QCoro::Task<> ApiService::refreshTokenIfNeeded() {
    const QString key = flightKey();
    if (const std::shared_ptr<RefreshCompleter> running = refreshFlights().value(key)) {
        if (!running->done)
            co_await qCoro(running.get(), &RefreshCompleter::fired);
        // Those who joined learn what the one who asked learnt.
        if (running->failure)
            std::rethrow_exception(running->failure);
        co_return;
    }
    SecureStorageService *storage = m_storage;
    QPointer<SessionEventController> events = m_events;
    const auto mine = std::make_shared<RefreshCompleter>();
    refreshFlights().insert(key, mine);
    std::exception_ptr failure;
    try {
        co_await refreshToken();
    } catch (...) {
        failure = std::current_exception();
    }
    // Ended before anyone waiting goes on, so that nobody sends the refused session again.
    if (failure && isRefusedRefresh(failure) && storage)
        co_await endRefusedSession(storage, events, failure);
    if (refreshFlights().value(key) == mine)
        refreshFlights().remove(key);
    mine->failure = failure;
    mine->fire();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> ApiService::refreshToken() {
    QPointer<ApiService> self(this);
    SecureStorageService *storage = m_storage;
    const std::optional<QString> refreshToken = co_await storage->getRefreshToken();
    if (!refreshToken || refreshToken->isEmpty())
        throw AppException(QStringLiteral("No refresh token available"));
    if (!self)
        throw AppException(QStringLiteral("The client was closed"));

    // Built in its own statement: g++ 12 mishandles string-literal temporaries across co_await.
    TransportRequest request = makeRequest("POST", QStringLiteral("/auth/refresh"),
                                           QJsonObject{{QStringLiteral("refresh_token"), *refreshToken}});
    const Response response = co_await send(std::move(request));
    if (response.status != 200)
        throw AppException(QStringLiteral("Failed to refresh token"));
    if (!response.body.isObject())
        throw AppException(QStringLiteral("Invalid refresh response"));
    const QJsonObject answer = response.body.toObject();
    const QJsonValue access = answer.value(QLatin1String("access_token"));
    const QJsonValue refresh = answer.value(QLatin1String("refresh_token"));
    const QJsonValue expiresIn = answer.value(QLatin1String("expires_in"));
    if (!access.isString() || access.toString().isEmpty())
        throw AppException(QStringLiteral("No access token in refresh response"));

    const QString accessToken = access.toString();
    co_await storage->saveAccessToken(accessToken);
    if (refresh.isString() && !refresh.toString().isEmpty())
        co_await storage->saveRefreshToken(refresh.toString());

    // A whole number of seconds, range-checked before it becomes an integer (1e300 is no lifetime).
    const double seconds = expiresIn.toDouble(0);
    const std::optional<qint64> wholeSeconds = expiresIn.isDouble() && std::trunc(seconds) == seconds
                                                   ? NumberText::truncatedInt64(seconds)
                                                   : std::nullopt;
    if (wholeSeconds && *wholeSeconds > 0 && *wholeSeconds <= kMaxLifetimeSeconds) {
        co_await storage->saveAccessTokenExpiry(QDateTime::currentDateTime().addSecs(*wholeSeconds));
    } else if (const std::optional<QDateTime> expiry = JwtHelper::getExpiry(accessToken)) {
        co_await storage->saveAccessTokenExpiry(*expiry);
    }
}

// ---- Sign-in and sign-out ---------------------------------------------------------------

namespace {

QJsonObject buildLoginPayload(const QString &identifier, const QString &password, bool useEmail) {
    return QJsonObject{{useEmail ? QStringLiteral("email") : QStringLiteral("username"), identifier},
                       {QStringLiteral("password"), password}};
}

bool isInvalidCredentialsError(const TransportException &error) {
    return error.body().isObject() && error.body().toObject().value(QLatin1String("error")) ==
                                          QJsonValue(QStringLiteral("invalid_credentials"));
}

[[noreturn]] void throwLoginException(const std::exception_ptr &error) {
    if (const std::optional<TransportException> e = transportErrorOf(error)) {
        const QJsonValue body = e->body();
        if (body.isObject() &&
            body.toObject().value(QLatin1String("error")) == QJsonValue(QStringLiteral("session_taken")))
            throw SessionTakenException(trimmedMessage(body.toObject()));
    }
    throw AppException(ApiService::messageFromError(error));
}

} // namespace

QCoro::Task<QJsonObject> ApiService::loginWithPayload(QJsonObject payload) {
    TransportRequest request = makeRequest("POST", QStringLiteral("/auth/login"), payload);
    const Response response = co_await send(std::move(request));
    if (!response.body.isObject())
        throw AppException(
            QStringLiteral("Login failed: server returned invalid response (expected JSON map, got %1)")
                .arg(kindName(response.body)));
    co_return response.body.toObject();
}

QCoro::Task<QJsonObject> ApiService::loginOnce(QString identifier, QString password) {
    const QString trimmed = identifier.trimmed();
    const bool useEmail = trimmed.contains(QLatin1Char('@'));
    std::exception_ptr first;
    try {
        QJsonObject payload = buildLoginPayload(trimmed, password, useEmail);
        QJsonObject answer = co_await loginWithPayload(std::move(payload));
        co_return answer;
    } catch (...) {
        first = std::current_exception();
    }
    const std::optional<TransportException> firstError = transportErrorOf(first);
    if (!firstError)
        throw AppException(QStringLiteral("Login failed: ") + errorText(first));
    if (useEmail && isInvalidCredentialsError(*firstError)) {
        // The back end may know the address only as a user name: try once more as that.
        std::exception_ptr second;
        try {
            QJsonObject payload = buildLoginPayload(trimmed, password, false);
            QJsonObject answer = co_await loginWithPayload(std::move(payload));
            co_return answer;
        } catch (...) {
            second = std::current_exception();
        }
        if (!transportErrorOf(second))
            std::rethrow_exception(second);
        throwLoginException(second);
    }
    throwLoginException(first);
}

QCoro::Task<> ApiService::logout() {
    SecureStorageService *storage = m_storage;
    std::exception_ptr failure;
    try {
        TransportRequest request = makeRequest("POST", QStringLiteral("/auth/logout"));
        co_await send(std::move(request));
        co_await storage->clearSession();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        throw AppException(QStringLiteral("Logout failed: ") + errorText(failure));
}

QCoro::Task<QJsonObject> ApiService::login(QString identifier, QString password) {
    QPointer<ApiService> self(this);
    SecureStorageService *storage = m_storage;
    SessionEventController *events = m_events;
    if (!storage) {
        // A client without a secret store (tools, tests) keeps no session to recover.
        QJsonObject answer = co_await loginOnce(identifier, password);
        co_return answer;
    }
    co_await finishPendingSignOuts();
    if (!self)
        throw AppException(QStringLiteral("The client was closed"));
    std::optional<SessionTakenException> taken;
    try {
        QJsonObject answer = co_await loginOnce(identifier, password);
        co_return answer;
    } catch (const SessionTakenException &e) {
        taken = e;
    }
    // The session in the way may be this computer's own (left after an hour away, or a sign-out
    // the back end never heard of): end it with its refresh token and try once more.
    const bool ended = co_await endSessionsOf(identifier);
    if (ended && self) {
        try {
            QJsonObject answer = co_await loginOnce(identifier, password);
            co_return answer;
        } catch (const SessionTakenException &e) {
            taken = e;
        }
    }
    // Refused for good: signed out here, with any session the back end may still hold kept as
    // a pending sign-out.
    bool stored = true;
    try {
        co_await storage->keepForSignOut();
    } catch (...) {
        stored = false;
    }
    if (!stored)
        qCWarning(lcAuth) << "the secure store could not be updated after a refused sign-in";
    if (events)
        events->notifySessionTermination(taken->sessionMessage());
    throw *taken;
}

QCoro::Task<bool> ApiService::endSessionsOf(QString identifier) {
    using Pending = SecureStorageService::PendingSignOut;
    SecureStorageService *storage = m_storage;
    const QString account = identifier.trimmed();
    const auto ofAccount = [account](const QList<Pending> &list) {
        return std::any_of(list.cbegin(), list.cend(),
                           [&](const Pending &p) { return p.isAccount(account); });
    };
    bool held = false;
    try {
        // A stored session of the same account becomes a pending sign-out first, so its refresh
        // token stays in the store whatever happens next.
        const std::optional<QString> refresh = co_await storage->getRefreshToken();
        if (refresh && !refresh->isEmpty()) {
            const std::optional<QJsonObject> user = co_await storage->getUserData();
            const QJsonObject record = user.value_or(QJsonObject());
            const Pending stored{*refresh, record.value(QLatin1String("username")).toString(),
                                 record.value(QLatin1String("email")).toString()};
            if (stored.isAccount(account))
                co_await storage->keepForSignOut();
        }
        const QList<Pending> before = co_await storage->getPendingSignOuts();
        held = ofAccount(before);
    } catch (...) {
        qCWarning(lcAuth) << "the secure store could not be read to end an earlier session";
    }
    if (!held)
        co_return false;
    co_await finishPendingSignOuts();
    bool left = true;
    try {
        const QList<Pending> after = co_await storage->getPendingSignOuts();
        left = ofAccount(after);
    } catch (...) {
    }
    co_return !left;
}

QCoro::Task<ApiService::Renewal> ApiService::renewSession() {
    std::exception_ptr failure;
    if (const std::shared_ptr<RefreshCompleter> running = refreshFlights().value(flightKey())) {
        if (!running->done)
            co_await qCoro(running.get(), &RefreshCompleter::fired);
        failure = running->failure;
    } else {
        try {
            co_await refreshTokenIfNeeded();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (!failure)
        co_return Renewal::renewed;
    qCInfo(lcAuth) << "the stored session could not be renewed:" << errorText(failure);
    if (transportErrorOf(failure))
        co_return isRefusedRefresh(failure) ? Renewal::refused : Renewal::unreachable;
    co_return Renewal::refused;
}

QCoro::Task<bool> ApiService::endUnkeptSession(QString accessToken, QString refreshToken) {
    QPointer<ApiService> self(this);
    std::optional<TransportException> refused;
    bool ended = false;
    if (!accessToken.isEmpty()) {
        try {
            TransportRequest signOut = makeRequest("POST", QStringLiteral("/auth/logout"));
            signOut.setHeader(kAuthorization, "Bearer " + accessToken.toUtf8());
            co_await transport(std::move(signOut));
            ended = true;
        } catch (const TransportException &e) {
            refused = e;
        } catch (...) {
        }
    }
    // Without an access token, or with one refused as expired, the refresh token opens the way.
    const bool expired = accessToken.isEmpty() || (refused && refused->status() == 401);
    if (!ended && expired && !refreshToken.isEmpty() && self) {
        try {
            TransportRequest refreshRequest =
                makeRequest("POST", QStringLiteral("/auth/refresh"),
                            QJsonObject{{QStringLiteral("refresh_token"), refreshToken}});
            const Response answer = co_await transport(std::move(refreshRequest));
            const QString access = answer.body.toObject().value(QLatin1String("access_token")).toString();
            if (access.isEmpty() || !self)
                throw AppException(QStringLiteral("No access token in refresh response"));
            TransportRequest signOut = makeRequest("POST", QStringLiteral("/auth/logout"));
            signOut.setHeader(kAuthorization, "Bearer " + access.toUtf8());
            co_await self->transport(std::move(signOut));
            ended = true;
        } catch (...) {
            qCWarning(lcAuth) << "an unkept session could not be ended:"
                              << errorText(std::current_exception());
        }
    }
    if (!ended)
        qCWarning(lcAuth) << "a session whose tokens could not be kept may stay open at the back end";
    co_return ended;
}

QCoro::Task<bool> ApiService::finishPendingSignOuts() {
    QPointer<ApiService> self(this);
    SecureStorageService *storage = m_storage;
    if (m_signOutRun) {
        const std::shared_ptr<RefreshCompleter> running = m_signOutRun;
        if (!running->done)
            co_await qCoro(running.get(), &RefreshCompleter::fired);
    } else {
        const auto mine = std::make_shared<RefreshCompleter>();
        m_signOutRun = mine;
        co_await runPendingSignOuts();
        if (self && m_signOutRun == mine)
            m_signOutRun.reset();
        mine->fire();
    }
    try {
        const QList<SecureStorageService::PendingSignOut> left = co_await storage->getPendingSignOuts();
        co_return left.isEmpty();
    } catch (...) {
    }
    co_return false;
}

QCoro::Task<> ApiService::runPendingSignOuts() {
    QPointer<ApiService> self(this);
    QList<SecureStorageService::PendingSignOut> pending;
    if (!m_storage)
        co_return;
    try {
        pending = co_await m_storage->getPendingSignOuts();
    } catch (...) {
        qCWarning(lcAuth) << "the pending sign-outs could not be read:"
                          << errorText(std::current_exception());
    }
    for (const SecureStorageService::PendingSignOut &entry : pending) {
        if (!self)
            co_return;
        co_await endPendingSession(entry);
    }
}

namespace {
// Replaces `from` in the stored list of pending sign-outs by `to`, or removes it.
QCoro::Task<> replacePending(SecureStorageService *storage, SecureStorageService::PendingSignOut from,
                             std::optional<SecureStorageService::PendingSignOut> to) {
    QList<SecureStorageService::PendingSignOut> list = co_await storage->getPendingSignOuts();
    const qsizetype at = list.indexOf(from);
    if (at < 0)
        co_return;
    if (to)
        list[at] = *to;
    else
        list.removeAt(at);
    co_await storage->savePendingSignOuts(std::move(list));
}

// A refusal that trying again cannot change (the token or its session is gone).
bool refusedForGood(const TransportException &error) {
    const std::optional<int> status = error.status();
    return status && *status >= 400 && *status < 500 && *status != 408 && *status != 429;
}
} // namespace

// Refreshes with the entry's token (its session then has a fresh access token) and signs that
// session out. The rotated refresh token replaces the entry before the sign-out is sent, so the
// store always holds a token that can still end the session. Outside the two steps on purpose:
// nothing here touches the signed-in session's keys or raises a session event.
QCoro::Task<> ApiService::endPendingSession(SecureStorageService::PendingSignOut entry) {
    SecureStorageService *storage = m_storage;
    QPointer<ApiService> self(this);
    std::optional<TransportException> failure;
    bool ended = false;
    try {
        TransportRequest refreshRequest =
            makeRequest("POST", QStringLiteral("/auth/refresh"),
                        QJsonObject{{QStringLiteral("refresh_token"), entry.refreshToken}});
        const Response answer = co_await transport(std::move(refreshRequest));
        const QJsonObject body = answer.body.toObject();
        const QString access = body.value(QLatin1String("access_token")).toString();
        const QString rotated = body.value(QLatin1String("refresh_token")).toString();
        if (!rotated.isEmpty() && rotated != entry.refreshToken) {
            SecureStorageService::PendingSignOut next = entry;
            next.refreshToken = rotated;
            QCoro::Task<> saving = replacePending(storage, entry, next);
            co_await std::move(saving);
            entry = next;
        }
        if (access.isEmpty() || !self)
            throw AppException(QStringLiteral("No access token in refresh response"));
        TransportRequest signOut = makeRequest("POST", QStringLiteral("/auth/logout"));
        signOut.setHeader(kAuthorization, "Bearer " + access.toUtf8());
        co_await self->transport(std::move(signOut));
        ended = true;
    } catch (const TransportException &e) {
        failure = e;
    } catch (...) {
        qCWarning(lcAuth) << "a pending sign-out failed:" << errorText(std::current_exception());
    }
    // Ended, or refused for good (the session is gone already): the entry leaves the store.
    if (ended || (failure && refusedForGood(*failure))) {
        try {
            QCoro::Task<> removing = replacePending(storage, entry, std::nullopt);
            co_await std::move(removing);
        } catch (...) {
            qCWarning(lcAuth) << "a finished sign-out could not be removed from the store";
        }
    } else if (failure) {
        qCWarning(lcAuth) << "a pending sign-out stays for the next try:" << failure->toString();
    }
}

QCoro::Task<> ApiService::changePassword(QString currentPassword, QString newPassword) {
    std::exception_ptr failure;
    try {
        TransportRequest request =
            makeRequest("POST", QStringLiteral("/auth/change-password"),
                        QJsonObject{{QStringLiteral("current_password"), currentPassword},
                                    {QStringLiteral("new_password"), newPassword}});
        co_await send(std::move(request));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        throw AppException(messageFromError(failure));
}

#include "api_session.moc"
