#include "api_service.h"

#include "api_wire.h"
#include "core/errors/error_text.h"
#include "core/errors/session_taken_exception.h"
#include "core/logging/log_categories.h"
#include "core/security/jwt_helper.h"
#include "core/utils/capture.h"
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
    const Captured<void> cleared = co_await capture(storage->clearSession());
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
    const Captured<void> refreshed = co_await capture(refreshToken());
    const std::exception_ptr failure = refreshed.error();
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

// The refusal of a sign-in because the account's session is held elsewhere, if that is the failure.
std::optional<SessionTakenException> sessionTakenOf(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const SessionTakenException &e) {
        return e;
    } catch (...) {
    }
    return std::nullopt;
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
    QJsonObject payload = buildLoginPayload(trimmed, password, useEmail);
    Captured<QJsonObject> first = co_await capture(loginWithPayload(std::move(payload)));
    if (first)
        co_return first.takeValue();
    const std::optional<TransportException> firstError = transportErrorOf(first.error());
    if (!firstError)
        throw AppException(QStringLiteral("Login failed: ") + errorText(first.error()));
    if (useEmail && isInvalidCredentialsError(*firstError)) {
        // The back end may know the address only as a user name: try once more as that.
        QJsonObject asName = buildLoginPayload(trimmed, password, false);
        Captured<QJsonObject> second = co_await capture(loginWithPayload(std::move(asName)));
        if (second)
            co_return second.takeValue();
        if (!transportErrorOf(second.error()))
            second.rethrow();
        throwLoginException(second.error());
    }
    throwLoginException(first.error());
}

QCoro::Task<> ApiService::logout() {
    SecureStorageService *storage = m_storage;
    TransportRequest request = makeRequest("POST", QStringLiteral("/auth/logout"));
    const Captured<Response> sent = co_await capture(send(std::move(request)));
    if (!sent)
        throw AppException(QStringLiteral("Logout failed: ") + errorText(sent.error()));
    const Captured<void> cleared = co_await capture(storage->clearSession());
    if (!cleared)
        throw AppException(QStringLiteral("Logout failed: ") + errorText(cleared.error()));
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
    Captured<QJsonObject> first = co_await capture(loginOnce(identifier, password));
    if (first)
        co_return first.takeValue();
    std::optional<SessionTakenException> taken = sessionTakenOf(first.error());
    if (!taken)
        first.rethrow();
    // The session in the way may be this computer's own (left after an hour away, or a sign-out
    // the back end never heard of): end it with its refresh token and try once more.
    const bool ended = co_await endSessionsOf(identifier);
    if (ended && self) {
        Captured<QJsonObject> again = co_await capture(loginOnce(identifier, password));
        if (again)
            co_return again.takeValue();
        taken = sessionTakenOf(again.error());
        if (!taken)
            again.rethrow();
    }
    // Refused for good: signed out here, with any session the back end may still hold kept as
    // a pending sign-out.
    const Captured<void> stored = co_await capture(storage->keepForSignOut());
    if (!stored)
        qCWarning(lcAuth) << "the secure store could not be updated after a refused sign-in";
    if (events)
        events->notifySessionTermination(taken->sessionMessage());
    throw *taken;
}

namespace {
// Keeps the stored session as a pending sign-out when it is one of `account`'s.
QCoro::Task<> keepStoredSessionOf(SecureStorageService *storage, QString account) {
    const std::optional<QString> refresh = co_await storage->getRefreshToken();
    if (!refresh || refresh->isEmpty())
        co_return;
    const std::optional<QJsonObject> user = co_await storage->getUserData();
    const QJsonObject record = user.value_or(QJsonObject());
    const SecureStorageService::PendingSignOut stored{*refresh,
                                                      record.value(QLatin1String("username")).toString(),
                                                      record.value(QLatin1String("email")).toString()};
    if (stored.isAccount(account))
        co_await storage->keepForSignOut();
}
} // namespace

QCoro::Task<bool> ApiService::endSessionsOf(QString identifier) {
    using Pending = SecureStorageService::PendingSignOut;
    SecureStorageService *storage = m_storage;
    const QString account = identifier.trimmed();
    const auto ofAccount = [account](const QList<Pending> &list) {
        return std::any_of(list.cbegin(), list.cend(),
                           [&](const Pending &p) { return p.isAccount(account); });
    };
    // A stored session of the same account becomes a pending sign-out first, so its refresh token
    // stays in the store whatever happens next.
    const Captured<void> kept = co_await capture(keepStoredSessionOf(storage, account));
    if (!kept)
        qCWarning(lcAuth) << "the secure store could not be read to end an earlier session";
    bool held = false;
    if (kept) {
        const Captured<QList<Pending>> before = co_await capture(storage->getPendingSignOuts());
        if (!before)
            qCWarning(lcAuth) << "the secure store could not be read to end an earlier session";
        held = before && ofAccount(before.value());
    }
    if (!held)
        co_return false;
    co_await finishPendingSignOuts();
    const Captured<QList<Pending>> after = co_await capture(storage->getPendingSignOuts());
    const bool left = !after || ofAccount(after.value());
    co_return !left;
}

QCoro::Task<ApiService::Renewal> ApiService::renewSession() {
    std::exception_ptr failure;
    if (const std::shared_ptr<RefreshCompleter> running = refreshFlights().value(flightKey())) {
        if (!running->done)
            co_await qCoro(running.get(), &RefreshCompleter::fired);
        failure = running->failure;
    } else {
        const Captured<void> refreshed = co_await capture(refreshTokenIfNeeded());
        failure = refreshed.error();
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
        TransportRequest signOut = makeRequest("POST", QStringLiteral("/auth/logout"));
        signOut.setHeader(kAuthorization, "Bearer " + accessToken.toUtf8());
        const Captured<Response> answer = co_await capture(transport(std::move(signOut)));
        ended = answer.ok();
        if (!answer)
            refused = transportErrorOf(answer.error());
    }
    // Without an access token, or with one refused as expired, the refresh token opens the way.
    const bool expired = accessToken.isEmpty() || (refused && refused->status() == 401);
    if (!ended && expired && !refreshToken.isEmpty() && self) {
        const Captured<void> signedOut = co_await capture(endWithRefreshToken(refreshToken));
        ended = signedOut.ok();
        if (!signedOut)
            qCWarning(lcAuth) << "an unkept session could not be ended:" << errorText(signedOut.error());
    }
    if (!ended)
        qCWarning(lcAuth) << "a session whose tokens could not be kept may stay open at the back end";
    co_return ended;
}

QCoro::Task<> ApiService::endWithRefreshToken(QString refreshToken) {
    QPointer<ApiService> self(this);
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
    const Captured<QList<SecureStorageService::PendingSignOut>> left =
        co_await capture(storage->getPendingSignOuts());
    co_return left &&left.value().isEmpty();
}

QCoro::Task<> ApiService::runPendingSignOuts() {
    QPointer<ApiService> self(this);
    QList<SecureStorageService::PendingSignOut> pending;
    if (!m_storage)
        co_return;
    Captured<QList<SecureStorageService::PendingSignOut>> read =
        co_await capture(m_storage->getPendingSignOuts());
    if (read)
        pending = read.takeValue();
    else
        qCWarning(lcAuth) << "the pending sign-outs could not be read:" << errorText(read.error());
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
    // The entry as the store holds it, rotated or not, when the sign-out ends either way.
    const auto current = std::make_shared<SecureStorageService::PendingSignOut>(entry);
    const Captured<void> signedOut = co_await capture(signOutPending(current));
    const bool ended = signedOut.ok();
    std::optional<TransportException> failure;
    if (!signedOut) {
        failure = transportErrorOf(signedOut.error());
        if (!failure)
            qCWarning(lcAuth) << "a pending sign-out failed:" << errorText(signedOut.error());
    }
    // Ended, or refused for good (the session is gone already): the entry leaves the store.
    if (ended || (failure && refusedForGood(*failure))) {
        QCoro::Task<> removing = replacePending(storage, *current, std::nullopt);
        const Captured<void> removed = co_await capture(std::move(removing));
        if (!removed)
            qCWarning(lcAuth) << "a finished sign-out could not be removed from the store";
    } else if (failure) {
        qCWarning(lcAuth) << "a pending sign-out stays for the next try:" << failure->toString();
    }
}

QCoro::Task<> ApiService::signOutPending(std::shared_ptr<SecureStorageService::PendingSignOut> entry) {
    SecureStorageService *storage = m_storage;
    QPointer<ApiService> self(this);
    TransportRequest refreshRequest =
        makeRequest("POST", QStringLiteral("/auth/refresh"),
                    QJsonObject{{QStringLiteral("refresh_token"), entry->refreshToken}});
    const Response answer = co_await transport(std::move(refreshRequest));
    const QJsonObject body = answer.body.toObject();
    const QString access = body.value(QLatin1String("access_token")).toString();
    const QString rotated = body.value(QLatin1String("refresh_token")).toString();
    if (!rotated.isEmpty() && rotated != entry->refreshToken) {
        SecureStorageService::PendingSignOut next = *entry;
        next.refreshToken = rotated;
        QCoro::Task<> saving = replacePending(storage, *entry, next);
        co_await std::move(saving);
        *entry = next;
    }
    if (access.isEmpty() || !self)
        throw AppException(QStringLiteral("No access token in refresh response"));
    TransportRequest signOut = makeRequest("POST", QStringLiteral("/auth/logout"));
    signOut.setHeader(kAuthorization, "Bearer " + access.toUtf8());
    co_await self->transport(std::move(signOut));
}

QCoro::Task<> ApiService::changePassword(QString currentPassword, QString newPassword) {
    TransportRequest request = makeRequest("POST", QStringLiteral("/auth/change-password"),
                                           QJsonObject{{QStringLiteral("current_password"), currentPassword},
                                                       {QStringLiteral("new_password"), newPassword}});
    const Captured<Response> answer = co_await capture(send(std::move(request)));
    if (!answer)
        throw AppException(messageFromError(answer.error()));
}

#include "api_session.moc"
