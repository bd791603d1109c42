#include "api_service.h"

#include "core/utils/json_text.h"

#include "core/errors/error_text.h"
#include "core/errors/session_taken_exception.h"
#include "core/logging/log_categories.h"
#include "core/security/jwt_helper.h"
#include "core/utils/iso8601.h"
#include "core/utils/json_text.h"

#include <QCborArray>
#include <QCoroSignal>
#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

// Fires once when a refresh ends; requests that arrived during the refresh wait for it.
class RefreshCompleter : public QObject {
    Q_OBJECT
public:
    bool done = false;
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
               std::chrono::milliseconds receiveLimit)
        : m_reply(reply) {
        m_connectTimer.setSingleShot(true);
        m_receiveTimer.setSingleShot(true);
        m_receiveTimer.setInterval(receiveLimit);
        connect(&m_connectTimer, &QTimer::timeout, this,
                [this] { expire(TransportErrorKind::connectionTimeout); });
        connect(&m_receiveTimer, &QTimer::timeout, this,
                [this] { expire(TransportErrorKind::receiveTimeout); });
        // Once the request is out, the answer has the receive limit; every piece of it that
        // arrives starts that limit again. Sending a body has no limit.
        connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
            if (sent > 0)
                m_connectTimer.stop();
        });
        connect(reply, &QNetworkReply::requestSent, this, [this] {
            m_connectTimer.stop();
            m_receiveTimer.start();
        });
        connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyWatch::answerArriving);
        connect(reply, &QNetworkReply::downloadProgress, this, &ReplyWatch::answerArriving);
        connect(reply, &QNetworkReply::finished, this, &ReplyWatch::end, Qt::QueuedConnection);
        connect(reply, &QObject::destroyed, this, &ReplyWatch::end, Qt::QueuedConnection);
        m_connectTimer.start(connectLimit);
    }

    std::optional<TransportErrorKind> expired;
    bool ended = false;

signals:
    void done();

private:
    void answerArriving() {
        m_connectTimer.stop();
        if (!expired)
            m_receiveTimer.start();
    }
    void expire(TransportErrorKind kind) {
        if (expired || !m_reply || m_reply->isFinished())
            return;
        expired = kind;
        m_connectTimer.stop();
        m_receiveTimer.stop();
        m_reply->abort();
    }
    void end() {
        if (ended)
            return;
        ended = true;
        m_connectTimer.stop();
        m_receiveTimer.stop();
        emit done();
    }

    QPointer<QNetworkReply> m_reply;
    QTimer m_connectTimer;
    QTimer m_receiveTimer;
};

namespace {

const QByteArray kAuthorization = QByteArrayLiteral("Authorization");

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

const QList<QPair<QString, QString>> kFirstPage{{QStringLiteral("page"), QStringLiteral("1")},
                                                {QStringLiteral("limit"), QStringLiteral("20")}};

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
    QString base = baseUrl.trimmed();
    if (base.isEmpty())
        base = AppConfig::apiBaseUrl();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    m_baseAddress = base + QStringLiteral("/v1");
    // Redirects are answers like any other (a 3xx fails the call): a token must never follow
    // a redirect to another origin.
    m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_manager->setAutoDeleteReplies(false);
}

ApiService::~ApiService() = default;

void ApiService::setTimeoutsForTesting(std::chrono::milliseconds connect, std::chrono::milliseconds receive) {
    m_connectTimeout = connect;
    m_receiveTimeout = receive;
}

// ---- The request pipeline -------------------------------------------------------------

QCoro::Task<ApiService::Response> ApiService::send(TransportRequest request) {
    QPointer<ApiService> self(this);
    TransportRequest prepared = co_await requestStep(std::move(request));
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
    QPointer<QNetworkReply> reply = m_manager->sendCustomRequest(
        networkRequest, request.method,
        !request.encodedBody.isEmpty() ? request.encodedBody
                                       : (request.body ? encodeBody(*request.body) : QByteArray()));
    struct ReplyRelease {
        QPointer<QNetworkReply> &reply;
        ~ReplyRelease() {
            if (reply)
                reply->deleteLater();
        }
    } release{reply};
    ReplyWatch watch(reply, m_connectTimeout, m_receiveTimeout);
    co_await qCoro(&watch, &ReplyWatch::done);

    if (!self || !reply)
        throw TransportException(TransportErrorKind::cancelled, QStringLiteral("The client was closed"),
                                 request);
    if (watch.expired) {
        const qint64 seconds =
            (*watch.expired == TransportErrorKind::connectionTimeout ? m_connectTimeout : m_receiveTimeout)
                .count();
        const QString limit = seconds % 1000 == 0 ? QStringLiteral("%1 s").arg(seconds / 1000)
                                                  : QStringLiteral("%1 ms").arg(seconds);
        throw TransportException(*watch.expired,
                                 *watch.expired == TransportErrorKind::connectionTimeout
                                     ? QStringLiteral("The connection could not be opened within ") + limit
                                     : QStringLiteral("No answer arrived within ") + limit,
                                 request);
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
        throw TransportException(kind, message, request);
    }

    Response response{statusAttribute.toInt(), decodeBody(reply->readAll())};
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

    if (isSingleSessionTermination(data)) {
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
        bool refreshed = false;
        try {
            co_await refreshTokenIfNeeded();
            refreshed = true;
        } catch (...) {
            qCWarning(lcApi) << "refresh after a 401 failed; the caller gets the 401";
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

QCoro::Task<> ApiService::refreshTokenIfNeeded() {
    if (m_isRefreshing && m_refreshCompleter) {
        const std::shared_ptr<RefreshCompleter> running = m_refreshCompleter;
        if (!running->done)
            co_await qCoro(running.get(), &RefreshCompleter::fired);
        co_return;
    }
    QPointer<ApiService> self(this);
    m_isRefreshing = true;
    m_refreshCompleter = std::make_shared<RefreshCompleter>();
    const std::shared_ptr<RefreshCompleter> mine = m_refreshCompleter;
    std::exception_ptr failure;
    try {
        co_await refreshToken();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        m_isRefreshing = false;
        m_refreshCompleter.reset();
    }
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

    const double seconds = expiresIn.toDouble(0);
    if (expiresIn.isDouble() && seconds > 0 && seconds == double(qint64(seconds))) {
        co_await storage->saveAccessTokenExpiry(QDateTime::currentDateTime().addSecs(qint64(seconds)));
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

QCoro::Task<QJsonObject> ApiService::login(QString identifier, QString password) {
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
        co_await storage->clearAll();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        throw AppException(QStringLiteral("Logout failed: ") + errorText(failure));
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

QCoro::Task<QJsonArray> ApiService::fetchList(QStringList segments, QString failurePrefix) {
    std::exception_ptr failure;
    try {
        TransportRequest request = makeRequest("GET", pathOf(segments), std::nullopt, kFirstPage);
        const Response response = co_await send(std::move(request));
        co_return expectList(response.body);
    } catch (...) {
        failure = std::current_exception();
    }
    throw AppException(failurePrefix + errorText(failure));
}

QCoro::Task<QJsonObject> ApiService::fetchObject(QByteArray method, QStringList segments,
                                                 std::optional<QJsonValue> body,
                                                 std::optional<QString> failurePrefix) {
    std::exception_ptr failure;
    try {
        TransportRequest request = makeRequest(method, pathOf(segments), std::move(body));
        const Response response = co_await send(std::move(request));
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

QCoro::Task<QJsonArray> ApiService::getClients() {
    return fetchList({QStringLiteral("clients")}, QStringLiteral("Failed to fetch clients: "));
}

QCoro::Task<QJsonObject> ApiService::getClient(QString id) {
    return fetchObject("GET", {QStringLiteral("clients"), id}, std::nullopt,
                       QStringLiteral("Failed to fetch client: "));
}

QCoro::Task<QJsonArray> ApiService::getInvoices() {
    return fetchList({QStringLiteral("invoices")}, QStringLiteral("Failed to fetch invoices: "));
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
    const QCborValue body = withoutNulls(invoice);
    TransportRequest request = makeRequest("POST", pathOf({QStringLiteral("invoices")}), body.toJsonValue());
    request.encodedBody = JsonText::encode(body);
    const Response response = co_await send(std::move(request));
    co_return expectObject(response.body);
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

QCoro::Task<QJsonArray> ApiService::getPayments() {
    return fetchList({QStringLiteral("payments")}, QStringLiteral("Failed to fetch payments: "));
}

QCoro::Task<QJsonObject> ApiService::getPayment(QString id) {
    return fetchObject("GET", {QStringLiteral("payments"), id}, std::nullopt,
                       QStringLiteral("Failed to fetch payment: "));
}

QCoro::Task<QJsonObject> ApiService::createPayment(QJsonObject payment) {
    std::exception_ptr failure;
    try {
        QStringList segments{QStringLiteral("payments")};
        QJsonValue body = removeNulls(payment);
        QJsonObject answer = co_await fetchObject("POST", std::move(segments), std::move(body), std::nullopt);
        co_return answer;
    } catch (...) {
        failure = std::current_exception();
    }
    throw AppException(messageFromError(failure));
}

QCoro::Task<> ApiService::deletePayment(QString id) {
    return deleteRecord({QStringLiteral("payments"), id}, QStringLiteral("Failed to delete payment: "));
}

QCoro::Task<QJsonObject> ApiService::getJournalEntry(QString id) {
    return fetchObject("GET", {QStringLiteral("journal-entries"), id}, std::nullopt,
                       QStringLiteral("Failed to fetch journal entry: "));
}

QCoro::Task<QJsonObject> ApiService::createJournalEntry(QJsonObject entry) {
    return fetchObject("POST", {QStringLiteral("journal-entries")}, QJsonValue(entry),
                       QStringLiteral("Failed to create journal entry: "));
}

QCoro::Task<QJsonObject> ApiService::updateJournalEntry(QString id, QJsonObject entry) {
    return fetchObject("PUT", {QStringLiteral("journal-entries"), id}, QJsonValue(entry),
                       QStringLiteral("Failed to update journal entry: "));
}

QCoro::Task<> ApiService::deleteJournalEntry(QString id) {
    return deleteRecord({QStringLiteral("journal-entries"), id},
                        QStringLiteral("Failed to delete journal entry: "));
}

QCoro::Task<QJsonArray> ApiService::getItems() {
    return fetchList({QStringLiteral("items")}, QStringLiteral("Failed to fetch items: "));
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
