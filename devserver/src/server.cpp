#include "server.h"

#include "records.h"
#include "seed.h"
#include "tls.h"
#include "transport.h"

#include <httplib.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <QUrl>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

namespace devserver {

namespace {

// A body between this size and kTransportLimit is still read in full, so dispatch() can journal it
// and answer 413 in its own words. Above 8 MiB the transport stops the request itself and the
// error handler in prepare() words the answer.
constexpr size_t kMaxBody = 1024 * 1024;         // larger bodies get 413
constexpr size_t kTransportLimit = 8 * kMaxBody; // beyond this the transport refuses before reading

Reply error(int status, const QString &code, const QString &message) {
    return Reply{status, QJsonObject{{"error", code}, {"message", message}}};
}

Reply rejected(const Rejection &r) {
    // The "field" member is added only when the rejection names one, so its absence tells the
    // client that no single member is at fault.
    Reply reply = error(r.status, r.error, r.message);
    if (!r.field.isEmpty()) {
        QJsonObject body = reply.body.toObject();
        body["field"] = r.field;
        reply.body = body;
    }
    return reply;
}

// A JSON number used as an identifier: whole and small enough to be exact.
std::optional<qint64> wholeId(const QJsonValue &value) {
    const double number = value.toDouble();
    if (!value.isDouble() || !(std::fabs(number) < 9.0e15) || number != std::trunc(number))
        return std::nullopt;
    return qint64(number);
}

QString nowIso() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// Control characters (a path may hold a decoded line break or terminal escape) are written
// as \xNN, so that one request is always one line and cannot forge another.
std::string escapedControls(const char *text) {
    std::string out;
    for (const char *p = text; *p; ++p) {
        // Without the cast, bytes above 0x7f would be negative where char is signed and would
        // count as control characters, breaking up UTF-8 text in the log.
        const auto c = static_cast<unsigned char>(*p);
        // The backslash is escaped as well, so the output stays unambiguous: a line break becomes
        // \x0a, while a path that literally holds the four characters \x0a becomes \x5cx0a.
        if (c < 0x20 || c == 0x7f || c == '\\') {
            char escaped[5];
            std::snprintf(escaped, sizeof(escaped), "\\x%02x", c);
            out += escaped;
        } else {
            out += char(c);
        }
    }
    return out;
}

void log(const char *format, auto... args) {
    const QByteArray stamp = QDateTime::currentDateTime().toString("HH:mm:ss.zzz").toLatin1();
    // The first snprintf() only measures and the second writes, with one byte added for the
    // terminator. A formatting error gives a negative size, which max() turns into an empty line.
    // Escaping works on the finished line, so it covers the arguments whatever their source.
    const int size = std::snprintf(nullptr, 0, format, args...);
    std::string line(size_t(std::max(size, 0)) + 1, '\0');
    std::snprintf(line.data(), line.size(), format, args...);
    const std::string safe = escapedControls(line.c_str());
    std::fprintf(stderr, "%s %s\n", stamp.constData(), safe.c_str());
}

// Supplies the code where only a status is known: for answers the transport makes itself and for
// injected failures without a body. Unlisted statuses fall into two groups, so 502 gives
// "server_error" and 418 gives "error".
QString defaultErrorCode(int status) {
    switch (status) {
    case 400:
        return "bad_request";
    case 401:
        return "unauthorized";
    case 404:
        return "not_found";
    case 405:
        return "method_not_allowed";
    case 403:
        return "forbidden";
    case 408:
        return "request_timeout";
    case 409:
        return "conflict";
    case 413:
        return "payload_too_large";
    case 415:
        return "unsupported_media_type";
    case 431:
        return "request_header_too_large";
    case 503:
        return "service_unavailable";
    default:
        return status >= 500 ? "server_error" : "error";
    }
}

void writeJson(httplib::Response &res, int status, const QJsonValue &body) {
    res.status = status;
    // A QJsonDocument holds only an array or an object at its top. Any other value passed here
    // would come out as {} because toObject() returns an empty object for it.
    const QByteArray text = body.isArray() ? QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact)
                                           : QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    res.set_content(text.toStdString(), "application/json; charset=utf-8");
}

// Marks an answer a fault made, which the transport's error handler leaves as it is.
const char *const kFaultHeader = "X-Devserver-Fault";
// The create's own key, made by the client before its first sending.
const char *const kIdempotencyKey = "Idempotency-Key";

bool isUsableKey(const QString &key) {
    // The accepted range 0x21 to 0x7e leaves out the blank as well as control and non-ASCII
    // characters. An empty key is not usable, so handle() must tell an absent header from an empty
    // one before it asks.
    if (key.isEmpty() || key.size() > 200)
        return false;
    for (const QChar c : key) {
        if (c.unicode() < 0x21 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

// A fault's answer made while it is sent: the body, then `padBytes` blanks, in pieces, maybe cut
// short (the connection is closed), maybe without a length (chunked).
void sendShaped(httplib::Response &res, const Fault &fault, const QByteArray &body) {
    struct Shape {
        std::string body;
        qint64 total;
        qint64 stopAt;
        size_t piece;
        std::chrono::milliseconds pause;
    };
    // With a body of 10 bytes, padBytes 5 and truncateAt 12, total is 15 and stopAt is 12: the
    // client gets the body and two blanks, then the connection closes. min() keeps a cut point
    // beyond the end from lengthening the answer.
    const qint64 total = body.size() + fault.padBytes;
    // httplib calls the content provider after the request handler has returned, when `fault` and
    // `body` may be gone. The shared Shape is owned by the lambdas and so lives as long as the
    // answer is being sent.
    auto shape = std::make_shared<Shape>(
        Shape{body.toStdString(), total, std::min(total, fault.truncateAt.value_or(total)),
              fault.pieceBytes > 0 ? size_t(fault.pieceBytes) : size_t(64 * 1024),
              std::chrono::milliseconds(fault.pieceDelayMs)});
    // Writes the next piece from `offset`; false ends the answer early (the connection closes).
    auto next = [shape](size_t offset, httplib::DataSink &sink) {
        if (qint64(offset) >= shape->stopAt)
            return false;
        // No pause comes before the first piece, so the answer starts at once and only the gaps
        // between pieces are stretched.
        if (offset > 0 && shape->pause.count() > 0)
            std::this_thread::sleep_for(shape->pause);
        // The last piece is shortened to end exactly at stopAt: with pieces of 4 bytes and stopAt
        // 10, the calls at offsets 0, 4 and 8 write 4, 4 and 2 bytes.
        const size_t n = size_t(std::min<qint64>(qint64(shape->piece), shape->stopAt - qint64(offset)));
        std::string piece;
        piece.reserve(n);
        for (size_t at = offset; at < offset + n; ++at)
            piece.push_back(at < shape->body.size() ? shape->body[at] : ' ');
        // A client that has gone away makes this false, which ends the answer in the same way as a
        // planned cut.
        return sink.is_writable() && sink.write(piece.data(), piece.size());
    };
    const std::string type = fault.contentType.toStdString();
    // With an announced length, Content-Length is the full total even when stopAt is smaller, so
    // the client can notice the missing bytes. httplib stops asking once the total is written, so
    // next() returns false only for a cut or a failed write.
    if (fault.announceLength) {
        res.set_content_provider(size_t(total), type, [next](size_t offset, size_t, httplib::DataSink &sink) {
            return next(offset, sink);
        });
    } else {
        res.set_chunked_content_provider(type, [next, shape](size_t offset, httplib::DataSink &sink) {
            // Without a length the end must be signalled by done(). This test has to come before
            // next(), which returns false at stopAt: an uncut answer has stopAt equal to total and
            // would otherwise look broken off. A cut answer never reaches done(), so its final
            // chunk is missing.
            if (qint64(offset) >= shape->total) {
                sink.done();
                return true;
            }
            return next(offset, sink);
        });
    }
}

// Splits "/v1/invoices/inv-1/send" into {"invoices", "inv-1", "send"}; nothing when not under /v1.
std::optional<QStringList> apiSegments(const std::string &path) {
    const QString p = QString::fromStdString(path);
    if (!p.startsWith("/v1/"))
        return std::nullopt;
    QStringList parts = p.mid(4).split('/');
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast(); // tolerate one trailing slash
    // "/v1/" alone leaves an empty list and "/v1/clients//" still holds an empty part after one is
    // removed; both are refused. Callers can therefore rely on at least one segment, none of them
    // empty.
    if (parts.isEmpty() || parts.contains(QString()))
        return std::nullopt;
    return parts;
}

// Browsers send Origin on cross-site requests; only pages served from this computer may call.
bool isLoopbackOrigin(const std::string &origin) {
    // An origin is only a scheme, a host and perhaps a port, so a value with a path, query,
    // fragment or user part is refused. The text "null", which browsers send for opaque origins,
    // has no scheme and fails as well.
    const QUrl url(QString::fromStdString(origin), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https") || !url.path().isEmpty() ||
        url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty())
        return false;
    const QString host = url.host().toLower();
    if (host == "localhost" || host.endsWith(".localhost"))
        return true;
    const QByteArray latin = host.toLatin1();
    in_addr v4{};
    in6_addr v6{};
    if (::inet_pton(AF_INET, latin.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    return ::inet_pton(AF_INET6, latin.constData(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

bool isJsonContentType(const std::string &value) {
    // Parameters and letter case are ignored: "Application/JSON; charset=utf-8" is reduced to
    // "application/json".
    const QString type = QString::fromStdString(value).section(';', 0, 0).trimmed().toLower();
    return type == "application/json";
}

// Refuses what a web page could send on a visitor's behalf: a request from another origin,
// or a body that is not declared JSON (a "simple" cross-site form or text/plain post).
std::optional<Reply> refuseForeignRequest(const httplib::Request &req) {
    // A request without Origin passes, since programs other than browsers usually send none.
    // Without a body no Content-Type is asked for, so a bare POST such as a logout needs no
    // header.
    if (req.has_header("Origin") && !isLoopbackOrigin(req.get_header_value("Origin")))
        return error(403, "forbidden_origin", "Requests from other sites are not accepted.");
    if (!req.body.empty() && !isJsonContentType(req.get_header_value("Content-Type")))
        return error(415, "unsupported_media_type", "The request body must be sent as application/json.");
    return std::nullopt;
}

struct Paging {
    int page = 1;
    int limit = 20;
};

std::optional<Paging> readPaging(const httplib::Request &req, QString &problem) {
    Paging paging;
    // Each entry pairs a parameter with the member it fills and its upper limit; a parameter not
    // given keeps the default. The lower bound of 1 matters to handle(), which divides by the
    // limit when it counts pages.
    for (const auto &[name, target, max] :
         {std::tuple{"page", &paging.page, 1000000}, std::tuple{"limit", &paging.limit, 100}}) {
        if (!req.has_param(name))
            continue;
        bool ok = false;
        // toInt() reports failure for "2.5", for an empty text and for a number too large for int,
        // so all of these end in the same message as a value out of range.
        const int value = QString::fromStdString(req.get_param_value(name)).toInt(&ok);
        if (!ok || value < 1 || value > max) {
            problem =
                QString("The query parameter '%1' must be a whole number from 1 to %2.").arg(name).arg(max);
            return std::nullopt;
        }
        *target = value;
    }
    return paging;
}

// The resources the client may read and write: URL name -> storage kind and record prefix.
struct Resource {
    const char *url;
    const char *kind;
    // Used in the sentence of the 404 answer when no record has the requested id.
    const char *singular;
    bool listable;
    bool creatable;
    // Opens both PUT and PATCH, which handle() treats alike.
    bool updatable;
    bool deletable;
};
// These flags shape only the paths under /v1 that handle() resolves. handleSync() keeps its own
// list of tables, named by `kind` (journal_entries, not journal-entries), and there a payment can
// be updated although its row here does not allow it.
constexpr Resource kResources[] = {
    {"clients", "clients", "client", true, false, false, false},
    {"items", "items", "item", true, false, false, false},
    {"invoices", "invoices", "invoice", true, true, true, true},
    {"payments", "payments", "payment", true, true, false, true},
    {"journal-entries", "journal_entries", "journal entry", true, true, true, true},
};

// The pointer leads into the constant table above, so it stays valid for the life of the program.
// A null result makes handle() answer 404.
const Resource *resourceFor(const QString &url) {
    for (const Resource &r : kResources)
        if (url == QLatin1String(r.url))
            return &r;
    return nullptr;
}

// A list answer whose records carry ids of page `page` of their own ("7" becomes "7-p3"; a
// number gains page × 1,000,000); page 1 stays as it is.
QJsonObject renumbered(QJsonObject body, int page) {
    if (page <= 1)
        return body;
    QJsonArray data = body.value("data").toArray();
    for (qsizetype i = 0; i < data.size(); ++i) {
        // Qt's JSON values are copies, so the changed record has to be put back into the array and
        // the array into the body. For page 3 a numeric id 7 becomes 3000007. Both id spellings
        // are tried and a record lacking one is left without it.
        QJsonObject record = data.at(i).toObject();
        for (const char *key : {"id", "ItmID"}) {
            const QJsonValue id = record.value(key);
            if (id.isString())
                record[key] = id.toString() + QString("-p%1").arg(page);
            else if (id.isDouble())
                record[key] = id.toDouble() + double(page) * 1000000.0;
        }
        data[i] = record;
    }
    body["data"] = data;
    return body;
}
} // namespace

// Only keeps the options. The steps that can fail are in prepare(), which can report them.
DevServer::DevServer(const Options &options)
    : m_options(options) {}

DevServer::~DevServer() = default;

// Must return true before run() is called, because m_auth, m_http and the bound port are made
// here. On failure `err` holds the reason, and the caller should not go on with a half-prepared
// server.
bool DevServer::prepare(std::string &err) {
    if (!m_store.open(m_options.dbPath, err))
        return false;
    const QString demoPassword = QString::fromStdString(m_options.demoPassword);
    if (m_store.createdNow()) {
        auto guard = m_store.lock();
        // Accounts and sample records go in as one transaction under the store's lock, and only
        // into a database that open() has just created, so existing data is not mixed with the
        // samples.
        m_store.begin();
        seedAccounts(m_store, demoPassword);
        seedRecords(m_store);
        m_store.commit();
        log("devserver: seeded a new database (%s)", m_options.dbPath.c_str());
    } else if (m_options.demoPasswordGiven) {
        // The built-in default password is not applied to an existing database. Only a password
        // given explicitly replaces the stored ones, so a plain restart keeps changes made through
        // change-password.
        resetSeedPasswords(m_store, demoPassword);
    }
    m_auth = std::make_unique<Auth>(m_store, m_options.sessionPolicy, m_options.tokenLifetime,
                                    m_options.refreshLifetime);

    if (m_options.tls) {
        std::string dir = m_options.tlsDir;
        if (dir.empty()) {
            if (m_options.dbPath == ":memory:") {
                // A new private folder (0700, unpredictable name) removed when the server ends.
                m_tlsFolder =
                    std::make_unique<QTemporaryDir>(QDir::temp().filePath("tallyvane-devserver-XXXXXX"));
                if (!m_tlsFolder->isValid()) {
                    err = "cannot create a private temporary folder for the TLS files";
                    return false;
                }
                dir = m_tlsFolder->path().toStdString();
            } else {
                dir = QFileInfo(QString::fromStdString(m_options.dbPath)).absolutePath().toStdString();
            }
        }
        CertificateFiles files;
        if (!ensureSelfSignedCertificate(dir, files, err))
            return false;
        log("devserver: TLS certificate %s", files.certificate.c_str());
        m_http = std::make_unique<GuardedTlsServer>(TransportLimits{}, files.certificate.c_str(),
                                                    files.key.c_str());
    } else {
        m_http = std::make_unique<GuardedServer>(TransportLimits{});
    }
    if (!m_http->is_valid()) {
        err = "cannot set up the HTTP server (certificate or key unusable?)";
        return false;
    }

    // Connections are served with the deadlines, header cap and bounded pool of transport.h.
    m_http->set_payload_max_length(kTransportLimit);
    // One handler serves each method on each path, so the choice between 404 and 405 is made by
    // handle() with the API's JSON shape and not by httplib's routing. OPTIONS is registered for
    // the same reason, though no route lists it as allowed.
    auto route = [this](const httplib::Request &req, httplib::Response &res) { dispatch(req, res); };
    const std::string any = "/.*";
    m_http->Get(any, route);
    m_http->Post(any, route);
    m_http->Put(any, route);
    m_http->Patch(any, route);
    m_http->Delete(any, route);
    m_http->Options(any, route);
    // Answers the transport produces itself (unreadable request, body over the transport
    // limit, unknown method) get the same JSON error shape.
    m_http->set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request &req,
                                                                      httplib::Response &res) {
        // An answer of the body's own, or a fault's (which may be empty or still to be made).
        if (!res.body.empty() || res.has_header(kFaultHeader))
            return httplib::Server::HandlerResponse::Unhandled;
        // A request cut short by the header cap or deadline reads as malformed to the transport.
        if (res.status == 400 && currentRequestFault() == RequestFault::HeadersTooLarge)
            res.status = 431;
        else if (res.status == 400 && currentRequestFault() == RequestFault::HeadersTooSlow)
            res.status = 408;
        // httplib runs this handler for any status of 400 or more, so error replies from
        // dispatch() come through here as well and are left alone because their body is already
        // set. What gets this far has no body yet and is given one by its status.
        const QString code = defaultErrorCode(res.status);
        writeJson(res, res.status,
                  error(res.status, code, "The request could not be handled (" + code + ").").body);
        log("%s %s -> %d %s", req.method.c_str(), req.path.c_str(), res.status, code.toUtf8().constData());
        return httplib::Server::HandlerResponse::Handled;
    }));
    m_http->set_exception_handler(
        [](const httplib::Request &req, httplib::Response &res, std::exception_ptr ep) {
            // This stays "unknown" when something other than a std::exception was thrown. The
            // exception's text goes only to the log; the client gets a fixed sentence.
            std::string what = "unknown";
            try {
                std::rethrow_exception(ep);
            } catch (const std::exception &e) {
                what = e.what();
            } catch (...) {
            }
            writeJson(res, 500, error(500, "server_error", "The server failed to handle the request.").body);
            log("%s %s -> 500 exception: %s", req.method.c_str(), req.path.c_str(), what.c_str());
        });

    if (m_options.port == 0) {
        // With port 0 the system picks a free port. m_port then differs from m_options.port, so
        // code that needs the real address has to use m_port, as run() does.
        m_port = m_http->bind_to_any_port("127.0.0.1");
        if (m_port <= 0) {
            err = "cannot bind to a free port on 127.0.0.1";
            return false;
        }
    } else {
        if (!m_http->bind_to_port("127.0.0.1", m_options.port)) {
            err = errno == EADDRINUSE ? "port " + std::to_string(m_options.port) +
                                            " on 127.0.0.1 is already in use (another server listens there)"
                                      : "cannot bind to 127.0.0.1:" + std::to_string(m_options.port) + ": " +
                                            std::strerror(errno);
            return false;
        }
        m_port = m_options.port;
    }
    // widenBacklog() belongs to the two guarded classes and not to httplib's server, hence the
    // casts. It comes after the bind, since that is what creates the listening socket.
    if (auto *plain = dynamic_cast<GuardedServer *>(m_http.get()))
        plain->widenBacklog();
    else if (auto *tls = dynamic_cast<GuardedTlsServer *>(m_http.get()))
        tls->widenBacklog();
    return true;
}

int DevServer::run() {
    std::printf("listening on %s://127.0.0.1:%d\n", m_options.tls ? "https" : "http", m_port);
    // stdout is usually fully buffered when it goes to a pipe, so without the flush a program
    // waiting for this line to learn the port would wait on. log() writes to stderr and does not
    // mix with it.
    std::fflush(stdout);
    log("devserver: admin endpoints %s, single-session policy %s, token lifetime %d s",
        m_options.admin ? "on" : "off",
        m_options.sessionPolicy == SessionPolicy::Refuse ? "refuse" : "replace", m_options.tokenLifetime);
    m_listening = true;
    if (m_stopRequested)
        return 0;
    // Blocks until the server is stopped or its loop fails, which give the exit codes 0 and 1.
    const bool ok = m_http->listen_after_bind();
    m_listening = false;
    return ok ? 0 : 1;
}

// To be called from another thread than the one in run(), which is blocked while it serves. It
// looks every 10 ms whether the loop has started before passing the stop on.
void DevServer::stop() {
    // The transport ignores a stop that comes before its loop runs, so wait for the loop.
    m_stopRequested = true;
    while (m_listening) {
        if (m_http->is_running()) {
            m_http->stop();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void DevServer::dispatch(const httplib::Request &req, httplib::Response &res) {
    const auto started = std::chrono::steady_clock::now();
    const std::string &path = req.path;
    // rfind() with position 0 is a starts-with test. "/__administrator" does not match, is treated
    // as an ordinary path and ends in a 404 from handle().
    const bool adminPath = path == "/__admin" || path.rfind("/__admin/", 0) == 0;

    std::optional<Fault> fault;
    // Admin requests are neither journaled nor given faults, so a test can still list and clear
    // faults while one that matches everything is active, and its own bookkeeping does not show up
    // among the client's requests.
    if (!adminPath) {
        // Recorded before any fault is applied, so a request that is then dropped or answered
        // falsely is still in the journal.
        if (m_options.admin)
            m_journal.record(req.method, req.target, path, req.get_header_value("Authorization"),
                             req.has_header("Authorization"), req.body,
                             req.get_header_value(kIdempotencyKey));
        fault = m_faults.take(req.method, path, req.params);
        if (fault) {
            // The delay applies first and combines with whatever else the fault does; a fault with
            // nothing but a delay goes on to the normal handling.
            if (fault->delayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));
            // Dropped before any handling, so a write sent here has not taken place.
            // commitThenDrop further down is the opposite case: the write is done and only its
            // answer is lost.
            if (fault->drop) {
                log("%s %s -> dropped (fault %d)", req.method.c_str(), path.c_str(), fault->id);
                dropCurrentConnection();
                res.status = 500;
                res.set_header("Connection", "close");
                return;
            }
            // A forged answer also skips the handling, so the store does not change. A body
            // without a status is sent as 200; a status without a body gets the usual JSON shape,
            // for example 503 with the code "service_unavailable".
            if (fault->status || fault->body) {
                res.status = fault->status.value_or(200);
                // The error handler would otherwise replace a forged error whose body is empty, or
                // one that is streamed and so has nothing in res.body yet.
                res.set_header(kFaultHeader, std::to_string(fault->id));
                const QByteArray body =
                    fault->body
                        ? *fault->body
                        : QJsonDocument(error(res.status, defaultErrorCode(res.status), "Injected failure.")
                                            .body.toObject())
                              .toJson(QJsonDocument::Compact);
                if (fault->streamed())
                    sendShaped(res, *fault, body);
                else
                    res.set_content(body.toStdString(), fault->contentType.toStdString());
                log("%s %s -> %d (fault %d)", req.method.c_str(), path.c_str(), res.status, fault->id);
                return;
            }
        }
    }

    // The first matching case decides. With the admin endpoints off their paths answer like
    // unknown ones, and the checks on origin, content type and size come before both the admin and
    // the ordinary handlers. A body of exactly 1,048,576 bytes still passes.
    Reply reply;
    if (adminPath && !m_options.admin) {
        reply = error(404, "not_found", "No such path.");
    } else if (std::optional<Reply> refused = refuseForeignRequest(req)) {
        reply = *refused;
    } else if (req.body.size() > kMaxBody) {
        reply = error(413, "payload_too_large", "The request body is larger than 1 MiB.");
    } else if (adminPath) {
        reply = handleAdmin(req, path);
    } else if (fault && fault->ignorePage) {
        // A back end that does not page: every page is the first.
        httplib::Request firstPage = req;
        // Only "page" is taken out of the copy; "limit" still counts. The meta member therefore
        // also says page 1, whatever the client asked for.
        firstPage.params.erase("page");
        reply = handle(firstPage, path);
    } else if (fault && fault->endlessPages) {
        // A back end whose pages never end: page N is page 1 under ids of its own.
        const int page =
            req.has_param("page") ? std::max(1, std::atoi(req.get_param_value("page").c_str())) : 1;
        httplib::Request firstPage = req;
        firstPage.params.erase("page");
        reply = handle(firstPage, path);
        // Only a successful answer is renumbered; an error such as a 401 passes unchanged. As
        // "page" was removed, handle() does not check it: text that atoi() cannot read counts as
        // page 1. The meta member remains that of page 1.
        if (reply.status == 200 && reply.body.isObject())
            reply.body = renumbered(reply.body.toObject(), page);
    } else {
        reply = handle(req, path);
    }

    // By now handle() has run and its changes are stored. A client that sends a create again with
    // the same Idempotency-Key gets the record made here and no second one.
    if (fault && fault->commitThenDrop) {
        log("%s %s -> %d, then dropped (fault %d)", req.method.c_str(), path.c_str(), reply.status,
            fault->id);
        dropCurrentConnection();
        res.status = 500;
        res.set_header("Connection", "close");
        return;
    }
    if (fault && fault->commitThenTruncate) {
        // The real answer, its whole length announced, cut short on the way out.
        Fault cut;
        // Only the cut point and the type are set, so the padding, piece and delay settings of the
        // original fault play no part in this answer.
        cut.truncateAt = fault->commitThenTruncate;
        cut.contentType = QStringLiteral("application/json; charset=utf-8");
        res.status = reply.status;
        sendShaped(res, cut,
                   reply.body.isArray()
                       ? QJsonDocument(reply.body.toArray()).toJson(QJsonDocument::Compact)
                       : QJsonDocument(reply.body.toObject()).toJson(QJsonDocument::Compact));
        log("%s %s -> %d, cut after %lld bytes (fault %d)", req.method.c_str(), path.c_str(), reply.status,
            static_cast<long long>(*fault->commitThenTruncate), fault->id);
        return;
    }
    // Set by handle() for a 405, where HTTP requires the header; other replies leave it empty.
    if (!reply.allow.isEmpty())
        res.set_header("Allow", reply.allow.toStdString());
    writeJson(res, reply.status, reply.body);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
            .count();
    if (reply.status >= 400) {
        const QByteArray code = reply.body.toObject().value("error").toString().toUtf8();
        log("%s %s -> %d %s (%lld ms)", req.method.c_str(), path.c_str(), reply.status, code.constData(),
            static_cast<long long>(ms));
    } else {
        log("%s %s -> %d (%lld ms)", req.method.c_str(), path.c_str(), reply.status,
            static_cast<long long>(ms));
    }
}

namespace {

// The body of a write request: an empty body counts as {}.
std::variant<QJsonObject, Reply> readBody(const httplib::Request &req) {
    // Lets a POST that carries nothing, such as a logout, through as an empty object. Routes that
    // need members find them missing and refuse on their own.
    if (QByteArray::fromStdString(req.body).trimmed().isEmpty())
        return QJsonObject();
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(req.body), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return error(400, "invalid_json",
                     "The request body is not valid JSON: " + parseError.errorString() + ".");
    if (!doc.isObject())
        return error(400, "invalid_json", "The request body must be a JSON object.");
    return doc.object();
}

std::optional<QString> optionalTextMember(const QJsonObject &o, const char *key, Reply &problem) {
    const QJsonValue v = o.value(key);
    // There are three outcomes: a missing or null member gives an empty text, a text gives itself,
    // and anything else gives nothing and fills `problem`. The caller must test for nothing before
    // it uses the value.
    if (v.isUndefined() || v.isNull())
        return QString();
    if (!v.isString()) {
        problem = error(400, "validation_error", QString("'%1' must be a text.").arg(key));
        return std::nullopt;
    }
    return v.toString();
}

} // namespace

// The order decides which error a client sees: an unknown path gives 404, then a wrong method 405,
// then an unreadable body 400, and only then a missing or bad access token its rejection.
Reply DevServer::handle(const httplib::Request &req, const std::string &path) {
    const std::optional<QStringList> segments = apiSegments(path);
    if (!segments)
        return error(404, "not_found", "No such path.");
    const QStringList &s = *segments;
    const QString &method = QString::fromStdString(req.method);
    const bool writeMethod = method == "POST" || method == "PUT" || method == "PATCH";

    // Resolve the route first so that unknown paths give 404 and known ones 405 before any
    // authentication is asked for.
    QString allow;
    const Resource *resource = nullptr;
    // Reading s[0] is allowed because apiSegments() never returns an empty list. The "auth" paths
    // are accepted with exactly two segments, which the later reads of s[1] depend on.
    if (s[0] == "auth") {
        if (s.size() == 2 &&
            (s[1] == "login" || s[1] == "refresh" || s[1] == "logout" || s[1] == "change-password"))
            allow = "POST";
    } else if (s[0] == "sync") {
        if (s.size() == 1)
            allow = "POST";
    } else if ((resource = resourceFor(s[0]))) {
        // `allow` doubles as the verdict: while it stays empty the path is unknown. For
        // /v1/payments/pay-5 it becomes "GET, DELETE", so a PUT there gets 405 with that list,
        // while /v1/payments/pay-5/send leaves it empty and gets 404.
        QStringList methods;
        if (s.size() == 1) {
            methods << "GET";
            if (resource->creatable)
                methods << "POST";
        } else if (s.size() == 2) {
            methods << "GET";
            if (resource->updatable)
                methods << "PUT"
                        << "PATCH";
            if (resource->deletable)
                methods << "DELETE";
        } else if (s.size() == 3 && s[0] == "invoices" && s[2] == "send") {
            methods << "POST";
        }
        allow = methods.join(", ");
    }
    if (allow.isEmpty())
        return error(404, "not_found", "No such path.");
    if (!allow.split(", ").contains(method)) {
        Reply r =
            error(405, "method_not_allowed", QString("%1 is not allowed here; use %2.").arg(method, allow));
        r.allow = allow;
        return r;
    }

    QJsonObject body;
    // A body sent with GET or DELETE is not parsed, so bad JSON there causes no error.
    if (writeMethod) {
        auto parsed = readBody(req);
        if (std::holds_alternative<Reply>(parsed))
            return std::get<Reply>(parsed);
        body = std::get<QJsonObject>(parsed);
    }

    if (s[0] == "auth" && s[1] == "login") {
        // An "email" that is null counts as absent and "username" is used; when both are given,
        // the email wins.
        const bool byEmail = body.contains("email") && !body.value("email").isNull();
        const QJsonValue identifier = body.value(byEmail ? "email" : "username");
        const QJsonValue password = body.value("password");
        if (!identifier.isString() || !password.isString())
            return error(400, "invalid_request",
                         "Sign-in needs 'username' or 'email' and 'password', all texts.");
        auto answer = m_auth->login(identifier.toString(), password.toString(),
                                    QString::fromStdString(req.remote_addr));
        if (auto *r = std::get_if<Rejection>(&answer))
            return rejected(*r);
        return Reply{200, std::get<QJsonObject>(answer)};
    }
    if (s[0] == "auth" && s[1] == "refresh") {
        const QJsonValue token = body.value("refresh_token");
        if (!token.isString() || token.toString().isEmpty())
            return error(400, "invalid_request", "'refresh_token' must be a non-empty text.");
        auto answer = m_auth->refresh(token.toString());
        if (auto *r = std::get_if<Rejection>(&answer))
            return rejected(*r);
        return Reply{200, std::get<QJsonObject>(answer)};
    }

    // Sign-in and refresh are dealt with above because a client needs them when it has no valid
    // access token. Everything below runs for a known caller, whose user id also keeps idempotency
    // keys and sync operations of different users apart.
    auto authenticated = m_auth->authenticate(req.get_header_value("Authorization"));
    if (auto *r = std::get_if<Rejection>(&authenticated))
        return rejected(*r);
    const Caller caller = std::get<Caller>(authenticated);

    if (s[0] == "auth" && s[1] == "logout") {
        m_auth->logout(caller);
        return Reply{200, QJsonObject{{"message", "Signed out."}}};
    }
    if (s[0] == "auth" && s[1] == "change-password") {
        const QJsonValue current = body.value("current_password");
        const QJsonValue next = body.value("new_password");
        if (!current.isString() || !next.isString())
            return error(400, "invalid_request", "'current_password' and 'new_password' must be texts.");
        std::optional<User> user = m_store.userById(caller.userId);
        if (!user)
            return error(401, "invalid_token", "The account no longer exists.");
        // A mistyped current password answers 400 and not 401, so the client can tell it from a
        // rejected access token.
        if (!checkUserPassword(*user, current.toString()))
            return error(400, "invalid_current_password", "The current password is not correct.");
        if (next.toString().size() < 8)
            return error(400, "weak_password", "The new password must be at least 8 characters long.");
        // Eight blanks would pass the length test above, so they are refused separately.
        if (next.toString().trimmed().isEmpty())
            return error(400, "weak_password", "The new password must not be only blanks.");
        // Puts the new salt, hash and iteration count into the local copy; only setPassword()
        // stores them. Other sessions are ended after that, and the caller's own session goes on.
        setUserPassword(*user, next.toString());
        m_store.setPassword(user->id, user->salt, user->hash, user->iterations);
        m_auth->endOtherSessions(caller);
        return Reply{200, QJsonObject{{"message", "Password changed."}}};
    }
    if (s[0] == "sync")
        return handleSync(caller, body);

    // Records.
    const QString kind = resource->kind;
    // From here on `resource` is set, because the auth and sync paths have returned.
    if (s.size() == 1 && method == "GET") {
        QString problem;
        const std::optional<Paging> paging = readPaging(req, problem);
        if (!paging)
            return error(400, "invalid_query", problem);
        const Store::Page page = m_store.list(kind, paging->page, paging->limit);
        // Rounds up: 32 records at a limit of 20 give (32 + 19) / 20 = 2 pages, and no records
        // give 0 pages.
        const int pages = (page.total + paging->limit - 1) / paging->limit;
        return Reply{200, QJsonObject{{"data", page.data},
                                      {"meta", QJsonObject{{"page", paging->page},
                                                           {"limit", paging->limit},
                                                           {"total", page.total},
                                                           {"total_pages", pages}}}}};
    }
    if (s.size() == 1 && method == "POST") {
        // Held until the return, so looking up the key, taking a number and storing happen as one
        // step. Otherwise two sendings of the same create could both find the key unused and make
        // two records.
        auto guard = m_store.lock();
        // A create sent again under its key (its answer was lost) answers what the first one
        // made, and makes nothing; so does a key the sync exchange already made a record under.
        const QString key = QString::fromStdString(req.get_header_value(kIdempotencyKey));
        // A header that is present but empty is refused, while a request with no header goes on
        // without this protection.
        if (req.has_header(kIdempotencyKey) && !isUsableKey(key))
            return error(400, "invalid_request",
                         "'Idempotency-Key' must be 1 to 200 printable ASCII characters.");
        if (!key.isEmpty()) {
            if (const std::optional<Store::KeyedCreate> first = m_store.keyedCreate(caller.userId, key)) {
                // The new body is not compared with the first one: the same key for the same kind
                // gets the first answer even if the content differs. Only a different kind of
                // record is a conflict.
                if (first->kind != kind)
                    return error(409, "idempotency_key_reused",
                                 "This 'Idempotency-Key' was used for another kind of record.");
                return Reply{201, first->answer};
            }
            // handleSync() stores a record under the id the client chose, and that id may be the
            // key sent here. Finding a record under it means the create already came in by that
            // way.
            if (const std::optional<QJsonObject> synced = m_store.record(kind, key))
                return Reply{201, *synced};
        }
        // One number serves both the id and the visible number: 1105 gives "inv-1105" and
        // "INV-<year>-1105".
        const qint64 number = m_store.nextNumber(kind, 1100);
        const QString year = QString::number(QDate::currentDate().year());
        Checked built;
        QString id;
        // Clients and items cannot get here, since their rows do not allow POST. The final branch
        // therefore means journal entries; a new creatable resource would need a branch of its
        // own.
        if (kind == "invoices") {
            id = QString("inv-%1").arg(number);
            built = buildInvoice({}, body, id, QString("INV-%1-%2").arg(year).arg(number));
        } else if (kind == "payments") {
            id = QString("pay-%1").arg(number);
            built = buildPayment(body, id, QString("PAY-%1-%2").arg(year).arg(number));
        } else {
            id = QString("je-%1").arg(number);
            built = buildJournalEntry({}, body, id, QString("JE-%1").arg(number));
        }
        if (auto *r = std::get_if<Rejection>(&built))
            return rejected(*r);
        const QJsonObject record = std::get<QJsonObject>(built);
        // The record and its key are kept in one step: a kill between them cannot leave a record
        // the key does not name.
        m_store.begin();
        const std::optional<QJsonObject> stored =
            m_store.putRecord(kind, id, record, orderKeyForDate(record.value("date").toString()));
        // The key keeps the same record the client is about to receive, so a repeated sending is
        // answered with it.
        if (!key.isEmpty())
            m_store.keepKeyedCreate(caller.userId, key,
                                    Store::KeyedCreate{kind, id, stored.value_or(record)});
        m_store.commit();
        return Reply{201, stored.value_or(record)};
    }

    const QString id = s[1];
    // Held from reading the record to writing it, so a change merged into `existing` cannot
    // overwrite one that another request stored in between.
    auto guard = m_store.lock();
    std::optional<QJsonObject> existing = m_store.record(kind, id);
    if (!existing)
        return error(404, "not_found", QString("No %1 with the id '%2'.").arg(resource->singular, id));

    if (s.size() == 3) { // POST /invoices/{id}/send
        Reply problem;
        // The phone is looked at only when the email is in order, so `problem` describes the first
        // fault found. Both members are checked for their type only; neither goes into the
        // invoice.
        const std::optional<QString> email = optionalTextMember(body, "email", problem);
        const std::optional<QString> phone =
            email ? optionalTextMember(body, "phone", problem) : std::nullopt;
        if (!email || !phone)
            return problem;
        QJsonObject invoice = *existing;
        if (invoice.value("status").toString() == "cancelled")
            return error(409, "invoice_cancelled", "A cancelled invoice cannot be sent.");
        // Only a draft changes its status. An invoice that is already paid, for example, keeps its
        // status, is stored again and answers 200.
        if (invoice.value("status").toString() == "draft")
            invoice["status"] = "sent";
        const std::optional<QJsonObject> stored =
            m_store.putRecord(kind, id, invoice, orderKeyForDate(invoice.value("date").toString()));
        return Reply{200, stored.value_or(invoice)};
    }
    if (method == "GET")
        return Reply{200, *existing};
    if (method == "DELETE") {
        // The store remembers the deletion, so a sync create for this id that arrives later is
        // acknowledged without bringing the record back.
        m_store.removeRecord(kind, id);
        return Reply{200, QJsonObject{{"id", id}, {"deleted", true}}};
    }
    // PUT / PATCH: the members given replace the stored ones.
    Checked built = kind == "invoices"
                        ? buildInvoice(*existing, body, id, existing->value("invoice_number").toString())
                        : buildJournalEntry(*existing, body, id, existing->value("entry_number").toString());
    // A rejected change returns before anything is written, so the stored record stays as it was.
    // Invoices and journal entries are the only updatable kinds, and their stored number is passed
    // back to the builder.
    if (auto *r = std::get_if<Rejection>(&built))
        return rejected(*r);
    const QJsonObject record = std::get<QJsonObject>(built);
    const std::optional<QJsonObject> stored =
        m_store.putRecord(kind, id, record, orderKeyForDate(record.value("date").toString()));
    return Reply{200, stored.value_or(record)};
}

} // namespace devserver

namespace devserver {

// Applies a client's queued changes in the order sent, each accepted or refused by itself: one
// refusal does not undo the others, and the answer is 200 either way. `last_sync` is only checked
// for its form and does not select any records.
Reply DevServer::handleSync(const Caller &caller, const QJsonObject &body) {
    const QJsonValue lastSync = body.value("last_sync");
    if (!lastSync.isUndefined() && !lastSync.isNull() &&
        (!lastSync.isString() || !isIsoDateTime(lastSync.toString())))
        return error(400, "validation_error", "'last_sync' must be an ISO-8601 date-time text.");
    const QJsonValue operations = body.value("operations");
    if (!operations.isUndefined() && !operations.isNull() && !operations.isArray())
        return error(400, "validation_error", "'operations' must be a list.");

    QJsonArray synced;
    QJsonArray refused;
    auto refuse = [&](const QJsonValue &id, const QString &code, const QString &message) {
        refused.append(QJsonObject{{"id", id}, {"error", code}, {"message", message}});
    };

    auto guard = m_store.lock();
    m_store.begin();
    // toArray() gives an empty list when "operations" is missing or null, so such a request
    // succeeds with nothing synced and nothing refused.
    for (const QJsonValue &value : operations.toArray()) {
        const QJsonObject op = value.toObject();
        const QJsonValue rawId = op.value("id");
        bool numeric = false;
        const std::optional<qint64> numberId = wholeId(rawId);
        const qint64 opId =
            rawId.isDouble() ? numberId.value_or(0) : rawId.toString().trimmed().toLongLong(&numeric);
        // `numeric` is set only when the id came as text, so the test depends on the type
        // received. The text " 42 " and the number 42 both become the key "42" and count as the
        // same operation; 1.5 and "abc" are refused.
        if (!value.isObject() || (rawId.isDouble() ? !numberId : !numeric)) {
            refuse(rawId, "invalid_operation", "Each operation needs a numeric 'id'.");
            continue;
        }
        const QString key = QString::number(opId);
        // Covers an exchange whose answer was lost: the client sends the same operations again,
        // and those already applied must not run twice.
        if (m_store.syncOperationApplied(caller.userId, key)) {
            synced.append(opId); // already applied: acknowledged again, nothing changes
            continue;
        }
        const QString table = op.value("table").toString();
        const QString operation = op.value("operation").toString();
        const QJsonValue recordValue = op.value("record_id");
        // A numeric id becomes its text, 1001 giving "1001". A number that is not whole gives an
        // empty text and is refused a few lines below.
        const QString recordId =
            recordValue.isDouble()
                ? (wholeId(recordValue) ? QString::number(*wholeId(recordValue)) : QString())
                : recordValue.toString();
        if (table != "invoices" && table != "payments" && table != "journal_entries") {
            refuse(opId, "invalid_operation", "Unknown table '" + table + "'.");
            continue;
        }
        if (recordId.isEmpty()) {
            refuse(opId, "invalid_operation", "The operation has no 'record_id'.");
            continue;
        }
        // What the sync exchange promises (devserver/README.md, "Sync"): a create of a record
        // held or deleted here is already applied; an update applies only over the version it
        // was made from; a delete leaves a tombstone.
        const std::optional<QJsonObject> held = m_store.record(table, recordId);
        const bool deleted = !held && m_store.wasDeleted(table, recordId);
        // A create whose key (its own "idempotency_key", else its record id) already made a record
        // through POST is that record: acknowledged, nothing changes.
        const QString createKey =
            op.value("idempotency_key").isString() ? op.value("idempotency_key").toString() : recordId;
        const bool madeByKey =
            operation == "create" && m_store.keyedCreate(caller.userId, createKey).has_value();
        // Removing a record that is not there is acknowledged too, so a repeated delete does no
        // harm. No version is compared for a delete.
        if (operation == "delete") {
            m_store.removeRecord(table, recordId);
        } else if (operation == "create" && (held || deleted || madeByKey)) {
            // Acknowledged as applied; nothing is overwritten and nothing comes back.
        } else if (operation == "create" || operation == "update") {
            if (!op.value("data").isObject()) {
                refuse(opId, "invalid_operation", "The operation's 'data' must be a JSON object.");
                continue;
            }
            const QJsonObject data = op.value("data").toObject();
            if (operation == "update") {
                const QJsonValue base = data.value("version");
                if (!held) {
                    refuse(opId, "conflict",
                           deleted ? "The record was deleted since this change was made."
                                   : "There is no such record to update.");
                    continue;
                }
                // With version 3 held, an update made from 2 is refused and one made from 3 goes
                // on. toInteger(-1) turns a fraction such as 3.5 into -1 instead of rounding it to
                // a version that might match.
                if (!base.isDouble() || base.toInteger(-1) != held->value("version").toInteger()) {
                    refuse(opId, "conflict",
                           "The record was changed since the state this update was made from "
                           "(its 'version' is not the one held).");
                    continue;
                }
            }
            const QJsonObject existing = held.value_or(QJsonObject());
            // A number is drawn only for a new record. For an update the stored one wins, since
            // toString() uses its argument only when the member is not a text.
            const qint64 number = existing.isEmpty() ? m_store.nextNumber(table, 1100) : 0;
            const QString year = QString::number(QDate::currentDate().year());
            // Unlike a POST, a record made here keeps the id the client gave it, so references the
            // client already holds stay valid.
            Checked built;
            if (table == "invoices")
                built = buildInvoice(
                    existing, data, recordId,
                    existing.value("invoice_number").toString(QString("INV-%1-%2").arg(year).arg(number)));
            else if (table == "payments") {
                // buildPayment() takes no existing record, so the merge that the other two
                // builders do themselves is done here, with the members sent replacing those held.
                QJsonObject mergedPayment = existing;
                for (auto it = data.begin(); it != data.end(); ++it)
                    mergedPayment.insert(it.key(), it.value());
                built = buildPayment(
                    mergedPayment, recordId,
                    existing.value("payment_number").toString(QString("PAY-%1-%2").arg(year).arg(number)));
            } else
                built =
                    buildJournalEntry(existing, data, recordId,
                                      existing.value("entry_number").toString(QString("JE-%1").arg(number)));
            if (auto *r = std::get_if<Rejection>(&built)) {
                refuse(opId, r->error, r->message);
                continue;
            }
            const QJsonObject record = std::get<QJsonObject>(built);
            m_store.putRecord(table, recordId, record, orderKeyForDate(record.value("date").toString()));
        } else {
            refuse(opId, "invalid_operation", "Unknown operation '" + operation + "'.");
            continue;
        }
        // Reached only by operations that were applied or acknowledged. The refused ones left the
        // loop early and stay unmarked, so they can be sent again under the same id and are then
        // judged afresh.
        m_store.markSyncOperation(caller.userId, key);
        synced.append(opId);
    }
    // The accepted changes and their marks are stored together before the answer goes out, so the
    // client is not told of an operation that is not yet kept.
    m_store.commit();
    return Reply{200, QJsonObject{{"synced_ids", synced},
                                  {"rejected", refused},
                                  {"synced_all", refused.isEmpty()},
                                  {"last_sync", nowIso()}}};
}

// Reached only when the admin endpoints are on and the general refusals in dispatch() have passed.
// Paths are compared exactly, so the trailing slash that apiSegments() tolerates gives a 404 here.
Reply DevServer::handleAdmin(const httplib::Request &req, const std::string &path) {
    const std::string &method = req.method;
    QJsonObject body;
    if (method == "POST") {
        auto parsed = readBody(req);
        if (std::holds_alternative<Reply>(parsed))
            return std::get<Reply>(parsed);
        body = std::get<QJsonObject>(parsed);
    }
    if (path == "/__admin/health" && method == "GET") {
        return Reply{200, QJsonObject{{"status", "ok"},
                                      {"tls", m_options.tls},
                                      {"token_lifetime", m_auth->tokenLifetime()},
                                      {"faults", m_faults.list()}}};
    }
    if (path == "/__admin/faults") {
        if (method == "GET")
            return Reply{200, QJsonObject{{"data", m_faults.list()}}};
        if (method == "DELETE")
            return Reply{200, QJsonObject{{"cleared", m_faults.clear()}}};
        if (method == "POST") {
            QString problem;
            std::optional<Fault> fault = Faults::parse(body, problem);
            if (!fault)
                return error(400, "validation_error", problem);
            // The id given by add() is the one that the log lines and the X-Devserver-Fault header
            // show, so a test can match an answer to the fault behind it.
            fault->id = m_faults.add(*fault);
            return Reply{201, fault->toJson()};
        }
        return error(405, "method_not_allowed", "Use GET, POST or DELETE.");
    }
    if (path == "/__admin/requests") {
        if (method == "GET")
            return Reply{200, QJsonObject{{"data", m_journal.list()}}};
        if (method == "DELETE")
            return Reply{200, QJsonObject{{"cleared", m_journal.clear()}}};
        return error(405, "method_not_allowed", "Use GET or DELETE.");
    }
    if (path == "/__admin/token-lifetime" && method == "POST") {
        const QJsonValue seconds = body.value("seconds");
        if (!seconds.isDouble() || seconds.toDouble() < 0 ||
            seconds.toDouble() != double(int(seconds.toDouble())))
            return error(400, "validation_error", "'seconds' must be a whole number of 0 or more.");
        m_auth->setTokenLifetime(int(seconds.toDouble()));
        return Reply{200, QJsonObject{{"token_lifetime", int(seconds.toDouble())}}};
    }
    if (path == "/__admin/revoke" && method == "POST") {
        const QJsonValue username = body.value("username");
        if (!username.isString())
            return error(400, "validation_error", "'username' must be a text.");
        return Reply{200, QJsonObject{{"revoked", m_auth->revokeUser(username.toString())}}};
    }
    // Also the answer for a known admin path used with another method, apart from the faults and
    // requests paths, which answer 405 themselves.
    return error(404, "not_found", "No such admin path.");
}

} // namespace devserver
