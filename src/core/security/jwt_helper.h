#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// Reads the payload of a JSON Web Token without checking its signature, to learn when an
// access token expires. The back end stays the judge of a token's validity.
class JwtHelper {
public:
    JwtHelper() = delete;

    // Tokens that expire within this margin count as expired, so they are refreshed in time.
    static constexpr qint64 kExpiryMarginSeconds = 60;

    // The payload object, or nothing for anything that is not three dot-separated parts with a
    // base64url JSON object in the middle.
    static std::optional<QJsonObject> decodePayload(const QString &token);
    // The "exp" claim as a UTC instant; nothing when absent, null, not a number or out of range.
    static std::optional<QDateTime> getExpiry(const QString &token);
    // True when the token expires within the margin; a token without readable expiry never is.
    static bool isExpired(const QString &token);
    // True when the payload is an object with an "exp" member, whatever its value.
    static bool isJwt(const QString &token);
};
