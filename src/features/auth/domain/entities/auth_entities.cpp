/*
 * Gives the sign-in value types their printable text and their hashes. Both tokens and the
 * password enter the hashes but stay out of the text.
 */
#include "auth_credentials.h"
#include "auth_session.h"

#include "core/utils/iso8601.h"

#include <QHashFunctions>
#include <QJsonDocument>

QString AuthCredentials::toString() const {
    return QStringLiteral("AuthCredentials(username: ") + username + QLatin1Char(')');
}

size_t qHash(const AuthCredentials &credentials, size_t seed) {
    return qHashMulti(seed, credentials.username, credentials.password);
}

namespace {
QString compactJson(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}
} // namespace

QString AuthSession::toString() const {
    return QStringLiteral("AuthSession(expiresAt: ") + Iso8601::format(expiresAt) +
           QStringLiteral(", userData: ") + compactJson(userData) + QLatin1Char(')');
}

// Hashes the user record through its compact JSON. QJsonObject keeps its keys sorted, so equal
// records give the same text and equal sessions the same hash.
size_t qHash(const AuthSession &session, size_t seed) {
    return qHashMulti(seed, session.accessToken, session.refreshToken, session.expiresAt,
                      compactJson(session.userData));
}
