/*
 * Turns passwords into sessions and sessions into token pairs, and decides for each request whose
 * it is. A login checks the password, creates a session and issues an access token and a refresh
 * token; authenticate checks the access token's signature and then looks up the session it names,
 * so a session can be stopped before its token expires. Refresh swaps the refresh token for a new
 * pair on the same session. Session, token and throttle maps share one non-recursive mutex: the
 * public methods take it, while isLive, issueTokens and endSession expect it to be held already.
 */
#include "auth.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <stdexcept>

namespace devserver {

namespace {

// Applies to newly set passwords only, as each user record carries the count it was hashed with.
// Raising it leaves existing hashes checkable.
constexpr int kPasswordIterations = 100000;
constexpr int kFreeFailures = 5;           // failed sign-ins from one address before it must wait
constexpr qint64 kFirstLockSeconds = 30;   // doubled with each further failure, up to 16 times
// An entry still below kFreeFailures has lockedUntil 0, so the sweep counts its wait as over too.
constexpr size_t kMaxAttemptKeys = 100000; // beyond: entries whose wait is over are forgotten
constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

// The 32 bytes of output match one SHA-256 block, so the iterations run once and not once per
// extra block.
QByteArray pbkdf2(const QString &password, const QByteArray &salt, int iterations) {
    const QByteArray utf8 = password.toUtf8();
    QByteArray out(32, '\0');
    PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()),
                      reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()), iterations,
                      EVP_sha256(), int(out.size()), reinterpret_cast<unsigned char *>(out.data()));
    return out;
}

// The comparison takes the same time wherever the first difference lies. Sizes are compared first
// because CRYPTO_memcmp reads the same number of bytes from both sides.
bool sameBytes(const QByteArray &a, const QByteArray &b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

// A plain unsalted hash is enough because issued tokens are 32 random bytes, not guessable words.
// Being repeatable, it can also serve as a map key.
QByteArray tokenHash(const QString &token) {
    return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256);
}

qint64 nowSeconds() {
    return QDateTime::currentSecsSinceEpoch();
}

Rejection unauthorized(const QString &error, const QString &message) {
    return Rejection{error, 401, message, {}};
}

// Kept apart from the other 401 answers by its code, so a client can tell a session ended by the
// server from an expired or bad token.
Rejection sessionRevoked() {
    return unauthorized("session_revoked", "Your session was ended because the account signed in elsewhere.");
}

} // namespace

// Throws when the generator fails, so that a zero-filled buffer is never returned as a key, salt
// or token.
QByteArray randomBytes(int count) {
    QByteArray bytes(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), count) != 1)
        throw std::runtime_error("no random bytes available");
    return bytes;
}

// Salt, iteration count and hash belong together: checkUserPassword repeats the derivation from
// the first two, so changing one alone makes the password stop matching.
void setUserPassword(User &user, const QString &password) {
    user.salt = randomBytes(16);
    user.iterations = kPasswordIterations;
    user.hash = pbkdf2(password, user.salt, user.iterations);
}

// A record without a positive iteration count matches no password, and the derivation is not run
// for it.
bool checkUserPassword(const User &user, const QString &password) {
    return user.iterations > 0 && sameBytes(pbkdf2(password, user.salt, user.iterations), user.hash);
}

// The signing key is drawn anew for each Auth object, so access tokens signed by an earlier one
// fail the signature check.
Auth::Auth(Store &store, SessionPolicy policy, int tokenLifetime, int refreshLifetime)
    : m_store(store)
    , m_policy(policy)
    , m_tokenLifetime(tokenLifetime)
    , m_refreshLifetime(refreshLifetime)
    , m_signingKey(randomBytes(32)) {}

void Auth::setTokenLifetime(int seconds) {
    std::lock_guard guard(m_mutex);
    m_tokenLifetime = seconds;
}

int Auth::tokenLifetime() const {
    std::lock_guard guard(m_mutex);
    return m_tokenLifetime;
}

// A session whose refresh expiry equals now is already over. The caller must hold m_mutex.
bool Auth::isLive(const Session &session, qint64 now) const {
    return !session.revoked && !session.ended && session.refreshExpiresAt > now;
}

// Builds the three-part form header.payload.signature, each part base64url without padding. The
// signature covers the encoded text, dot included, and authenticate recomputes it over the same
// bytes.
QString Auth::signToken(const QJsonObject &claims) const {
    const QByteArray header = QByteArray(R"({"alg":"HS256","typ":"JWT"})").toBase64(kBase64Url);
    const QByteArray payload = QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(kBase64Url);
    const QByteArray signingInput = header + '.' + payload;
    const QByteArray signature =
        QMessageAuthenticationCode::hash(signingInput, m_signingKey, QCryptographicHash::Sha256);
    return QString::fromLatin1(signingInput + '.' + signature.toBase64(kBase64Url));
}

// Replaces the session's current refresh token and moves its expiry on from now, so a session in
// regular use keeps going. The caller must hold m_mutex; m_tokenLifetime is read directly because
// tokenLifetime() would lock the mutex a second time.
QJsonObject Auth::issueTokens(const QString &sessionId, Session &session, qint64 now) {
    const QString refreshToken = QString::fromLatin1(randomBytes(32).toBase64(kBase64Url));
    session.currentRefreshHash = tokenHash(refreshToken);
    session.refreshExpiresAt = now + m_refreshLifetime;
    // Hashes of earlier tokens stay in the map, which lets refresh recognise a used token instead
    // of calling it unknown.
    m_refreshTokens[session.currentRefreshHash] = sessionId;
    const qint64 exp = now + m_tokenLifetime;
    const QString accessToken = signToken(QJsonObject{
        {"sub", QString::number(session.userId)}, {"sid", sessionId}, {"iat", now}, {"exp", exp}});
    return QJsonObject{
        {"access_token", accessToken},
        {"refresh_token", refreshToken},
        {"token_type", "Bearer"},
        {"expires_in", m_tokenLifetime},
        {"expires_at", QDateTime::fromSecsSinceEpoch(exp, Qt::UTC).toString(Qt::ISODateWithMs)},
    };
}

// Takes the mutex itself, so login must call it before locking. A wait that ends exactly now no
// longer blocks.
std::optional<Rejection> Auth::lockedOut(const QString &key, qint64 now) {
    std::lock_guard guard(m_mutex);
    const auto it = m_attempts.find(key);
    if (it == m_attempts.end() || it->second.lockedUntil <= now)
        return std::nullopt;
    return Rejection{
        "too_many_attempts",
        429,
        QString("Too many failed sign-ins. Try again in %1 seconds.").arg(it->second.lockedUntil - now),
        {}};
}

void Auth::recordFailure(const QString &key, qint64 now) {
    std::lock_guard guard(m_mutex);
    Attempts &attempts = m_attempts[key];
    ++attempts.failures;
    // The fifth failure gives 30 << 0 = 30 seconds, the sixth 60, the seventh 120, the eighth 240,
    // and from the ninth on it stays at 30 << 4 = 480.
    if (attempts.failures >= kFreeFailures)
        attempts.lockedUntil = now + (kFirstLockSeconds << std::min(attempts.failures - kFreeFailures, 4));
    // Made-up names from many addresses must not grow the table without end.
    if (m_attempts.size() > kMaxAttemptKeys)
        std::erase_if(m_attempts, [now](const auto &entry) { return entry.second.lockedUntil <= now; });
}

// The password is hashed before the mutex is taken, so the slow derivation does not hold up other
// requests. Locking earlier would also deadlock with lockedOut and recordFailure, which lock for
// themselves.
Auth::Answer Auth::login(const QString &identifier, const QString &password, const QString &clientAddress) {
    const std::optional<User> user = m_store.findUser(identifier.trimmed());
    // Unknown names cost the same work and are throttled the same way as accounts.
    const QString key =
        (user ? "user:" + QString::number(user->id) : "name:" + identifier.trimmed().toLower()) + " from " +
        clientAddress;
    if (std::optional<Rejection> locked = lockedOut(key, nowSeconds()))
        return *locked;
    // Built once, on the first login to get this far, with a random password and the same
    // iteration count as a newly set one.
    static const User nobody = [] {
        User u;
        setUserPassword(u, QString::fromLatin1(randomBytes(16).toHex()));
        return u;
    }();
    // The hash check stands first so that it runs for unknown names too. The trailing test for
    // user keeps a match against nobody from counting as a sign-in.
    const bool matches = checkUserPassword(user ? *user : nobody, password) && user;
    if (!matches) {
        recordFailure(key, nowSeconds());
        return unauthorized("invalid_credentials", "Invalid username or password.");
    }

    std::lock_guard guard(m_mutex);
    const qint64 now = nowSeconds();
    m_attempts.erase(key);
    // An expired session does not block a login under Refuse and is not marked revoked; its entry
    // in m_liveSessionByUser is simply overwritten below.
    if (auto live = m_liveSessionByUser.find(user->id); live != m_liveSessionByUser.end()) {
        Session &old = m_sessions[live->second];
        if (isLive(old, now)) {
            if (m_policy == SessionPolicy::Refuse)
                return Rejection{"session_taken",
                                 409,
                                 "This account is already signed in on another device. Sign out there first.",
                                 {}};
            // Revoked rather than ended, so the displaced device is told session_revoked on its
            // next request.
            old.revoked = true;
        }
    }
    const QString sessionId = QString::fromLatin1(randomBytes(12).toHex());
    Session &session = m_sessions[sessionId];
    session.userId = user->id;
    m_liveSessionByUser[user->id] = sessionId;
    QJsonObject answer = issueTokens(sessionId, session, now);
    answer["user"] = QJsonObject{{"id", QString::number(user->id)},
                                 {"username", user->username},
                                 {"email", user->email},
                                 {"name", user->name}};
    return answer;
}

// The checks run from unknown token to revoked, then ended or expired, then reused, and the first
// that applies decides the answer.
Auth::Answer Auth::refresh(const QString &refreshToken) {
    std::lock_guard guard(m_mutex);
    const QByteArray hash = tokenHash(refreshToken);
    const auto known = m_refreshTokens.find(hash);
    if (known == m_refreshTokens.end())
        return unauthorized("invalid_refresh_token", "The refresh token is not valid.");
    Session &session = m_sessions[known->second];
    if (session.revoked)
        return sessionRevoked();
    const qint64 now = nowSeconds();
    if (session.ended || session.refreshExpiresAt <= now)
        return unauthorized("invalid_refresh_token", "The session has ended. Please sign in again.");
    // A rotated token used again means it was copied: the session ends, so whoever holds
    // the copy (or the newer token) has to sign in again.
    if (!sameBytes(session.currentRefreshHash, hash)) {
        endSession(known->second, session);
        return unauthorized("invalid_refresh_token",
                            "The refresh token has already been used; the session has ended.");
    }
    return issueTokens(known->second, session, now);
}

// The signature is checked before any claim is read, and without the lock because the signing key
// is constant. The token's own header part is not parsed: HS256 is used whatever it names.
std::variant<Caller, Rejection> Auth::authenticate(const std::string &header) {
    const std::string prefix = "Bearer ";
    if (header.empty())
        return unauthorized("unauthorized", "Sign-in required: the request has no bearer token.");
    if (header.compare(0, prefix.size(), prefix) != 0)
        return unauthorized("invalid_token", "The Authorization header must be 'Bearer' and a token.");
    const QByteArray token = QByteArray::fromStdString(header.substr(prefix.size())).trimmed();
    const QList<QByteArray> parts = token.split('.');
    if (parts.size() != 3)
        return unauthorized("invalid_token", "The access token is not valid.");
    const QByteArray expected =
        QMessageAuthenticationCode::hash(parts[0] + '.' + parts[1], m_signingKey, QCryptographicHash::Sha256);
    const auto decoded = QByteArray::fromBase64Encoding(parts[2], QByteArray::Base64UrlEncoding);
    if (!decoded || !sameBytes(*decoded, expected))
        return unauthorized("invalid_token", "The access token is not valid.");
    const QJsonObject claims =
        QJsonDocument::fromJson(QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding)).object();
    const QString sessionId = claims.value("sid").toString();

    std::lock_guard guard(m_mutex);
    const auto it = m_sessions.find(sessionId);
    if (it == m_sessions.end())
        return unauthorized("invalid_token", "The access token is not valid.");
    // Tested before the expiry, so a client with an old token of a revoked session hears
    // session_revoked and not token_expired.
    if (it->second.revoked)
        return sessionRevoked();
    if (it->second.ended)
        return unauthorized("invalid_token", "The session has ended. Please sign in again.");
    // A missing or non-numeric exp reads as 0 and therefore counts as expired.
    if (claims.value("exp").toDouble() <= double(nowSeconds()))
        return unauthorized("token_expired", "The access token has expired.");
    return Caller{it->second.userId, sessionId};
}

// The session stays in m_sessions, flagged, so later requests get a fitting answer. The live entry
// is removed only if it names this session, since a newer login may have replaced it. The caller
// must hold m_mutex.
void Auth::endSession(const QString &sessionId, Session &session) {
    session.ended = true;
    if (auto live = m_liveSessionByUser.find(session.userId);
        live != m_liveSessionByUser.end() && live->second == sessionId)
        m_liveSessionByUser.erase(live);
}

void Auth::logout(const Caller &caller) {
    std::lock_guard guard(m_mutex);
    // The index operator would create an empty session for an unknown id, so the caller must come
    // from authenticate.
    endSession(caller.sessionId, m_sessions[caller.sessionId]);
}

void Auth::endOtherSessions(const Caller &caller) {
    std::lock_guard guard(m_mutex);
    for (auto &[id, session] : m_sessions) {
        // Sessions already ended are skipped: revoked is tested before ended elsewhere, so
        // flagging them would change the answer they give.
        if (session.userId != caller.userId || id == caller.sessionId || session.ended)
            continue;
        session.revoked = true;
        if (auto live = m_liveSessionByUser.find(caller.userId);
            live != m_liveSessionByUser.end() && live->second == id)
            m_liveSessionByUser.erase(live);
    }
}

// Returns false both for an unknown user and for one with no live entry.
bool Auth::revokeUser(const QString &username) {
    const std::optional<User> user = m_store.findUser(username);
    if (!user)
        return false;
    std::lock_guard guard(m_mutex);
    const auto live = m_liveSessionByUser.find(user->id);
    if (live == m_liveSessionByUser.end())
        return false;
    // The flag must be set before the erase, which invalidates the iterator.
    m_sessions[live->second].revoked = true;
    m_liveSessionByUser.erase(live);
    return true;
}

} // namespace devserver
