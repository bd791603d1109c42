/*
 * Checks how JwtHelper takes a token apart, reads its exp claim and judges expiry. The tokens are
 * built here from a raw JSON payload between a fixed first and last part, so rows made that way
 * differ only in the payload. The three table-driven tests build on one another: decoding first,
 * then exp as an instant, then that instant against the clock.
 */
#include "core/security/jwt_helper.h"
#include "test_support.h"

#include <QJsonDocument>

namespace {

// JWT parts use the URL alphabet and drop the trailing "=", so the decoder under test has to cope
// with the missing padding.
QString b64url(const QByteArray &bytes) {
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString token(const QByteArray &payloadJson) {
    return QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") + b64url(payloadJson) + QStringLiteral(".c2ln");
}

// The instant is fixed when the data function builds its rows, not when a row runs, so time spent
// in between counts against the token.
QString tokenExpiringIn(qint64 seconds) {
    return token("{\"exp\":" + QByteArray::number(QDateTime::currentSecsSinceEpoch() + seconds) + "}");
}

} // namespace

class TestJwtHelper : public QObject {
    Q_OBJECT
private slots:
    // Decoding succeeds when there are exactly three parts and the middle one holds a JSON object.
    // Being a JWT also needs an exp key, whatever its value: null is enough, while a payload with
    // only sub decodes but is not a JWT.
    void decodePayload_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<bool>("isJwt");
        // Lengths 10, 11 and 9 bytes: two, one and no "=" of padding left out.
        QTest::newRow("two pads missing") << token(R"({"exp":12})") << true << true;
        QTest::newRow("one pad missing") << token(R"({"exp":123})") << true << true;
        QTest::newRow("no pad needed") << token(R"({"exp":1})") << true << true;
        // This payload's base64url form holds both "_" and "-".
        QTest::newRow("dash and underscore") << token(R"({"exp":1,"x":"?>?>>>"})") << true << true;
        QTest::newRow("padding kept")
            << QStringLiteral("a.") + QString::fromLatin1(QByteArray(R"({"exp":1})").toBase64()) +
                   QStringLiteral(".b")
            << true << true;
        QTest::newRow("no exp") << token(R"({"sub":"1"})") << true << false;
        QTest::newRow("exp null") << token(R"({"exp":null})") << true << true;
        QTest::newRow("empty") << QString() << false << false;
        QTest::newRow("two parts") << QStringLiteral("a.") + b64url(R"({"exp":1})") << false << false;
        QTest::newRow("four parts") << token(R"({"exp":1})") + QStringLiteral(".d") << false << false;
        // Valid JSON, but a list at the top level has no claims to look up.
        QTest::newRow("payload is a list") << token(R"([{"exp":1}])") << false << false;
        QTest::newRow("payload not JSON") << token("exp=1") << false << false;
        QTest::newRow("payload not base64") << QStringLiteral("a.!!!$.b") << false << false;
        // Five characters leave one over after a group of four, and a single base64 character
        // carries only 6 bits, too few for a byte.
        QTest::newRow("length 1 mod 4") << QStringLiteral("a.eyJhY.b") << false << false;
        // The byte 0xff cannot occur in UTF-8, so the payload is refused although its structure is
        // otherwise sound.
        QTest::newRow("not UTF-8") << token("{\"exp\":1,\"x\":\"\xff\"}") << false << false;
        QTest::newRow("opaque token") << QStringLiteral("0f3c9a1d-opaque") << false << false;
    }
    void decodePayload() {
        QFETCH(QString, token);
        QFETCH(bool, decodes);
        QFETCH(bool, isJwt);
        QCOMPARE(JwtHelper::decodePayload(token).has_value(), decodes);
        QCOMPARE(JwtHelper::isJwt(token), isJwt);
    }

    // The claim is in seconds and the expected value in milliseconds: 1700000000.4 becomes
    // 1700000000400.
    void getExpiry_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<qint64>("expectedMs"); // -1: no expiry
        QTest::newRow("whole seconds") << token(R"({"exp":1700000000})") << qint64(1700000000000);
        QTest::newRow("fraction") << token(R"({"exp":1700000000.4})") << qint64(1700000000400);
        // 1.0006 s is 1000.6 ms, which rounds to 1001; cutting the fraction off would give 1000.
        QTest::newRow("fraction rounds") << token(R"({"exp":1.0006})") << qint64(1001);
        QTest::newRow("zero") << token(R"({"exp":0})") << qint64(0);
        QTest::newRow("text of digits") << token(R"({"exp":"1700000000"})") << qint64(-1);
        QTest::newRow("null") << token(R"({"exp":null})") << qint64(-1);
        QTest::newRow("absent") << token(R"({"iat":1})") << qint64(-1);
        // 1e300 is a valid JSON number, but as milliseconds it is far beyond a 64-bit integer, so
        // it has to count as no expiry.
        QTest::newRow("out of range") << token(R"({"exp":1e300})") << qint64(-1);
        QTest::newRow("malformed") << QStringLiteral("x.y") << qint64(-1);
    }
    void getExpiry() {
        QFETCH(QString, token);
        QFETCH(qint64, expectedMs);
        const std::optional<QDateTime> expiry = JwtHelper::getExpiry(token);
        // Zero is a real expiry, the start of 1970, so only the -1 rows expect an empty result.
        QCOMPARE(expiry.has_value(), expectedMs >= 0);
        if (expiry) {
            QCOMPARE(expiry->toMSecsSinceEpoch(), expectedMs);
            QCOMPARE(expiry->timeSpec(), Qt::UTC);
        }
    }

    // The rows at 59 and 61 seconds pin the limit at about a minute: a token that close to its end
    // already counts as expired. A token with no usable expiry never does.
    void isExpired_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("expired");
        QTest::newRow("59 s ahead") << tokenExpiringIn(59) << true;
        QTest::newRow("30 s ahead") << tokenExpiringIn(30) << true;
        QTest::newRow("in the past") << tokenExpiringIn(-10) << true;
        QTest::newRow("61 s ahead") << tokenExpiringIn(61) << false;
        QTest::newRow("2 min ahead") << tokenExpiringIn(120) << false;
        QTest::newRow("exp as text") << token(R"({"exp":"1"})") << false;
        QTest::newRow("no exp") << token(R"({"sub":"1"})") << false;
        QTest::newRow("not a JWT") << QStringLiteral("opaque") << false;
    }
    void isExpired() {
        QFETCH(QString, token);
        QFETCH(bool, expired);
        QCOMPARE(JwtHelper::isExpired(token), expired);
    }

    // The time in this text is long past, so isExpired would return true if the digits were read
    // as a number. Only the presence of exp makes it a JWT.
    void expAsTextIsStillAJwt() {
        const QString t = token(R"({"exp":"1700000000"})");
        QVERIFY(JwtHelper::isJwt(t));
        QVERIFY(!JwtHelper::getExpiry(t));
        QVERIFY(!JwtHelper::isExpired(t));
    }
};

TALLYVANE_TEST_MAIN(TestJwtHelper)
#include "tst_jwt_helper.moc"
