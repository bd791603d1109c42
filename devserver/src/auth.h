#pragma once

#include "options.h"
#include "records.h"
#include "store.h"

#include <QByteArray>
#include <QJsonObject>

#include <map>
#include <mutex>
#include <variant>

namespace devserver {

QByteArray randomBytes(int count);

// Salted PBKDF2-HMAC-SHA256; the plain password is never stored or logged.
void setUserPassword(User &user, const QString &password);
bool checkUserPassword(const User &user, const QString &password);

struct Caller {
    qint64 userId = 0;
    QString sessionId;
};

// Sessions, signed access tokens (HS256 JWT with "sub", "sid", "iat" and "exp") and rotating
// refresh tokens. One live session per account. Sessions live in memory: a restart signs
// everybody out.
class Auth {
public:
    Auth(Store &store, SessionPolicy policy, int tokenLifetime, int refreshLifetime);

    using Answer = std::variant<QJsonObject, Rejection>;
    // `clientAddress`: where the request came from; failed sign-ins are throttled per account
    // and address.
    Answer login(const QString &identifier, const QString &password, const QString &clientAddress);
    Answer refresh(const QString &refreshToken);
    std::variant<Caller, Rejection> authenticate(const std::string &authorizationHeader);
    void logout(const Caller &caller);
    // After a password change: every other session of the account ends.
    void endOtherSessions(const Caller &caller);
    // Ends the user's live session so that its next request gets session_revoked.
    bool revokeUser(const QString &username);

    void setTokenLifetime(int seconds);
    int tokenLifetime() const;

private:
    struct Session {
        qint64 userId = 0;
        QByteArray currentRefreshHash;
        qint64 refreshExpiresAt = 0;
        bool revoked = false; // ended by the server: the next request learns it
        bool ended = false;   // signed out
    };
    bool isLive(const Session &session, qint64 now) const;
    void endSession(const QString &sessionId, Session &session);

    // Failed sign-ins per account (or per unknown name, so both look alike) and client address:
    // after a few, that address must wait before trying that account again, a wait that doubles
    // with each further failure. Others signing in to the account from elsewhere are not held
    // back, so nobody can keep an account shut by failing on purpose.
    struct Attempts {
        int failures = 0;
        qint64 lockedUntil = 0;
    };
    std::optional<Rejection> lockedOut(const QString &key, qint64 now);
    void recordFailure(const QString &key, qint64 now);
    QJsonObject issueTokens(const QString &sessionId, Session &session, qint64 now);
    QString signToken(const QJsonObject &claims) const;

    Store &m_store;
    const SessionPolicy m_policy;
    int m_tokenLifetime;
    const int m_refreshLifetime;
    const QByteArray m_signingKey;

    mutable std::mutex m_mutex;
    std::map<QString, Session> m_sessions;         // by session id
    std::map<QByteArray, QString> m_refreshTokens; // hash of every refresh token issued -> session id
    std::map<qint64, QString> m_liveSessionByUser;
    std::map<QString, Attempts> m_attempts; // by account key and client address
};

} // namespace devserver
