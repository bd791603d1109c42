/*
 * Decodes the middle part of a token and derives expiry answers from it. decodePayload does all
 * the parsing; getExpiry builds on it, and isExpired on getExpiry, while isJwt asks the payload
 * directly. Nothing is kept between calls, so each question decodes the token again.
 */
#include "jwt_helper.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QStringDecoder>
#include <cmath>

std::optional<QJsonObject> JwtHelper::decodePayload(const QString &token) {
    if (token.isEmpty())
        return std::nullopt;
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return std::nullopt;
    QString payload = parts[1];
    payload.replace(QLatin1Char('-'), QLatin1Char('+')).replace(QLatin1Char('_'), QLatin1Char('/'));
    // Base64url usually drops its padding; this restores it to a multiple of four, so 6 characters
    // gain two "=".
    if (const qsizetype rest = payload.size() % 4; rest != 0)
        payload.append(QString(4 - rest, QLatin1Char('=')));
    // Anything outside the base64 alphabet makes the token unreadable rather than being skipped.
    for (const QChar c : payload) {
        const bool ok = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                        (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                        (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') ||
                        c == QLatin1Char('/') || c == QLatin1Char('=');
        if (!ok)
            return std::nullopt;
    }
    // toLatin1 loses nothing here, because the loop above let only ASCII through.
    const auto decoded =
        QByteArray::fromBase64Encoding(payload.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(*decoded);
    if (utf8.hasError())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

std::optional<QDateTime> JwtHelper::getExpiry(const QString &token) {
    const std::optional<QJsonObject> payload = decodePayload(token);
    if (!payload)
        return std::nullopt;
    const QJsonValue exp = payload->value(QLatin1String("exp"));
    if (!exp.isDouble())
        return std::nullopt;
    // Seconds become whole milliseconds, fractions included: 1700000000.5 gives 1700000000500.
    const double ms = std::round(exp.toDouble() * 1000.0);
    // Beyond the instants QDateTime can hold (about ±292 million years) there is no expiry.
    constexpr double kLimit = 8.64e18;
    // Must precede the cast: converting a double outside the qint64 range is undefined, and the
    // limit lies below its maximum of about 9.22e18.
    if (!std::isfinite(ms) || std::fabs(ms) > kLimit)
        return std::nullopt;
    const QDateTime expiry = QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::UTC);
    if (!expiry.isValid())
        return std::nullopt;
    return expiry;
}

bool JwtHelper::isExpired(const QString &token) {
    const std::optional<QDateTime> expiry = getExpiry(token);
    if (!expiry)
        return false;
    // Strictly greater: a token with exactly 60 seconds left still passes, one with 59 does not.
    return QDateTime::currentDateTimeUtc().addSecs(kExpiryMarginSeconds) > *expiry;
}

// Looser than getExpiry: with "exp" set to null this is true, yet there is no expiry and isExpired
// stays false.
bool JwtHelper::isJwt(const QString &token) {
    const std::optional<QJsonObject> payload = decodePayload(token);
    return payload && payload->contains(QLatin1String("exp"));
}
