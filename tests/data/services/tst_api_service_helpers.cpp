// ApiService's class-level helpers and the transport error, without a network.
#include "core/errors/session_taken_exception.h"
#include "core/errors/transport_exception.h"
#include "data/services/api_service.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <functional>

// Checks how ApiService cleans JSON and classifies and words errors, and how the transport and
// session errors describe themselves, all without a server. Most tests are tables: a _data slot
// fills the rows and the slot of the same name runs once for each row. Errors travel through the
// tables as functions that build an exception when the test calls them, so their type is declared
// here as a metatype for the columns. The tests share no state and may run in any order.
Q_DECLARE_METATYPE(std::function<std::exception_ptr()>)

namespace {

using Make = std::function<std::exception_ptr()>;

// Wraps the text in brackets and takes the first element, so that any JSON value can be written,
// not just an object or array: "5" is parsed as "[5]" and gives 5. Malformed text gives an
// undefined value instead of an error.
QJsonValue json(const char *text) {
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().first();
}

// The answer stays empty unless a status is given, which stands for a failure before the server
// replied; a body without a status is therefore dropped. Everything is captured by value because
// the function runs long after the row's temporaries are gone.
Make transport(TransportErrorKind kind, std::optional<QString> message,
               std::optional<int> status = std::nullopt, QJsonValue body = {}) {
    return [=] {
        std::optional<TransportAnswer> answer;
        if (status)
            answer = TransportAnswer{*status, body};
        return std::make_exception_ptr(TransportException(kind, message, TransportRequest{}, answer));
    };
}

// An error that carries only words, with no kind or status, so the helpers have nothing but its
// text to go by.
Make plain(QString message) {
    return [=] { return std::make_exception_ptr(AppException(message)); };
}

} // namespace

class TestApiServiceHelpers : public QObject {
    Q_OBJECT
private slots:
    void removeNulls_data() {
        QTest::addColumn<QJsonValue>("input");
        QTest::addColumn<QJsonValue>("expected");
        // Null members go at each object level, but a null list element stays, since removing it
        // would shift the ones after it. An object directly in a list is still cleaned, so {"f":
        // null} becomes {}.
        QTest::newRow("nested") << json(R"({"a": null, "b": {"c": null, "d": 1}, "e": [null, {"f": null}]})")
                                << json(R"({"b": {"d": 1}, "e": [null, {}]})");
        QTest::newRow("deep") << json(
                                     R"({"a": {"b": {"c": {"d": null, "e": [{"f": {"g": null, "h": 0}}]}}}})")
                              << json(R"({"a": {"b": {"c": {"e": [{"f": {"h": 0}}]}}}})");
        // The counterpart of the nested row: an object two lists deep keeps its null, because a
        // list inside a list is taken over unchanged.
        QTest::newRow("lists inside lists are copied")
            << json(R"({"a": [[{"b": null}], false, ""]})") << json(R"({"a": [[{"b": null}], false, ""]})");
        // Only null counts as absent. A test for emptiness instead would lose a zero amount or a
        // cleared text.
        QTest::newRow("falsy values stay") << json(R"({"a": 0, "b": false, "c": "", "d": [], "e": {}})")
                                           << json(R"({"a": 0, "b": false, "c": "", "d": [], "e": {}})");
        QTest::newRow("empty") << json("{}") << json("{}");
    }
    void removeNulls() {
        QFETCH(QJsonValue, input);
        QFETCH(QJsonValue, expected);
        QCOMPARE(ApiService::removeNulls(input), expected);
    }

    // The kind decides for a transport error, and the wording decides for kind other and for plain
    // errors.
    void isConnectionError_data() {
        QTest::addColumn<Make>("error");
        QTest::addColumn<bool>("expected");
        QTest::newRow("connection time-out")
            << transport(TransportErrorKind::connectionTimeout, std::nullopt) << true;
        QTest::newRow("send time-out") << transport(TransportErrorKind::sendTimeout, std::nullopt) << true;
        QTest::newRow("receive time-out")
            << transport(TransportErrorKind::receiveTimeout, "No answer") << true;
        QTest::newRow("connection error") << transport(TransportErrorKind::connectionError, "x") << true;
        // A status proves that the server was reached, so even a 500 is not a connection error.
        QTest::newRow("bad answer") << transport(TransportErrorKind::badAnswer,
                                                 "The server answered with status 500", 500)
                                    << false;
        QTest::newRow("bad certificate")
            << transport(TransportErrorKind::badCertificate, "SSL handshake failed") << false;
        QTest::newRow("cancelled") << transport(TransportErrorKind::cancelled, "closed") << false;
        QTest::newRow("other, message matches")
            << transport(TransportErrorKind::other, "SocketException: x") << true;
        // With no message the searched text is "TransportException [other]", which holds no known
        // phrase.
        QTest::newRow("other without message uses its text")
            << transport(TransportErrorKind::other, std::nullopt) << false;
        // Once wrapped in a plain error the kind is lost, and only the words can tell that the
        // network failed.
        QTest::newRow("worded refused")
            << plain("Sync failed: TransportException [connection error]: Connection refused") << true;
        QTest::newRow("worded time-out")
            << plain("Sync failed: TransportException [connection time-out]") << true;
        // Differs on purpose from the typed receive time-out above, which is true: as mere text
        // this kind is not recognised.
        QTest::newRow("worded receive time-out")
            << plain("Sync failed: TransportException [receive time-out]: No answer arrived within 15 s")
            << false;
        QTest::newRow("host lookup") << plain("Failed host lookup: 'x'") << true;
        QTest::newRow("unreachable") << plain("Network is unreachable") << true;
        QTest::newRow("capital Connection")
            << plain("Connection closed before full header was received") << false;
        QTest::newRow("unrelated") << plain("Failed to fetch invoices: Exception: bad") << false;
        // Wrapped in Make because the column has that type and a bare lambda would have a type of
        // its own.
        QTest::newRow("session taken")
            << Make([] { return std::make_exception_ptr(SessionTakenException()); }) << false;
    }
    void isConnectionError() {
        QFETCH(Make, error);
        QFETCH(bool, expected);
        QCOMPARE(ApiService::isConnectionError(error()), expected);
    }

    // The rows fix an order: the body's message, then its error, then the status, and without an
    // answer the exception's own text.
    void messageFromError_data() {
        QTest::addColumn<Make>("error");
        QTest::addColumn<QString>("expected");
        QTest::newRow("message") << transport(TransportErrorKind::badAnswer, "s", 400,
                                              json(R"({"message":"M.","error":"e"})"))
                                 << "M.";
        // An empty message counts as missing, so the search goes on to "error".
        QTest::newRow("error") << transport(TransportErrorKind::badAnswer, "s", 400,
                                            json(R"({"message":"","error":"e"})"))
                               << "e";
        // Both texts are missing or empty, so the status is shown; the exception's own "s" is not
        // used once there is an answer.
        QTest::newRow("404 with empty error")
            << transport(TransportErrorKind::badAnswer, "s", 404, json(R"({"error":""})"))
            << "Request failed (404)";
        QTest::newRow("500 without body")
            << transport(TransportErrorKind::badAnswer, "s", 500) << "Request failed (500)";
        // Only a string is accepted as message: 5 is not turned into "5".
        QTest::newRow("numeric message ignored")
            << transport(TransportErrorKind::badAnswer, "s", 502, json(R"({"message":5})"))
            << "Request failed (502)";
        QTest::newRow("no answer") << transport(TransportErrorKind::connectionError, "Connection refused")
                                   << "TransportException [connection error]: Connection refused";
        QTest::newRow("plain error") << plain("x") << "Exception: x";
    }
    void messageFromError() {
        QFETCH(Make, error);
        QFETCH(QString, expected);
        QCOMPARE(ApiService::messageFromError(error()), expected);
    }

    // The kind is stored as int and cast back in the test, so the enum needs no metatype of its
    // own.
    void transportTextNamesTheKind_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("connection time-out")
            << int(TransportErrorKind::connectionTimeout) << "connection time-out";
        QTest::newRow("send time-out") << int(TransportErrorKind::sendTimeout) << "send time-out";
        QTest::newRow("receive time-out") << int(TransportErrorKind::receiveTimeout) << "receive time-out";
        QTest::newRow("bad certificate") << int(TransportErrorKind::badCertificate) << "bad certificate";
        QTest::newRow("bad answer") << int(TransportErrorKind::badAnswer) << "bad answer";
        QTest::newRow("cancelled") << int(TransportErrorKind::cancelled) << "cancelled";
        QTest::newRow("connection error") << int(TransportErrorKind::connectionError) << "connection error";
        QTest::newRow("other") << int(TransportErrorKind::other) << "other";
    }
    void transportTextNamesTheKind() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        // With a message the text ends in "]: msg"; without one it stops at the bracket, with no
        // dangling colon.
        const TransportException e(TransportErrorKind(kind), QStringLiteral("msg"), TransportRequest{});
        QCOMPARE(e.toString(), "TransportException [" + text + "]: msg");
        QCOMPARE(TransportException(TransportErrorKind(kind), std::nullopt, TransportRequest{}).toString(),
                 "TransportException [" + text + "]");
    }

    // The exception holds a masked copy, so it can be printed, while the caller's request must
    // stay usable.
    void carriedRequestIsRedacted() {
        TransportRequest request;
        request.method = "POST";
        request.path = "/auth/change-password";
        request.setHeader("Authorization", "Bearer secret-access");
        request.setHeader("Accept", "application/json");
        request.body = json(
            R"({"current_password":"old-secret","new_password":"new-secret","refresh_token":"rt-secret","note":"ok"})");
        const TransportException e(TransportErrorKind::badAnswer, QStringLiteral("m"), request,
                                   TransportAnswer{400, {}});
        QCOMPARE(e.request().header("Authorization"), QByteArray("<redacted>"));
        QCOMPARE(e.request().header("Accept"), QByteArray("application/json"));
        QCOMPARE(e.request().body->toObject().value("note").toString(), QStringLiteral("ok"));
        // The original request is included too: its text must hide the secrets although its fields
        // still hold them.
        const QString text = e.request().toString() + e.toString() + request.toString();
        for (const char *secret : {"secret-access", "old-secret", "new-secret", "rt-secret"})
            QVERIFY2(!text.contains(QLatin1String(secret)), secret);
        // The request used for a retry keeps its real header.
        QCOMPARE(request.header("authorization"), QByteArray("Bearer secret-access"));
    }

    void sessionTakenText() {
        QCOMPARE(SessionTakenException().toString(), QStringLiteral("SessionTakenException: session_taken"));
        QCOMPARE(SessionTakenException(QString("Busy.")).toString(),
                 QStringLiteral("SessionTakenException: Busy."));
    }

    // Spaces around the address and the slash at its end are dropped before "/v1" is added, which
    // avoids "//v1".
    void baseAddress() {
        QCOMPARE(ApiService(nullptr, nullptr, "  http://127.0.0.1:9/  ").baseAddress(),
                 "http://127.0.0.1:9/v1");
        // A blank address counts as none given and falls back to the configured one.
        QCOMPARE(ApiService(nullptr, nullptr, "   ").baseAddress(), AppConfig::apiBaseUrl() + "/v1");
        QVERIFY(ApiService().baseAddress().startsWith("https://"));
    }
};

TALLYVANE_TEST_MAIN(TestApiServiceHelpers)
#include "tst_api_service_helpers.moc"
