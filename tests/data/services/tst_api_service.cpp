// ApiService against the development back end over real loopback sockets: the request step,
// the error step, the single-flight refresh, the transport error kinds, sign-in and sign-out,
// and every resource call's request and wording.
#include "black_hole.h"
#include "core/errors/error_text.h"
#include "core/errors/failure_mapper.h"
#include "core/errors/session_taken_exception.h"
#include "core/security/jwt_helper.h"
#include "data/services/api_service.h"
#include "devserver_process.h"
#include "memory_secret_store.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <functional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Runs the task to its end and turns whatever it throws into a value the test can examine. A null
// result means the task succeeded; its own result is dropped, so a test that needs both the
// outcome and the data has to make the call again, as listAnswerShapes does.
template <typename T>
std::exception_ptr failureOf(QCoro::Task<T> task, int timeoutMs = 15000) {
    try {
        TestSupport::finish(std::move(task), timeoutMs);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// Sorts an exception by rethrowing it, because an exception_ptr gives no other access to its type.
// The empty result for other types is used as evidence too: it tells a raw transport error from
// one a call has already reworded. The pointer must hold an exception, since rethrowing a null one
// is undefined.
std::optional<TransportException> transportErrorOf(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const TransportException &e) {
        return e;
    } catch (...) {
    }
    return std::nullopt;
}

// Builds a token the client can read but the server refuses: the header and payload are real
// Base64url JSON without padding, while the third part is a constant that isn't computed from
// them. An exp of 1700000000 gives the payload {"exp":1700000000}.
QString jwtWithExp(qint64 exp) {
    const auto part = [](const QByteArray &json) {
        return QString::fromLatin1(
            json.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    return part(R"({"alg":"HS256"})") + "." + part("{\"exp\":" + QByteArray::number(exp) + "}") + ".c2ln";
}

// Turns an object into the one-line text that setFault takes as a response body, for bodies with
// computed values that can't be written as a literal.
QString compact(const QJsonObject &o) {
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

using TestSupport::BlackHole;

using Call = std::function<QCoro::Task<>(ApiService *)>;

// Coroutine lambdas without captures: the service arrives as a parameter.
Call call(QCoro::Task<QJsonArray> (*f)(ApiService *)) {
    // The outer lambda captures f but is no coroutine; the inner one is a coroutine and captures
    // nothing. Parameters are moved into the coroutine frame and live as long as it does, whereas
    // captures stay in the lambda object, which is gone by the time the coroutine resumes.
    // Awaiting the task drops the array, so calls with different result types fit the one Call
    // type.
    return [f](ApiService *api) -> QCoro::Task<> {
        return [](QCoro::Task<QJsonArray> t) -> QCoro::Task<> { co_await std::move(t); }(f(api));
    };
}
// The overload is chosen by the lambda's return type: a lambda without captures converts only to
// the function pointer with exactly that type. A lambda passed to call() must therefore capture
// nothing.
Call call(QCoro::Task<QJsonObject> (*f)(ApiService *)) {
    return [f](ApiService *api) -> QCoro::Task<> {
        return [](QCoro::Task<QJsonObject> t) -> QCoro::Task<> { co_await std::move(t); }(f(api));
    };
}
// The task already has no result, so it is passed on without a wrapping coroutine.
Call call(QCoro::Task<> (*f)(ApiService *)) {
    return [f](ApiService *api) { return f(api); };
}

} // namespace

// Needed because test data columns hold their values by meta type, and Call is a plain
// std::function. The macro specialises a Qt template, so it has to stand at global scope, outside
// the unnamed namespace.
Q_DECLARE_METATYPE(Call)

class TestApiService : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    // Not owned: it points into the store that m_storage owns and is set anew by init() for each
    // test. It lets tests look at the stored values directly, without going through the service
    // under them.
    MemorySecretStore *m_secrets = nullptr;
    // Shared by every client a test creates, so tokens saved once are seen by all of them.
    std::unique_ptr<SecureStorageService> m_storage;
    std::unique_ptr<SessionEventController> m_events;
    // Declared last so that it is destroyed first: it was given bare pointers to the storage and
    // the event controller, which must outlive it.
    std::unique_ptr<ApiService> m_api;

    // Clients made here differ in the base address alone; they share the test's token storage and
    // event controller. A test can therefore sign in through m_api and send with another client,
    // or watch m_events for a session that another client ended.
    std::unique_ptr<ApiService> client(const QString &base) {
        return std::make_unique<ApiService>(m_storage.get(), m_events.get(), base);
    }

    // Signs in as `user` and stores the tokens the way the sign-in flow does.
    void signIn(const QString &user = QStringLiteral("demo")) {
        const QJsonObject answer = TestSupport::finish(m_api->login(user, QStringLiteral("demo1234")));
        TestSupport::finish(m_storage->saveAccessToken(answer.value("access_token").toString()));
        TestSupport::finish(m_storage->saveRefreshToken(answer.value("refresh_token").toString()));
        // Empties the server's log, so the sign-in itself isn't counted and a test can compare the
        // whole list with the requests it caused.
        QVERIFY(m_server.clearRequests());
    }
    // A key that isn't there reads as an empty string, so comparing with "" is how refreshFailures
    // checks that a token was removed.
    QString stored(const char *key) const { return m_secrets->values.value(QString::fromLatin1(key)); }

    // The requests the server saw, as "METHOD path" lines.
    QStringList seen() {
        // The path leaves out the query: a list call appears as "GET /v1/clients" although its
        // target is "/v1/clients?page=1&limit=20". Tests that care about the query or the escaping
        // read the target member instead.
        QStringList lines;
        for (const QJsonValue &r : m_server.requests())
            lines << r["method"].toString() + " " + r["path"].toString();
        return lines;
    }

private slots:
    void initTestCase() {
        // One server serves the whole class, so changes to its data last from test to test. The
        // "replace" policy lets the same user sign in again and again; secondSessionIsRefused
        // starts its own server to see the refusal.
        QVERIFY2(m_server.start({"--single-session-policy", "replace"}), qPrintable(m_server.errorString()));
    }

    void init() {
        auto secrets = std::make_unique<MemorySecretStore>();
        // The pointer has to be taken before the move below, which leaves the local unique_ptr
        // empty.
        m_secrets = secrets.get();
        m_storage = std::make_unique<SecureStorageService>(std::move(secrets));
        m_events = std::make_unique<SessionEventController>();
        m_api = client(m_server.baseUrl());
        // The local objects are new for each test and data row, but the server process isn't.
        // Canned answers, the token lifetime and the request log are therefore put back by hand,
        // or one test's settings would leak into the next.
        QVERIFY(m_server.clearFaults());
        QVERIFY(m_server.setTokenLifetime(3600));
        QVERIFY(m_server.clearRequests());
    }

    void cleanup() {
        // The client goes while the storage and the events it points to still exist; init()
        // replaces those two before it makes the next client. Clearing the canned answers matters
        // for those set without "times", which would otherwise go on answering.
        m_api.reset();
        QVERIFY(m_server.clearFaults());
    }

    // ---- Request step ----

    void signInNeverCarriesAuthorization() {
        // A token is put in the store first, so a client that added the header to every request
        // would be caught. With an empty store the check below would prove nothing.
        TestSupport::finish(m_storage->saveAccessToken("stored-token"));
        const QJsonObject answer = TestSupport::finish(m_api->login("demo", "demo1234"));
        QVERIFY(!answer.value("access_token").toString().isEmpty());
        const QJsonArray requests = m_server.requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0]["path"].toString(), "/v1/auth/login");
        QVERIFY(requests[0]["authorization"].isNull());
    }

    void opaqueTokenIsSentUntilA401() {
        signIn();
        // This text is no JWT, so the client can't read an expiry from it and has no reason to
        // refresh ahead of time. The 401 is the first sign that the token is bad.
        TestSupport::finish(m_storage->saveAccessToken("opaque-token"));
        const QJsonArray clients = TestSupport::finish(m_api->getClients());
        QCOMPARE(clients.size(), 20);
        const QJsonArray requests = m_server.requests();
        // The whole recovery in order: the refused request, the refresh, then the same request
        // again. The caller sees none of it and gets its 20 clients.
        QCOMPARE(seen(), QStringList({"GET /v1/clients", "POST /v1/auth/refresh", "GET /v1/clients"}));
        // The server's log holds fingerprints in place of tokens and passwords, so the expected
        // value is put through the same function before comparing.
        QCOMPARE(requests[0]["authorization"].toString(),
                 DevServerProcess::fingerprint("Bearer opaque-token"));
        // The refresh goes out without the header, so the refused access token isn't presented
        // again.
        QVERIFY(requests[1]["authorization"].isNull());
        QCOMPARE(requests[2]["authorization"].toString(),
                 DevServerProcess::fingerprint("Bearer " + stored("access_token")));
        // Without this check the comparison above would also hold if the client had repeated the
        // request with the old token.
        QVERIFY(stored("access_token") != "opaque-token");
    }

    void jwtRefreshedAheadOfExpiry_data() {
        QTest::addColumn<int>("lifetime");
        QTest::addColumn<QStringList>("expected");
        // The two rows lie on either side of the client's limit for refreshing early. They show
        // that it falls between 30 and 120 seconds, without pinning the exact value.
        QTest::newRow("expires in 30 s") << 30 << QStringList({"POST /v1/auth/refresh", "GET /v1/items"});
        QTest::newRow("expires in 2 min") << 120 << QStringList({"GET /v1/items"});
    }
    void jwtRefreshedAheadOfExpiry() {
        QFETCH(int, lifetime);
        QFETCH(QStringList, expected);
        QVERIFY(m_server.setTokenLifetime(lifetime));
        signIn();
        // Done after the sign-in, so the stored token keeps its short life while a refreshed one
        // gets an hour. Otherwise the new token would be just as close to its end as the old.
        QVERIFY(m_server.setTokenLifetime(3600));
        const QString before = stored("access_token");
        // The early refresh depends on reading the expiry out of the token, so the test first
        // makes sure that there is one to read.
        QVERIFY(JwtHelper::isJwt(before));
        TestSupport::finish(m_api->getItems());
        QCOMPARE(seen(), expected);
        const QString sent = m_server.requests().last()["authorization"].toString();
        QCOMPARE(sent, DevServerProcess::fingerprint("Bearer " + stored("access_token")));
        // Says in one line whether the token had to change. For 30, "30 > 60" is false, so the
        // stored token must differ from the old one; for 120 it is true, so the token must be the
        // same.
        QCOMPARE(stored("access_token") == before, lifetime > 60);
    }

    // ---- Error step and single-flight refresh ----

    void concurrent401sShareOneRefresh_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("two") << 2;
        QTest::newRow("twenty") << 20;
    }
    void concurrent401sShareOneRefresh() {
        QFETCH(int, count);
        signIn();
        TestSupport::finish(m_storage->saveAccessToken("stale-token"));
        // The refresh answers late, so every 401 arrives while it runs.
        QVERIFY(
            m_server.setFault(QJsonObject{{"path", "/v1/auth/refresh"}, {"delay_ms", 800}, {"times", 1}}));
        // QCoro tasks start running when they are created, so filling the vector launches all the
        // requests together. Awaiting each one inside the first loop would run them one after
        // another, and no two would share a refresh.
        std::vector<QCoro::Task<QJsonArray>> tasks;
        for (int i = 0; i < count; ++i)
            tasks.push_back(m_api->getPayments());
        for (auto &task : tasks)
            QCOMPARE(TestSupport::finish(std::move(task)).size(), 10);
        const QStringList lines = seen();
        // With 20 calls the server sees 41 requests: 20 refused, one refresh and 20 repeats. A
        // refresh per 401 would show up here as a larger count.
        QCOMPARE(lines.count("POST /v1/auth/refresh"), 1);
        QCOMPARE(lines.count("GET /v1/payments"), 2 * count);
        const QString fresh = DevServerProcess::fingerprint("Bearer " + stored("access_token"));
        int retries = 0;
        // Counts the requests that carry the new token, which are the repeats. Together with the
        // total above, this shows that each call was refused once and repeated once.
        for (const QJsonValue &r : m_server.requests())
            retries += r["authorization"].toString() == fresh ? 1 : 0;
        QCOMPARE(retries, count);
    }

    void aRetryIsNotRetriedAgain() {
        signIn();
        TestSupport::finish(m_storage->saveAccessToken("stale-token"));
        // A refresh that succeeds but hands out a token the server doesn't know, so the repeated
        // request is refused as well. Without a limit the client would now refresh and repeat for
        // ever.
        QVERIFY(m_server.setFault(QJsonObject{{"path", "/v1/auth/refresh"},
                                              {"status", 200},
                                              {"body", R"({"access_token":"still-bad"})"},
                                              {"times", 1}}));
        // createInvoice passes transport errors on unchanged, which makes their kind, status and
        // request visible. Other tests in this class use it for the same reason.
        const auto error =
            transportErrorOf(failureOf(m_api->createInvoice(QJsonObject{{"client_id", "1001"}})));
        QVERIFY(error);
        QCOMPARE(toString(error->kind()), toString(TransportErrorKind::badAnswer));
        QCOMPARE(error->status(), 401);
        // Exactly three requests: the second 401 is given to the caller and starts no further
        // refresh.
        QCOMPARE(seen(), QStringList({"POST /v1/invoices", "POST /v1/auth/refresh", "POST /v1/invoices"}));
        // The new token was saved before the repeat went out, so it stays stored although the
        // repeat failed.
        QCOMPARE(stored("access_token"), "still-bad");
        // The carried request never shows the token.
        QCOMPARE(error->request().header("Authorization"), QByteArray("<redacted>"));
        QVERIFY(!error->request().toString().contains("stale-token"));
    }

    void noRefreshTokenPassesThe401On() {
        // Only the access token is saved, without signIn(), so there is nothing to refresh with.
        // The 401 must then reach the caller after a single request.
        TestSupport::finish(m_storage->saveAccessToken("stale-token"));
        const auto error =
            transportErrorOf(failureOf(m_api->updateInvoice("inv-1001", QJsonObject{{"notes", "x"}})));
        QVERIFY(error);
        QCOMPARE(error->status(), 401);
        QCOMPARE(seen(), QStringList({"PUT /v1/invoices/inv-1001"}));
        QCOMPARE(FailureMapper::fromException(std::make_exception_ptr(*error)), Failure::auth());
    }

    // The message column is a QVariant because "no message" has to differ from an empty one: an
    // invalid QVariant means that the event must carry none. The rows cover a missing message, one
    // to be trimmed, and one that is blank after trimming and so counts as missing.
    void sessionTerminations_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QVariant>("message");
        QTest::newRow("session_taken 409 without message")
            << 409 << R"({"error":"session_taken"})" << QVariant();
        QTest::newRow("session_revoked 401, padded message")
            << 401 << R"({"error":"session_revoked","message":"  Signed in on another device.  "})"
            << QVariant("Signed in on another device.");
        QTest::newRow("blank message")
            << 401 << R"({"error":"session_revoked","message":"   "})" << QVariant();
    }
    void sessionTerminations() {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QVariant, message);
        signIn();
        // Fills the third entry beside the two tokens, so the later check for an empty store shows
        // that the expiry is removed with them.
        TestSupport::finish(m_storage->saveAccessTokenExpiry(QDateTime::currentDateTimeUtc().addSecs(3600)));
        QVERIFY(m_server.setFault(
            QJsonObject{{"path", "/v1/clients"}, {"status", status}, {"body", body}, {"times", 1}}));
        // Connected after the sign-in and before the failing call, so the count of one belongs to
        // that call alone.
        QSignalSpy changed(m_events.get(), &SessionEventController::changed);
        const std::exception_ptr failure = failureOf(m_api->getClients());
        QVERIFY(failure);
        // Ending the session is a side effect: the caller still gets the ordinary failure with the
        // call's own wording.
        QVERIFY(errorText(failure).startsWith(
            "Exception: Failed to fetch clients: TransportException [bad answer]"));
        QVERIFY(m_secrets->values.isEmpty());
        QCOMPARE(changed.count(), 1);
        const auto event = m_events->consumePendingEvent();
        QVERIFY(event);
        QCOMPARE(event->message.has_value(), message.isValid());
        if (message.isValid())
            QCOMPARE(*event->message, message.toString());
        QCOMPARE(seen(), QStringList({"GET /v1/clients"})); // no refresh
    }

    // The same ending as in sessionTerminations, but with the server's real answer to a revoked
    // session. Its message is the server's own text, so the test checks that there is one and not
    // how it reads.
    void revokedSessionOnTheServer() {
        signIn();
        QVERIFY(m_server.revokeSession("demo"));
        QSignalSpy changed(m_events.get(), &SessionEventController::changed);
        QVERIFY(failureOf(m_api->getItems()));
        QCOMPARE(changed.count(), 1);
        QVERIFY(m_secrets->values.isEmpty());
        const auto event = m_events->consumePendingEvent();
        QVERIFY(event && event->message && !event->message->isEmpty());
    }

    void refreshStoresExpiryFromExpiresIn() {
        signIn();
        const QString oldRefresh = stored("refresh_token");
        // The bad access token forces the refresh: getClient meets a 401, and the recovery stores
        // the values that are checked below.
        TestSupport::finish(m_storage->saveAccessToken("stale-token"));
        TestSupport::finish(m_api->getClient("1001"));
        const std::optional<QDateTime> expiry = TestSupport::finish(m_storage->getAccessTokenExpiry());
        QVERIFY(expiry);
        // An expiry worked out from expires_in is kept in local time, while one read from the
        // token is in UTC, as refreshStoresExpiryFromJwtExp shows. The time spec thus tells which
        // source was used.
        QCOMPARE(expiry->timeSpec(), Qt::LocalTime);
        // The expected moment is the 3600 seconds set in init() counted from now; the 30 seconds
        // of slack cover the time the test itself takes.
        QVERIFY(qAbs(QDateTime::currentDateTime().addSecs(3600).secsTo(*expiry)) < 30);
        // An ISO text ends in Z for UTC times, so its absence shows that the stored form is local
        // time too, not just the value read back.
        QVERIFY(!stored("access_token_expiry").endsWith('Z'));
        QVERIFY(stored("refresh_token") != oldRefresh); // the server rotates it
    }

    void refreshStoresExpiryFromJwtExp() {
        signIn();
        const QString oldRefresh = stored("refresh_token");
        // Two hours, unlike the server's usual one hour, so the stored value can only have come
        // from this token.
        const qint64 exp = QDateTime::currentSecsSinceEpoch() + 7200;
        const QString token = jwtWithExp(exp);
        TestSupport::finish(m_storage->saveAccessToken("stale-token"));
        // An expires_in of 0 gives no usable lifetime, so the client has to fall back on the exp
        // inside the token.
        QVERIFY(m_server.setFault(QJsonObject{{"path", "/v1/auth/refresh"},
                                              {"status", 200},
                                              {"body", compact({{"access_token", token}, {"expires_in", 0}})},
                                              {"times", 1}}));
        QVERIFY(failureOf(m_api->getClients())); // the made-up token is refused on the retry
        const std::optional<QDateTime> expiry = TestSupport::finish(m_storage->getAccessTokenExpiry());
        QVERIFY(expiry);
        QCOMPARE(expiry->timeSpec(), Qt::UTC);
        QCOMPARE(expiry->toSecsSinceEpoch(), exp);
        // The answer's values are stored even though the repeat that follows fails.
        QCOMPARE(stored("access_token"), token);
        QCOMPARE(stored("refresh_token"), oldRefresh); // the answer had none
    }

    void refreshFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("endsSession"); // a refusal ends the session here too
        // The answers that don't count as a refresh: a status other than 200 even with a token in
        // the body, JSON of the wrong shape, and a missing or empty token. They leave the session
        // as it is; only the refusal row ends it.
        QTest::newRow("201") << 201 << R"({"access_token":"a"})" << false;
        QTest::newRow("not an object") << 200 << R"(["a"])" << false;
        QTest::newRow("no access token") << 200 << R"({"refresh_token":"r"})" << false;
        QTest::newRow("empty access token") << 200 << R"({"access_token":""})" << false;
        QTest::newRow("refused") << 401 << R"({"error":"invalid_refresh_token"})" << true;
    }
    // A failed refresh isn't reported as such. The caller gets the 401 of its own request, and the
    // request isn't repeated, so the server sees just two.
    void refreshFailures() {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(bool, endsSession);
        signIn();
        TestSupport::finish(m_storage->saveAccessToken("stale-token"));
        QVERIFY(m_server.setFault(
            QJsonObject{{"path", "/v1/auth/refresh"}, {"status", status}, {"body", body}, {"times", 1}}));
        const auto error = transportErrorOf(failureOf(m_api->createInvoice({})));
        QVERIFY(error);
        QCOMPARE(error->status(), 401); // the request's own failure
        QCOMPARE(stored("access_token"), endsSession ? "" : "stale-token");
        QCOMPARE(m_events->hasPendingEvent(), endsSession);
        if (endsSession)
            QVERIFY(m_events->consumePendingEvent()->reason == SessionTerminationReason::sessionExpired);
        QCOMPARE(seen(), QStringList({"POST /v1/invoices", "POST /v1/auth/refresh"}));
    }

    // ---- Transport error kinds ----

    // The client closed while the secret store was answering: the request stops there, sends
    // nothing and fails as cancelled (it used to go on into the freed network manager).
    void closedWhileTheStoreAnswers() {
        signIn();
        auto api = client(m_server.baseUrl());
        // The task starts at once and waits for the secret store, so it is already under way when
        // the client is destroyed on the next line. The test owns the task, which therefore
        // outlives the service it was started on.
        QCoro::Task<QJsonObject> pending = api->createInvoice({});
        api.reset();
        const auto error = transportErrorOf(failureOf(std::move(pending)));
        QVERIFY(error);
        QCOMPARE(toString(error->kind()), toString(TransportErrorKind::cancelled));
        QVERIFY(seen().isEmpty());
    }

    void connectionRefused() {
        // Listening without a port makes the system choose a free one; closing the socket again
        // leaves a port that nobody answers on.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
        probe.close();
        const auto api = client(base);
        const auto error = transportErrorOf(failureOf(api->createInvoice({})));
        QVERIFY(error);
        QCOMPARE(toString(error->kind()), toString(TransportErrorKind::connectionError));
        QCOMPARE(error->toString(), "TransportException [connection error]: Connection refused");
        QCOMPARE(FailureMapper::fromException(std::make_exception_ptr(*error)), Failure::network());
        // syncData turns the transport error into worded text, and the two checks below show that
        // the connection failure is still recognised after that. Callers can thus tell "offline"
        // from other failures either way.
        const std::exception_ptr worded = failureOf(api->syncData(std::nullopt, {}));
        QCOMPARE(errorText(worded),
                 "Exception: Sync failed: TransportException [connection error]: Connection refused");
        QVERIFY(ApiService::isConnectionError(worded));
        QCOMPARE(FailureMapper::fromException(worded), Failure::network());
    }

    void hostNotFound() {
        // The .invalid domain is reserved and never resolves. The address uses https because plain
        // http to another computer is turned down with a different error kind, as
        // plainHttpOnlyToThisComputer shows.
        const auto api = client("https://no-such-host.invalid");
        const auto error = transportErrorOf(failureOf(api->createInvoice({})));
        QVERIFY(error);
        QCOMPARE(toString(error->kind()), toString(TransportErrorKind::connectionError));
        QCOMPARE(*error->transportMessage(), "Failed host lookup: 'no-such-host.invalid'");
        const std::exception_ptr worded = failureOf(api->syncData(std::nullopt, {}));
        QVERIFY(
            errorText(worded).startsWith("Exception: Sync failed: TransportException [connection error]"));
        QVERIFY(ApiService::isConnectionError(worded));
        QCOMPARE(FailureMapper::fromException(worded), Failure::network());
    }

    void connectionTimeOut() {
        BlackHole hole;
        QVERIFY(hole.port() != 0);
        const auto api = client(QStringLiteral("http://127.0.0.1:%1").arg(hole.port()));
        // The first value limits connecting and the second limits waiting for an answer. Here the
        // first is short; hangingServerIsAReceiveTimeOut turns them round to reach the other kind.
        api->setTimeoutsForTesting(300ms, 10s);
        QElapsedTimer timer;
        timer.start();
        const auto error = transportErrorOf(failureOf(api->createInvoice({})));
        QVERIFY(error);
        QCOMPARE(toString(error->kind()), toString(TransportErrorKind::connectionTimeout));
        // Far above 300 ms to allow for a slow machine, yet below the 10 s of the other limit, so
        // it shows which of the two ended the wait.
        QVERIFY(timer.elapsed() < 5000);
        QCOMPARE(FailureMapper::fromException(std::make_exception_ptr(*error)), Failure::network());
        const std::exception_ptr worded = failureOf(api->syncData(std::nullopt, {}));
        QVERIFY(
            errorText(worded).startsWith("Exception: Sync failed: TransportException [connection time-out]"));
        QVERIFY(ApiService::isConnectionError(worded));
    }

    void hangingServerIsAReceiveTimeOut() {
        signIn();
        // Set without "times", so it delays every request to this path until it is cleared.
        QVERIFY(m_server.setFault(QJsonObject{{"path", "/v1/invoices"}, {"delay_ms", 3000}}));
        m_api->setTimeoutsForTesting(5s, 300ms);
        QElapsedTimer timer;
        timer.start();
        const auto error = transportErrorOf(failureOf(m_api->createInvoice({})));
        QVERIFY(error);
        QCOMPARE(toString(error->kind()), toString(TransportErrorKind::receiveTimeout));
        // The answer would come after 3000 ms, so ending before 2500 ms means that the client gave
        // up by itself.
        QVERIFY2(timer.elapsed() < 2500, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(ApiService::isConnectionError(std::make_exception_ptr(*error)));
        QCOMPARE(FailureMapper::fromException(std::make_exception_ptr(*error)), Failure::network());
        // The service stays usable after an aborted request.
        QVERIFY(m_server.clearFaults());
        QCOMPARE(TestSupport::finish(m_api->getInvoices()).size(), 20);
    }

    void untrustedCertificateIsAFailure() {
        DevServerProcess tls;
        QVERIFY2(tls.start({"--tls"}), qPrintable(tls.errorString()));
        const auto api = client(tls.baseUrl());
        const auto error = transportErrorOf(failureOf(api->login("demo", "demo1234")));
        QVERIFY(!error); // login words it
        const auto raw = transportErrorOf(failureOf(api->createInvoice({})));
        QVERIFY(raw);
        QCOMPARE(toString(raw->kind()), toString(TransportErrorKind::badCertificate));
        // A bad certificate is no connection problem: it must not be treated as being offline, so
        // it maps to a server failure without a status.
        QVERIFY(!ApiService::isConnectionError(std::make_exception_ptr(*raw)));
        QCOMPARE(FailureMapper::fromException(std::make_exception_ptr(*raw)),
                 Failure::server("Server error", std::nullopt));
        // Both calls broke off while the secure connection was being set up, so neither the
        // password nor the invoice was sent.
        QCOMPARE(tls.requests().size(), 0);
    }

    void plainHttpOnlyToThisComputer() {
        TestSupport::finish(m_storage->saveAccessToken("secret-token"));
        const auto api = client("http://example.invalid");
        const auto error = transportErrorOf(failureOf(api->createInvoice({})));
        QVERIFY(error);
        // This kind shows that the client itself turned the address down. Had it tried to look up
        // the host, the result would be connectionError, as in hostNotFound.
        QCOMPARE(toString(error->kind()), toString(TransportErrorKind::other));
        QVERIFY(!error->toString().contains("secret-token"));
        QVERIFY(!ApiService::isConnectionError(std::make_exception_ptr(*error)));
        // The same server under its other local name, to show that plain http isn't tied to the
        // numeric address. The client may be made before signIn() because it reads the shared
        // store when it sends.
        const auto localhost = client(QString(m_server.baseUrl()).replace("127.0.0.1", "localhost"));
        signIn();
        QCOMPARE(TestSupport::finish(localhost->getItems()).size(), 20);
    }

    // ---- Sign-in and sign-out ----

    void signInPayloads_data() {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QStringList>("members"); // per attempt: the identifier member
        // The first row also checks trimming: "  demo  " must arrive as "demo". The second shows
        // that an e-mail address travels under another member name.
        QTest::newRow("user name, trimmed") << "  demo  " << QStringList({"username"});
        QTest::newRow("e-mail") << "demo@tallyvane.test" << QStringList({"email"});
    }
    void signInPayloads() {
        QFETCH(QString, identifier);
        QFETCH(QStringList, members);
        const QJsonObject answer = TestSupport::finish(m_api->login(identifier, "demo1234"));
        QVERIFY(answer.contains("user"));
        const QJsonArray requests = m_server.requests();
        QCOMPARE(requests.size(), members.size());
        const QJsonObject body = requests[0]["body"].toObject();
        QStringList keys{members[0], "password"};
        // QJsonObject returns its keys sorted, so the expected list is sorted too: "password"
        // comes before "username" but after "email". Comparing whole lists also rules out extra
        // members.
        keys.sort();
        QCOMPARE(body.keys(), keys);
        QCOMPARE(body[members[0]].toString(), identifier.trimmed());
        QCOMPARE(body["password"].toString(), DevServerProcess::fingerprint("demo1234"));
    }

    void emailRefusedIsTriedAsUserName() {
        const std::exception_ptr failure = failureOf(m_api->login("demo@tallyvane.test", "wrong-password"));
        QCOMPARE(errorText(failure), "Exception: Invalid username or password.");
        const QJsonArray requests = m_server.requests();
        QCOMPARE(requests.size(), 2);
        QVERIFY(requests[0]["body"].toObject().contains("email"));
        // The second attempt sends the same text under the other member, since a user name may
        // look like an e-mail address.
        QCOMPARE(requests[1]["body"].toObject()["username"].toString(), "demo@tallyvane.test");
        QCOMPARE(FailureMapper::fromException(failure),
                 Failure::unknown("Exception: Invalid username or password."));
    }

    void emailRefusedThenUserNameAccepted() {
        // Limited to one use, so the first attempt is refused and the second reaches the real
        // sign-in, which accepts the address as a user name.
        QVERIFY(m_server.setFault(QJsonObject{{"path", "/v1/auth/login"},
                                              {"status", 401},
                                              {"body", R"({"error":"invalid_credentials"})"},
                                              {"times", 1}}));
        const QJsonObject answer = TestSupport::finish(m_api->login("demo@tallyvane.test", "demo1234"));
        QVERIFY(!answer.value("access_token").toString().isEmpty());
        QCOMPARE(m_server.requests().size(), 2);
    }

    void userNameRefusedIsNotRetried() {
        // The leading blank makes this a wrong password, and the fingerprint below shows that it
        // was sent as typed. Unlike the identifier, a password is never trimmed.
        const std::exception_ptr failure = failureOf(m_api->login("demo", " demo1234"));
        QCOMPARE(errorText(failure), "Exception: Invalid username or password.");
        const QJsonArray requests = m_server.requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0]["body"]["password"].toString(), DevServerProcess::fingerprint(" demo1234"));
    }

    void signInRefusals_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("text");
        // Where the text comes from, row by row: the trimmed message, the error code if the
        // message is blank or missing, and the status if the body has neither. In the last two
        // rows the status is 200 but the body is no object; "Login failed" appears twice there
        // because the inner error is worded once more.
        QTest::newRow("session taken, blank message") << 409 << R"({"error":"session_taken","message":"   "})"
                                                      << "SessionTakenException: session_taken";
        QTest::newRow("session taken, message")
            << 409 << R"({"error":"session_taken","message":" Busy elsewhere. "})"
            << "SessionTakenException: Busy elsewhere.";
        QTest::newRow("code only") << 403 << R"({"error":"account_locked"})"
                                   << "Exception: account_locked";
        QTest::newRow("no text") << 500 << " "
                                 << "Exception: Request failed (500)";
        QTest::newRow("list answer") << 200 << "[1,2]"
                                     << "Exception: Login failed: Exception: Login failed: server returned "
                                        "invalid response (expected JSON map, got List)";
        QTest::newRow("text answer") << 200 << "\"ok\""
                                     << "Exception: Login failed: Exception: Login failed: server returned "
                                        "invalid response (expected JSON map, got String)";
    }
    void signInRefusals() {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, text);
        QVERIFY(m_server.setFault(
            QJsonObject{{"path", "/v1/auth/login"}, {"status", status}, {"body", body}, {"times", 1}}));
        // An e-mail address is used on purpose, as that is the form that may lead to a second
        // attempt. The single request below then proves that these refusals don't cause one.
        const std::exception_ptr failure = failureOf(m_api->login("demo@tallyvane.test", "demo1234"));
        QCOMPARE(errorText(failure), text);
        QCOMPARE(m_server.requests().size(), 1); // only invalid_credentials is retried
    }

    void secondSessionIsRefused() {
        DevServerProcess refusing;
        // Started without the "replace" policy, so a second sign-in of the same user is refused
        // while the first session lasts.
        QVERIFY2(refusing.start(), qPrintable(refusing.errorString()));
        const auto api = client(refusing.baseUrl());
        TestSupport::finish(api->login("demo2", "demo1234"));
        // Something has to be in the store, or the check at the end that it was emptied would hold
        // from the start.
        TestSupport::finish(m_storage->saveAccessToken("x"));
        const std::exception_ptr failure = failureOf(api->login("demo2@tallyvane.test", "demo1234"));
        try {
            std::rethrow_exception(failure);
        } catch (const SessionTakenException &e) {
            QVERIFY(e.sessionMessage() && !e.sessionMessage()->isEmpty());
            QCOMPARE(FailureMapper::fromException(failure), Failure::sessionTaken(e.sessionMessage()));
        } catch (...) {
            QFAIL(qPrintable(errorText(failure)));
        }
        // The error step ended the local session too.
        QVERIFY(m_secrets->values.isEmpty());
        QVERIFY(m_events->hasPendingEvent());
    }

    void logOut() {
        signIn();
        TestSupport::finish(m_api->logout());
        QVERIFY(m_secrets->values.isEmpty());
        const QJsonArray requests = m_server.requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0]["path"].toString(), "/v1/auth/logout");
        // The header shows that the token was still there when the request was made, so the store
        // is emptied after the server has been told and not before.
        QVERIFY(!requests[0]["authorization"].isNull());
    }

    // The counterpart of logOut: if the server can't end the session, the tokens stay, so the user
    // can try again.
    void failedLogOutKeepsTheStore() {
        signIn();
        QVERIFY(m_server.setFault(QJsonObject{{"path", "/v1/auth/logout"}, {"status", 503}, {"times", 1}}));
        const std::exception_ptr failure = failureOf(m_api->logout());
        QCOMPARE(
            errorText(failure),
            "Exception: Logout failed: TransportException [bad answer]: The server answered with status 503");
        QVERIFY(!stored("access_token").isEmpty());
    }

    void changePassword() {
        // Uses demo2 because the new password is kept by the shared server and most tests sign in
        // as demo. The old password is restored further down.
        signIn("demo2");
        const std::exception_ptr wrong = failureOf(m_api->changePassword("not-it", "  new pass  "));
        QCOMPARE(errorText(wrong), "Exception: The current password is not correct.");
        TestSupport::finish(m_api->changePassword("demo1234", "  new pass  "));
        const QJsonArray requests = m_server.requests();
        QCOMPARE(requests.last()["body"]["new_password"].toString(),
                 DevServerProcess::fingerprint("  new pass  "));
        // The old password must fail before the new one is tried; otherwise an unchanged password
        // would go unnoticed. The blanks around the new one are part of it.
        QVERIFY(failureOf(m_api->login("demo2", "demo1234")));
        const QJsonObject answer = TestSupport::finish(m_api->login("demo2", "  new pass  "));
        // The new sign-in took the place of the earlier session, so its token has to be stored
        // before the next call can use it.
        TestSupport::finish(m_storage->saveAccessToken(answer.value("access_token").toString()));
        TestSupport::finish(m_api->changePassword("  new pass  ", "demo1234"));
        const std::exception_ptr weak = failureOf(m_api->changePassword("demo1234", "short"));
        // An error text may end up on screen or in a log, so neither password may appear in it.
        QVERIFY(!errorText(weak).contains("short"));
        QVERIFY(!errorText(weak).contains("demo1234"));
    }

    // ---- Resource calls ----

    void readsAgainstTheServer() {
        signIn();
        QCOMPARE(TestSupport::finish(m_api->getClients()).size(), 20);
        QCOMPARE(TestSupport::finish(m_api->getClient("1001")).value("id").toString(), "1001");
        QCOMPARE(TestSupport::finish(m_api->getInvoices()).size(), 20);
        QCOMPARE(TestSupport::finish(m_api->getInvoice("inv-1001")).value("id").toString(), "inv-1001");
        QCOMPARE(TestSupport::finish(m_api->getPayments()).size(), 10);
        QCOMPARE(TestSupport::finish(m_api->getPayment("pay-1001")).value("id").toString(), "pay-1001");
        QCOMPARE(TestSupport::finish(m_api->getJournalEntry("je-1001")).value("id").toString(), "je-1001");
        QCOMPARE(TestSupport::finish(m_api->getItems()).size(), 20);
        const QJsonArray requests = m_server.requests();
        // The indexes follow the order of the calls above: 0 is getClients, 1 is getClient and 2
        // is getInvoices. The page and limit come from the service, as the calls pass none.
        QCOMPARE(requests[0]["target"].toString(), "/v1/clients?page=1&limit=20");
        QCOMPARE(requests[2]["target"].toString(), "/v1/invoices?page=1&limit=20");
        for (const QJsonValue &r : requests)
            QCOMPARE(r["authorization"].toString(),
                     DevServerProcess::fingerprint("Bearer " + stored("access_token")));
    }

    void writesAgainstTheServer() {
        signIn();
        const QJsonObject updated = TestSupport::finish(
            m_api->updateInvoice("inv-1002", {{"status", "paid"}, {"notes", QJsonValue()}}));
        QCOMPARE(updated.value("status").toString(), "paid");
        TestSupport::finish(m_api->sendInvoice("inv-1001", std::nullopt, std::nullopt));
        TestSupport::finish(m_api->sendInvoice("inv-1001", QString("a@b.test"), QString("+966")));
        // These deletions last on the shared server. Qt Test runs the slots in the order they are
        // declared, and the tests that expect ten payments come earlier; a test added below must
        // not count on these records.
        TestSupport::finish(m_api->deleteInvoice("inv-1014"));
        TestSupport::finish(m_api->deletePayment("pay-1010"));
        TestSupport::finish(m_api->deleteJournalEntry("je-1004"));
        const QJsonObject sync = TestSupport::finish(m_api->syncData(std::nullopt, {}));
        QVERIFY(sync.contains("synced_ids"));
        // The 250 milliseconds are there to show that the fraction survives: the expected text is
        // 2024-03-01T10:15:30.250Z.
        const QDateTime last = QDateTime(QDate(2024, 3, 1), QTime(10, 15, 30, 250), Qt::UTC);
        const QJsonArray ops{QJsonObject{
            {"id", 1}, {"operation", "delete"}, {"table", "payments"}, {"record_id", "pay-1009"}}};
        TestSupport::finish(m_api->syncData(last, ops));
        // The log follows the calls: 0 is the update, 1 and 2 are the two sends, 3 to 5 the
        // deletes, 6 and 7 the two syncs.
        const QJsonArray r = m_server.requests();
        QCOMPARE(r[0]["body"].toObject(), QJsonObject({{"status", "paid"}})); // null member left out
        QCOMPARE(r[1]["body"].toObject(), QJsonObject());
        QCOMPARE(r[1]["target"].toString(), "/v1/invoices/inv-1001/send");
        QCOMPARE(r[2]["body"].toObject(), QJsonObject({{"email", "a@b.test"}, {"phone", "+966"}}));
        QCOMPARE(r[3]["method"].toString(), "DELETE");
        // Without a last sync time or operations both members are left out, rather than sent as
        // null and an empty list.
        QCOMPARE(r[6]["body"].toObject(), QJsonObject());
        QCOMPARE(r[7]["body"].toObject(),
                 QJsonObject({{"last_sync", "2024-03-01T10:15:30.250Z"}, {"operations", ops}}));
    }

    void bodiesSent() {
        signIn();
        // Names no path and no limit, so it answers every POST. It must be set after signIn(),
        // whose own request is a POST too.
        QVERIFY(m_server.setFault(QJsonObject{{"method", "POST"}, {"status", 201}, {"body", "{}"}}));
        // Has a null at the top and one inside a nested object, to show that the cleaning goes all
        // the way down.
        const QJsonObject withNull{{"a", QJsonValue()}, {"b", QJsonObject{{"c", QJsonValue()}, {"d", 1}}}};
        TestSupport::finish(m_api->createInvoice(withNull));
        TestSupport::finish(m_api->createPayment(QCborMap::fromJsonObject(withNull)));
        TestSupport::finish(m_api->createJournalEntry(QCborMap::fromJsonObject(withNull)));
        QVERIFY(m_server.setFault(QJsonObject{{"method", "PUT"}, {"status", 200}, {"body", "{}"}}));
        TestSupport::finish(m_api->updateJournalEntry("je-1", QCborMap::fromJsonObject(withNull)));
        const QJsonArray r = m_server.requests();
        // From {"a":null,"b":{"c":null,"d":1}} the invoice and payment calls keep {"b":{"d":1}}.
        // Journal entries are sent with their nulls, so the two groups must not be merged into one
        // path.
        const QJsonObject cleaned{{"b", QJsonObject{{"d", 1}}}};
        QCOMPARE(r[0]["body"].toObject(), cleaned);
        QCOMPARE(r[1]["body"].toObject(), cleaned);
        QCOMPARE(r[2]["body"].toObject(), withNull);
        QCOMPARE(r[3]["body"].toObject(), withNull);
        QCOMPARE(r[3]["target"].toString(), "/v1/journal-entries/je-1");
    }

    void failureWording_data() {
        QTest::addColumn<Call>("operation");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("prefix");
        // Each row pairs a call with the request it makes and the words put before its errors. An
        // empty prefix marks the three calls that add none: createPayment, createInvoice and
        // updateInvoice.
        const auto add = [](const char *name, Call c, const char *method, const char *path,
                            const char *prefix) { QTest::newRow(name) << c << method << path << prefix; };
        add("getClients", call([](ApiService *a) { return a->getClients(); }), "GET", "/v1/clients",
            "Failed to fetch clients: ");
        add("getClient", call([](ApiService *a) { return a->getClient("1001"); }), "GET", "/v1/clients/1001",
            "Failed to fetch client: ");
        add("getInvoices", call([](ApiService *a) { return a->getInvoices(); }), "GET", "/v1/invoices",
            "Failed to fetch invoices: ");
        add("getInvoice", call([](ApiService *a) { return a->getInvoice("inv-1001"); }), "GET",
            "/v1/invoices/inv-1001", "Failed to fetch invoice: ");
        add("deleteInvoice", call([](ApiService *a) { return a->deleteInvoice("inv-1001"); }), "DELETE",
            "/v1/invoices/inv-1001", "Failed to delete invoice: ");
        add("sendInvoice",
            call([](ApiService *a) { return a->sendInvoice("inv-1001", std::nullopt, std::nullopt); }),
            "POST", "/v1/invoices/inv-1001/send", "Failed to send invoice: ");
        add("getPayments", call([](ApiService *a) { return a->getPayments(); }), "GET", "/v1/payments",
            "Failed to fetch payments: ");
        add("getPayment", call([](ApiService *a) { return a->getPayment("pay-1001"); }), "GET",
            "/v1/payments/pay-1001", "Failed to fetch payment: ");
        add("deletePayment", call([](ApiService *a) { return a->deletePayment("pay-1001"); }), "DELETE",
            "/v1/payments/pay-1001", "Failed to delete payment: ");
        add("getJournalEntry", call([](ApiService *a) { return a->getJournalEntry("je-1001"); }), "GET",
            "/v1/journal-entries/je-1001", "Failed to fetch journal entry: ");
        add("createJournalEntry", call([](ApiService *a) { return a->createJournalEntry({}); }), "POST",
            "/v1/journal-entries", "Failed to create journal entry: ");
        add("updateJournalEntry", call([](ApiService *a) { return a->updateJournalEntry("je-1001", {}); }),
            "PUT", "/v1/journal-entries/je-1001", "Failed to update journal entry: ");
        add("deleteJournalEntry", call([](ApiService *a) { return a->deleteJournalEntry("je-1001"); }),
            "DELETE", "/v1/journal-entries/je-1001", "Failed to delete journal entry: ");
        add("getItems", call([](ApiService *a) { return a->getItems(); }), "GET", "/v1/items",
            "Failed to fetch items: ");
        add("syncData", call([](ApiService *a) { return a->syncData(std::nullopt, {}); }), "POST", "/v1/sync",
            "Sync failed: ");
        add("createPayment", call([](ApiService *a) { return a->createPayment({}); }), "POST", "/v1/payments",
            "");
        add("createInvoice", call([](ApiService *a) { return a->createInvoice({}); }), "POST", "/v1/invoices",
            "");
        add("updateInvoice", call([](ApiService *a) { return a->updateInvoice("inv-1001", {}); }), "PUT",
            "/v1/invoices/inv-1001", "");
    }
    void failureWording() {
        QFETCH(Call, operation);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, prefix);
        signIn();
        const QString transportText = "TransportException [bad answer]: The server answered with status 500";
        // A refusal with a sentence, then an answer of the wrong shape.
        QVERIFY(m_server.setFault(QJsonObject{{"path", path},
                                              {"exact", true},
                                              {"method", method},
                                              {"status", 500},
                                              {"body", R"({"error":"boom","message":"It broke."})"},
                                              {"times", 1}}));
        const std::exception_ptr refused = failureOf(operation(m_api.get()));
        QVERIFY(refused);
        // A 500 is an ordinary failure: it must not end the session as the answers in
        // sessionTerminations do.
        QVERIFY(!m_events->hasPendingEvent());
        const QString tag = QTest::currentDataTag();
        // The calls report a refusal in three ways: createPayment gives the server's sentence
        // alone, the two invoice writes pass the transport error on, and the rest put their prefix
        // before the transport text.
        if (tag == "createPayment") {
            QCOMPARE(errorText(refused), "Exception: It broke.");
        } else if (tag == "createInvoice" || tag == "updateInvoice") {
            const auto error = transportErrorOf(refused);
            QVERIFY(error);
            QCOMPARE(error->status(), 500);
            QCOMPARE(error->toString(), transportText);
        } else {
            QCOMPARE(errorText(refused), "Exception: " + prefix + transportText);
            QVERIFY(!ApiService::isConnectionError(refused));
            QCOMPARE(FailureMapper::fromException(refused),
                     Failure::unknown("Exception: " + prefix + transportText));
        }
        if (method == "DELETE")
            return; // a delete ignores its answer
        // The second round uses a success status with valid JSON of the wrong type, so the failure
        // comes from checking the answer and not from the transport.
        QVERIFY(m_server.setFault(QJsonObject{{"path", path},
                                              {"exact", true},
                                              {"method", method},
                                              {"status", 200},
                                              {"body", "[1]"},
                                              {"times", 1}}));
        const std::exception_ptr shape = failureOf(operation(m_api.get()));
        QVERIFY(shape);
        const QString shapeText = "Exception: Invalid response: expected a JSON object, got List";
        if (tag == "createPayment" || tag == "createJournalEntry") {
            // A create the back end accepted: the failure goes through unchanged.
            QCOMPARE(errorText(shape), shapeText);
            // The status was a success, so the record may exist although its answer couldn't be
            // read. The outcome lets a caller know this and not send the same create again.
            QCOMPARE(ApiService::writeOutcomeOf(shape), ApiService::WriteOutcome::applied);
        } else {
            // For getItems the text is "Exception: Failed to fetch items: " followed by the shape
            // text, which has an "Exception: " of its own. Without a prefix the shape text stands
            // alone.
            QCOMPARE(errorText(shape), (prefix.isEmpty() ? QString() : "Exception: " + prefix) + shapeText);
        }
    }

    void listAnswerShapes_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("count"); // -1: fails
        // A null or missing "data" counts as an empty list, but a "data" of another type, or a
        // list without the object around it, is an error and not an empty result.
        QTest::newRow("data null") << R"({"data":null})" << 0;
        QTest::newRow("data absent") << R"({"meta":{}})" << 0;
        QTest::newRow("data list") << R"({"data":[{"id":"x"}]})" << 1;
        QTest::newRow("data object") << R"({"data":{"id":"x"}})" << -1;
        QTest::newRow("bare list") << R"([{"id":"x"}])" << -1;
        QTest::newRow("not JSON") << "<html>" << -1;
    }
    void listAnswerShapes() {
        QFETCH(QString, body);
        QFETCH(int, count);
        signIn();
        QVERIFY(m_server.setFault(
            QJsonObject{{"path", "/v1/invoices"}, {"status", 200}, {"body", body}, {"times", 1}}));
        const std::exception_ptr failure = failureOf(m_api->getInvoices());
        QCOMPARE(!failure, count >= 0);
        if (failure)
            QVERIFY(errorText(failure).startsWith(
                "Exception: Failed to fetch invoices: Exception: Invalid response"));
        if (count >= 0) {
            // failureOf() dropped the list, and the first call used up the canned answer, so the
            // same answer is set again for a second call that counts the entries.
            QVERIFY(m_server.setFault(
                QJsonObject{{"path", "/v1/invoices"}, {"status", 200}, {"body", body}, {"times", 1}}));
            QCOMPARE(TestSupport::finish(m_api->getInvoices()).size(), count);
        }
    }

    void deleteIgnoresTheAnswerBody() {
        signIn();
        // The body isn't JSON, so the call would fail if it tried to read it. There is nothing to
        // compare afterwards: the test passes if finish() doesn't throw.
        QVERIFY(m_server.setFault(QJsonObject{
            {"path", "/v1/payments/pay-1001"}, {"status", 204}, {"body", "not json"}, {"times", 1}}));
        TestSupport::finish(m_api->deletePayment("pay-1001"));
    }

    void createPaymentRefusalIsTheSentence() {
        signIn();
        // The refusal comes from the server's own checks, so the exact wording isn't compared. It
        // must be a real sentence and not the "Request failed" text used when an answer has none.
        const std::exception_ptr failure = failureOf(m_api->createPayment({{"amount", "many"}}));
        QVERIFY(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const TransportException &) {
            QFAIL("the transport error should be worded");
        } catch (const AppException &e) {
            QVERIFY(!e.message().isEmpty());
            QVERIFY(!e.message().startsWith("Request failed"));
            QCOMPARE(e.toString(), "Exception: " + e.message());
        }
    }

    void identifiersStayOneSegment_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("target"); // empty: nothing is sent
        // Characters with a meaning in an address are escaped, so the slash in "../x" becomes %2F
        // and can't start a new segment. The letter in the fourth row becomes its two UTF-8 bytes,
        // D9 and 81, and the blank becomes %20.
        QTest::newRow("dot dot slash") << "../x"
                                       << "/v1/invoices/..%2Fx";
        QTest::newRow("query") << "1?a=b"
                               << "/v1/invoices/1%3Fa%3Db";
        QTest::newRow("fragment and percent") << "a#b%c"
                                              << "/v1/invoices/a%23b%25c";
        QTest::newRow("blank and unicode") << "ف 1"
                                           << "/v1/invoices/%D9%81%201";
        // Escaping can't help here: dots count as ordinary characters, and ".." as a whole segment
        // means the parent path. An empty identifier would address the list instead of one
        // invoice. Both are refused before anything is sent.
        QTest::newRow("dot dot") << ".."
                                 << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void identifiersStayOneSegment() {
        QFETCH(QString, id);
        QFETCH(QString, target);
        signIn();
        const std::exception_ptr failure = failureOf(m_api->getInvoice(id));
        QVERIFY(failure); // none of these exists
        QVERIFY(errorText(failure).startsWith("Exception: Failed to fetch invoice: "));
        const QJsonArray requests = m_server.requests();
        if (target.isEmpty()) {
            QCOMPARE(requests.size(), 0);
        } else {
            QCOMPARE(requests.size(), 1);
            QCOMPARE(requests[0]["target"].toString(), target);
            // Repeats the check on a call that passes its transport error on, so the status can be
            // read: 404 means that the server looked for this identifier and found nothing.
            QCOMPARE(transportErrorOf(failureOf(m_api->updateInvoice(id, {})))->status(), 404);
        }
    }
};

TALLYVANE_TEST_MAIN(TestApiService)
#include "tst_api_service.moc"
