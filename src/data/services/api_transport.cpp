#include "api_service.h"

#include "api_wire.h"
#include "core/localization/app_localizations.h"
#include "core/logging/log_categories.h"
#include "core/security/jwt_helper.h"
#include "core/utils/capture.h"
#include "core/utils/json_text.h"

#include <QCoroSignal>
#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <cstring>

// The transport: every request passes the request step, goes out under our own time-outs and
// size limit, and a failure passes the error step (session end, one refresh and one retry).

using ApiWire::isSingleSessionTermination;
using ApiWire::kAuthorization;
using ApiWire::trimmedMessage;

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

bool isSessionPath(const QString &path) {
    return path.contains(QLatin1String("/auth/login")) || path.contains(QLatin1String("/auth/refresh"));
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
    Captured<Response> answer = co_await capture(transport(prepared));
    if (answer)
        co_return answer.takeValue();
    std::optional<TransportException> failure = ApiWire::transportErrorOf(answer.error());
    if (!failure || !self)
        answer.rethrow();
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
        const Captured<void> cleared = co_await capture(storage->clearAll());
        if (!cleared)
            qCWarning(lcApi) << "the session ended but the secure store could not be cleared";
        if (cleared && events)
            events->notifySessionTermination(trimmedMessage(data.toObject()));
        throw error;
    }

    if (error.status() == 401 && !request.path.contains(QLatin1String("/auth/refresh")) && !request.isRetry) {
        // Sent with a token another client of the process has renewed since: that token is
        // retried as it is (a second refresh would only rotate the session once more).
        std::optional<QString> stored;
        if (storage) {
            Captured<std::optional<QString>> read = co_await capture(storage->getAccessToken());
            if (read)
                stored = read.takeValue();
        }
        const QByteArray sent = request.header(kAuthorization);
        const bool renewedMeanwhile =
            stored && !stored->isEmpty() && !sent.isEmpty() && sent != "Bearer " + stored->toUtf8();
        bool refreshed = renewedMeanwhile;
        if (!renewedMeanwhile && self) {
            const Captured<void> renewal = co_await capture(refreshTokenIfNeeded());
            refreshed = renewal.ok();
            if (!renewal)
                qCWarning(lcApi) << "refresh after a 401 failed; the caller gets the 401";
        }
        if (refreshed && self) {
            Captured<Response> retried = co_await capture(retry(std::move(request)));
            if (retried)
                co_return retried.takeValue();
            qCWarning(lcApi) << "retry after a refresh failed; the caller gets the first 401";
        }
    }
    throw error;
}

QCoro::Task<ApiService::Response> ApiService::retry(TransportRequest request) {
    request.isRetry = true;
    Response response = co_await send(std::move(request));
    co_return response;
}

#include "api_transport.moc"
