/*
 * Checks how errors become Failure values and how those values become sentences on screen.
 * Exceptions of many types are built by small factories, handed to FailureMapper, and compared
 * with the expected Failure; AuthWording then turns a Failure into text, checked under English and
 * Arabic. Separate tests pin the text form, equality, hashing and dispatch of Failure, on which
 * the comparisons in the other tests rest. The wording tests share the AppLocalizations singleton,
 * so its language has to be set before a table text is read.
 */
#include "core/errors/failure_mapper.h"
#include "core/errors/failures.h"
#include "core/errors/session_taken_exception.h"
#include "core/errors/transport_exception.h"
#include "core/localization/app_localizations.h"
#include "features/auth/presentation/auth_wording.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <functional>

// Lets Failure travel through addColumn and QFETCH. The macro belongs at global scope, so the line
// after it spells out the function type: the alias Make exists only inside the namespace below.
Q_DECLARE_METATYPE(Failure)
Q_DECLARE_METATYPE(std::function<std::exception_ptr()>)

namespace {

using Make = std::function<std::exception_ptr()>;

// Builds a factory for a TransportException, so that one column type can carry exceptions of
// different types. A body counts only together with a status: without one the exception has no
// answer at all.
Make transport(TransportErrorKind kind, std::optional<QString> message,
               std::optional<int> status = std::nullopt, QJsonValue body = {}) {
    // Captures by value because the factory runs later, in the test function, when the arguments
    // of this call are gone.
    return [=] {
        std::optional<TransportAnswer> answer;
        // No status leaves the answer empty, which differs from an answer with an empty body: the
        // bad certificate row expects a null status code, the 503 row expects 503.
        if (status)
            answer = TransportAnswer{*status, body};
        return std::make_exception_ptr(TransportException(kind, message, TransportRequest{}, answer));
    };
}

// Deduces E so that the exception keeps its exact type; make_exception_ptr copies by static type,
// and a base-class parameter would slice a derived exception.
template <typename E>
Make plain(E error) {
    return [=] { return std::make_exception_ptr(error); };
}

// Reads the text in the language set at the moment of the call, so call it after setLanguage.
QString tableText(const char *key) {
    return AppLocalizations::instance()->translate(QString::fromLatin1(key));
}

} // namespace

// Qt Test runs the private slots in the order of declaration and calls the slot with the suffix
// _data first to fill the table for the slot of the same name.
class TestFailures : public QObject {
    Q_OBJECT
private slots:
    void textualForms_data() {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<QString>("text");
        QTest::newRow("network") << Failure::network() << "Failure.network(message: No internet connection)";
        QTest::newRow("server") << Failure::server("Server error", 503)
                                << "Failure.server(message: Server error, statusCode: 503)";
        // A missing status is printed as the word null and not left out; the session-taken row
        // without a message follows the same rule.
        QTest::newRow("server without status")
            << Failure::server("x", std::nullopt) << "Failure.server(message: x, statusCode: null)";
        QTest::newRow("auth") << Failure::auth() << "Failure.auth(message: Unauthorized)";
        QTest::newRow("session taken")
            << Failure::sessionTaken("Elsewhere.") << "Failure.sessionTaken(message: Elsewhere.)";
        QTest::newRow("session taken, no message")
            << Failure::sessionTaken() << "Failure.sessionTaken(message: null)";
        QTest::newRow("unknown") << Failure::unknown("Exception: boom")
                                 << "Failure.unknown(message: Exception: boom)";
    }
    void textualForms() {
        QFETCH(Failure, failure);
        QFETCH(QString, text);
        QCOMPARE(failure.toString(), text);
    }

    // Equality takes in the kind and every value held, and equal failures must hash alike or the
    // set below would keep duplicates.
    void valueSemantics() {
        QCOMPARE(Failure::server("a", 500), Failure::server("a", 500));
        QCOMPARE(qHash(Failure::server("a", 500)), qHash(Failure::server("a", 500)));
        QVERIFY(Failure::server("a", 500) != Failure::server("a", 501));
        // No status is not the same as status 0, just as no message is not the same as an empty
        // one further down.
        QVERIFY(Failure::server("a", std::nullopt) != Failure::server("a", 0));
        // Both carry the message "Unauthorized", so only the kind tells them apart.
        QVERIFY(Failure::unknown("Unauthorized") != Failure::auth());
        QVERIFY(Failure::sessionTaken() != Failure::sessionTaken(""));
        // Three values go in and the repeated network failure collapses, leaving 2.
        const QSet<Failure> set{Failure::network(), Failure::network(), Failure::auth()};
        QCOMPARE(set.size(), 2);
        // Assignment must be able to replace one kind with another, not just the values within a
        // kind.
        Failure copy = Failure::auth();
        copy = Failure::network();
        QCOMPARE(copy, Failure::network());
    }

    void whenDispatchesToTheKindsHandler() {
        // Each handler returns its own number, and the server handler returns its status code:
        // getting 418 back shows that the handler received the stored value and was not merely
        // chosen.
        const auto name = [](const Failure &f) {
            return f.when([](const NetworkFailure &) { return 1; },
                          [](const ServerFailure &s) { return s.statusCode.value_or(2); },
                          [](const AuthFailure &) { return 3; },
                          [](const SessionTakenFailure &) { return 4; },
                          [](const UnknownFailure &) { return 5; });
        };
        QCOMPARE(name(Failure::network()), 1);
        QCOMPARE(name(Failure::server("m", 418)), 418);
        QCOMPARE(name(Failure::auth()), 3);
        QCOMPARE(name(Failure::sessionTaken()), 4);
        QCOMPARE(name(Failure::unknown("u")), 5);
    }

    // The rows fix the order of the mapper's decisions: the exception type and transport kind come
    // first, then the status, then the text in the body.
    void fromException_data() {
        QTest::addColumn<Make>("error");
        QTest::addColumn<Failure>("expected");
        QTest::newRow("session taken with message")
            << plain(SessionTakenException(QString("Signed in elsewhere.")))
            << Failure::sessionTaken("Signed in elsewhere.");
        QTest::newRow("session taken without message")
            << plain(SessionTakenException()) << Failure::sessionTaken();
        // The kind wins over the answer: neither status 500 nor message "m" reaches the result.
        QTest::newRow("connection error whatever the answer")
            << transport(TransportErrorKind::connectionError, "x", 500, QJsonObject{{"message", "m"}})
            << Failure::network();
        QTest::newRow("connection time-out")
            << transport(TransportErrorKind::connectionTimeout, std::nullopt) << Failure::network();
        QTest::newRow("receive time-out")
            << transport(TransportErrorKind::receiveTimeout, "slow") << Failure::network();
        QTest::newRow("send time-out")
            << transport(TransportErrorKind::sendTimeout, std::nullopt) << Failure::network();
        // Status 401 gives auth even when the body names session_taken; in these rows the
        // session-taken kind comes only from SessionTakenException.
        QTest::newRow("401 with session_taken body is auth")
            << transport(TransportErrorKind::badAnswer, "s", 401, QJsonObject{{"error", "session_taken"}})
            << Failure::auth();
        QTest::newRow("numeric error code")
            << transport(TransportErrorKind::badAnswer, "s", 500, QJsonObject{{"error", 42}})
            << Failure::server("42", 500);
        QTest::newRow("message before error")
            << transport(TransportErrorKind::badAnswer, "s", 422,
                         QJsonObject{{"error", "e"}, {"message", "Sentence."}})
            << Failure::server("Sentence.", 422);
        QTest::newRow("null message falls back to error")
            << transport(TransportErrorKind::badAnswer, "s", 400,
                         QJsonObject{{"error", "e"}, {"message", QJsonValue()}})
            << Failure::server("e", 400);
        // The message here is a single space. It is present and not null, so it is kept as it is
        // and "e" is not used.
        QTest::newRow("empty message counts, untrimmed")
            << transport(TransportErrorKind::badAnswer, "s", 400,
                         QJsonObject{{"error", "e"}, {"message", " "}})
            << Failure::server(" ", 400);
        // A message that is an object is written out as compact JSON, without spaces or line
        // breaks.
        QTest::newRow("object message as text") << transport(TransportErrorKind::badAnswer, "s", 400,
                                                             QJsonObject{{"message", QJsonObject{{"a", 1}}}})
                                                << Failure::server("{\"a\":1}", 400);
        // With no text in the body the fixed "Server error" is used, not the exception's own
        // message "s".
        QTest::newRow("503 without body")
            << transport(TransportErrorKind::badAnswer, "s", 503) << Failure::server("Server error", 503);
        QTest::newRow("body not an object")
            << transport(TransportErrorKind::badAnswer, "s", 502, QString("<html>"))
            << Failure::server("Server error", 502);
        QTest::newRow("bad certificate, no answer")
            << transport(TransportErrorKind::badCertificate, "SSL handshake failed")
            << Failure::server("Server error", std::nullopt);
        // For this kind the message text decides: "Connection refused" is enough for a network
        // failure, although the kind itself says nothing about the network.
        QTest::newRow("other kind with connection text")
            << transport(TransportErrorKind::other, "Connection refused") << Failure::network();
        // A Failure thrown as an exception passes through unchanged, with its status 409.
        QTest::newRow("already a failure")
            << plain(Failure::server("kept", 409)) << Failure::server("kept", 409);
        QTest::newRow("plain error with connection")
            << plain(AppException("Sync failed: TransportException [connection error]: x"))
            << Failure::network();
        // A capital "Connection" in a plain error does not make it a network failure, unlike the
        // lower-case "connection error" in the row above.
        QTest::newRow("plain error with Connection only")
            << plain(AppException("Connection closed before full header was received"))
            << Failure::unknown("Exception: Connection closed before full header was received");
        QTest::newRow("plain error") << plain(AppException("invalid_credentials"))
                                     << Failure::unknown("Exception: invalid_credentials");
        // A standard exception gives its bare text, while an AppException gets the prefix
        // "Exception: ".
        QTest::newRow("standard exception") << plain(std::runtime_error("bad")) << Failure::unknown("bad");
        // Throws an int, which has no text to read, so the fixed message stands in.
        QTest::newRow("anything else")
            << Make([] { return std::make_exception_ptr(42); }) << Failure::unknown("Unknown error");
    }
    void fromException() {
        QFETCH(Make, error);
        QFETCH(Failure, expected);
        QCOMPARE(FailureMapper::fromException(error()), expected);
    }

    // The expected value is a QVariant so that an invalid one can mean "no message", which an
    // empty string could not express.
    void extractMessage_data() {
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("message") << QJsonValue(QJsonObject{{"message", " m "}, {"error", "e"}})
                                 << QVariant(" m ");
        QTest::newRow("error") << QJsonValue(QJsonObject{{"error", "e"}}) << QVariant("e");
        QTest::newRow("neither") << QJsonValue(QJsonObject{{"x", 1}}) << QVariant();
        QTest::newRow("list") << QJsonValue(QJsonArray{1}) << QVariant();
        QTest::newRow("text") << QJsonValue("message") << QVariant();
        QTest::newRow("bool") << QJsonValue(QJsonObject{{"error", true}}) << QVariant("true");
        QTest::newRow("fraction") << QJsonValue(QJsonObject{{"error", 1.5}}) << QVariant("1.5");
    }
    void extractMessage() {
        QFETCH(QJsonValue, body);
        QFETCH(QVariant, expected);
        const std::optional<QString> message = FailureMapper::extractMessage(body);
        // Presence is compared first, so the value below is read only when there is one.
        QCOMPARE(message.has_value(), expected.isValid());
        if (message)
            QCOMPARE(*message, expected.toString());
    }

    // A value starting with "key:" names a table entry whose text is expected; anything else is
    // expected literally, in both languages.
    void messageFromFailure_data() {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<QString>("expected");
        QTest::newRow("network") << Failure::network()
                                 << "Cannot reach the server. Please check your internet connection.";
        QTest::newRow("auth") << Failure::auth() << "Unauthorized";
        QTest::newRow("server message") << Failure::server("Try later.", 503) << "Try later.";
        QTest::newRow("unknown code") << Failure::unknown("invalid_credentials") << "key:invalid_credentials";
        QTest::newRow("unknown padded code")
            << Failure::unknown("  invalid_credentials ") << "key:invalid_credentials";
        // Only a text that is a code as a whole, apart from blanks around it, is looked up; with
        // the prefix it is shown unchanged.
        QTest::newRow("unknown worded code")
            << Failure::unknown("Exception: invalid_credentials") << "Exception: invalid_credentials";
        QTest::newRow("server session_taken code")
            << Failure::server("session_taken", 409) << "key:single_session_login_blocked";
        // An empty message falls back to the credentials text, but one made of three blanks is
        // kept, as the next row shows.
        QTest::newRow("empty message") << Failure::unknown("") << "key:invalid_credentials";
        QTest::newRow("blank message kept") << Failure::unknown("   ") << "   ";
        QTest::newRow("session taken with message")
            << Failure::sessionTaken("  Elsewhere.  ") << "Elsewhere.";
        QTest::newRow("session taken without message")
            << Failure::sessionTaken() << "key:single_session_login_blocked";
        // Here a blank message counts as missing, unlike in an unknown failure.
        QTest::newRow("session taken blank")
            << Failure::sessionTaken("  ") << "key:single_session_login_blocked";
    }
    // Sets the language before working out the wanted text, since both sides read the same
    // singleton. For "key:invalid_credentials", mid(4) drops the four characters of the mark and
    // leaves the key.
    void messageFromFailure() {
        QFETCH(Failure, failure);
        QFETCH(QString, expected);
        for (const char *language : {"en", "ar"}) {
            AppLocalizations::instance()->setLanguage(QString::fromLatin1(language));
            // Table texts are compared with the table, so the test holds whatever the wording.
            const QString wanted =
                expected.startsWith("key:") ? tableText(qPrintable(expected.mid(4))) : expected;
            QCOMPARE(AuthWording::messageFromFailure(failure, AppLocalizations::instance()), wanted);
        }
    }

    // Blanks alone come back untouched, while blanks and line ends around a known code are ignored
    // for the lookup.
    void localizeBackendErrorKeepsBlanks() {
        QCOMPARE(AuthWording::localizeBackendError("  ", AppLocalizations::instance()), QStringLiteral("  "));
        QCOMPARE(AuthWording::localizeBackendError(" session_taken\n", AppLocalizations::instance()),
                 tableText("single_session_login_blocked"));
    }
};

// The moc include after this line has to stay: the class with Q_OBJECT is defined in a source
// file, so its generated code is compiled here.
TALLYVANE_TEST_MAIN(TestFailures)
#include "tst_failures.moc"
