/*
 * Describes a request and the error raised when it fails. A TransportException takes the request
 * by value but stores only its redacted() copy, so the caller's own request keeps its headers for
 * a retry. Printing a request goes through redacted() too, whether or not it was redacted before.
 * Header names are compared without regard to case throughout.
 */
#include "transport_exception.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace {

const QString kRedacted = QStringLiteral("<redacted>");

// A substring is enough, so "access_token" and "new_password" match as well as the bare words.
bool isSecretMember(const QString &key) {
    return key.contains(QLatin1String("password")) || key.contains(QLatin1String("token"));
}

// Rebuilds the value recursively, so members nested in objects or arrays are reached:
// {"user":{"password":"x","name":"A"}} becomes {"user":{"password":"<redacted>","name":"A"}}. A
// matching member is replaced whole, whatever its type, without descending into it.
QJsonValue redactedBody(const QJsonValue &value) {
    if (value.isObject()) {
        QJsonObject out;
        // Held in a local so that begin() and end() belong to the same object; toObject() returns
        // a new one at each call.
        const QJsonObject in = value.toObject();
        for (auto it = in.begin(); it != in.end(); ++it)
            out.insert(it.key(), isSecretMember(it.key()) ? QJsonValue(kRedacted) : redactedBody(it.value()));
        return out;
    }
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue &element : value.toArray())
            out.append(redactedBody(element));
        return out;
    }
    return value;
}

} // namespace

// Returns the first match. An empty result means either no such header or one with an empty value.
QByteArray TransportRequest::header(const QByteArray &name) const {
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

// Removing first drops every spelling of the name, so one entry remains, now last in the list.
void TransportRequest::setHeader(const QByteArray &name, const QByteArray &value) {
    removeHeader(name);
    headers.append({name, value});
}

void TransportRequest::removeHeader(const QByteArray &name) {
    headers.removeIf([&](const auto &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

TransportRequest TransportRequest::redacted() const {
    TransportRequest copy = *this;
    for (auto &[key, value] : copy.headers)
        if (key.compare("Authorization", Qt::CaseInsensitive) == 0)
            value = kRedacted.toLatin1();
    if (copy.body)
        copy.body = redactedBody(*copy.body);
    return copy;
}

QString TransportRequest::toString() const {
    const TransportRequest safe = redacted();
    QString text = QString::fromLatin1(safe.method) + QLatin1Char(' ') + safe.path;
    if (!safe.query.isEmpty()) {
        QUrlQuery q;
        q.setQueryItems(safe.query);
        text += QLatin1Char('?') + q.toString(QUrl::FullyEncoded);
    }
    for (const auto &[key, value] : safe.headers)
        text += QStringLiteral(", ") + QString::fromLatin1(key) + QStringLiteral(": ") +
                QString::fromLatin1(value);
    // QJsonDocument holds only objects and arrays, so a plain value such as raw text goes through
    // QVariant instead.
    if (safe.body) {
        const QJsonValue &b = *safe.body;
        text += QStringLiteral(", body: ") +
                (b.isObject()  ? QString::fromUtf8(QJsonDocument(b.toObject()).toJson(QJsonDocument::Compact))
                 : b.isArray() ? QString::fromUtf8(QJsonDocument(b.toArray()).toJson(QJsonDocument::Compact))
                               : b.toVariant().toString());
    }
    if (safe.isRetry)
        text += QStringLiteral(" (retry)");
    return text;
}

QString toString(TransportErrorKind kind) {
    switch (kind) {
    case TransportErrorKind::connectionTimeout:
        return QStringLiteral("connection time-out");
    case TransportErrorKind::sendTimeout:
        return QStringLiteral("send time-out");
    case TransportErrorKind::receiveTimeout:
        return QStringLiteral("receive time-out");
    case TransportErrorKind::badCertificate:
        return QStringLiteral("bad certificate");
    case TransportErrorKind::badAnswer:
        return QStringLiteral("bad answer");
    case TransportErrorKind::cancelled:
        return QStringLiteral("cancelled");
    case TransportErrorKind::connectionError:
        return QStringLiteral("connection error");
    case TransportErrorKind::other:
        return QStringLiteral("other");
    case TransportErrorKind::answerTooLarge:
        return QStringLiteral("answer too large");
    }
    // Reached only by a value outside the enumerators. The switch has no default, which lets
    // compilers warn when a new kind has no case.
    return QStringLiteral("other");
}

// The base class is initialised before the members, so it copies the message before
// m_transportMessage moves it away. The stored request cannot be sent again as it stands: its
// Authorization value, if any, now reads "<redacted>".
TransportException::TransportException(TransportErrorKind kind, std::optional<QString> message,
                                       TransportRequest request, std::optional<TransportAnswer> answer)
    : AppException(message.value_or(QString()))
    , m_kind(kind)
    , m_transportMessage(std::move(message))
    , m_request(request.redacted())
    , m_answer(std::move(answer)) {}

std::optional<int> TransportException::status() const {
    if (!m_answer)
        return std::nullopt;
    return m_answer->status;
}

// Null stands for both no answer and an empty one; answer() tells them apart.
QJsonValue TransportException::body() const {
    return m_answer ? m_answer->body : QJsonValue();
}

// The `::` is needed because this member hides the free toString(TransportErrorKind). Without a
// message the text ends at the bracket, as in "TransportException [cancelled]".
QString TransportException::toString() const {
    QString text = QStringLiteral("TransportException [") + ::toString(m_kind) + QLatin1Char(']');
    if (m_transportMessage)
        text += QStringLiteral(": ") + *m_transportMessage;
    return text;
}
