#pragma once

#include "core/config/app_config.h"
#include "core/errors/transport_exception.h"
#include "core/security/secure_storage_service.h"
#include "core/security/session_event_controller.h"
#include "core/security/session_renewal.h"
#include "core/utils/page_walk.h"

#include <QCborMap>
#include <QCoroTask>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class RefreshCompleter;

// A write the back end accepted (a 2xx status) whose answer is not the record asked for.
class UnreadableAnswerException : public AppException {
public:
    using AppException::AppException;
};

// The one way the program talks to the back end. Every request passes the request step
// (bearer token, refresh ahead of expiry) and, when it fails, the error step (session
// termination, one shared refresh and one retry on 401). The refresh is single flight for the
// whole process: every client of the same back end and secure store joins the one under way. Failures are
// TransportException, re-worded per call as documented below. Tokens are read from the secure storage at the
// moment of use and never appear in an error text.
// The transport is in api_transport.cpp, the session client in api_session.cpp, the resource
// calls in api_resources.cpp, and the wording of failures in api_service.cpp.
class ApiService : public QObject, public SessionRenewal {
    Q_OBJECT
public:
    // baseUrl: the back end's address without "/v1" (http only for loopback hosts).
    explicit ApiService(SecureStorageService *storage = SecureStorageService::instance(),
                        SessionEventController *events = sharedSessionEventController(),
                        QString baseUrl = AppConfig::apiBaseUrl(), QObject *parent = nullptr);
    ~ApiService() override;

    // The address every path is appended to: the base address followed by "/v1".
    QString baseAddress() const { return m_baseAddress; }
    // The baseAddress() of a client built with `baseUrl` (empty: the configured address).
    static QString addressFor(QString baseUrl);

    static constexpr std::chrono::milliseconds kConnectTimeout{15000};
    static constexpr std::chrono::milliseconds kReceiveTimeout{15000};
    // The whole request, however steadily its answer trickles in.
    static constexpr std::chrono::milliseconds kRequestDeadline{60000};
    // Larger answers are abandoned (TransportErrorKind::answerTooLarge); answers are read in
    // pieces of kReadPieceBytes and never held beyond this.
    static constexpr qint64 kMaxAnswerBytes = 32 * 1024 * 1024;
    static constexpr qint64 kReadPieceBytes = 64 * 1024;
    // Tests only: shorter limits so time-out paths run quickly.
    void setTimeoutsForTesting(std::chrono::milliseconds connect, std::chrono::milliseconds receive,
                               std::chrono::milliseconds deadline = kRequestDeadline);

    // Sign-in and sign-out.
    // Fails with SessionTakenException or with an AppException carrying the back end's text.
    // Pending sign-outs are finished first. A refusal with "session_taken" while this computer
    // still holds a session of the same account (stored or pending sign-out) ends that session
    // and tries once more; only a second refusal signs out locally, raises the session event
    // and fails.
    QCoro::Task<QJsonObject> login(QString identifier, QString password);
    // Clears the session from the secure storage when the back end accepted (pending sign-outs
    // of other sessions stay); fails with "Logout failed: ...".
    QCoro::Task<> logout();

    // The single-flight refresh for a caller that must decide whether the user is signed in
    // (Renewal is SessionRenewal::Renewal). Never fails: a refresh the back end refused (or
    // nothing to refresh with) is `refused`; no answer, a time-out or a 5xx is `unreachable`.
    QCoro::Task<Renewal> renewSession() override;
    // Ends at the back end a session whose tokens this computer could not keep, with those tokens
    // (an access token refused as expired is renewed once with the refresh token first). Outside
    // the two steps: nothing is read from or written to the store. Never fails; true when ended.
    QCoro::Task<bool> endUnkeptSession(QString accessToken, QString refreshToken);
    // Ends on the back end every session kept as a pending sign-out (see
    // SecureStorageService::keepForSignOut): one at a time, single flight per instance. Entries
    // the back end ended or no longer knows leave the store; the others stay for the next try.
    // Never fails; true when none remain.
    QCoro::Task<bool> finishPendingSignOuts();
    // Fails with an AppException carrying the back end's text (never the passwords).
    QCoro::Task<> changePassword(QString currentPassword, QString newPassword);

    // Resource calls. Failures are AppException "<prefix>: <cause>" unless stated otherwise.
    // Lists are read a page at a time ("page" from 1, "limit" kPageLimit); a page shorter than
    // the limit is the last one.
    static constexpr int kPageLimit = PageWalk::kPageLimit;
    QCoro::Task<QJsonArray> getClients(int page = 1);
    QCoro::Task<QJsonObject> getClient(QString id);
    QCoro::Task<QJsonArray> getInvoices(int page = 1);
    QCoro::Task<QJsonObject> getInvoice(QString id);
    // These two let the failure through unchanged (a TransportException keeps its kind). An
    // answer with a 2xx status that is not an object fails with UnreadableAnswerException.
    // Every create carries an `Idempotency-Key` header: `key` when given (the same for every
    // sending of one record, so a lost answer never makes a second one), else a new one.
    QCoro::Task<QJsonObject> createInvoice(QJsonObject invoice, QString key = {});
    // The same with the body's keys sent in the map's order and reals written as reals (100.0).
    QCoro::Task<QJsonObject> createInvoiceInOrder(QCborMap invoice, QString key = {});
    QCoro::Task<QJsonObject> updateInvoice(QString id, QJsonObject invoice);
    // A whole invoice sent like createInvoiceInOrder (the editor's save of a draft).
    QCoro::Task<QJsonObject> updateInvoiceInOrder(QString id, QCborMap invoice);
    QCoro::Task<> deleteInvoice(QString id);
    QCoro::Task<QJsonObject> sendInvoice(QString id, std::optional<QString> email,
                                         std::optional<QString> phone);
    QCoro::Task<QJsonArray> getPayments(int page = 1);
    QCoro::Task<QJsonObject> getPayment(QString id);
    // Fails with an AppException carrying messageFromError of the failure, or with the failure
    // unchanged when writeOutcomeOf says it may have been applied. Null members are left out; the
    // body's keys go in the map's order and reals are written as reals (250.0).
    QCoro::Task<QJsonObject> createPayment(QCborMap payment, QString key = {});
    QCoro::Task<> deletePayment(QString id);
    QCoro::Task<QJsonObject> getJournalEntry(QString id);
    // Sent as given (nulls too), keys in the map's order, reals as reals. A failure that may have
    // been applied (writeOutcomeOf) goes through unchanged.
    QCoro::Task<QJsonObject> createJournalEntry(QCborMap entry, QString key = {});
    QCoro::Task<QJsonObject> updateJournalEntry(QString id, QCborMap entry);
    QCoro::Task<> deleteJournalEntry(QString id);
    QCoro::Task<QJsonArray> getItems(int page = 1);
    QCoro::Task<QJsonObject> syncData(std::optional<QDateTime> lastSync, QJsonArray operations);
    // The same exchange with a body the caller encoded (SyncBatches::encode, off the UI thread).
    QCoro::Task<QJsonObject> syncDataEncoded(QByteArray body);

    // True when the error means the back end is unreachable (see core/errors/error_text.h).
    static bool isConnectionError(const std::exception_ptr &error);
    // What a failed create left on the back end. A request that is not idempotent (POST,
    // PATCH) is sent once, on a fresh connection, and never again by the transport: when its
    // connection closes after it went out, nobody knows whether the back end applied it.
    enum class WriteOutcome {
        notApplied, // refused with an answer, or never sent
        applied,    // accepted with a 2xx status, but the answer could not be read
        unknown,    // sent, and no answer came back (a closed connection, a time-out)
    };
    static WriteOutcome writeOutcomeOf(const std::exception_ptr &error);
    // A sentence for people: the back end's "message", else its "error", else
    // "Request failed (<status>)", else the error's textual form.
    static QString messageFromError(const std::exception_ptr &error);
    // A copy without null members, at any depth of nested objects (objects inside lists too).
    static QJsonValue removeNulls(QJsonValue value);
    // A new key for a create (see createInvoice): unique, and usable as a queue record id.
    static QString newCreateKey();

    struct Response {
        int status = 0;
        QJsonValue body;
    };

private:
    QCoro::Task<Response> send(TransportRequest request);
    QCoro::Task<TransportRequest> requestStep(TransportRequest request);
    QCoro::Task<Response> transport(TransportRequest request);
    QCoro::Task<Response> errorStep(TransportRequest request, TransportException error);
    QCoro::Task<> refreshTokenIfNeeded();
    QCoro::Task<> refreshToken();
    QCoro::Task<Response> retry(TransportRequest request);

    QCoro::Task<QJsonObject> loginWithPayload(QJsonObject payload);
    QCoro::Task<QJsonObject> loginOnce(QString identifier, QString password);
    // Ends this computer's sessions of `identifier`; true when none of them remains.
    QCoro::Task<bool> endSessionsOf(QString identifier);
    QCoro::Task<> runPendingSignOuts();
    QCoro::Task<> endPendingSession(SecureStorageService::PendingSignOut entry);
    // The refresh and sign-out of endPendingSession; `entry` follows the store when its token
    // rotates.
    QCoro::Task<> signOutPending(std::shared_ptr<SecureStorageService::PendingSignOut> entry);
    // A refresh with `refreshToken` and a sign-out with the access token it gives.
    QCoro::Task<> endWithRefreshToken(QString refreshToken);
    // Paths are given as segments; each is percent-encoded as one path segment.
    QCoro::Task<QJsonArray> fetchList(QStringList segments, int page, QString failurePrefix);
    // Without a prefix the failure goes through unchanged.
    // `encodedBody`, when given, is what is sent for `body`.
    // `createKey`, when given, goes out as the Idempotency-Key header.
    QCoro::Task<QJsonObject> fetchObject(QByteArray method, QStringList segments,
                                         std::optional<QJsonValue> body, std::optional<QString> failurePrefix,
                                         QByteArray encodedBody = {}, QString createKey = {});
    // The same with the body's keys in the map's order and reals written as reals.
    QCoro::Task<QJsonObject> fetchObject(QByteArray method, QStringList segments, const QCborValue &body,
                                         std::optional<QString> failurePrefix, QString createKey = {});
    QCoro::Task<> deleteRecord(QStringList segments, QString failurePrefix);
    // The same calls with the failures as they came (the callers above re-word them).
    QCoro::Task<QJsonArray> readList(QStringList segments, int page);
    QCoro::Task<QJsonObject> readObject(QByteArray method, QStringList segments,
                                        std::optional<QJsonValue> body, QByteArray encodedBody,
                                        QString createKey);
    QCoro::Task<> removeRecord(QStringList segments);
    QCoro::Task<QJsonObject> exchangeEncoded(QByteArray body);

    SecureStorageService *m_storage;
    SessionEventController *m_events;
    QString m_baseAddress;
    QNetworkAccessManager *m_manager;
    std::chrono::milliseconds m_connectTimeout = kConnectTimeout;
    std::chrono::milliseconds m_receiveTimeout = kReceiveTimeout;
    std::chrono::milliseconds m_deadline = kRequestDeadline;

    // Which refresh flight of the process this client joins (see refreshTokenIfNeeded).
    QString flightKey() const;
    // The pending sign-outs run under way, if any.
    std::shared_ptr<RefreshCompleter> m_signOutRun;
};
