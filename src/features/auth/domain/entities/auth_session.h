#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

// A signed-in session as the back end handed it out. The tokens are kept in the secure storage;
// the textual form never shows them.
struct AuthSession {
    QString accessToken;  // empty when the answer had none
    QString refreshToken; // empty when the answer had none
    QDateTime expiresAt;
    QJsonObject userData;

    bool operator==(const AuthSession &) const = default;
    // "AuthSession(expiresAt: 2024-03-01T10:00:00.000Z, userData: {"id":1})"
    QString toString() const;
};

size_t qHash(const AuthSession &session, size_t seed = 0);
