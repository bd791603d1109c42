// Contract tests of the development back end over real loopback sockets.
#include "devserver_process.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QSslConfiguration>
#include <QTimer>
#include <QtTest>

#include <cstring>

namespace {

// What one call got back, copied out of the reply before it is deleted. status is 0 when no status
// line arrived, as after a dropped connection or a refused TLS handshake, because the missing
// attribute converts to 0. json is an empty object when the body is not a JSON object, so error()
// then gives an empty string.
struct Answer {
    int status = 0;
    QNetworkReply::NetworkError networkError = QNetworkReply::NoError;
    QByteArray raw;
    QByteArray contentType;
    QJsonObject json;
    QString error() const { return json.value("error").toString(); }
};

// Sends one request at a time and blocks until it is answered. Every call builds its own network
// manager, so no connection or cookie passes from one call to the next; what carries over lies in
// the tokens a test passes in and on the server.
struct Client {
    explicit Client(QString base = {}, QList<QSslCertificate> trusted = {}, bool trustConfigured = false)
        : base(std::move(base))
        , trusted(std::move(trusted))
        , trustConfigured(trustConfigured) {}
    QString base; // server base url, without /v1
    QList<QSslCertificate> trusted;
    // Needed beside the list because an empty list is a valid choice too: with the flag set, an
    // empty list means that no authority is accepted, while without it the default configuration
    // of Qt applies.
    bool trustConfigured;

    // Runs a local event loop until the reply finishes. This overload sends the bytes as they are,
    // which lets tests send malformed JSON. The path is appended to the base, so it must begin
    // with a slash and may carry a query.
    Answer call(const QByteArray &method, const QString &path, const QByteArray &body = {},
                const QString &token = {}) const {
        QNetworkAccessManager manager;
        QNetworkRequest request(QUrl(base + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        request.setRawHeader("Accept", "application/json");
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        if (trustConfigured) {
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            tls.setCaCertificates(trusted);
            request.setSslConfiguration(tls);
        }
        QNetworkReply *reply = manager.sendCustomRequest(request, method, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // Ends the loop after 10 s if the server does not answer. The caller's checks then work on
        // whatever had arrived, instead of the whole test run hanging.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        Answer a;
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.networkError = reply->error();
        a.raw = reply->readAll();
        a.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        a.json = QJsonDocument::fromJson(a.raw).object();
        delete reply;
        return a;
    }
    // An empty object is sent as the two bytes {} and not as an empty body. Callers that want no
    // body pass QByteArray() to pick the other overload.
    Answer call(const QByteArray &method, const QString &path, const QJsonObject &body,
                const QString &token = {}) const {
        return call(method, path, QJsonDocument(body).toJson(QJsonDocument::Compact), token);
    }
    // key names the member that carries the user, so the same call can sign in by username or by
    // email. A successful call opens a session on the server, which under the default policy makes
    // a further sign-in to that account fail with 409 until it ends.
    Answer login(const QString &user, const QString &password = "demo1234",
                 const char *key = "username") const {
        return call("POST", "/v1/auth/login", QJsonObject{{key, user}, {"password", password}});
    }
    QString token(const QString &user) const { return login(user).json.value("access_token").toString(); }
};

// Decodes the middle one of the three dot-separated parts of a token, which holds the claims in
// URL-safe Base64. The signature is not checked. Anything without exactly three parts gives an
// empty object, in which a looked-up claim is undefined.
QJsonObject jwtClaims(const QString &token) {
    const QStringList parts = token.split('.');
    if (parts.size() != 3)
        return {};
    return QJsonDocument::fromJson(QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding))
        .object();
}

// Checks for presence only: a null value passes, and members beyond the list are allowed. A failed
// QVERIFY2 returns from this helper alone, so the test is marked as failed but its caller runs on.
void requireKeys(const QJsonObject &o, const QStringList &keys) {
    for (const QString &key : keys)
        QVERIFY2(o.contains(key), qPrintable("missing member " + key + " in " + QJsonDocument(o).toJson()));
}

const QStringList kInvoiceKeys{
    "id",       "invoice_number", "customer_name", "customer_phone", "customer_email", "date",
    "due_date", "items",          "subtotal",      "tax_rate",       "tax_amount",     "discount",
    "total",    "status",         "notes",         "payment_terms"};
const QStringList kPaymentKeys{
    "id",        "payment_number", "type",         "amount",       "date",  "customer_name", "supplier_name",
    "reference", "payment_method", "bank_account", "check_number", "notes", "status",        "invoice_id"};
const QStringList kJournalKeys{"id",          "entry_number", "date",      "description", "lines",
                               "total_debit", "total_credit", "reference", "status",      "notes"};
const QStringList kClientKeys{"id",
                              "name",
                              "phone_number",
                              "email",
                              "address",
                              "city",
                              "company",
                              "total_purchases",
                              "outstanding_balance",
                              "last_purchase_date",
                              "notes"};
const QStringList kItemKeys{"ItmLicNbr",    "ItmDataName",        "ItmPointID",    "ItmRowID",
                            "ItmID",        "ItmBarcode",         "ItmName",       "ItmPrice",
                            "ItmQty",       "ItmVATPctg",         "ItmRemarks",    "ItmAttFileName",
                            "ItmCreatedBy", "ItmCreatedDateTime", "ItmModifiedBy", "ItmModifiedDateTime"};

// A valid invoice whose sums agree: 2 times 50 is 100, 15 percent tax adds 15 and no discount is
// taken off, giving 115. It has no id, neither for itself nor for its line, so that a test can see
// the server assign them. The Arabic description sends text outside ASCII through the round trip.
QJsonObject newInvoice() {
    return QJsonObject{
        {"customer_name", "Gulf Star Trading"},
        {"date", "2026-03-01T10:00:00.000Z"},
        {"due_date", "2026-03-31T10:00:00.000Z"},
        {"items", QJsonArray{QJsonObject{
                      {"description", "خدمة"}, {"quantity", 2}, {"unit_price", 50.0}, {"total", 100.0}}}},
        {"subtotal", 100.0},
        {"tax_rate", 15.0},
        {"tax_amount", 15.0},
        {"discount", 0.0},
        {"total", 115.0},
        {"status", "draft"},
        {"payment_terms", "Net 30"}};
}

// Puts the debit on the first line and the credit on the second, with the same numbers as the
// totals. Equal arguments make a balanced entry; 100 and 90 make one that is off by 10 in its
// lines as well as in its totals.
QJsonObject newJournalEntry(double debit, double credit) {
    return QJsonObject{
        {"description", "Cash sale"},
        {"reference", QJsonValue()},
        {"notes", QJsonValue()},
        {"date", "2026-03-01T00:00:00.000"},
        {"total_debit", debit},
        {"total_credit", credit},
        {"lines",
         QJsonArray{
             QJsonObject{
                 {"account_code", "Cash"}, {"account_name", "Cash"}, {"debit", debit}, {"credit", 0.0}},
             QJsonObject{
                 {"account_code", "Sales"}, {"account_name", "Sales"}, {"debit", 0.0}, {"credit", credit}}}},
        {"entry_number", "JE-1700000000000"}};
}

} // namespace

// Qt Test runs the slots in the order they are declared, and a slot ending in _data supplies the
// rows for the one of the same name. Many tests share one server, so records created by one can be
// seen by later ones. On it demo stays signed in through m_token, and tests that need to sign in
// and out there use demo2. Tests that change the policy, a password, the token lifetime or the
// scheme start a server of their own.
class DevServerContract : public QObject {
    Q_OBJECT

    DevServerProcess m_server; // shared by the tests that do not depend on session state
    Client m_client;
    QString m_token; // demo's access token on the shared server

private slots:
    // If this fails, Qt Test does not run the other tests. The address is known only once the
    // server runs, so the client gets its base here and not in its constructor.
    void initTestCase() {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_client.base = m_server.baseUrl();
        m_token = m_client.token("demo");
        QVERIFY(!m_token.isEmpty());
    }

    void signIn_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("user name") << "username"
                                   << "demo2"
                                   << "demo1234" << 200 << "";
        QTest::newRow("e-mail") << "email"
                                << "demo2@tallyvane.test"
                                << "demo1234" << 200 << "";
        QTest::newRow("e-mail sent as user name") << "username"
                                                  << "demo2@tallyvane.test"
                                                  << "demo1234" << 200 << "";
        QTest::newRow("wrong password") << "username"
                                        << "demo2"
                                        << "wrong" << 401 << "invalid_credentials";
        // The leading blank is part of the password: trimming it would turn this into a correct
        // sign-in.
        QTest::newRow("password with blanks") << "username"
                                              << "demo2"
                                              << " demo1234" << 401 << "invalid_credentials";
        // Gives the same status and error as a wrong password, so the answer does not tell which
        // accounts exist.
        QTest::newRow("unknown user") << "email"
                                      << "nobody@tallyvane.test"
                                      << "demo1234" << 401 << "invalid_credentials";
    }
    void signIn() {
        QFETCH(QString, key);
        QFETCH(QString, identifier);
        QFETCH(QString, password);
        QFETCH(int, status);
        QFETCH(QString, error);
        const Answer a = m_client.login(identifier, password, key.toLatin1().constData());
        QCOMPARE(a.status, status);
        // A refused sign-in opens no session, so these rows have nothing to sign out and end here,
        // after checking that a message comes with the code.
        if (status != 200) {
            QCOMPARE(a.error(), error);
            QVERIFY(!a.json.value("message").toString().isEmpty());
            return;
        }
        requireKeys(a.json, {"access_token", "refresh_token", "expires_in", "expires_at", "user"});
        const QJsonObject claims = jwtClaims(a.json.value("access_token").toString());
        QVERIFY(claims.value("exp").toDouble() > QDateTime::currentSecsSinceEpoch());
        QVERIFY(claims.contains("sub"));
        QCOMPARE(a.json.value("expires_in").toInt(), 3600);
        QVERIFY(QDateTime::fromString(a.json.value("expires_at").toString(), Qt::ISODateWithMs).isValid());
        QCOMPARE(a.json.value("user").toObject().value("username").toString(), QString("demo2"));
        // Sign out again so the next row may sign in.
        QCOMPARE(
            m_client.call("POST", "/v1/auth/logout", QByteArray(), a.json["access_token"].toString()).status,
            200);
    }

    // A number as user name, a missing password and a list in place of an object are faults of the
    // request, so each must give 400 and not the 401 of wrong credentials.
    void malformedSignIn() {
        for (const QByteArray &body : {QByteArray(R"({"username": 5, "password": "x"})"),
                                       QByteArray(R"({"username": "demo"})"), QByteArray("[]")}) {
            const Answer a = m_client.call("POST", "/v1/auth/login", body);
            QCOMPARE(a.status, 400);
            QVERIFY(!a.error().isEmpty());
        }
    }

    // Follows demo2 through the default policy, under which one account holds one session. The
    // second sign-in uses the e-mail address, to show that the limit belongs to the account and
    // not to the name typed in.
    void sessionTaken() {
        const Answer first = m_client.login("demo2");
        QCOMPARE(first.status, 200);
        const Answer second = m_client.login("demo2@tallyvane.test", "demo1234", "email");
        QCOMPARE(second.status, 409);
        QCOMPARE(second.error(), QString("session_taken"));
        // The first session keeps working, and after it signs out the account is free again.
        const QString token = first.json["access_token"].toString();
        QCOMPARE(m_client.call("GET", "/v1/clients", QByteArray(), token).status, 200);
        QCOMPARE(m_client.call("POST", "/v1/auth/logout", QByteArray(), token).status, 200);
        QCOMPARE(m_client.call("GET", "/v1/clients", QByteArray(), token).status, 401);
        const Answer third = m_client.login("demo2");
        QCOMPARE(third.status, 200);
        // Revoking ends the session without the client taking part. Its next call gets
        // session_revoked, a code that differs from those tokenChecks expects for a malformed or
        // expired token.
        QVERIFY(m_server.revokeSession("demo2"));
        const Answer revoked =
            m_client.call("GET", "/v1/items", QByteArray(), third.json["access_token"].toString());
        QCOMPARE(revoked.status, 401);
        QCOMPARE(revoked.error(), QString("session_revoked"));
        QCOMPARE(m_client.login("demo2").status, 200);
        QVERIFY(m_server.revokeSession("demo2"));
    }

    // Under the replace policy the second sign-in succeeds and pushes out the first, where the
    // default policy answers 409. The policy and the demo password are start options, hence a
    // server of its own.
    void sessionReplaced() {
        DevServerProcess server;
        QVERIFY2(server.start({"--single-session-policy", "replace", "--demo-password", "another-pass"}),
                 qPrintable(server.errorString()));
        const Client client(server.baseUrl());
        QCOMPARE(client.login("demo").status, 401); // the option replaced the default password
        const Answer older = client.login("demo", "another-pass");
        QCOMPARE(older.status, 200);
        const Answer newer = client.login("demo", "another-pass");
        QCOMPARE(newer.status, 200);
        const Answer stale =
            client.call("GET", "/v1/invoices", QByteArray(), older.json["access_token"].toString());
        QCOMPARE(stale.status, 401);
        QCOMPARE(stale.error(), QString("session_revoked"));
        // The refresh token of the replaced session must fail too, or the older client could fetch
        // itself a new access token and go on.
        const Answer staleRefresh = client.call("POST", "/v1/auth/refresh",
                                                QJsonObject{{"refresh_token", older.json["refresh_token"]}});
        QCOMPARE(staleRefresh.error(), QString("session_revoked"));
        QCOMPARE(
            client.call("GET", "/v1/invoices", QByteArray(), newer.json["access_token"].toString()).status,
            200);
    }

    // Three refresh tokens appear in turn: the one from the sign-in, the one in refreshed and the
    // one in again. Each refresh uses up the token it was given and hands out the next. The test
    // then presents the first one a second time.
    void refreshRotation() {
        DevServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        const Client client(server.baseUrl());
        const Answer login = client.login("demo");
        const QJsonObject first{{"refresh_token", login.json["refresh_token"]}};
        const Answer refreshed = client.call("POST", "/v1/auth/refresh", first);
        QCOMPARE(refreshed.status, 200);
        requireKeys(refreshed.json, {"access_token", "refresh_token", "expires_in", "expires_at"});
        QVERIFY(refreshed.json["refresh_token"] != login.json["refresh_token"]);
        const Answer again = client.call("POST", "/v1/auth/refresh",
                                         QJsonObject{{"refresh_token", refreshed.json["refresh_token"]}});
        QCOMPARE(again.status, 200);
        QCOMPARE(client.call("POST", "/v1/auth/refresh", QJsonObject{{"refresh_token", "made-up"}}).status,
                 401);
        // A rotated token used again ends the session: neither the newest tokens nor the
        // copy work any more, and the account may sign in afresh.
        const Answer reused = client.call("POST", "/v1/auth/refresh", first);
        QCOMPARE(reused.status, 401);
        QCOMPARE(reused.error(), QString("invalid_refresh_token"));
        QCOMPARE(
            client.call("GET", "/v1/clients", QByteArray(), again.json["access_token"].toString()).status,
            401);
        QCOMPARE(
            client
                .call("POST", "/v1/auth/refresh", QJsonObject{{"refresh_token", again.json["refresh_token"]}})
                .status,
            401);
        // Under the default policy this sign-in would give 409 if the session were still held, so
        // 200 shows that the reuse ended it.
        QCOMPARE(client.login("demo").status, 200);
    }

    void tokenChecks() {
        DevServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        const Client client(server.baseUrl());
        // With a lifetime of 0 the token has expired as soon as it is issued, which saves the test
        // from waiting.
        QVERIFY(server.setTokenLifetime(0));
        const Answer login = client.login("demo");
        QCOMPARE(login.json["expires_in"].toInt(), 0);
        const QString expired = login.json["access_token"].toString();
        // Alters the last two characters, which lie in the signature. A token that already ends in
        // AA gets BB, so that the result differs from the original in every case.
        const QString tampered = expired.left(expired.size() - 2) + (expired.endsWith("AA") ? "BB" : "AA");
        // The tampered token is expired as well, yet invalid_token is expected: the signature has
        // to be judged before the expiry time, which cannot be relied on until then.
        const QList<std::pair<QString, QString>> cases{{"", "unauthorized"},
                                                       {"not-a-token", "invalid_token"},
                                                       {tampered, "invalid_token"},
                                                       {expired, "token_expired"}};
        for (const auto &[token, code] : cases) {
            const Answer a = client.call("GET", "/v1/clients", QByteArray(), token);
            QCOMPARE(a.status, 401);
            QCOMPARE(a.error(), code);
        }
        // The new lifetime applies to tokens issued from now on. The refresh token from the
        // sign-in must still work, although the access token issued with it expired at once.
        QVERIFY(server.setTokenLifetime(600));
        const Answer refreshed = client.call("POST", "/v1/auth/refresh",
                                             QJsonObject{{"refresh_token", login.json["refresh_token"]}});
        QCOMPARE(refreshed.json["expires_in"].toInt(), 600);
        QCOMPARE(
            client.call("GET", "/v1/clients", QByteArray(), refreshed.json["access_token"].toString()).status,
            200);
    }

    // Two refused changes come first, and the third one still gives demo1234 as the current
    // password: that it succeeds shows that the refusals changed nothing. The session outlives the
    // change, as the same token then signs out.
    void changePassword() {
        DevServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        const Client client(server.baseUrl());
        const QString token = client.token("demo");
        auto change = [&](const QString &current, const QString &next) {
            return client.call("POST", "/v1/auth/change-password",
                               QJsonObject{{"current_password", current}, {"new_password", next}}, token);
        };
        QCOMPARE(change("wrong", "new-secret-1").error(), QString("invalid_current_password"));
        QCOMPARE(change("demo1234", "short").error(), QString("weak_password"));
        QCOMPARE(change("demo1234", "new-secret-1").status, 200);
        QCOMPARE(client.call("POST", "/v1/auth/logout", QByteArray(), token).status, 200);
        QCOMPARE(client.login("demo").status, 401);
        QCOMPARE(client.login("demo", "new-secret-1").status, 200);
    }

    // The server holds 32 clients with ids counting up from 1001. Page 2 of 20 skips 20 and has
    // the 12 from 1021 on; page 7 of 5 skips 30 and has the 2 from 1031 on. A page past the end is
    // an empty list and no error, whereas a limit of 0 or 101 is refused.
    void paging_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("firstId");
        QTest::newRow("client default") << "" << 200 << 20 << "1001";
        QTest::newRow("first page") << "?page=1&limit=20" << 200 << 20 << "1001";
        QTest::newRow("second page") << "?page=2&limit=20" << 200 << 12 << "1021";
        QTest::newRow("small pages") << "?page=7&limit=5" << 200 << 2 << "1031";
        QTest::newRow("past the end") << "?page=9&limit=20" << 200 << 0 << "";
        QTest::newRow("limit zero") << "?limit=0" << 400 << 0 << "";
        QTest::newRow("limit too big") << "?limit=101" << 400 << 0 << "";
        QTest::newRow("page not a number") << "?page=two" << 400 << 0 << "";
    }
    void paging() {
        QFETCH(QString, query);
        QFETCH(int, status);
        QFETCH(int, count);
        QFETCH(QString, firstId);
        const Answer a = m_client.call("GET", "/v1/clients" + query, QByteArray(), m_token);
        QCOMPARE(a.status, status);
        if (status != 200) {
            QCOMPARE(a.error(), QString("invalid_query"));
            return;
        }
        const QJsonArray data = a.json["data"].toArray();
        QCOMPARE(data.size(), count);
        if (count > 0)
            QCOMPARE(data.first()["id"].toString(), firstId);
        // The total counts all clients whatever the page holds, even past the end. It can be
        // compared exactly because no test creates or deletes clients.
        QCOMPARE(a.json["meta"].toObject()["total"].toInt(), 32);
    }

    void listShapes_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<int>("total");
        QTest::newRow("clients") << "/v1/clients" << kClientKeys << 32;
        QTest::newRow("items") << "/v1/items" << kItemKeys << 45;
        QTest::newRow("invoices") << "/v1/invoices" << kInvoiceKeys << 45;
        QTest::newRow("payments") << "/v1/payments" << kPaymentKeys << 10;
        QTest::newRow("journal entries") << "/v1/journal-entries" << kJournalKeys << 4;
    }
    void listShapes() {
        QFETCH(QString, path);
        QFETCH(QStringList, keys);
        QFETCH(int, total);
        const Answer a = m_client.call("GET", path + "?page=1&limit=100", QByteArray(), m_token);
        QCOMPARE(a.status, 200);
        const QJsonArray data = a.json["data"].toArray();
        // A lower bound, not an exact count, because other tests create records on the same
        // server.
        QVERIFY(data.size() >= total);
        for (const QJsonValue &v : data)
            requireKeys(v.toObject(), keys);
        // Every record can also be read on its own under its id (items have none to read by).
        if (path.endsWith("items"))
            return;
        const QJsonObject first = data.first().toObject();
        const Answer one = m_client.call("GET", path + "/" + first["id"].toString(), QByteArray(), m_token);
        QCOMPARE(one.status, 200);
        QCOMPARE(one.json, first);
        const Answer missing = m_client.call("GET", path + "/no-such-id", QByteArray(), m_token);
        QCOMPARE(missing.status, 404);
        QCOMPARE(missing.error(), QString("not_found"));
    }

    // Guards the variety of the sample data, so that each state listed here occurs at least once.
    // It runs ahead of the tests that create records, so what it sees is what the server started
    // with. The sets are compared whole: a status outside the five fails the test just as a
    // missing one does.
    void seedCoverage() {
        auto all = [&](const QString &path) {
            return m_client.call("GET", path + "?limit=100", QByteArray(), m_token).json["data"].toArray();
        };
        QSet<QString> statuses, types;
        for (const QJsonValue &v : all("/v1/invoices"))
            statuses << v["status"].toString();
        // The extra parentheses keep the commas inside the braces from being taken as separators
        // of macro arguments.
        QCOMPARE(statuses, (QSet<QString>{"draft", "sent", "paid", "overdue", "cancelled"}));
        for (const QJsonValue &v : all("/v1/payments"))
            types << v["type"].toString();
        QCOMPARE(types, (QSet<QString>{"received", "issued"}));
        bool noVat = false, zeroStock = false, lowStock = false, highStock = false, fraction = false,
             attachment = false;
        for (const QJsonValue &v : all("/v1/items")) {
            const double qty = v["ItmQty"].toDouble();
            // True only for a member that is present and null; a missing one is undefined, for
            // which isNull() is false.
            noVat |= v["ItmVATPctg"].isNull();
            zeroStock |= qty <= 0;
            lowStock |= qty > 0 && qty <= 10;
            highStock |= qty > 10;
            fraction |= qty != std::floor(qty);
            attachment |= !v["ItmAttFileName"].toString().isEmpty();
        }
        QVERIFY(noVat && zeroStock && lowStock && highStock && fraction && attachment);
        for (const QJsonValue &v : all("/v1/clients")) {
            bool numeric = false;
            v["id"].toString().toInt(&numeric);
            QVERIFY(numeric);
        }
    }

    // Takes one invoice through its life: created, read back, sent, paid, deleted. Each step works
    // on the state the one before left behind, so their order matters, and the shared server is
    // left without the record.
    void invoiceCalls() {
        const Answer created = m_client.call("POST", "/v1/invoices", newInvoice(), m_token);
        QCOMPARE(created.status, 201);
        requireKeys(created.json, kInvoiceKeys);
        const QString id = created.json["id"].toString();
        QVERIFY(created.json["items"][0]["id"].isString());
        QCOMPARE(created.json["total"].toDouble(), 115.0);
        const QString path = "/v1/invoices/" + id;
        QCOMPARE(m_client.call("GET", path, QByteArray(), m_token).json, created.json);

        const Answer sent = m_client.call("POST", path + "/send", QJsonObject{}, m_token);
        QCOMPARE(sent.status, 200);
        QCOMPARE(sent.json["status"].toString(), QString("sent"));
        // Only the status is sent. That customer_name survives shows that the update merges
        // members into the record and does not replace it.
        const Answer paid = m_client.call("PUT", path, QJsonObject{{"status", "paid"}}, m_token);
        QCOMPARE(paid.status, 200);
        QCOMPARE(paid.json["status"].toString(), QString("paid"));
        QCOMPARE(paid.json["customer_name"], created.json["customer_name"]);
        QCOMPARE(m_client.call("DELETE", path, QByteArray(), m_token).status, 200);
        QCOMPARE(m_client.call("GET", path, QByteArray(), m_token).status, 404);
        QCOMPARE(m_client.call("POST", path + "/send", QJsonObject{}, m_token).status, 404);
    }

    // Each row puts one bad value into a body that is otherwise valid, so the refusal can be
    // traced to that member alone. Numbers sent as text, such as 115 in quotes, count as errors
    // and are not converted.
    void invalidWrites_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<int>("status");
        QTest::newRow("invoice status") << "/v1/invoices"
                                        << "status" << QJsonValue("bogus") << 400;
        QTest::newRow("invoice date") << "/v1/invoices"
                                      << "date" << QJsonValue("yesterday") << 400;
        QTest::newRow("invoice items") << "/v1/invoices"
                                       << "items" << QJsonValue("none") << 400;
        QTest::newRow("invoice line quantity")
            << "/v1/invoices"
            << "items"
            << QJsonValue(QJsonArray{QJsonObject{{"description", "x"}, {"quantity", "2"}, {"unit_price", 1}}})
            << 400;
        QTest::newRow("invoice total") << "/v1/invoices"
                                       << "total" << QJsonValue("115") << 400;
        QTest::newRow("payment amount") << "/v1/payments"
                                        << "amount" << QJsonValue("100") << 400;
        QTest::newRow("payment type") << "/v1/payments"
                                      << "type" << QJsonValue("gift") << 400;
        // Only the total is changed: the lines still credit 100 while total_credit says 90 and
        // total_debit 100.
        QTest::newRow("journal unbalanced") << "/v1/journal-entries"
                                            << "total_credit" << QJsonValue(90.0) << 400;
    }
    void invalidWrites() {
        QFETCH(QString, path);
        QFETCH(QString, member);
        QFETCH(QJsonValue, value);
        QFETCH(int, status);
        QJsonObject body = path.endsWith("invoices")   ? newInvoice()
                           : path.endsWith("payments") ? QJsonObject{{"type", "received"},
                                                                     {"amount", 100.0},
                                                                     {"date", "2026-03-01T10:00:00.000Z"},
                                                                     {"payment_method", "cash"},
                                                                     {"status", "completed"}}
                                                       : newJournalEntry(100, 100);
        body[member] = value;
        const Answer a = m_client.call("POST", path, body, m_token);
        QCOMPARE(a.status, status);
        QCOMPARE(a.error(), QString("validation_error"));
        QVERIFY(!a.json["message"].toString().isEmpty());
    }

    // An issued payment names a supplier and no customer, yet requireKeys expects customer_name in
    // the answer: the server has to fill in the members that were not sent.
    void paymentCalls() {
        const QJsonObject body{
            {"type", "issued"},          {"amount", 250.5},       {"date", "2026-03-01T10:00:00.000Z"},
            {"payment_method", "check"}, {"status", "completed"}, {"supplier_name", "مؤسسة النقل"},
            {"check_number", "CHK-1"}};
        const Answer created = m_client.call("POST", "/v1/payments", body, m_token);
        QCOMPARE(created.status, 201);
        requireKeys(created.json, kPaymentKeys);
        const QString path = "/v1/payments/" + created.json["id"].toString();
        QCOMPARE(m_client.call("GET", path, QByteArray(), m_token).json["amount"].toDouble(), 250.5);
        QCOMPARE(m_client.call("PUT", path, body, m_token).status, 405);
        QCOMPARE(m_client.call("DELETE", path, QByteArray(), m_token).status, 200);
        QCOMPARE(m_client.call("GET", path, QByteArray(), m_token).status, 404);
    }

    // The number sent in entry_number is kept and not replaced by one of the server's own. The
    // lines were sent without id and description, both of which must be present in the answer.
    void journalEntryCalls() {
        const Answer created =
            m_client.call("POST", "/v1/journal-entries", newJournalEntry(100, 100), m_token);
        QCOMPARE(created.status, 201);
        requireKeys(created.json, kJournalKeys);
        QCOMPARE(created.json["entry_number"].toString(), QString("JE-1700000000000"));
        requireKeys(created.json["lines"][0].toObject(),
                    {"id", "account_code", "account_name", "debit", "credit", "description"});
        const QString path = "/v1/journal-entries/" + created.json["id"].toString();
        QJsonObject edit = newJournalEntry(250, 250);
        edit.remove("entry_number");
        const Answer updated = m_client.call("PUT", path, edit, m_token);
        QCOMPARE(updated.status, 200);
        QCOMPARE(updated.json["total_debit"].toDouble(), 250.0);
        QCOMPARE(updated.json["entry_number"], created.json["entry_number"]);
        // Debits of 100 against credits of 90 give 422 with a code of its own here, where the
        // unbalanced row of invalidWrites, sent by POST, gets 400.
        const Answer unbalanced = m_client.call("PUT", path, newJournalEntry(100, 90), m_token);
        QCOMPARE(unbalanced.status, 422);
        QCOMPARE(unbalanced.error(), QString("unbalanced_entry"));
        QCOMPARE(m_client.call("DELETE", path, QByteArray(), m_token).status, 200);
        QCOMPARE(m_client.call("GET", path, QByteArray(), m_token).status, 404);
    }

    // Sends a batch of three operations, two good and one for an unknown table. The bad one is
    // listed under rejected without undoing the others. A request with no operations is valid too
    // and still returns last_sync.
    void sync() {
        const Answer empty = m_client.call("POST", "/v1/sync", QJsonObject{}, m_token);
        QCOMPARE(empty.status, 200);
        QCOMPARE(empty.json["synced_ids"].toArray(), QJsonArray());
        QVERIFY(empty.json["last_sync"].isString());

        QJsonObject invoice = newInvoice();
        invoice["id"] = "sync-inv-1";
        const QJsonArray operations{
            QJsonObject{{"id", 7},
                        {"operation", "create"},
                        {"table", "invoices"},
                        {"record_id", "sync-inv-1"},
                        {"data", invoice}},
            QJsonObject{{"id", "8"},
                        {"operation", "create"},
                        {"table", "journal_entries"},
                        {"record_id", "sync-je-1"},
                        {"data", newJournalEntry(10, 10)}},
            QJsonObject{
                {"id", 9}, {"operation", "create"}, {"table", "nowhere"}, {"record_id", "x"}, {"data", "{}"}},
        };
        const QJsonObject body{{"last_sync", "2026-03-01T10:00:00.000Z"}, {"operations", operations}};
        const Answer first = m_client.call("POST", "/v1/sync", body, m_token);
        QCOMPARE(first.status, 200);
        // The second operation has the text 8 as its id, but the answer must list the number 8, as
        // QJsonValue keeps text and numbers apart when comparing.
        QCOMPARE(first.json["synced_ids"].toArray(), (QJsonArray{7, 8}));
        QCOMPARE(first.json["rejected"].toArray().size(), 1);
        QCOMPARE(m_client.call("GET", "/v1/journal-entries/sync-je-1", QByteArray(), m_token).status, 200);

        // A change made after the sync survives the same operations being sent again.
        QCOMPARE(
            m_client
                .call("PUT", "/v1/invoices/sync-inv-1", QJsonObject{{"customer_name", "Changed"}}, m_token)
                .status,
            200);
        // Both operations are acknowledged again although the records exist by now. The invoice
        // must still read Changed, so the repeated create may not write over it.
        const Answer second = m_client.call("POST", "/v1/sync", body, m_token);
        QCOMPARE(second.json["synced_ids"].toArray(), (QJsonArray{7, 8}));
        QCOMPARE(m_client.call("GET", "/v1/invoices/sync-inv-1", QByteArray(), m_token).json["customer_name"],
                 QJsonValue("Changed"));
        QCOMPARE(m_client.call("POST", "/v1/sync", QJsonObject{{"operations", "all"}}, m_token).status, 400);
    }

    // What a sync may change: a create never overwrites a record held or brings back one
    // deleted; an update applies only over the version it was made from.
    void syncNeverUndoesALaterChange_data() {
        // Every row starts from an invoice at version 1. Marking it paid raises it to 2, so an
        // update that still carries 1 comes from an older state and is rejected; with nothing done
        // in between, 1 matches and the update goes in. A create is acknowledged even when it
        // changes nothing.
        QTest::addColumn<QString>("before"); // what happened to the record after it was read
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("base"); // the "version" the change carries
        QTest::addColumn<bool>("acknowledged");
        QTest::addColumn<QString>("after"); // "gone", or status and customer name
        QTest::newRow("create of a record paid since") << "paid"
                                                       << "create"
                                                       << "read" << true << "paid/Sync Co";
        QTest::newRow("create of a record deleted since") << "deleted"
                                                          << "create"
                                                          << "read" << true << "gone";
        QTest::newRow("update over the version held") << "nothing"
                                                      << "update"
                                                      << "read" << true << "draft/Synced";
        QTest::newRow("update from an older version") << "paid"
                                                      << "update"
                                                      << "read" << false << "paid/Sync Co";
        QTest::newRow("update without a version") << "nothing"
                                                  << "update"
                                                  << "none" << false << "draft/Sync Co";
        QTest::newRow("update of a record deleted since") << "deleted"
                                                          << "update"
                                                          << "read" << false << "gone";
    }
    void syncNeverUndoesALaterChange() {
        QFETCH(QString, before);
        QFETCH(QString, operation);
        QFETCH(QString, base);
        QFETCH(bool, acknowledged);
        QFETCH(QString, after);
        QJsonObject draft = newInvoice();
        draft["customer_name"] = "Sync Co";
        const Answer created = m_client.call("POST", "/v1/invoices", draft, m_token);
        QCOMPARE(created.status, 201);
        const QString id = created.json["id"].toString();
        const QString path = "/v1/invoices/" + id;
        QCOMPARE(created.json["version"], QJsonValue(1));
        if (before == "paid")
            QCOMPARE(m_client.call("PUT", path, QJsonObject{{"status", "paid"}}, m_token).json["version"],
                     QJsonValue(2));
        else if (before == "deleted")
            QCOMPARE(m_client.call("DELETE", path, QByteArray(), m_token).status, 200);

        // Holds the draft state with version 1, whatever was done on the server since. For a
        // create it is sent unchanged; an update also renames the customer, so that an applied one
        // can be seen in the result.
        QJsonObject data = created.json; // as read before the change
        if (operation == "update")
            data["customer_name"] = "Synced";
        if (base == "none")
            data.remove("version");
        // Static, so it counts on from row to row: the first gets 5001, the next 5002, clear of
        // the 7 to 9 used by sync.
        static qint64 lastId = 5000; // a queue id of its own per row
        const qint64 opId = ++lastId;
        const QJsonArray operations{QJsonObject{{"id", opId},
                                                {"operation", operation},
                                                {"table", "invoices"},
                                                {"record_id", id},
                                                {"data", data}}};
        const Answer synced =
            m_client.call("POST", "/v1/sync", QJsonObject{{"operations", operations}}, m_token);
        QCOMPARE(synced.status, 200);
        QCOMPARE(synced.json["synced_ids"].toArray(), acknowledged ? QJsonArray{opId} : QJsonArray());
        const QJsonArray rejected = synced.json["rejected"].toArray();
        QCOMPARE(rejected.size(), acknowledged ? 0 : 1);
        if (!acknowledged)
            QCOMPARE(rejected[0]["error"], QJsonValue("conflict"));

        const Answer now = m_client.call("GET", path, QByteArray(), m_token);
        if (after == "gone") {
            QCOMPARE(now.status, 404);
            return;
        }
        QCOMPARE(now.json["status"].toString() + "/" + now.json["customer_name"].toString(), after);
    }

    void badInput_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("malformed JSON")
            << QByteArray("POST") << "/v1/invoices" << QByteArray("{\"a\":") << 400 << "invalid_json";
        QTest::newRow("JSON list") << QByteArray("POST") << "/v1/payments" << QByteArray("[1,2]") << 400
                                   << "invalid_json";
        // 16 bytes over 1 MiB. The blanks would not parse as JSON either, so 413 shows that the
        // size is judged before the content.
        QTest::newRow("oversized body") << QByteArray("POST") << "/v1/invoices"
                                        << QByteArray(1024 * 1024 + 16, ' ') << 413 << "payload_too_large";
        QTest::newRow("unknown path")
            << QByteArray("GET") << "/v1/reports" << QByteArray() << 404 << "not_found";
        QTest::newRow("outside /v1") << QByteArray("GET") << "/clients" << QByteArray() << 404 << "not_found";
        QTest::newRow("admin disabled path")
            << QByteArray("GET") << "/__admin/nothing" << QByteArray() << 404 << "not_found";
        QTest::newRow("wrong method")
            << QByteArray("DELETE") << "/v1/items" << QByteArray() << 405 << "method_not_allowed";
        QTest::newRow("login by GET")
            << QByteArray("GET") << "/v1/auth/login" << QByteArray() << 405 << "method_not_allowed";
    }
    // Sends demo's token with every row, so none of them can fail for want of a sign-in.
    void badInput() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, error);
        const Answer a = m_client.call(method, path, body, m_token);
        QCOMPARE(a.status, status);
        QCOMPARE(a.error(), error);
        QVERIFY(!a.json["message"].toString().isEmpty());
        QCOMPARE(m_client.call("GET", "/__admin/health").status, 200); // still serving
    }

    // The first check proves that the log is being collected and holds a sign-in, such as the one
    // in initTestCase; without it, an empty log would pass the other two.
    void noSecretsInLog() {
        const QByteArray log = m_server.log();
        QVERIFY(log.contains("POST /v1/auth/login -> 200"));
        QVERIFY(!log.contains("demo1234"));
        QVERIFY(!log.contains(m_token.toUtf8()));
    }

    // A status of 0 stands for no answer, an empty raw means that the body is not compared, and
    // minMs is the least time the call may take. Each row calls GET on /v1/clients, so a fault for
    // /v1 reaches it from above, and one without a path reaches it too. The last two rows set a
    // fault that must not match.
    void faults_data() {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<int>("minMs");
        QTest::newRow("delay") << QJsonObject{{"path", "/v1/clients"}, {"delay_ms", 300}} << QByteArray("GET")
                               << 200 << QByteArray() << false << 300;
        QTest::newRow("drop") << QJsonObject{{"path", "/v1/clients"}, {"drop", true}} << QByteArray("GET")
                              << 0 << QByteArray() << true << 0;
        QTest::newRow("status with JSON body")
            << QJsonObject{{"path", "/v1"},
                           {"status", 503},
                           {"body", R"({"error":"maintenance","message":"Later."})"}}
            << QByteArray("GET") << 503 << QByteArray(R"({"error":"maintenance","message":"Later."})")
            << false << 0;
        QTest::newRow("malformed JSON with 200")
            << QJsonObject{{"status", 200}, {"body", "{\"data\": [1,"}} << QByteArray("GET") << 200
            << QByteArray("{\"data\": [1,") << false << 0;
        QTest::newRow("non-JSON body")
            << QJsonObject{{"status", 502},
                           {"body", "<html>Bad gateway</html>"},
                           {"content_type", "text/html"}}
            << QByteArray("GET") << 502 << QByteArray("<html>Bad gateway</html>") << false << 0;
        QTest::newRow("status only") << QJsonObject{{"path", "/v1/clients"}, {"status", 500}}
                                     << QByteArray("GET") << 500 << QByteArray() << false << 0;
        QTest::newRow("other method untouched") << QJsonObject{{"method", "POST"}, {"status", 500}}
                                                << QByteArray("GET") << 200 << QByteArray() << false << 0;
        QTest::newRow("exact path does not match below")
            << QJsonObject{{"path", "/v1"}, {"exact", true}, {"status", 500}} << QByteArray("GET") << 200
            << QByteArray() << false << 0;
    }
    void faults() {
        QFETCH(QJsonObject, fault);
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        QFETCH(QByteArray, raw);
        QFETCH(bool, dropped);
        QFETCH(int, minMs);
        // Qt resends a request whose connection closed before any answer, so a drop stays in
        // force until cleared; the other knobs fire once.
        if (!fault.contains("drop"))
            fault["times"] = 1;
        QVERIFY(m_server.setFault(fault));
        QElapsedTimer timer;
        timer.start();
        const Answer a = m_client.call(method, "/v1/clients", QByteArray(), m_token);
        QVERIFY(timer.elapsed() >= minMs);
        QCOMPARE(a.status, status);
        if (dropped)
            QVERIFY2(a.networkError == QNetworkReply::RemoteHostClosedError,
                     qPrintable(QString::number(a.networkError)));
        if (!raw.isEmpty())
            QCOMPARE(a.raw, raw);
        // Needed although the other rows limit their fault to one use: the drop stays in force,
        // and a fault that did not match has not been used up. Either would reach into the next
        // test.
        QVERIFY(m_server.clearFaults());
        QCOMPARE(m_client.call("GET", "/v1/clients", QByteArray(), m_token).status, 200);
    }

    // Answers of the fault's own shaped on the way out: padded (announced or chunked), cut short,
    // trickled.
    void shapedAnswers_data() {
        // The fault's own body has 17 bytes, so padding by 300000 gives 300017. In pieces of 4 it
        // takes five, 4+4+4+4+1, with four gaps of 60 ms between them, 240 ms in all; the row asks
        // for only 180 and leaves room for timing.
        QTest::addColumn<QJsonObject>("shape");
        QTest::addColumn<qsizetype>("size"); // bytes of the body received; -1: cut short
        QTest::addColumn<bool>("announced");
        QTest::addColumn<int>("minMs");
        QTest::newRow("padded, announced")
            << QJsonObject{{"pad_bytes", 300000}} << qsizetype(300017) << true << 0;
        QTest::newRow("padded, chunked") << QJsonObject{{"pad_bytes", 300000}, {"announce_length", false}}
                                         << qsizetype(300017) << false << 0;
        QTest::newRow("cut short") << QJsonObject{{"truncate_at", 5}} << qsizetype(-1) << true << 0;
        QTest::newRow("trickled") << QJsonObject{{"piece_bytes", 4}, {"piece_delay_ms", 60}} << qsizetype(17)
                                  << true << 180;
    }
    // Builds its request by hand because Client does not pass on the headers, and Content-Length
    // is what tells an announced answer from a chunked one.
    void shapedAnswers() {
        QFETCH(QJsonObject, shape);
        QFETCH(qsizetype, size);
        QFETCH(bool, announced);
        QFETCH(int, minMs);
        QJsonObject fault{
            {"path", "/v1/clients"}, {"status", 200}, {"body", R"({"data":[],"x":1})"}, {"times", 1}};
        for (auto it = shape.begin(); it != shape.end(); ++it)
            fault.insert(it.key(), it.value());
        QVERIFY(m_server.setFault(fault));
        QNetworkAccessManager manager;
        QNetworkRequest request(QUrl(m_server.baseUrl() + "/v1/clients"));
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        request.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
        QElapsedTimer timer;
        timer.start();
        QNetworkReply *reply = manager.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        QVERIFY(reply->isFinished());
        QVERIFY(timer.elapsed() >= minMs);
        QCOMPARE(reply->hasRawHeader("Content-Length"), announced);
        if (size < 0) {
            // The header still announces the full 17 bytes although the answer is cut at 5, so the
            // client sees the connection close early.
            QCOMPARE(reply->error(), QNetworkReply::RemoteHostClosedError);
            QCOMPARE(reply->rawHeader("Content-Length"), QByteArray("17"));
        } else {
            QCOMPARE(reply->error(), QNetworkReply::NoError);
            const QByteArray raw = reply->readAll();
            QCOMPARE(raw.size(), size);
            QCOMPARE(QJsonDocument::fromJson(raw).object().value("x").toInt(), 1); // still JSON
        }
        delete reply;
        QVERIFY(
            !m_server.setFault(QJsonObject{{"path", "/v1/clients"}, {"pad_bytes", 10}})); // needs an answer
        QCOMPARE(m_client.call("GET", "/v1/clients", QByteArray(), m_token).status, 200);
    }

    // Two faults are in force at once on different paths. The one with times 2 answers twice and
    // is then gone, giving 500, 500, 200; the one without a count lasts until it is cleared.
    void faultCountAndClear() {
        QVERIFY(m_server.setFault(QJsonObject{{"path", "/v1/items"}, {"status", 500}, {"times", 2}}));
        QVERIFY(m_server.setFault(QJsonObject{{"path", "/v1/payments"}, {"status", 418}}));
        const QList<int> expected{500, 500, 200};
        for (int status : expected)
            QCOMPARE(m_client.call("GET", "/v1/items", QByteArray(), m_token).status, status);
        QCOMPARE(m_client.call("GET", "/v1/payments", QByteArray(), m_token).status, 418);
        QVERIFY(m_server.clearFaults());
        QCOMPARE(m_client.call("GET", "/v1/payments", QByteArray(), m_token).status, 200);
        QVERIFY(!m_server.setFault(QJsonObject{{"path", "/v1"}})); // a fault must do something
        QVERIFY(!m_server.setFault(QJsonObject{{"status", "500"}}));
    }

    // A create committed, then its own answer cut short: the record is made once, the client
    // gets an announced length it never receives.
    void committedThenCut() {
        // Limited to POST on exactly this path, so the GET that lists the payments afterwards is
        // not touched.
        QVERIFY(m_server.setFault(QJsonObject{{"path", "/v1/payments"},
                                              {"exact", true},
                                              {"method", "POST"},
                                              {"commit_then_truncate", 8},
                                              {"times", 1}}));
        const QByteArray body = R"({"type":"received","amount":5,"date":"2026-01-15T10:00:00.000Z",)"
                                R"("payment_method":"cash","reference":"cut-after-commit"})";
        const Answer cut = m_client.call("POST", "/v1/payments", body, m_token);
        // Qt reports the cut as a closed connection, or now and then not at all: either way the
        // answer never arrives whole.
        QVERIFY2(cut.raw.size() <= 8 && QJsonDocument::fromJson(cut.raw).isNull(), cut.raw.constData());
        QVERIFY(cut.networkError == QNetworkReply::RemoteHostClosedError || cut.raw.size() == 8);
        const Answer list = m_client.call("GET", "/v1/payments?limit=100", QByteArray(), m_token);
        QCOMPARE(list.status, 200);
        int made = 0;
        // The reference marks this payment among those the server already holds; each match adds
        // 1, so 0 would mean that the create was lost and 2 that it was made twice.
        for (const QJsonValue &payment : list.json["data"].toArray())
            made += payment["reference"] == QStringLiteral("cut-after-commit");
        QCOMPARE(made, 1);
        // It cuts the real answer: no answer of the fault's own with it.
        QVERIFY(!m_server.setFault(QJsonObject{{"commit_then_truncate", 8}, {"status", 500}}));
        QVERIFY(!m_server.setFault(QJsonObject{{"commit_then_truncate", 8}, {"commit_then_drop", true}}));
    }

    // Faults for paged lists: one that applies to a given page only, and one under which the
    // lists answer every page as the first.
    void faultsForPages() {
        // Returns the first id on the page, or the status as text when the call fails, so one
        // comparison covers both. A page queried here must not be empty, since first() needs an
        // element.
        auto firstId = [&](const QString &query) {
            const Answer a = m_client.call("GET", "/v1/clients" + query, QByteArray(), m_token);
            return a.status == 200 ? a.json["data"].toArray().first()["id"].toString()
                                   : QString::number(a.status);
        };
        QVERIFY(m_server.setFault(QJsonObject{
            {"path", "/v1/clients"}, {"query", "page=2&limit=20"}, {"status", 503}, {"times", 1}}));
        // Page 2 as well, but with another limit: the fault's query does not match and is not used
        // up. Skipping 5 records gives 1006. Only the third call matches, and the fourth, the same
        // again, is answered normally from 1021.
        QCOMPARE(firstId("?page=2&limit=5"), QString("1006"));
        QCOMPARE(firstId("?page=1&limit=20"), QString("1001"));
        QCOMPARE(firstId("?page=2&limit=20"), QString("503"));
        QCOMPARE(firstId("?page=2&limit=20"), QString("1021"));

        QVERIFY(m_server.setFault(QJsonObject{{"path", "/v1/clients"}, {"ignore_page", true}}));
        QCOMPARE(firstId("?page=2&limit=20"), QString("1001"));
        QCOMPARE(firstId("?page=3&limit=5"), QString("1001"));
        QVERIFY(m_server.clearFaults());
        QCOMPARE(firstId("?page=2&limit=20"), QString("1021"));

        QVERIFY(!m_server.setFault(QJsonObject{{"query", "page"}, {"status", 500}}));
        QVERIFY(!m_server.setFault(QJsonObject{{"ignore_page", "yes"}}));
    }

    void requestJournal() {
        // Starts from an empty journal, so the four calls below are at positions 0 to 3 in the
        // order they were made. Neither the clearing nor the reading of the journal appears in it,
        // as the count of 4 shows.
        QVERIFY(m_server.clearRequests());
        QCOMPARE(m_client.login("demo", " pass word").status, 401);
        QCOMPARE(m_client.call("GET", "/v1/invoices/a%2Fb?page=1&limit=20", QByteArray(), m_token).status,
                 404);
        QCOMPARE(m_client.call("POST", "/v1/invoices/inv-1001/send", QByteArray("{}"), m_token).status, 200);
        QCOMPARE(m_client.call("POST", "/v1/auth/logout", QByteArray("not json"), m_token).status, 400);
        const QJsonArray seen = m_server.requests();
        QCOMPARE(seen.size(), 4);

        const QJsonObject login = seen[0].toObject();
        QCOMPARE(login["method"].toString(), "POST");
        QCOMPARE(login["path"].toString(), "/v1/auth/login");
        QVERIFY(login["authorization"].isNull());
        QCOMPARE(login["body"].toObject()["username"].toString(), "demo");
        // The journal keeps a fingerprint in place of the password. Comparing it with one made
        // from the same text, leading blank included, proves what was sent without the password
        // being recorded.
        QCOMPARE(login["body"].toObject()["password"].toString(),
                 DevServerProcess::fingerprint(" pass word"));

        const QJsonObject get = seen[1].toObject();
        // The target keeps the %2F as it was sent; decoded, it would be a slash and look like
        // another level of the path.
        QCOMPARE(get["target"].toString(), "/v1/invoices/a%2Fb?page=1&limit=20");
        QCOMPARE(get["authorization"].toString(), DevServerProcess::fingerprint("Bearer " + m_token));
        QVERIFY(get["body"].isNull());
        QCOMPARE(seen[2].toObject()["body"].toObject(), QJsonObject());
        // A body that does not parse is recorded as null, with its size still noted: the text not
        // json has 8 bytes.
        QVERIFY(seen[3].toObject()["body"].isNull());
        QCOMPARE(seen[3].toObject()["body_size"].toInt(), 8);

        const QByteArray all = QJsonDocument(seen).toJson();
        QVERIFY(!all.contains("pass word"));
        QVERIFY(!all.contains(m_token.toUtf8()));
        QVERIFY(m_server.clearRequests());
        QCOMPARE(m_server.requests().size(), 0);
    }

    // The second argument of start leaves the admin interface off. Setting a fault then fails, and
    // the health address that answers 200 in badInput does not exist here.
    void adminNeedsOption() {
        DevServerProcess server;
        QVERIFY2(server.start({}, false), qPrintable(server.errorString()));
        QVERIFY(!server.setFault(QJsonObject{{"status", 500}}));
        QCOMPARE(Client(server.baseUrl()).call("GET", "/__admin/health").status, 404);
    }

    // The first client uses the default authorities, to which the server's own certificate is
    // unknown, so the handshake fails before any HTTP is exchanged and the status stays 0. The
    // second client is given exactly that certificate to accept.
    void tls() {
        DevServerProcess server;
        QVERIFY2(server.start({"--tls"}), qPrintable(server.errorString()));
        QVERIFY(server.baseUrl().startsWith("https://"));
        QCOMPARE(server.caCertificates().size(), 1);

        const Client untrusting(server.baseUrl());
        const Answer refused = untrusting.login("demo");
        QCOMPARE(refused.networkError, QNetworkReply::SslHandshakeFailedError);
        QCOMPARE(refused.status, 0);

        const Client trusting(server.baseUrl(), server.caCertificates(), true);
        // Would give 409 if the refused attempt had reached the sign-in and opened a session.
        QCOMPARE(trusting.login("demo").status, 200);
        QVERIFY(server.setFault(QJsonObject{{"status", 503}, {"times", 1}}));
        // Sent without a token, which would normally give 401: the fault answers first, and over
        // TLS as well.
        QCOMPARE(trusting.call("GET", "/v1/clients").status, 503);
    }
};

// The network calls need an application object for their event loops, but no window, so the
// variant without a user interface is enough.
QTEST_GUILESS_MAIN(DevServerContract)
#include "tst_devserver_contract.moc"
