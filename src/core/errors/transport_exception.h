#pragma once

#include "core/errors/app_exception.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// What a request was: kept by a transport error for diagnosis, and used to send a retry.
struct TransportRequest {
    QByteArray method;
    QString path; // under the base address, e.g. "/invoices/inv-1"
    QList<QPair<QByteArray, QByteArray>> headers;
    std::optional<QJsonValue> body; // nothing: no body at all
    // The body as sent when the caller wrote it itself (keys in its own order); `body` then
    // holds the same value for errors and logs.
    QByteArray encodedBody;
    QList<QPair<QString, QString>> query;
    bool isRetry = false;

    QByteArray header(const QByteArray &name) const;
    void setHeader(const QByteArray &name, const QByteArray &value);
    void removeHeader(const QByteArray &name);
    // A copy that is safe to keep in an error: the Authorization header and body members
    // holding passwords or tokens are replaced by "<redacted>".
    TransportRequest redacted() const;
    // "GET /invoices?page=1&limit=20" with headers and body, redacted.
    QString toString() const;
};

// The answer of the back end, when there was one.
struct TransportAnswer {
    int status = 0;
    QJsonValue body; // decoded JSON; the raw text when it is not JSON; null when empty
};

enum class TransportErrorKind {
    connectionTimeout,
    sendTimeout,
    receiveTimeout,
    badCertificate,
    badAnswer,
    cancelled,
    connectionError,
    other,
    answerTooLarge, // the answer passed ApiService::kMaxAnswerBytes and was abandoned
};

// The kind in words: "connection time-out", "bad answer", ...
QString toString(TransportErrorKind kind);

// Every failure of a request: what went wrong (kind), the answer if there was one, a message
// and the (redacted) request. Its textual form names the kind in words, so that a failure
// re-worded as text is still recognisable as an unreachable back end.
class TransportException : public AppException {
public:
    TransportException(TransportErrorKind kind, std::optional<QString> message, TransportRequest request,
                       std::optional<TransportAnswer> answer = std::nullopt);

    TransportErrorKind kind() const { return m_kind; }
    const std::optional<QString> &transportMessage() const { return m_transportMessage; }
    const std::optional<TransportAnswer> &answer() const { return m_answer; }
    std::optional<int> status() const;
    // The answer's body; null when there was no answer.
    QJsonValue body() const;
    const TransportRequest &request() const { return m_request; }

    // "TransportException [receive time-out]: message"
    QString toString() const override;

    // How far the request got before it failed: never sent, sent with no answer back (the back
    // end may have applied it), or answered with a 2xx status whose answer could not be used
    // (the back end applied it).
    enum class Reach { notSent, sent, accepted };
    Reach reach() const { return m_reach; }
    void setReach(Reach reach) { m_reach = reach; }

private:
    TransportErrorKind m_kind;
    Reach m_reach = Reach::notSent;
    std::optional<QString> m_transportMessage;
    TransportRequest m_request;
    std::optional<TransportAnswer> m_answer;
};
