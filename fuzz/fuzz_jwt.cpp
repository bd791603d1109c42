// The access token reader (JwtHelper): the payload, its expiry and whether it is a token.
//
// Invariants: isJwt says whether the payload has "exp"; an expiry comes only from a numeric
// "exp" and is valid; a payload written again as a token reads back the same.
#include "fuzz_support.h"

#include "core/security/jwt_helper.h"

#include <QJsonDocument>

TALLYVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using FuzzSupport::check;
    const QString token = FuzzSupport::text(data, size);

    const std::optional<QJsonObject> payload = JwtHelper::decodePayload(token);
    const std::optional<QDateTime> expiry = JwtHelper::getExpiry(token);
    const bool expired = JwtHelper::isExpired(token);
    check(JwtHelper::isJwt(token) == (payload && payload->contains(QLatin1String("exp"))),
          "isJwt is the presence of exp");
    if (expiry) {
        check(payload && payload->value(QLatin1String("exp")).isDouble(), "an expiry comes from a number");
        check(expiry->isValid() && expiry->timeSpec() == Qt::UTC, "an expiry is a valid UTC instant");
    } else {
        check(!expired, "a token without expiry never counts as expired");
    }
    if (!payload)
        return 0;

    const QByteArray encoded = QJsonDocument(*payload)
                                   .toJson(QJsonDocument::Compact)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    const QString again = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") + QString::fromLatin1(encoded) +
                          QStringLiteral(".c2lnbmF0dXJl");
    check(JwtHelper::decodePayload(again) == payload, "a payload written again reads back the same");
    check(JwtHelper::getExpiry(again) == expiry, "a payload written again has the same expiry");
    return 0;
}
