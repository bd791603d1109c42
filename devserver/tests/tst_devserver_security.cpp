// The development back end against hostile peers, over real loopback sockets: idle and slow
// connections, oversized headers, records its client could not read back, cross-site
// requests, its TLS files, sessions and logs.
#include "devserver_process.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

// A plain loopback connection written and read by hand, so a test can send exactly the bytes
// (or the silence) it wants.
class RawConnection {
public:
    // `from`: the loopback address to connect from (network order; 0: the system's choice).
    explicit RawConnection(int port, in_addr_t from = 0) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (from != 0) {
            sockaddr_in source{};
            source.sin_family = AF_INET;
            source.sin_addr.s_addr = from;
            if (::bind(m_fd, reinterpret_cast<sockaddr *>(&source), sizeof(source)) != 0) {
                ::close(m_fd);
                m_fd = -1;
                return;
            }
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~RawConnection() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;

    bool connected() const { return m_fd >= 0; }
    // Loops because the kernel may accept only part of a large buffer. Returns false as soon as
    // the peer no longer takes data, possibly with part of the bytes already sent.
    bool send(const QByteArray &bytes) {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            // MSG_NOSIGNAL turns writing to a closed connection into an ordinary error; otherwise
            // SIGPIPE would end the whole test program.
            const ssize_t n =
                ::send(m_fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += n;
        }
        return true;
    }
    // Reads until the peer closes, `enough` says the answer is complete, or `waitMs` passes.
    QByteArray receive(int waitMs, const std::function<bool(const QByteArray &)> &enough = {}) {
        QByteArray answer;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < waitMs) {
            // Polling first keeps a silent peer from blocking recv() forever. A timeout leaves the
            // loop without setting m_closed, which is how closedByPeer() tells a quiet connection
            // from a closed one.
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, int(waitMs - timer.elapsed())) <= 0)
                break;
            char buffer[16384];
            const ssize_t n = ::recv(m_fd, buffer, sizeof(buffer), 0);
            // Zero is an orderly close and a negative result an error such as a reset; both count
            // as closed by the peer.
            if (n <= 0) {
                m_closed = true;
                break;
            }
            answer.append(buffer, n);
            // The check sees everything read so far, not just the last chunk, because headers and
            // body may arrive split at any point.
            if (enough && enough(answer))
                break;
        }
        return answer;
    }
    // True once the peer has closed the connection (waiting at most `waitMs`).
    bool closedByPeer(int waitMs) {
        // No completeness check is passed, so bytes the server sends before closing, such as an
        // error answer, are read and dropped while the wait goes on.
        receive(waitMs);
        return m_closed;
    }

private:
    // -1 means there is no connection.
    int m_fd = -1;
    // Set by receive() alone and never cleared again.
    bool m_closed = false;
};

// A status of 0 means no usable answer arrived: no connection, a timeout or cut-off headers.
// Comparing it with any real status then fails the test without a separate check. A body that is
// not a JSON object leaves json empty.
struct RawAnswer {
    int status = 0;
    QByteArray headers;
    QJsonObject json;
};

// Whether `raw` holds a whole answer: headers and as many body bytes as Content-Length says.
bool completeAnswer(const QByteArray &raw) {
    const qsizetype end = raw.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    // Header names are case-insensitive, and the multi-line option lets ^ match at the start of
    // each header line rather than only at the status line.
    static const QRegularExpression length(QStringLiteral("(?im)^content-length:\\s*(\\d+)"));
    const auto match = length.match(QString::fromLatin1(raw.left(end)));
    // The blank line takes 4 bytes: with it at offset 80 and 100 bytes read, 16 body bytes are
    // there. An answer without Content-Length counts as complete at the blank line.
    return !match.hasMatch() || raw.size() - end - 4 >= match.captured(1).toLongLong();
}

RawAnswer parseAnswer(const QByteArray &raw) {
    RawAnswer a;
    const qsizetype end = raw.indexOf("\r\n\r\n");
    // An answer that is cut short or is not HTTP/1.1 is returned with its defaults, hence status
    // 0.
    if (!raw.startsWith("HTTP/1.1 ") || end < 0)
        return a;
    // "HTTP/1.1 " is 9 bytes long, so the three digits at offset 9 are the status: "HTTP/1.1 401
    // ..." gives 401.
    a.status = raw.mid(9, 3).toInt();
    a.headers = raw.left(end);
    a.json = QJsonDocument::fromJson(raw.mid(end + 4)).object();
    return a;
}

// One request on its own connection; `headers` are extra header lines ("Name: value").
RawAnswer rawCall(int port, const QByteArray &method, const QByteArray &path, const QByteArray &body,
                  const QList<QByteArray> &headers, int waitMs = 10000, in_addr_t from = 0) {
    RawConnection connection(port, from);
    if (!connection.connected())
        return {};
    QByteArray request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    for (const QByteArray &header : headers)
        request += header + "\r\n";
    if (!body.isEmpty() || method == "POST")
        request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    request += "\r\n" + body;
    connection.send(request);
    return parseAnswer(connection.receive(waitMs, completeAnswer));
}

// A whole header line without its line end; rawCall() appends "\r\n" to each one.
const QByteArray kJson = "Content-Type: application/json";

// A valid invoice whose figures agree: 2 x 50 = 100, 15 % tax on that is 15, and the total is 115
// without a discount. Tests spoil one member at a time, so a refusal can be put down to that
// member.
QJsonObject invoiceBody() {
    return QJsonObject{
        {"customer_name", "Gulf Star Trading"},
        {"date", "2026-03-01T10:00:00.000Z"},
        {"due_date", "2026-03-31T10:00:00.000Z"},
        {"items", QJsonArray{QJsonObject{
                      {"description", "Service"}, {"quantity", 2}, {"unit_price", 50.0}, {"total", 100.0}}}},
        {"subtotal", 100.0},
        {"tax_rate", 15.0},
        {"tax_amount", 15.0},
        {"discount", 0.0},
        {"total", 115.0},
        {"status", "draft"}};
}

// A valid payment, the starting point for rows that replace its date or amount.
QJsonObject paymentBody() {
    return QJsonObject{{"type", "received"},
                       {"amount", 100.0},
                       {"date", "2026-03-01T10:00:00.000Z"},
                       {"payment_method", "cash"},
                       {"status", "completed"}};
}

// A balanced entry, 100 on the debit side and 100 on the credit side, so that only the member a
// row replaces gives a reason to refuse it.
QJsonObject journalBody() {
    return QJsonObject{
        {"description", "Cash sale"},
        {"date", "2026-03-01T00:00:00.000"},
        {"lines",
         QJsonArray{
             QJsonObject{
                 {"account_code", "Cash"}, {"account_name", "Cash"}, {"debit", 100.0}, {"credit", 0.0}},
             QJsonObject{
                 {"account_code", "Sales"}, {"account_name", "Sales"}, {"debit", 0.0}, {"credit", 100.0}}}}};
}

// Sets (or with an undefined value removes) the member at a path such as "items[0].quantity".
void setMember(QJsonObject &object, const QString &path, const QJsonValue &value) {
    // "items[0].quantity" is split into "items", "0" and "quantity". Anything that does not match,
    // such as "date", is taken as a plain top-level key. One level of nesting is all this handles.
    static const QRegularExpression element(QStringLiteral("^(\\w+)\\[(\\d+)\\]\\.(\\w+)$"));
    const auto match = element.match(path);
    if (!match.hasMatch()) {
        if (value.isUndefined())
            object.remove(path);
        else
            object[path] = value;
        return;
    }
    // QJsonObject and QJsonArray hand out copies here, so the changed line has to be put back into
    // the list and the list back into the object; without these last two steps the caller's object
    // would stay as it was. The index must already exist in the list.
    QJsonArray list = object[match.captured(1)].toArray();
    QJsonObject inner = list[match.captured(2).toInt()].toObject();
    if (value.isUndefined())
        inner.remove(match.captured(3));
    else
        inner[match.captured(3)] = value;
    list[match.captured(2).toInt()] = inner;
    object[match.captured(1)] = list;
}

QJsonObject loginBody(const QString &user, const QString &password) {
    return QJsonObject{{"username", user}, {"password", password}};
}

QByteArray compact(const QJsonObject &object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

class DevServerSecurity : public QObject {
    Q_OBJECT

    DevServerProcess m_server; // shared by the tests that leave no session behind
    // Bearer token of the "demo" session opened in initTestCase(). Tests on the shared server need
    // it to stay valid, which is why foreignRequests() signs in and out as "demo2" instead.
    QString m_token;

    // Calls the shared server with a JSON content type. Being private but not a slot, it is not
    // run by Qt Test as a test of its own.
    RawAnswer call(const QByteArray &method, const QByteArray &path, const QJsonObject &body = {},
                   const QString &token = {}) {
        QList<QByteArray> headers{kJson};
        if (!token.isEmpty())
            headers << "Authorization: Bearer " + token.toUtf8();
        // The body is dropped for GET. For other methods an omitted body is sent as "{}", so a
        // logout still carries valid JSON that matches its content type.
        return rawCall(m_server.port(), method, path, method == "GET" ? QByteArray() : compact(body),
                       headers);
    }

private slots:
    // Qt Test runs this before every other test function, and a failure here skips them all, so
    // they can count on a running server and a valid m_token.
    void initTestCase() {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        const RawAnswer login = call("POST", "/v1/auth/login", loginBody("demo", "demo1234"));
        QCOMPARE(login.status, 200);
        m_token = login.json["access_token"].toString();
    }

    // Many silent and many slow connections do not keep an honest request waiting, and the
    // slow ones are closed once their headers are overdue.
    void idleAndSlowConnections() {
        // A server of its own, so the 400 connections opened below cannot slow down or disturb
        // tests on the shared one.
        DevServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        std::vector<std::unique_ptr<RawConnection>> idle;
        std::vector<std::unique_ptr<RawConnection>> slow;
        // Each round opens one connection that sends nothing at all and one that starts a request,
        // giving 200 of each kind, all held open while the honest request is made.
        for (int i = 0; i < 200; ++i) {
            idle.push_back(std::make_unique<RawConnection>(server.port()));
            QVERIFY(idle.back()->connected());
            slow.push_back(std::make_unique<RawConnection>(server.port()));
            QVERIFY(slow.back()->connected());
            // The last header has no line end and no blank line follows, so the server cannot
            // consider these headers complete.
            QVERIFY(slow.back()->send("GET /v1/clients HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: "));
        }
        // One more byte on each slow connection shows activity but still does not finish the
        // headers.
        for (auto &connection : slow)
            QVERIFY(connection->send("a"));

        QElapsedTimer timer;
        timer.start();
        // Without a token the expected answer is 401. That suffices here: it shows the request was
        // read and answered, with no sign-in time mixed into the measurement.
        const RawAnswer answer = rawCall(server.port(), "GET", "/v1/clients", {}, {kJson}, 10000);
        const qint64 elapsed = timer.elapsed();
        QCOMPARE(answer.status, 401);
        // A server held up by them would answer only once their 5 s deadlines ran out; half of
        // that leaves room for a loaded or instrumented run.
        QVERIFY2(elapsed < 2500, qPrintable(QString("answered after %1 ms").arg(elapsed)));

        // Overdue headers and silent connections are closed by the server (deadlines of a few
        // seconds; the bound here is generous).
        QVERIFY(slow.front()->closedByPeer(15000));
        // One connection of each kind stands for its group. The time spent waiting for the slow
        // one has counted towards this one's deadline as well.
        QVERIFY(idle.front()->closedByPeer(15000));
        QCOMPARE(rawCall(server.port(), "GET", "/v1/clients", {}, {kJson}).status, 401);
    }

    // Each row gives the bytes added to the request line, the number of filler headers and the
    // size of each value. 401 means the headers were accepted and only the token was missing; 431
    // means they were refused for their size.
    void headerCap_data() {
        QTest::addColumn<QByteArray>("requestLineTail");
        QTest::addColumn<int>("headerLines");
        QTest::addColumn<int>("lineBytes");
        QTest::addColumn<int>("status");
        QTest::newRow("ordinary headers") << QByteArray() << 10 << 100 << 401;
        // 60 lines of 1014 or 1015 bytes, name and line end included, come to 60,890 bytes of
        // filler. Raising the count or the size here, or lowering the server's limit, can tip this
        // row over.
        QTest::newRow("just under the cap") << QByteArray() << 60 << 1000 << 401;
        // No single line is large; about 305 KB in total has to trigger the refusal, so the limit
        // must cover the sum of the headers.
        QTest::newRow("many header lines") << QByteArray() << 300 << 1000 << 431;
        QTest::newRow("one huge header") << QByteArray() << 1 << 400 * 1024 << 431;
        // No filler headers at all: the 200 KB sit in the query string, so the request line has to
        // be limited too.
        QTest::newRow("huge request line") << QByteArray(200 * 1024, 'a') << 0 << 0 << 431;
    }
    void headerCap() {
        QFETCH(QByteArray, requestLineTail);
        QFETCH(int, headerLines);
        QFETCH(int, lineBytes);
        QFETCH(int, status);
        RawConnection connection(m_server.port());
        QVERIFY(connection.connected());
        QByteArray request = "GET /v1/clients?x=" + requestLineTail + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        for (int i = 0; i < headerLines; ++i)
            request += "X-Filler-" + QByteArray::number(i) + ": " + QByteArray(lineBytes, 'b') + "\r\n";
        request += "Connection: close\r\n\r\n";
        connection.send(request); // may be cut short once the server has answered
        // The answer is read even if sending stopped early, since the server may answer 431 before
        // it has taken the whole request.
        const RawAnswer answer = parseAnswer(connection.receive(10000, completeAnswer));
        QCOMPARE(answer.status, status);
        if (status == 431)
            QCOMPARE(answer.json["error"].toString(), QString("request_header_too_large"));
        QCOMPARE(call("GET", "/v1/clients", {}, m_token).status, 200); // still serving
    }

    void unreadableRecords_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("field");
        const QJsonValue absent = QJsonValue(QJsonValue::Undefined);
        const QJsonObject invoice = invoiceBody();
        QJsonObject noLineTotal = invoice;
        setMember(noLineTotal, "items[0].total", absent);
        QJsonObject noTotals = noLineTotal;
        for (const char *key : {"subtotal", "tax_amount", "total"})
            noTotals.remove(key);
        QJsonObject noDue = invoice;
        noDue.remove("due_date");

        QTest::newRow("quantity of three billion")
            << QByteArray("/v1/invoices") << invoice << "items[0].quantity" << QJsonValue(3e9) << 400
            << "items[0].quantity";
        QTest::newRow("quantity 1e300") << QByteArray("/v1/invoices") << invoice << "items[0].quantity"
                                        << QJsonValue(1e300) << 400 << "items[0].quantity";
        QTest::newRow("quantity with a fraction")
            << QByteArray("/v1/invoices") << invoice << "items[0].quantity" << QJsonValue(0.5) << 400
            << "items[0].quantity";
        QTest::newRow("line total overflowing")
            << QByteArray("/v1/invoices") << noLineTotal << "items[0].unit_price" << QJsonValue(1.7e308)
            << 400 << "items[0].total";
        QTest::newRow("tax amount overflowing") << QByteArray("/v1/invoices") << noTotals << "tax_rate"
                                                << QJsonValue(1e308) << 400 << "tax_amount";
        QTest::newRow("hour 25") << QByteArray("/v1/invoices") << invoice << "date"
                                 << QJsonValue("2026-03-01T25:00:00Z") << 400 << "date";
        QTest::newRow("24:30") << QByteArray("/v1/invoices") << invoice << "date"
                               << QJsonValue("2026-03-01T24:30:00Z") << 400 << "date";
        QTest::newRow("offset +25:00") << QByteArray("/v1/invoices") << invoice << "due_date"
                                       << QJsonValue("2026-03-31T10:00:00+25:00") << 400 << "due_date";
        QTest::newRow("year 10000") << QByteArray("/v1/invoices") << invoice << "date"
                                    << QJsonValue("10000-01-01T00:00:00Z") << 400 << "date";
        QTest::newRow("due date derived past 9999")
            << QByteArray("/v1/invoices") << noDue << "date" << QJsonValue("9999-12-20T00:00:00Z") << 400
            << "due_date";
        QTest::newRow("30 February") << QByteArray("/v1/payments") << paymentBody() << "date"
                                     << QJsonValue("2026-02-30") << 400 << "date";
        QTest::newRow("amount as text") << QByteArray("/v1/payments") << paymentBody() << "amount"
                                        << QJsonValue("100") << 400 << "amount";
        QTest::newRow("journal line debit as text")
            << QByteArray("/v1/journal-entries") << journalBody() << "lines[0].debit" << QJsonValue("100")
            << 400 << "lines[0].debit";
        QTest::newRow("journal date with hour 25")
            << QByteArray("/v1/journal-entries") << journalBody() << "date" << QJsonValue("2026-03-01T25:00")
            << 400 << "date";
        // What the client reads is still accepted.
        QTest::newRow("whole quantity")
            << QByteArray("/v1/invoices") << invoice << "items[0].quantity" << QJsonValue(3.0) << 201 << "";
        QTest::newRow("offset +03:00") << QByteArray("/v1/invoices") << invoice << "date"
                                       << QJsonValue("2026-03-01T10:00:00+03:00") << 201 << "";
        QTest::newRow("end of day 24:00") << QByteArray("/v1/invoices") << invoice << "date"
                                          << QJsonValue("2026-03-01T24:00:00Z") << 201 << "";
        QTest::newRow("date alone") << QByteArray("/v1/payments") << paymentBody() << "date"
                                    << QJsonValue("2026-02-28") << 201 << "";
    }
    void unreadableRecords() {
        QFETCH(QByteArray, path);
        QFETCH(QJsonObject, body);
        QFETCH(QString, member);
        QFETCH(QJsonValue, value);
        QFETCH(int, status);
        QFETCH(QString, field);
        setMember(body, member, value);
        const RawAnswer created = call("POST", path, body, m_token);
        QCOMPARE(created.status, status);
        if (status != 201) {
            QCOMPARE(created.json["error"].toString(), QString("validation_error"));
            QCOMPARE(created.json["field"].toString(), field);
            QVERIFY2(created.json["message"].toString().contains("'" + field.section('.', -1) + "'"),
                     qPrintable(created.json["message"].toString()));
        }
        // The same rules hold for changes and for queued operations.
        if (path == "/v1/invoices" && status != 201 && field == member) {
            const RawAnswer good = call("POST", path, invoiceBody(), m_token);
            QCOMPARE(good.status, 201);
            const QByteArray id = good.json["id"].toString().toUtf8();
            QCOMPARE(call("PUT", path + "/" + id, body, m_token).status, 400);
            QJsonObject change = body; // made from the version held, so only its members are judged
            change["version"] = good.json["version"];
            const QJsonObject sync{{"operations", QJsonArray{QJsonObject{{"id", 41},
                                                                         {"operation", "update"},
                                                                         {"table", "invoices"},
                                                                         {"record_id", QString::fromUtf8(id)},
                                                                         {"data", change}}}}};
            const RawAnswer synced = call("POST", "/v1/sync", sync, m_token);
            QCOMPARE(synced.status, 200);
            QCOMPARE(synced.json["synced_ids"].toArray().size(), 0);
            QCOMPARE(synced.json["rejected"][0]["error"].toString(), QString("validation_error"));
            QCOMPARE(call("GET", path + "/" + id, {}, m_token).json["items"].toArray(),
                     good.json["items"].toArray());
        }
        // Every list stays readable.
        const RawAnswer list = call("GET", path + "?limit=100", {}, m_token);
        QCOMPARE(list.status, 200);
    }

    // 415 stands for a body not declared as JSON, 403 for an Origin that is not a loopback
    // address. The origin rows send a proper JSON type, so only the origin can be the reason for
    // their result.
    void foreignRequests_data() {
        QTest::addColumn<QList<QByteArray>>("headers");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        // A browser lets a page send text/plain or a form to another site without asking that site
        // first, whereas application/json needs its consent. Insisting on JSON therefore keeps
        // such plain cross-site posts out.
        QTest::newRow("text/plain") << QList<QByteArray>{"Content-Type: text/plain"} << 415
                                    << "unsupported_media_type";
        QTest::newRow("no content type") << QList<QByteArray>{} << 415 << "unsupported_media_type";
        QTest::newRow("form") << QList<QByteArray>{"Content-Type: application/x-www-form-urlencoded"} << 415
                              << "unsupported_media_type";
        // Begins with "application/json", so comparing only the start of the value would wrongly
        // accept it.
        QTest::newRow("JSON look-alike")
            << QList<QByteArray>{"Content-Type: application/jsonp"} << 415 << "unsupported_media_type";
        QTest::newRow("JSON with charset")
            << QList<QByteArray>{"Content-Type: application/json; charset=utf-8"} << 200 << "";
        // Media types are case-insensitive, so this has to be accepted.
        QTest::newRow("JSON in capitals") << QList<QByteArray>{"Content-Type: Application/JSON"} << 200 << "";
        QTest::newRow("another site")
            << QList<QByteArray>{kJson, "Origin: https://example.com"} << 403 << "forbidden_origin";
        // Browsers send "null" for pages without an origin of their own, such as sandboxed frames;
        // it must not be treated like a missing header.
        QTest::newRow("null origin") << QList<QByteArray>{kJson, "Origin: null"} << 403 << "forbidden_origin";
        QTest::newRow("loopback look-alike")
            << QList<QByteArray>{kJson, "Origin: http://127.0.0.1.example.com"} << 403 << "forbidden_origin";
        QTest::newRow("localhost look-alike")
            << QList<QByteArray>{kJson, "Origin: http://localhost.example.com:8080"} << 403
            << "forbidden_origin";
        // This row and the next two show that any port is fine, and https as well as http, as long
        // as the host is loopback.
        QTest::newRow("127.0.0.1") << QList<QByteArray>{kJson, "Origin: http://127.0.0.1:8080"} << 200 << "";
        QTest::newRow("localhost") << QList<QByteArray>{kJson, "Origin: http://localhost:3000"} << 200 << "";
        QTest::newRow("IPv6 loopback") << QList<QByteArray>{kJson, "Origin: https://[::1]:5173"} << 200 << "";
    }
    void foreignRequests() {
        QFETCH(QList<QByteArray>, headers);
        QFETCH(int, status);
        QFETCH(QString, error);
        const QByteArray credentials = compact(loginBody("demo2", "demo1234"));
        // Uses rawCall() because call() would add its own JSON content type and hide the header
        // under test.
        const RawAnswer login = rawCall(m_server.port(), "POST", "/v1/auth/login", credentials, headers);
        QCOMPARE(login.status, status);
        if (status != 200) {
            QCOMPARE(login.json["error"].toString(), error);
        } else {
            const QString token = login.json["access_token"].toString();
            // Ends the session again, so the sign-in below starts from the same state whether the
            // row was accepted or refused.
            QCOMPARE(call("POST", "/v1/auth/logout", {}, token).status, 200);
        }
        // A refused request took no session: the account signs in normally and out again.
        const RawAnswer normal = call("POST", "/v1/auth/login", loginBody("demo2", "demo1234"));
        QCOMPARE(normal.status, 200);
        // Leaves no "demo2" session behind for the next row or for other tests on the shared
        // server.
        QCOMPARE(call("POST", "/v1/auth/logout", {}, normal.json["access_token"].toString()).status, 200);
    }

    // The content type rule concerns requests with a body; a GET that has none must work with just
    // its token.
    void bodilessCallsNeedNoContentType() {
        const RawAnswer list =
            rawCall(m_server.port(), "GET", "/v1/items", {}, {"Authorization: Bearer " + m_token.toUtf8()});
        QCOMPARE(list.status, 200);
    }

    // Without --tls-dir a server in memory keeps its certificate and key in a new private
    // folder of its own, removed when it stops.
    void privateTlsFolder() {
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        QStringList folders;
        for (int run = 0; run < 2; ++run) {
            // Started directly and not through DevServerProcess, because the test sets the
            // environment and needs the process id and the raw log output.
            QProcess process;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            // Qt and other programs take their temporary folder from TMPDIR, so whatever the
            // server creates there lands inside this test's own folder and can be checked.
            environment.insert("TMPDIR", temp.path());
            process.setProcessEnvironment(environment);
            // The path of the server program comes from the environment. Port 0 lets the system
            // pick a free one.
            process.start(qEnvironmentVariable("TALLYVANE_DEVSERVER"), {"--port", "0", "--tls"});
            QVERIFY(process.waitForStarted(5000));
            QByteArray out;
            QElapsedTimer timer;
            timer.start();
            // Output can arrive in pieces, so it is collected until the first full line. The loop
            // also ends after 10 s or when the process exits, and the check below then reports
            // what was printed.
            while (!out.contains('\n') && timer.elapsed() < 10000 && process.state() == QProcess::Running) {
                process.waitForReadyRead(200);
                out += process.readAllStandardOutput();
            }
            QVERIFY2(out.startsWith("listening on https://"), out.constData());
            // Read once, without waiting: the certificate line must have been logged before the
            // "listening" line was printed.
            const QString log = QString::fromUtf8(process.readAllStandardError());
            static const QRegularExpression certificateLine(QStringLiteral("TLS certificate (\\S+)"));
            const auto match = certificateLine.match(log);
            QVERIFY2(match.hasMatch(), qPrintable(log));
            const QFileInfo certificate(match.captured(1));
            const QString folder = certificate.absolutePath();
            QVERIFY(folder.startsWith(temp.path() + "/"));
            // A name that ends in the process id could be predicted and created beforehand by
            // another local user.
            QVERIFY(!folder.endsWith(QString::number(process.processId())));
            struct stat st {};
            // lstat() does not follow links, so together with S_ISDIR this shows a real directory
            // and not a link to one.
            QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &st), 0);
            QVERIFY(S_ISDIR(st.st_mode));
            // The mask drops the file type bits and leaves the permissions: 0700 lets only the
            // owner in, and the key below must be 0600.
            QCOMPARE(st.st_mode & 0777, 0700u);
            QCOMPARE(::lstat(QFile::encodeName(folder + "/devserver-key.pem").constData(), &st), 0);
            QCOMPARE(st.st_mode & 0777, 0600u);
            folders << folder;

            // A polite stop request, which gives the server the chance to remove its folder; a
            // kill would not.
            process.terminate();
            QVERIFY(process.waitForFinished(10000));
            QVERIFY2(!QFileInfo::exists(folder), qPrintable(folder + " is left behind"));
        }
        // The first folder was already gone when the second run began, so the names differ by
        // choice and not because the old one was still taken.
        QVERIFY(folders[0] != folders[1]);
    }

    // Each row names one thing wrong with the folder given to --tls-dir; the server must refuse to
    // start in every case.
    void plantedTlsFiles_data() {
        QTest::addColumn<QString>("planted");
        QTest::newRow("key is a symlink") << "key-symlink";
        QTest::newRow("certificate is a symlink") << "certificate-symlink";
        QTest::newRow("key readable by others") << "open-key";
        QTest::newRow("folder is a symlink") << "folder-symlink";
        QTest::newRow("folder writable by others") << "open-folder";
    }
    void plantedTlsFiles() {
        QFETCH(QString, planted);
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        // The link rows for key and certificate point at this file. If the server wrote through a
        // link, its content would change, which the end of the test would notice.
        const QString victim = temp.filePath("victim.txt");
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep me");
        file.close();
        QString folder = temp.filePath("tls");
        QVERIFY(QDir().mkdir(folder));
        // Sets the mode explicitly so the folder is private whatever the umask, leaving the row's
        // planted fault as the only reason to refuse.
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (planted == "key-symlink") {
            QVERIFY(QFile::link(victim, folder + "/devserver-key.pem"));
        } else if (planted == "certificate-symlink") {
            QVERIFY(QFile::link(victim, folder + "/devserver-cert.pem"));
        } else if (planted == "open-key") {
            // Both files are put in place here, so what stands out about the key is its mode.
            QFile key(folder + "/devserver-key.pem");
            QVERIFY(key.open(QIODevice::WriteOnly));
            key.close();
            QVERIFY(QFile::copy(victim, folder + "/devserver-cert.pem"));
            // Done with chmod() because the umask may have created the file with narrower
            // permissions than the row needs.
            QVERIFY(::chmod(QFile::encodeName(key.fileName()).constData(), 0644) == 0);
        } else if (planted == "folder-symlink") {
            // The target is a proper private folder; only the path handed to the server is a link.
            const QString link = temp.filePath("tls-link");
            QVERIFY(QFile::link(folder, link));
            folder = link;
        } else if (planted == "open-folder") {
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
        }
        DevServerProcess server;
        // Starting must fail outright: a server that only warned and carried on would not pass.
        QVERIFY(!server.start({"--tls", "--tls-dir", folder}));
        QFile check(victim);
        QVERIFY(check.open(QIODevice::ReadOnly));
        QCOMPARE(check.readAll(), QByteArray("keep me"));
    }

    // Needs its own server because it changes the password of "demo", which other tests use to
    // sign in.
    void passwordChange() {
        DevServerProcess server;
        QVERIFY2(server.start({"--single-session-policy", "replace"}), qPrintable(server.errorString()));
        auto login = [&](const QString &password) {
            return rawCall(server.port(), "POST", "/v1/auth/login", compact(loginBody("demo", password)),
                           {kJson});
        };
        // Always sends "demo1234" as the current password, so it can succeed only once.
        auto change = [&](const QString &token, const QString &next) {
            return rawCall(server.port(), "POST", "/v1/auth/change-password",
                           compact(QJsonObject{{"current_password", "demo1234"}, {"new_password", next}}),
                           {kJson, "Authorization: Bearer " + token.toUtf8()});
        };
        const RawAnswer older = login("demo1234");
        const RawAnswer current = login("demo1234");
        QCOMPARE(current.status, 200);
        const QString token = current.json["access_token"].toString();
        // One value is 12 spaces, the other 4 tabs and 4 spaces. The password accepted below is
        // also 12 characters long, so for the first value length cannot be the reason for the
        // refusal: it is blank.
        for (const QString &blank : {QString(12, ' '), QString("\t\t\t\t    ")}) {
            const RawAnswer refused = change(token, blank);
            QCOMPARE(refused.status, 400);
            QCOMPARE(refused.json["error"].toString(), QString("weak_password"));
        }
        // Also shows that the refused attempts changed nothing, since the old password is still
        // accepted as the current one.
        QCOMPARE(change(token, "a new secret").status, 200);
        // The session that changed it goes on; every other one has ended.
        QCOMPARE(rawCall(server.port(), "GET", "/v1/items", {}, {"Authorization: Bearer " + token.toUtf8()})
                     .status,
                 200);
        const RawAnswer stale =
            rawCall(server.port(), "POST", "/v1/auth/refresh",
                    compact(QJsonObject{{"refresh_token", older.json["refresh_token"]}}), {kJson});
        QCOMPARE(stale.status, 401);
        // The old password no longer opens a session.
        QCOMPARE(login("demo1234").status, 401);
    }

    // Failed sign-ins lock the account for a while, and an unknown name is answered exactly
    // like a known one.
    void signInThrottle_data() {
        QTest::addColumn<QString>("identifier");
        QTest::newRow("known account") << "demo2";
        QTest::newRow("same account by e-mail") << "DEMO2@tallyvane.test";
        QTest::newRow("unknown name") << "nobody";
    }
    void signInThrottle() {
        QFETCH(QString, identifier);
        DevServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        auto login = [&](const QString &who, const QString &password, in_addr_t from = 0) {
            return rawCall(server.port(), "POST", "/v1/auth/login", compact(loginBody(who, password)),
                           {kJson}, 10000, from);
        };
        // A success in between starts the count again.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(login("demo", "wrong-" + QString::number(i)).status, 401);
        const RawAnswer success = login("demo", "demo1234");
        QCOMPARE(success.status, 200);
        QCOMPARE(login("demo", "wrong-again").status, 401);

        QList<int> statuses;
        for (int i = 0; i < 6; ++i)
            statuses << login(identifier, "wrong-" + QString::number(i)).status;
        QCOMPARE(statuses, (QList<int>{401, 401, 401, 401, 401, 429}));
        const RawAnswer locked = login(identifier, "demo1234");
        QCOMPARE(locked.status, 429);
        QCOMPARE(locked.json["error"].toString(), QString("too_many_attempts"));
        // Other accounts are not affected.
        QCOMPARE(login("demo", "wrong-once-more").status, 401);
        // Nor is the same account from another address: failing on purpose cannot shut it for
        // everybody. The held-back address stays held back.
        const in_addr_t elsewhere = htonl(0x7f000002); // 127.0.0.2
        QCOMPARE(login(identifier, "wrong-elsewhere", elsewhere).status, 401);
        const int fromElsewhere = login(identifier, "demo1234", elsewhere).status;
        if (identifier == "nobody")
            QCOMPARE(fromElsewhere, 401);
        else
            QVERIFY2(fromElsewhere == 200 || fromElsewhere == 409,
                     qPrintable(QString::number(fromElsewhere)));
        QCOMPARE(login(identifier, "demo1234").status, 429);
    }

    void logLinesEscaped() {
        DevServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        // Decoded, %0A is a line break and %1B[2J the terminal sequence that clears the screen.
        // Written out as it is, the path would start a second log line that looks like a
        // successful sign-in.
        const QByteArray forged = "/v1/nothing%0A12:00:00.000%20POST%20/v1/auth/login%20-%3E%20200%1B[2J";
        QCOMPARE(rawCall(server.port(), "GET", forged, {}, {kJson}).status, 404);
        QCOMPARE(rawCall(server.port(), "GET", "/v1/clients", {}, {kJson}).status, 401); // a line after it
        QByteArray log;
        // The log arrives with some delay, so this repeats until the later request shows up; the
        // line for the forged path is then looked for in the same text.
        QTRY_VERIFY_WITH_TIMEOUT((log = server.log()).contains("GET /v1/clients -> 401"), 10000);
        // The path is logged decoded, but its line break appears as the four characters \x0a, so
        // one request stays on one line.
        QVERIFY2(log.contains("\\x0a12:00:00.000 POST"), log.constData());
        for (const QByteArray &line : log.split('\n')) {
            QVERIFY2(!line.startsWith("12:00:00.000 POST"), log.constData());
            QVERIFY(!line.contains('\x1b'));
        }
    }

    void journalMasksSecrets() {
        // Empties the server's record of requests, so that the call below is the only entry.
        QVERIFY(m_server.clearRequests());
        // Mixed-case names, a nested object and a number check that masking ignores case, goes
        // into nested objects and is not limited to text. "plain" must stay readable.
        const QJsonObject body{
            {"operations", QJsonArray()},
            {"PassWord", "first secret"},
            {"Refresh_TOKEN", "second secret"},
            {"nested", QJsonObject{{"Client_Secret", "third secret"}, {"AUTHORIZATION", "fourth secret"}}},
            {"api_token", 12345678},
            {"plain", "visible"}};
        QCOMPARE(call("POST", "/v1/sync", body, m_token).status, 200);
        const QJsonArray seen = m_server.requests();
        QCOMPARE(seen.size(), 1);
        const QJsonObject stored = seen[0]["body"].toObject();
        // The expected text comes from the helper's fingerprint() of the same secret, so equal
        // secrets have to give equal fingerprints.
        QCOMPARE(stored["PassWord"].toString(), DevServerProcess::fingerprint("first secret"));
        QCOMPARE(stored["Refresh_TOKEN"].toString(), DevServerProcess::fingerprint("second secret"));
        QCOMPARE(stored["nested"]["Client_Secret"].toString(), DevServerProcess::fingerprint("third secret"));
        QCOMPARE(stored["plain"].toString(), QString("visible"));
        // Searches the entire record and not just the known members. The nested authorization
        // value and the numeric token are checked only here.
        const QByteArray all = QJsonDocument(seen).toJson();
        for (const QByteArray secret :
             {"first secret", "second secret", "third secret", "fourth secret", "12345678"})
            QVERIFY2(!all.contains(secret), all.constData());
        // Salted: not the plain hash of the value.
        QVERIFY(!all.contains(QCryptographicHash::hash("first secret", QCryptographicHash::Sha256).toHex()));
    }

    // Secrets in the query are fingerprinted in the target as well (of their decoded text); the
    // other parameters stay as sent.
    void journalMasksQuerySecrets() {
        QVERIFY(m_server.clearRequests());
        const QByteArray target = "/v1/items?page=1&pass=q%20one&PWD=q+two&access_token=q-three&"
                                  "user_password=q-four&limit=20";
        QCOMPARE(call("GET", target, {}, m_token).status, 200);
        const QJsonArray seen = m_server.requests();
        QCOMPARE(seen.size(), 1);
        const QString stored = seen[0]["target"].toString();
        QCOMPARE(stored,
                 QString("/v1/items?page=1&pass=%1&PWD=%2&access_token=%3&user_password=%4&limit=20")
                     .arg(DevServerProcess::fingerprint("q one"), DevServerProcess::fingerprint("q two"),
                          DevServerProcess::fingerprint("q-three"), DevServerProcess::fingerprint("q-four")));
        QCOMPARE(seen[0]["path"].toString(), QString("/v1/items"));
    }

    // A second server on a port one already listens on refuses to start instead of sharing the
    // requests with it at random, and says why; the first goes on answering.
    void takenPortRefused_data() {
        QTest::addColumn<QStringList>("extra");
        QTest::newRow("http") << QStringList();
        QTest::newRow("tls") << QStringList{"--tls"};
    }
    void takenPortRefused() {
        QFETCH(QStringList, extra);
        QTemporaryDir dir;
        QProcess second;
        second.setWorkingDirectory(dir.path());
        second.start(qEnvironmentVariable("TALLYVANE_DEVSERVER"),
                     QStringList{"--port", QString::number(m_server.port())} + extra);
        QVERIFY(second.waitForStarted(10000));
        if (!second.waitForFinished(10000)) {
            second.kill();
            second.waitForFinished();
            QFAIL("the second server listens on the taken port");
        }
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 1);
        QVERIFY(!second.readAllStandardOutput().contains("listening on"));
        const QByteArray said = second.readAllStandardError();
        QVERIFY2(
            said.contains("port " + QByteArray::number(m_server.port()) + " on 127.0.0.1 is already in use"),
            said.constData());
        QCOMPARE(call("GET", "/v1/items", {}, m_token).status, 200);
    }

    // Checks the files while the server is running, because SQLite normally removes its side files
    // when the last connection closes.
    void databaseFilePrivate() {
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const QString path = temp.filePath("devserver.db");
        DevServerProcess server;
        QVERIFY2(server.start({"--db", path}), qPrintable(server.errorString()));
        QCOMPARE(
            rawCall(server.port(), "POST", "/v1/auth/login", compact(loginBody("demo", "demo1234")), {kJson})
                .status,
            200);
        int checked = 0;
        // SQLite in write-ahead mode keeps recent changes in "-wal" and shared state in "-shm"
        // next to the database, so both need the same protection as the main file.
        for (const char *suffix : {"", "-wal", "-shm"}) {
            struct stat st {};
            // A side file that does not exist is skipped; the count after the loop keeps the test
            // from passing with too few files checked.
            if (::lstat(QFile::encodeName(path + suffix).constData(), &st) != 0)
                continue;
            QCOMPARE(st.st_mode & 0777, 0600u);
            ++checked;
        }
        QVERIFY(checked >= 2); // the database and its write-ahead log
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc file has to be included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(DevServerSecurity)
#include "tst_devserver_security.moc"
