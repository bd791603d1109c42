#include "api_service.h"

#include "core/utils/number_text.h"

#include "core/errors/error_text.h"
#include "core/errors/session_taken_exception.h"
#include "core/localization/app_localizations.h"
#include "core/logging/log_categories.h"
#include "core/security/jwt_helper.h"
#include "core/utils/iso8601.h"
#include "core/utils/json_text.h"

#include <QCborArray>
#include <QCoroSignal>
#include <QHash>
#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <cmath>
#include <cstring>

// Fires once when a refresh ends; requests that arrived during the refresh wait for it.
class RefreshCompleter : public QObject {
    Q_OBJECT
public:
    bool done = false;
    std::exception_ptr failure; // how the refresh ended, for callers that must know
    void fire() {
        done = true;
        emit fired();
    }
signals:
    void fired();
};

// Watches one reply: the connect and receive limits run on our own timers (never Qt's
// transfer time-out), and the end is reported from the event loop, never from inside
// abort(), so the awaiting coroutine resumes on a clean stack.
class ReplyWatch : public QObject {
    Q_OBJECT
public:
    ReplyWatch(QNetworkReply *reply, std::chrono::milliseconds connectLimit,
               std::chrono::milliseconds receiveLimit, std::chrono::milliseconds deadline, qint64 maxBytes)
        : m_reply(reply)
        , m_maxBytes(maxBytes) {
        m_connectTimer.setSingleShot(true);
        m_receiveTimer.setSingleShot(true);
        m_receiveTimer.setInterval(receiveLimit);
        m_deadlineTimer.setSingleShot(true);
        connect(&m_connectTimer, &QTimer::timeout, this,
                [this] { expire(TransportErrorKind::connectionTimeout); });
        connect(&m_receiveTimer, &QTimer::timeout, this,
                [this] { expire(TransportErrorKind::receiveTimeout); });
        connect(&m_deadlineTimer, &QTimer::timeout, this, [this] {
            pastDeadline = !expired;
            expire(TransportErrorKind::receiveTimeout);
        });
        // The answer is taken in pieces as it arrives (Qt holds at most one piece), so an
        // oversize answer is abandoned at the limit instead of filling memory.
        reply->setReadBufferSize(ApiService::kReadPieceBytes);
        connect(reply, &QIODevice::readyRead, this, &ReplyWatch::take);
        connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
            const QVariant length =
                m_reply ? m_reply->header(QNetworkRequest::ContentLengthHeader) : QVariant();
            if (length.isValid() && length.toLongLong() > m_maxBytes)
                expire(TransportErrorKind::answerTooLarge);
        });
        // Once the request is out, the answer has the receive limit; every piece of it that
        // arrives starts that limit again. Sending a body has no limit.
        connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 bytes, qint64) {
            if (bytes > 0)
                m_connectTimer.stop();
        });
        connect(reply, &QNetworkReply::requestSent, this, [this] {
            sent = true;
            m_connectTimer.stop();
            m_receiveTimer.start();
        });
        connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyWatch::answerArriving);
        connect(reply, &QNetworkReply::downloadProgress, this, &ReplyWatch::answerArriving);
        connect(reply, &QNetworkReply::finished, this, &ReplyWatch::end, Qt::QueuedConnection);
        connect(reply, &QObject::destroyed, this, &ReplyWatch::end, Qt::QueuedConnection);
        m_connectTimer.start(connectLimit);
        m_deadlineTimer.start(deadline);
    }

    std::optional<TransportErrorKind> expired;
    bool pastDeadline = false; // the receive time-out came from the whole request's deadline
    bool ended = false;
    // The request went out. Qt reports the body read before it is written, and progress at the
    // end of a reply that failed to connect: neither counts.
    bool sent = false;
    QByteArray body;

    // Reads what has arrived; past the limit the reply is aborted.
    void take() {
        while (m_reply && !expired && m_reply->bytesAvailable() > 0) {
            const QByteArray piece = m_reply->read(ApiService::kReadPieceBytes);
            if (piece.isEmpty())
                break;
            if (body.size() + piece.size() > m_maxBytes) {
                body.clear();
                body.squeeze();
                expire(TransportErrorKind::answerTooLarge);
                return;
            }
            body.append(piece);
        }
    }

signals:
    void done();

private:
    void answerArriving() {
        m_connectTimer.stop();
        if (!expired)
            m_receiveTimer.start();
    }
    void expire(TransportErrorKind kind) {
        // A limit that runs out once the reply has finished changes nothing, except the size:
        // an answer past it is refused however it arrived (its rest must never be read as the
        // whole answer).
        if (expired || !m_reply || (m_reply->isFinished() && kind != TransportErrorKind::answerTooLarge))
            return;
        expired = kind;
        m_connectTimer.stop();
        m_receiveTimer.stop();
        m_deadlineTimer.stop();
        if (!m_reply->isFinished())
            m_reply->abort();
    }
    void end() {
        if (ended)
            return;
        ended = true;
        m_connectTimer.stop();
        m_receiveTimer.stop();
        m_deadlineTimer.stop();
        if (!expired)
            take(); // what arrived with the end
        emit done();
    }

    QPointer<QNetworkReply> m_reply;
    const qint64 m_maxBytes;
    QTimer m_connectTimer;
    QTimer m_receiveTimer;
    QTimer m_deadlineTimer;
};

namespace {

// A request body that can be read once. Qt's HTTP stack sends a request again by itself when
// its connection closes before any answer (the back end may have applied it meanwhile); it
// rewinds the body first, and a body that cannot be rewound makes the reply fail instead
// (ContentReSendError).
class OneShotBody : public QIODevice {
public:
    explicit OneShotBody(QByteArray data)
        : m_data(std::move(data)) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_data.size() - m_pos + QIODevice::bytesAvailable(); }
    // Rewinding before anything was read changes nothing; after, it is refused.
    bool reset() override { return m_pos == 0; }

protected:
    qint64 readData(char *data, qint64 maxSize) override {
        const qint64 count = std::min<qint64>(maxSize, m_data.size() - m_pos);
        if (count <= 0)
            return -1;
        std::memcpy(data, m_data.constData() + m_pos, size_t(count));
        m_pos += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_pos = 0;
};

// Requests that must never reach the back end twice.
bool isNonIdempotent(const QByteArray &method) {
    return method == "POST" || method == "PATCH";
}

void configure(QNetworkAccessManager *manager) {
    // Redirects are answers like any other (a 3xx fails the call): a token must never follow
    // a redirect to another origin.
    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    manager->setAutoDeleteReplies(false);
}

const QByteArray kAuthorization = QByteArrayLiteral("Authorization");
// Longer "expires_in" values are not taken as lifetimes (QDateTime's range ends near there).
constexpr qint64 kMaxLifetimeSeconds = qint64(100) * 366 * 86400 * 1000;

QString kindName(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("Null");
    case QJsonValue::Bool:
        return QStringLiteral("Bool");
    case QJsonValue::Double:
        return QStringLiteral("Number");
    case QJsonValue::String:
        return QStringLiteral("String");
    case QJsonValue::Array:
        return QStringLiteral("List");
    case QJsonValue::Object:
        return QStringLiteral("Map");
    }
    return QStringLiteral("Null");
}

// Each identifier becomes exactly one path segment: "/" "?" "#" and "%" are encoded, and
// segments that a server would resolve ("", ".", "..") are refused.
QString pathOf(const QStringList &segments) {
    QString path;
    for (const QString &segment : segments) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            throw AppException(QStringLiteral("Invalid identifier \"%1\"").arg(segment));
        path += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(segment));
    }
    return path;
}

TransportRequest makeRequest(QByteArray method, QString path, std::optional<QJsonValue> body = std::nullopt,
                             QList<QPair<QString, QString>> query = {}) {
    TransportRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.body = std::move(body);
    request.query = std::move(query);
    request.setHeader("Content-Type", "application/json");
    request.setHeader("Accept", "application/json");
    return request;
}

QList<QPair<QString, QString>> pageQuery(int page) {
    return {{QStringLiteral("page"), QString::number(page)},
            {QStringLiteral("limit"), QString::number(ApiService::kPageLimit)}};
}

QJsonValue decodeBody(const QByteArray &raw) {
    if (raw.trimmed().isEmpty())
        return QJsonValue(QJsonValue::Null);
    return JsonText::decodeAny(raw).value_or(QJsonValue(QString::fromUtf8(raw)));
}

QByteArray encodeBody(const QJsonValue &body) {
    if (body.isObject())
        return QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    if (body.isArray())
        return QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    const QByteArray wrapped = QJsonDocument(QJsonArray{body}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

bool isLoopbackHost(const QString &host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

std::optional<TransportException> transportErrorOf(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const TransportException &e) {
        return e;
    } catch (...) {
    }
    return std::nullopt;
}

std::optional<QString> trimmedMessage(const QJsonObject &data) {
    const QJsonValue message = data.value(QLatin1String("message"));
    if (!message.isString())
        return std::nullopt;
    const QString trimmed = message.toString().trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

bool isSingleSessionTermination(const QJsonValue &data) {
    if (!data.isObject())
        return false;
    const QJsonValue code = data.toObject().value(QLatin1String("error"));
    return code.isString() && (code.toString() == QLatin1String("session_revoked") ||
                               code.toString() == QLatin1String("session_taken"));
}

bool isSessionPath(const QString &path) {
    return path.contains(QLatin1String("/auth/login")) || path.contains(QLatin1String("/auth/refresh"));
}

QJsonObject expectObject(const QJsonValue &body) {
    if (!body.isObject())
        throw AppException(QStringLiteral("Invalid response: expected a JSON object, got ") + kindName(body));
    return body.toObject();
}

QJsonArray expectList(const QJsonValue &body) {
    if (!body.isObject())
        throw AppException(QStringLiteral("Invalid response: expected a JSON object, got ") + kindName(body));
    const QJsonValue data = body.toObject().value(QLatin1String("data"));
    if (data.isUndefined() || data.isNull())
        return {};
    if (!data.isArray())
        throw AppException(QStringLiteral("Invalid response: expected \"data\" to be a list, got ") +
                           kindName(data));
    return data.toArray();
}

} // namespace

ApiService::ApiService(SecureStorageService *storage, SessionEventController *events, QString baseUrl,
                       QObject *parent)
    : QObject(parent)
    , m_storage(storage)
    , m_events(events)
    , m_manager(new QNetworkAccessManager(this)) {
    m_baseAddress = addressFor(std::move(baseUrl));
    configure(m_manager);
}

ApiService::~ApiService() = default;

QString ApiService::addressFor(QString baseUrl) {
    QString base = baseUrl.trimmed();
    if (base.isEmpty())
        base = AppConfig::apiBaseUrl();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/v1");
}

void ApiService::setTimeoutsForTesting(std::chrono::milliseconds connect, std::chrono::milliseconds receive,
                                       std::chrono::milliseconds deadline) {
    m_connectTimeout = connect;
    m_receiveTimeout = receive;
    m_deadline = deadline;
}

// ---- The request pipeline -------------------------------------------------------------

QCoro::Task<ApiService::Response> ApiService::send(TransportRequest request) {
    QPointer<ApiService> self(this);
    TransportRequest prepared = co_await requestStep(std::move(request));
    // The secret store gives the event loop a turn: the client may have been closed meanwhile.
    if (!self)
        throw TransportException(TransportErrorKind::cancelled, QStringLiteral("The client was closed"),
                                 prepared);
    std::optional<TransportException> failure;
    try {
        Response response = co_await transport(prepared);
        co_return response;
    } catch (const TransportException &e) {
        failure = e;
    }
    if (!self)
        throw *failure;
    Response recovered = co_await errorStep(std::move(prepared), std::move(*failure));
    co_return recovered;
}

QCoro::Task<TransportRequest> ApiService::requestStep(TransportRequest request) {
    if (isSessionPath(request.path))
        co_return request;
    QPointer<ApiService> self(this);
    SecureStorageService *storage = m_storage;
    std::optional<QString> token = co_await storage->getAccessToken();
    if (token && JwtHelper::isJwt(*token) && JwtHelper::isExpired(*token)) {
        if (!self)
            throw TransportException(TransportErrorKind::cancelled, QStringLiteral("The client was closed"),
                                     request);
        co_await refreshTokenIfNeeded();
        token = co_await storage->getAccessToken();
    }
    if (token && !token->isEmpty())
        request.setHeader(kAuthorization, "Bearer " + token->toUtf8());
    else
        request.removeHeader(kAuthorization);
    co_return request;
}

QCoro::Task<ApiService::Response> ApiService::transport(TransportRequest request) {
    QUrl url(m_baseAddress + request.path);
    if (!request.query.isEmpty()) {
        QUrlQuery query;
        query.setQueryItems(request.query);
        url.setQuery(query);
    }
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        !(scheme == QLatin1String("https") ||
          (scheme == QLatin1String("http") && isLoopbackHost(url.host()))))
        throw TransportException(
            TransportErrorKind::other,
            QStringLiteral("Refusing to send to %1://%2: only https, or http to this computer")
                .arg(scheme, url.host()),
            request);

    QNetworkRequest networkRequest(url);
    for (const auto &[name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    // HTTP/1.1 only: plain-http upgrades to h2c are refused by some servers.
    networkRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::ManualRedirectPolicy);

    QPointer<ApiService> self(this);
    const QByteArray payload = !request.encodedBody.isEmpty()
                                   ? request.encodedBody
                                   : (request.body ? encodeBody(*request.body) : QByteArray());
    // A create (any request that is not idempotent) goes out once, on a connection of its own:
    // a kept-alive connection the back end has closed meanwhile would fail it before it was
    // read, and it must not be sent again without the user.
    const bool once = isNonIdempotent(request.method);
    QPointer<QNetworkAccessManager> manager = m_manager;
    if (once) {
        manager = new QNetworkAccessManager(this);
        configure(manager);
    }
    QPointer<QNetworkReply> reply;
    if (once && !payload.isEmpty()) {
        networkRequest.setHeader(QNetworkRequest::ContentLengthHeader, payload.size());
        networkRequest.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        auto *body = new OneShotBody(payload);
        reply = manager->sendCustomRequest(networkRequest, request.method, body);
        body->setParent(reply);
    } else {
        reply = manager->sendCustomRequest(networkRequest, request.method, payload);
    }
    struct ReplyRelease {
        QPointer<QNetworkReply> &reply;
        QPointer<QNetworkAccessManager> manager;
        bool own;
        ~ReplyRelease() {
            if (reply)
                reply->deleteLater();
            if (own && manager)
                manager->deleteLater();
        }
    } release{reply, manager, once};
    ReplyWatch watch(reply, m_connectTimeout, m_receiveTimeout, m_deadline, kMaxAnswerBytes);
    co_await qCoro(&watch, &ReplyWatch::done);
    // Whether the back end may hold what a failure below leaves unanswered.
    const auto reached = [&watch](TransportException error, bool accepted = false) {
        error.setReach(accepted     ? TransportException::Reach::accepted
                       : watch.sent ? TransportException::Reach::sent
                                    : TransportException::Reach::notSent);
        return error;
    };

    if (!self || !reply)
        throw TransportException(TransportErrorKind::cancelled, QStringLiteral("The client was closed"),
                                 request);
    const int answeredStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool answeredOk = answeredStatus >= 200 && answeredStatus <= 299;
    if (watch.expired == TransportErrorKind::answerTooLarge)
        throw reached(
            TransportException(TransportErrorKind::answerTooLarge,
                               AppLocalizations::instance()->translate(QStringLiteral("answer_too_large")),
                               request),
            answeredOk);
    if (watch.expired && watch.pastDeadline) {
        const qint64 ms = m_deadline.count();
        // However far it got in that time, the request may have reached the back end.
        watch.sent = true;
        throw reached(TransportException(TransportErrorKind::receiveTimeout,
                                         QStringLiteral("The answer did not complete within ") +
                                             (ms % 1000 == 0 ? QStringLiteral("%1 s").arg(ms / 1000)
                                                             : QStringLiteral("%1 ms").arg(ms)),
                                         request),
                      answeredOk);
    }
    if (watch.expired) {
        const qint64 seconds =
            (*watch.expired == TransportErrorKind::connectionTimeout ? m_connectTimeout : m_receiveTimeout)
                .count();
        const QString limit = seconds % 1000 == 0 ? QStringLiteral("%1 s").arg(seconds / 1000)
                                                  : QStringLiteral("%1 ms").arg(seconds);
        throw reached(
            TransportException(*watch.expired,
                               *watch.expired == TransportErrorKind::connectionTimeout
                                   ? QStringLiteral("The connection could not be opened within ") + limit
                                   : QStringLiteral("No answer arrived within ") + limit,
                               request),
            answeredOk);
    }

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    // Errors below 200 are failures of the connection itself (network and proxy); the others
    // describe an answer, which is judged by its status below.
    const bool transportFailed = error != QNetworkReply::NoError && int(error) < 200;
    if (!statusAttribute.isValid() || transportFailed) {
        TransportErrorKind kind = TransportErrorKind::connectionError;
        QString message = reply->errorString();
        switch (error) {
        case QNetworkReply::ConnectionRefusedError:
            message = QStringLiteral("Connection refused");
            break;
        case QNetworkReply::HostNotFoundError:
            message = QStringLiteral("Failed host lookup: '%1'").arg(url.host());
            break;
        case QNetworkReply::RemoteHostClosedError:
            // The connection was open: what was written of the request may have been read.
            watch.sent = true;
            message = QStringLiteral("The server closed the connection before answering");
            break;
        case QNetworkReply::ContentReSendError:
            // Qt would have sent the request again: the connection closed after it had gone out.
            watch.sent = true;
            message = QStringLiteral("The server closed the connection before answering");
            break;
        case QNetworkReply::TimeoutError:
            kind = TransportErrorKind::connectionTimeout;
            break;
        case QNetworkReply::OperationCanceledError:
            kind = TransportErrorKind::cancelled;
            break;
        case QNetworkReply::SslHandshakeFailedError:
            kind = TransportErrorKind::badCertificate;
            break;
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::UnknownNetworkError:
            if (message.contains(QLatin1String("unreachable"), Qt::CaseInsensitive))
                message = QStringLiteral("Network is unreachable");
            break;
        default:
            if (!transportFailed)
                kind = TransportErrorKind::other;
            break;
        }
        if (answeredOk && kind == TransportErrorKind::connectionError)
            message = QStringLiteral("The connection closed before the whole answer arrived");
        throw reached(TransportException(kind, message, request), answeredOk);
    }

    // Qt can end an answer the server cut short as if it were whole (no error with fewer bytes
    // than announced, or a content error beside a 2xx status): its beginning is never taken
    // for the answer.
    bool announcedOk = false;
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&announcedOk);
    const bool shortOfAnnounced =
        announcedOk && reply->rawHeader("Content-Encoding").isEmpty() && watch.body.size() < announced;
    const int status = statusAttribute.toInt();
    // Qt's attempt to send the request again after an answer cut short is refused by the body.
    const bool cutShort = shortOfAnnounced || error == QNetworkReply::ContentReSendError;
    if (status >= 200 && status <= 299 && error != QNetworkReply::NoError && !cutShort)
        throw reached(TransportException(
                          TransportErrorKind::badAnswer,
                          QStringLiteral("The answer could not be read: ") + reply->errorString(), request),
                      true);
    if (status >= 200 && status <= 299 && cutShort)
        throw reached(TransportException(
                          TransportErrorKind::connectionError,
                          QStringLiteral("The connection closed before the whole answer arrived"), request),
                      true);

    Response response{statusAttribute.toInt(), decodeBody(watch.body)};
    if (response.status < 200 || response.status > 299)
        throw TransportException(TransportErrorKind::badAnswer,
                                 QStringLiteral("The server answered with status %1").arg(response.status),
                                 request, TransportAnswer{response.status, response.body});
    co_return response;
}

QCoro::Task<ApiService::Response> ApiService::errorStep(TransportRequest request, TransportException error) {
    QPointer<ApiService> self(this);
    SecureStorageService *storage = m_storage;
    SessionEventController *events = m_events;
    const QJsonValue data = error.body().isObject() ? error.body() : QJsonValue();

    // A sign-in refused with session_taken keeps the store: its refresh token may be the one
    // that can end the session in the way (login() decides).
    const bool refusedSignIn =
        request.path.contains(QLatin1String("/auth/login")) &&
        data.toObject().value(QLatin1String("error")) == QJsonValue(QStringLiteral("session_taken"));
    if (isSingleSessionTermination(data) && !refusedSignIn) {
        bool cleared = false;
        try {
            co_await storage->clearAll();
            cleared = true;
        } catch (...) {
            qCWarning(lcApi) << "the session ended but the secure store could not be cleared";
        }
        if (cleared && events)
            events->notifySessionTermination(trimmedMessage(data.toObject()));
        throw error;
    }

    if (error.status() == 401 && !request.path.contains(QLatin1String("/auth/refresh")) && !request.isRetry) {
        // Sent with a token another client of the process has renewed since: that token is
        // retried as it is (a second refresh would only rotate the session once more).
        std::optional<QString> stored;
        try {
            if (storage)
                stored = co_await storage->getAccessToken();
        } catch (...) {
        }
        const QByteArray sent = request.header(kAuthorization);
        const bool renewedMeanwhile =
            stored && !stored->isEmpty() && !sent.isEmpty() && sent != "Bearer " + stored->toUtf8();
        bool refreshed = renewedMeanwhile;
        if (!renewedMeanwhile && self) {
            try {
                co_await refreshTokenIfNeeded();
                refreshed = true;
            } catch (...) {
                qCWarning(lcApi) << "refresh after a 401 failed; the caller gets the 401";
            }
        }
        if (refreshed && self) {
            std::optional<Response> retried;
            try {
                retried = co_await retry(std::move(request));
            } catch (...) {
                qCWarning(lcApi) << "retry after a refresh failed; the caller gets the first 401";
            }
            if (retried)
                co_return *retried;
        }
    }
    throw error;
}

namespace {
// The refreshes under way in this process, by back end and session (see ApiService::flightKey).
// Screens build clients of their own: two of them refreshing at once would send the same refresh
// token twice, and the back end ends a session whose rotated token comes back.
QHash<QString, std::shared_ptr<RefreshCompleter>> &refreshFlights() {
    static QHash<QString, std::shared_ptr<RefreshCompleter>> flights;
    return flights;
}

// The back end answered the refresh and said no (not a time-out, a throttle or its own failure).
bool isRefusedRefresh(const std::exception_ptr &failure) {
    const std::optional<TransportException> error = transportErrorOf(failure);
    if (!error)
        return false;
    const std::optional<int> status = error->status();
    return status && *status >= 400 && *status < 500 && *status != 408 && *status != 429;
}

// A refresh the back end refused leaves a session nobody can use: it ends here too, and the
// sign-in screen says so. A session-termination answer was handled by the error step already.
QCoro::Task<> endRefusedSession(SecureStorageService *storage, QPointer<SessionEventController> events,
                                std::exception_ptr failure) {
    const std::optional<TransportException> error = transportErrorOf(failure);
    if (!error || isSingleSessionTermination(error->body()))
        co_return;
    qCInfo(lcAuth) << "the back end refused to renew the session; signing out here";
    bool cleared = true;
    try {
        co_await storage->clearSession();
    } catch (...) {
        cleared = false;
    }
    if (!cleared)
        qCWarning(lcAuth) << "the secure store could not be cleared after a refused refresh";
    if (events)
        events->notifySessionExpired();
}
} // namespace

QString ApiService::flightKey() const {
    // One session per back end and store (and the store's scope): clients of other stores hold
    // other sessions and refresh on their own.
    return m_baseAddress + QLatin1Char('\n') + QString::number(quintptr(m_storage)) + QLatin1Char('\n') +
           (m_storage ? m_storage->scope() : QString());
}

QCoro::Task<> ApiService::refreshTokenIfNeeded() {
    const QString key = flightKey();
    if (const std::shared_ptr<RefreshCompleter> running = refreshFlights().value(key)) {
        if (!running->done)
            co_await qCoro(running.get(), &RefreshCompleter::fired);
        // Those who joined learn what the one who asked learnt.
        if (running->failure)
            std::rethrow_exception(running->failure);
        co_return;
    }
    SecureStorageService *storage = m_storage;
    QPointer<SessionEventController> events = m_events;
    const auto mine = std::make_shared<RefreshCompleter>();
    refreshFlights().insert(key, mine);
    std::exception_ptr failure;
    try {
        co_await refreshToken();
    } catch (...) {
        failure = std::current_exception();
    }
    // Ended before anyone waiting goes on, so that nobody sends the refused session again.
    if (failure && isRefusedRefresh(failure) && storage)
        co_await endRefusedSession(storage, events, failure);
    if (refreshFlights().value(key) == mine)
        refreshFlights().remove(key);
    mine->failure = failure;
    mine->fire();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> ApiService::refreshToken() {
    QPointer<ApiService> self(this);
    SecureStorageService *storage = m_storage;
    const std::optional<QString> refreshToken = co_await storage->getRefreshToken();
    if (!refreshToken || refreshToken->isEmpty())
        throw AppException(QStringLiteral("No refresh token available"));
    if (!self)
        throw AppException(QStringLiteral("The client was closed"));

    // Built in its own statement: g++ 12 mishandles string-literal temporaries across co_await.
    TransportRequest request = makeRequest("POST", QStringLiteral("/auth/refresh"),
                                           QJsonObject{{QStringLiteral("refresh_token"), *refreshToken}});
    const Response response = co_await send(std::move(request));
    if (response.status != 200)
        throw AppException(QStringLiteral("Failed to refresh token"));
    if (!response.body.isObject())
        throw AppException(QStringLiteral("Invalid refresh response"));
    const QJsonObject answer = response.body.toObject();
    const QJsonValue access = answer.value(QLatin1String("access_token"));
    const QJsonValue refresh = answer.value(QLatin1String("refresh_token"));
    const QJsonValue expiresIn = answer.value(QLatin1String("expires_in"));
    if (!access.isString() || access.toString().isEmpty())
        throw AppException(QStringLiteral("No access token in refresh response"));

    const QString accessToken = access.toString();
    co_await storage->saveAccessToken(accessToken);
    if (refresh.isString() && !refresh.toString().isEmpty())
        co_await storage->saveRefreshToken(refresh.toString());

    // A whole number of seconds, range-checked before it becomes an integer (1e300 is no lifetime).
    const double seconds = expiresIn.toDouble(0);
    const std::optional<qint64> wholeSeconds = expiresIn.isDouble() && std::trunc(seconds) == seconds
                                                   ? NumberText::truncatedInt64(seconds)
                                                   : std::nullopt;
    if (wholeSeconds && *wholeSeconds > 0 && *wholeSeconds <= kMaxLifetimeSeconds) {
        co_await storage->saveAccessTokenExpiry(QDateTime::currentDateTime().addSecs(*wholeSeconds));
    } else if (const std::optional<QDateTime> expiry = JwtHelper::getExpiry(accessToken)) {
        co_await storage->saveAccessTokenExpiry(*expiry);
    }
}

QCoro::Task<ApiService::Response> ApiService::retry(TransportRequest request) {
    request.isRetry = true;
    Response response = co_await send(std::move(request));
    co_return response;
}

// ---- Classifying and wording failures ---------------------------------------------------

bool ApiService::isConnectionError(const std::exception_ptr &error) {
    return ::isConnectionError(error);
}

ApiService::WriteOutcome ApiService::writeOutcomeOf(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const UnreadableAnswerException &) {
        return WriteOutcome::applied;
    } catch (const TransportException &e) {
        if (const std::optional<int> status = e.status())
            return *status >= 200 && *status <= 299 ? WriteOutcome::applied : WriteOutcome::notApplied;
        switch (e.reach()) {
        case TransportException::Reach::accepted:
            return WriteOutcome::applied;
        case TransportException::Reach::sent:
            return e.kind() == TransportErrorKind::cancelled ? WriteOutcome::notApplied
                                                             : WriteOutcome::unknown;
        case TransportException::Reach::notSent:
            break;
        }
    } catch (...) {
    }
    return WriteOutcome::notApplied;
}

QString ApiService::messageFromError(const std::exception_ptr &error) {
    if (const std::optional<TransportException> transportError = transportErrorOf(error)) {
        const QJsonValue body = transportError->body();
        if (body.isObject()) {
            for (const char *key : {"message", "error"}) {
                const QJsonValue value = body.toObject().value(QLatin1String(key));
                if (value.isString() && !value.toString().isEmpty())
                    return value.toString();
            }
        }
        if (const std::optional<int> status = transportError->status())
            return QStringLiteral("Request failed (%1)").arg(*status);
        return transportError->toString();
    }
    return errorText(error);
}

QJsonValue ApiService::removeNulls(QJsonValue value) {
    if (value.isObject()) {
        QJsonObject out;
        const QJsonObject in = value.toObject();
        for (auto it = in.begin(); it != in.end(); ++it) {
            if (it.value().isNull() || it.value().isUndefined())
                continue;
            out.insert(it.key(), removeNulls(it.value()));
        }
        return out;
    }
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue &element : value.toArray())
            out.append(element.isObject() ? removeNulls(element) : element);
        return out;
    }
    return value;
}

// ---- Sign-in and sign-out ---------------------------------------------------------------

namespace {

QJsonObject buildLoginPayload(const QString &identifier, const QString &password, bool useEmail) {
    return QJsonObject{{useEmail ? QStringLiteral("email") : QStringLiteral("username"), identifier},
                       {QStringLiteral("password"), password}};
}

bool isInvalidCredentialsError(const TransportException &error) {
    return error.body().isObject() && error.body().toObject().value(QLatin1String("error")) ==
                                          QJsonValue(QStringLiteral("invalid_credentials"));
}

[[noreturn]] void throwLoginException(const std::exception_ptr &error) {
    if (const std::optional<TransportException> e = transportErrorOf(error)) {
        const QJsonValue body = e->body();
        if (body.isObject() &&
            body.toObject().value(QLatin1String("error")) == QJsonValue(QStringLiteral("session_taken")))
            throw SessionTakenException(trimmedMessage(body.toObject()));
    }
    throw AppException(ApiService::messageFromError(error));
}

} // namespace

QCoro::Task<QJsonObject> ApiService::loginWithPayload(QJsonObject payload) {
    TransportRequest request = makeRequest("POST", QStringLiteral("/auth/login"), payload);
    const Response response = co_await send(std::move(request));
    if (!response.body.isObject())
        throw AppException(
            QStringLiteral("Login failed: server returned invalid response (expected JSON map, got %1)")
                .arg(kindName(response.body)));
    co_return response.body.toObject();
}

QCoro::Task<QJsonObject> ApiService::loginOnce(QString identifier, QString password) {
    const QString trimmed = identifier.trimmed();
    const bool useEmail = trimmed.contains(QLatin1Char('@'));
    std::exception_ptr first;
    try {
        QJsonObject payload = buildLoginPayload(trimmed, password, useEmail);
        QJsonObject answer = co_await loginWithPayload(std::move(payload));
        co_return answer;
    } catch (...) {
        first = std::current_exception();
    }
    const std::optional<TransportException> firstError = transportErrorOf(first);
    if (!firstError)
        throw AppException(QStringLiteral("Login failed: ") + errorText(first));
    if (useEmail && isInvalidCredentialsError(*firstError)) {
        // The back end may know the address only as a user name: try once more as that.
        std::exception_ptr second;
        try {
            QJsonObject payload = buildLoginPayload(trimmed, password, false);
            QJsonObject answer = co_await loginWithPayload(std::move(payload));
            co_return answer;
        } catch (...) {
            second = std::current_exception();
        }
        if (!transportErrorOf(second))
            std::rethrow_exception(second);
        throwLoginException(second);
    }
    throwLoginException(first);
}

QCoro::Task<> ApiService::logout() {
    SecureStorageService *storage = m_storage;
    std::exception_ptr failure;
    try {
        TransportRequest request = makeRequest("POST", QStringLiteral("/auth/logout"));
        co_await send(std::move(request));
        co_await storage->clearSession();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        throw AppException(QStringLiteral("Logout failed: ") + errorText(failure));
}

QCoro::Task<QJsonObject> ApiService::login(QString identifier, QString password) {
    QPointer<ApiService> self(this);
    SecureStorageService *storage = m_storage;
    SessionEventController *events = m_events;
    if (!storage) {
        // A client without a secret store (tools, tests) keeps no session to recover.
        QJsonObject answer = co_await loginOnce(identifier, password);
        co_return answer;
    }
    co_await finishPendingSignOuts();
    if (!self)
        throw AppException(QStringLiteral("The client was closed"));
    std::optional<SessionTakenException> taken;
    try {
        QJsonObject answer = co_await loginOnce(identifier, password);
        co_return answer;
    } catch (const SessionTakenException &e) {
        taken = e;
    }
    // The session in the way may be this computer's own (left after an hour away, or a sign-out
    // the back end never heard of): end it with its refresh token and try once more.
    const bool ended = co_await endSessionsOf(identifier);
    if (ended && self) {
        try {
            QJsonObject answer = co_await loginOnce(identifier, password);
            co_return answer;
        } catch (const SessionTakenException &e) {
            taken = e;
        }
    }
    // Refused for good: signed out here, with any session the back end may still hold kept as
    // a pending sign-out.
    bool stored = true;
    try {
        co_await storage->keepForSignOut();
    } catch (...) {
        stored = false;
    }
    if (!stored)
        qCWarning(lcAuth) << "the secure store could not be updated after a refused sign-in";
    if (events)
        events->notifySessionTermination(taken->sessionMessage());
    throw *taken;
}

QCoro::Task<bool> ApiService::endSessionsOf(QString identifier) {
    using Pending = SecureStorageService::PendingSignOut;
    SecureStorageService *storage = m_storage;
    const QString account = identifier.trimmed();
    const auto ofAccount = [account](const QList<Pending> &list) {
        return std::any_of(list.cbegin(), list.cend(),
                           [&](const Pending &p) { return p.isAccount(account); });
    };
    bool held = false;
    try {
        // A stored session of the same account becomes a pending sign-out first, so its refresh
        // token stays in the store whatever happens next.
        const std::optional<QString> refresh = co_await storage->getRefreshToken();
        if (refresh && !refresh->isEmpty()) {
            const std::optional<QJsonObject> user = co_await storage->getUserData();
            const QJsonObject record = user.value_or(QJsonObject());
            const Pending stored{*refresh, record.value(QLatin1String("username")).toString(),
                                 record.value(QLatin1String("email")).toString()};
            if (stored.isAccount(account))
                co_await storage->keepForSignOut();
        }
        const QList<Pending> before = co_await storage->getPendingSignOuts();
        held = ofAccount(before);
    } catch (...) {
        qCWarning(lcAuth) << "the secure store could not be read to end an earlier session";
    }
    if (!held)
        co_return false;
    co_await finishPendingSignOuts();
    bool left = true;
    try {
        const QList<Pending> after = co_await storage->getPendingSignOuts();
        left = ofAccount(after);
    } catch (...) {
    }
    co_return !left;
}

QCoro::Task<ApiService::Renewal> ApiService::renewSession() {
    std::exception_ptr failure;
    if (const std::shared_ptr<RefreshCompleter> running = refreshFlights().value(flightKey())) {
        if (!running->done)
            co_await qCoro(running.get(), &RefreshCompleter::fired);
        failure = running->failure;
    } else {
        try {
            co_await refreshTokenIfNeeded();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (!failure)
        co_return Renewal::renewed;
    qCInfo(lcAuth) << "the stored session could not be renewed:" << errorText(failure);
    if (transportErrorOf(failure))
        co_return isRefusedRefresh(failure) ? Renewal::refused : Renewal::unreachable;
    co_return Renewal::refused;
}

QCoro::Task<bool> ApiService::endUnkeptSession(QString accessToken, QString refreshToken) {
    QPointer<ApiService> self(this);
    std::optional<TransportException> refused;
    bool ended = false;
    if (!accessToken.isEmpty()) {
        try {
            TransportRequest signOut = makeRequest("POST", QStringLiteral("/auth/logout"));
            signOut.setHeader(kAuthorization, "Bearer " + accessToken.toUtf8());
            co_await transport(std::move(signOut));
            ended = true;
        } catch (const TransportException &e) {
            refused = e;
        } catch (...) {
        }
    }
    // Without an access token, or with one refused as expired, the refresh token opens the way.
    const bool expired = accessToken.isEmpty() || (refused && refused->status() == 401);
    if (!ended && expired && !refreshToken.isEmpty() && self) {
        try {
            TransportRequest refreshRequest =
                makeRequest("POST", QStringLiteral("/auth/refresh"),
                            QJsonObject{{QStringLiteral("refresh_token"), refreshToken}});
            const Response answer = co_await transport(std::move(refreshRequest));
            const QString access = answer.body.toObject().value(QLatin1String("access_token")).toString();
            if (access.isEmpty() || !self)
                throw AppException(QStringLiteral("No access token in refresh response"));
            TransportRequest signOut = makeRequest("POST", QStringLiteral("/auth/logout"));
            signOut.setHeader(kAuthorization, "Bearer " + access.toUtf8());
            co_await self->transport(std::move(signOut));
            ended = true;
        } catch (...) {
            qCWarning(lcAuth) << "an unkept session could not be ended:"
                              << errorText(std::current_exception());
        }
    }
    if (!ended)
        qCWarning(lcAuth) << "a session whose tokens could not be kept may stay open at the back end";
    co_return ended;
}

QCoro::Task<bool> ApiService::finishPendingSignOuts() {
    QPointer<ApiService> self(this);
    SecureStorageService *storage = m_storage;
    if (m_signOutRun) {
        const std::shared_ptr<RefreshCompleter> running = m_signOutRun;
        if (!running->done)
            co_await qCoro(running.get(), &RefreshCompleter::fired);
    } else {
        const auto mine = std::make_shared<RefreshCompleter>();
        m_signOutRun = mine;
        co_await runPendingSignOuts();
        if (self && m_signOutRun == mine)
            m_signOutRun.reset();
        mine->fire();
    }
    try {
        const QList<SecureStorageService::PendingSignOut> left = co_await storage->getPendingSignOuts();
        co_return left.isEmpty();
    } catch (...) {
    }
    co_return false;
}

QCoro::Task<> ApiService::runPendingSignOuts() {
    QPointer<ApiService> self(this);
    QList<SecureStorageService::PendingSignOut> pending;
    if (!m_storage)
        co_return;
    try {
        pending = co_await m_storage->getPendingSignOuts();
    } catch (...) {
        qCWarning(lcAuth) << "the pending sign-outs could not be read:"
                          << errorText(std::current_exception());
    }
    for (const SecureStorageService::PendingSignOut &entry : pending) {
        if (!self)
            co_return;
        co_await endPendingSession(entry);
    }
}

namespace {
// Replaces `from` in the stored list of pending sign-outs by `to`, or removes it.
QCoro::Task<> replacePending(SecureStorageService *storage, SecureStorageService::PendingSignOut from,
                             std::optional<SecureStorageService::PendingSignOut> to) {
    QList<SecureStorageService::PendingSignOut> list = co_await storage->getPendingSignOuts();
    const qsizetype at = list.indexOf(from);
    if (at < 0)
        co_return;
    if (to)
        list[at] = *to;
    else
        list.removeAt(at);
    co_await storage->savePendingSignOuts(std::move(list));
}

// A refusal that trying again cannot change (the token or its session is gone).
bool refusedForGood(const TransportException &error) {
    const std::optional<int> status = error.status();
    return status && *status >= 400 && *status < 500 && *status != 408 && *status != 429;
}
} // namespace

// Refreshes with the entry's token (its session then has a fresh access token) and signs that
// session out. The rotated refresh token replaces the entry before the sign-out is sent, so the
// store always holds a token that can still end the session. Outside the two steps on purpose:
// nothing here touches the signed-in session's keys or raises a session event.
QCoro::Task<> ApiService::endPendingSession(SecureStorageService::PendingSignOut entry) {
    SecureStorageService *storage = m_storage;
    QPointer<ApiService> self(this);
    std::optional<TransportException> failure;
    bool ended = false;
    try {
        TransportRequest refreshRequest =
            makeRequest("POST", QStringLiteral("/auth/refresh"),
                        QJsonObject{{QStringLiteral("refresh_token"), entry.refreshToken}});
        const Response answer = co_await transport(std::move(refreshRequest));
        const QJsonObject body = answer.body.toObject();
        const QString access = body.value(QLatin1String("access_token")).toString();
        const QString rotated = body.value(QLatin1String("refresh_token")).toString();
        if (!rotated.isEmpty() && rotated != entry.refreshToken) {
            SecureStorageService::PendingSignOut next = entry;
            next.refreshToken = rotated;
            QCoro::Task<> saving = replacePending(storage, entry, next);
            co_await std::move(saving);
            entry = next;
        }
        if (access.isEmpty() || !self)
            throw AppException(QStringLiteral("No access token in refresh response"));
        TransportRequest signOut = makeRequest("POST", QStringLiteral("/auth/logout"));
        signOut.setHeader(kAuthorization, "Bearer " + access.toUtf8());
        co_await self->transport(std::move(signOut));
        ended = true;
    } catch (const TransportException &e) {
        failure = e;
    } catch (...) {
        qCWarning(lcAuth) << "a pending sign-out failed:" << errorText(std::current_exception());
    }
    // Ended, or refused for good (the session is gone already): the entry leaves the store.
    if (ended || (failure && refusedForGood(*failure))) {
        try {
            QCoro::Task<> removing = replacePending(storage, entry, std::nullopt);
            co_await std::move(removing);
        } catch (...) {
            qCWarning(lcAuth) << "a finished sign-out could not be removed from the store";
        }
    } else if (failure) {
        qCWarning(lcAuth) << "a pending sign-out stays for the next try:" << failure->toString();
    }
}

QCoro::Task<> ApiService::changePassword(QString currentPassword, QString newPassword) {
    std::exception_ptr failure;
    try {
        TransportRequest request =
            makeRequest("POST", QStringLiteral("/auth/change-password"),
                        QJsonObject{{QStringLiteral("current_password"), currentPassword},
                                    {QStringLiteral("new_password"), newPassword}});
        co_await send(std::move(request));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        throw AppException(messageFromError(failure));
}

// ---- Resource calls ---------------------------------------------------------------------

QCoro::Task<QJsonArray> ApiService::fetchList(QStringList segments, int page, QString failurePrefix) {
    std::exception_ptr failure;
    try {
        if (page < 1)
            throw AppException(QStringLiteral("Invalid page %1").arg(page));
        TransportRequest request = makeRequest("GET", pathOf(segments), std::nullopt, pageQuery(page));
        const Response response = co_await send(std::move(request));
        co_return expectList(response.body);
    } catch (...) {
        failure = std::current_exception();
    }
    throw AppException(failurePrefix + errorText(failure));
}

QCoro::Task<QJsonObject> ApiService::fetchObject(QByteArray method, QStringList segments,
                                                 const QCborValue &body,
                                                 std::optional<QString> failurePrefix) {
    return fetchObject(std::move(method), std::move(segments), body.toJsonValue(), std::move(failurePrefix),
                       JsonText::encode(body));
}

QCoro::Task<QJsonObject> ApiService::fetchObject(QByteArray method, QStringList segments,
                                                 std::optional<QJsonValue> body,
                                                 std::optional<QString> failurePrefix,
                                                 QByteArray encodedBody) {
    std::exception_ptr failure;
    try {
        TransportRequest request = makeRequest(method, pathOf(segments), std::move(body));
        request.encodedBody = std::move(encodedBody);
        const Response response = co_await send(std::move(request));
        if (!response.body.isObject() && method != "GET")
            throw UnreadableAnswerException(QStringLiteral("Invalid response: expected a JSON object, got ") +
                                            kindName(response.body));
        co_return expectObject(response.body);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failurePrefix)
        std::rethrow_exception(failure);
    throw AppException(*failurePrefix + errorText(failure));
}

QCoro::Task<> ApiService::deleteRecord(QStringList segments, QString failurePrefix) {
    std::exception_ptr failure;
    try {
        TransportRequest request = makeRequest("DELETE", pathOf(segments));
        co_await send(std::move(request));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        throw AppException(failurePrefix + errorText(failure));
}

QCoro::Task<QJsonArray> ApiService::getClients(int page) {
    return fetchList({QStringLiteral("clients")}, page, QStringLiteral("Failed to fetch clients: "));
}

QCoro::Task<QJsonObject> ApiService::getClient(QString id) {
    return fetchObject("GET", {QStringLiteral("clients"), id}, std::nullopt,
                       QStringLiteral("Failed to fetch client: "));
}

QCoro::Task<QJsonArray> ApiService::getInvoices(int page) {
    return fetchList({QStringLiteral("invoices")}, page, QStringLiteral("Failed to fetch invoices: "));
}

QCoro::Task<QJsonObject> ApiService::getInvoice(QString id) {
    return fetchObject("GET", {QStringLiteral("invoices"), id}, std::nullopt,
                       QStringLiteral("Failed to fetch invoice: "));
}

QCoro::Task<QJsonObject> ApiService::createInvoice(QJsonObject invoice) {
    return fetchObject("POST", {QStringLiteral("invoices")}, removeNulls(invoice), std::nullopt);
}

namespace {
// The map without null members, at every depth, keys kept in their order.
QCborValue withoutNulls(const QCborValue &value) {
    if (value.isMap()) {
        QCborMap out;
        const QCborMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!it.value().isNull() && !it.value().isUndefined())
                out.insert(it.key(), withoutNulls(it.value()));
        }
        return out;
    }
    if (value.isArray()) {
        QCborArray out;
        for (const QCborValue &element : value.toArray())
            out.append(withoutNulls(element));
        return out;
    }
    return value;
}
} // namespace

QCoro::Task<QJsonObject> ApiService::createInvoiceInOrder(QCborMap invoice) {
    return fetchObject("POST", {QStringLiteral("invoices")}, withoutNulls(invoice), std::nullopt);
}

QCoro::Task<QJsonObject> ApiService::updateInvoice(QString id, QJsonObject invoice) {
    return fetchObject("PUT", {QStringLiteral("invoices"), id}, removeNulls(invoice), std::nullopt);
}

QCoro::Task<> ApiService::deleteInvoice(QString id) {
    return deleteRecord({QStringLiteral("invoices"), id}, QStringLiteral("Failed to delete invoice: "));
}

QCoro::Task<QJsonObject> ApiService::sendInvoice(QString id, std::optional<QString> email,
                                                 std::optional<QString> phone) {
    QJsonObject body;
    if (email)
        body.insert(QStringLiteral("email"), *email);
    if (phone)
        body.insert(QStringLiteral("phone"), *phone);
    return fetchObject("POST", {QStringLiteral("invoices"), id, QStringLiteral("send")}, body,
                       QStringLiteral("Failed to send invoice: "));
}

QCoro::Task<QJsonArray> ApiService::getPayments(int page) {
    return fetchList({QStringLiteral("payments")}, page, QStringLiteral("Failed to fetch payments: "));
}

QCoro::Task<QJsonObject> ApiService::getPayment(QString id) {
    return fetchObject("GET", {QStringLiteral("payments"), id}, std::nullopt,
                       QStringLiteral("Failed to fetch payment: "));
}

QCoro::Task<QJsonObject> ApiService::createPayment(QCborMap payment) {
    std::exception_ptr failure;
    try {
        QStringList segments{QStringLiteral("payments")};
        QJsonObject answer =
            co_await fetchObject("POST", std::move(segments), withoutNulls(payment), std::nullopt);
        co_return answer;
    } catch (...) {
        failure = std::current_exception();
    }
    if (writeOutcomeOf(failure) != WriteOutcome::notApplied)
        std::rethrow_exception(failure);
    throw AppException(messageFromError(failure));
}

QCoro::Task<> ApiService::deletePayment(QString id) {
    return deleteRecord({QStringLiteral("payments"), id}, QStringLiteral("Failed to delete payment: "));
}

QCoro::Task<QJsonObject> ApiService::getJournalEntry(QString id) {
    return fetchObject("GET", {QStringLiteral("journal-entries"), id}, std::nullopt,
                       QStringLiteral("Failed to fetch journal entry: "));
}

QCoro::Task<QJsonObject> ApiService::createJournalEntry(QCborMap entry) {
    std::exception_ptr failure;
    try {
        QStringList segments{QStringLiteral("journal-entries")};
        const QCborValue body(std::move(entry));
        QJsonObject answer = co_await fetchObject("POST", std::move(segments), body, std::nullopt);
        co_return answer;
    } catch (...) {
        failure = std::current_exception();
    }
    if (writeOutcomeOf(failure) != WriteOutcome::notApplied)
        std::rethrow_exception(failure);
    throw AppException(QStringLiteral("Failed to create journal entry: ") + errorText(failure));
}

QCoro::Task<QJsonObject> ApiService::updateJournalEntry(QString id, QCborMap entry) {
    return fetchObject("PUT", {QStringLiteral("journal-entries"), id}, QCborValue(std::move(entry)),
                       QStringLiteral("Failed to update journal entry: "));
}

QCoro::Task<> ApiService::deleteJournalEntry(QString id) {
    return deleteRecord({QStringLiteral("journal-entries"), id},
                        QStringLiteral("Failed to delete journal entry: "));
}

QCoro::Task<QJsonArray> ApiService::getItems(int page) {
    return fetchList({QStringLiteral("items")}, page, QStringLiteral("Failed to fetch items: "));
}

QCoro::Task<QJsonObject> ApiService::syncData(std::optional<QDateTime> lastSync, QJsonArray operations) {
    QJsonObject body;
    if (lastSync)
        body.insert(QStringLiteral("last_sync"), Iso8601::format(*lastSync));
    if (!operations.isEmpty())
        body.insert(QStringLiteral("operations"), operations);
    return fetchObject("POST", {QStringLiteral("sync")}, body, QStringLiteral("Sync failed: "));
}

QCoro::Task<QJsonObject> ApiService::syncDataEncoded(QByteArray body) {
    std::exception_ptr failure;
    try {
        // Errors keep a short stand-in, not the queued records.
        TransportRequest request =
            makeRequest("POST", pathOf({QStringLiteral("sync")}),
                        QJsonValue(QStringLiteral("<sync operations, %1 bytes>").arg(body.size())));
        request.encodedBody = std::move(body);
        const Response response = co_await send(std::move(request));
        co_return expectObject(response.body);
    } catch (...) {
        failure = std::current_exception();
    }
    throw AppException(QStringLiteral("Sync failed: ") + errorText(failure));
}

#include "api_service.moc"
