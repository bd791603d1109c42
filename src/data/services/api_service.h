#pragma once

#include "core/config/app_config.h"
#include "core/errors/transport_exception.h"
#include "core/security/secure_storage_service.h"
#include "core/security/session_event_controller.h"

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

// The one way the program talks to the back end. Every request passes the request step
// (bearer token, refresh ahead of expiry) and, when it fails, the error step (session
// termination, one shared refresh and one retry on 401). Failures are TransportException,
// re-worded per call as documented below. Tokens are read from the secure storage at the
// moment of use and never appear in an error text.
class ApiService : public QObject {
    Q_OBJECT
public:
    // baseUrl: the back end's address without "/v1" (http only for loopback hosts).
    explicit ApiService(SecureStorageService *storage = SecureStorageService::instance(),
                        SessionEventController *events = sharedSessionEventController(),
                        QString baseUrl = AppConfig::apiBaseUrl(), QObject *parent = nullptr);
    ~ApiService() override;

    // The address every path is appended to: the base address followed by "/v1".
    QString baseAddress() const { return m_baseAddress; }

    static constexpr std::chrono::milliseconds kConnectTimeout{15000};
    static constexpr std::chrono::milliseconds kReceiveTimeout{15000};
    // Tests only: shorter limits so time-out paths run quickly.
    void setTimeoutsForTesting(std::chrono::milliseconds connect, std::chrono::milliseconds receive);

    // Sign-in and sign-out.
    // Fails with SessionTakenException or with an AppException carrying the back end's text.
    QCoro::Task<QJsonObject> login(QString identifier, QString password);
    // Clears the secure storage when the back end accepted; fails with "Logout failed: ...".
    QCoro::Task<> logout();
    // Fails with an AppException carrying the back end's text (never the passwords).
    QCoro::Task<> changePassword(QString currentPassword, QString newPassword);

    // Resource calls. Failures are AppException "<prefix>: <cause>" unless stated otherwise.
    QCoro::Task<QJsonArray> getClients();
    QCoro::Task<QJsonObject> getClient(QString id);
    QCoro::Task<QJsonArray> getInvoices();
    QCoro::Task<QJsonObject> getInvoice(QString id);
    // These two let the failure through unchanged (a TransportException keeps its kind).
    QCoro::Task<QJsonObject> createInvoice(QJsonObject invoice);
    // The same with the body's keys sent in the map's order and reals written as reals (100.0).
    QCoro::Task<QJsonObject> createInvoiceInOrder(QCborMap invoice);
    QCoro::Task<QJsonObject> updateInvoice(QString id, QJsonObject invoice);
    QCoro::Task<> deleteInvoice(QString id);
    QCoro::Task<QJsonObject> sendInvoice(QString id, std::optional<QString> email,
                                         std::optional<QString> phone);
    QCoro::Task<QJsonArray> getPayments();
    QCoro::Task<QJsonObject> getPayment(QString id);
    // Fails with an AppException carrying messageFromError of the failure.
    QCoro::Task<QJsonObject> createPayment(QJsonObject payment);
    QCoro::Task<> deletePayment(QString id);
    QCoro::Task<QJsonObject> getJournalEntry(QString id);
    QCoro::Task<QJsonObject> createJournalEntry(QJsonObject entry);
    QCoro::Task<QJsonObject> updateJournalEntry(QString id, QJsonObject entry);
    QCoro::Task<> deleteJournalEntry(QString id);
    QCoro::Task<QJsonArray> getItems();
    QCoro::Task<QJsonObject> syncData(std::optional<QDateTime> lastSync, QJsonArray operations);
    // The same exchange with a body the caller encoded (SyncBatches::encode, off the UI thread).
    QCoro::Task<QJsonObject> syncDataEncoded(QByteArray body);

    // True when the error means the back end is unreachable (see core/errors/error_text.h).
    static bool isConnectionError(const std::exception_ptr &error);
    // A sentence for people: the back end's "message", else its "error", else
    // "Request failed (<status>)", else the error's textual form.
    static QString messageFromError(const std::exception_ptr &error);
    // A copy without null members, at any depth of nested objects (objects inside lists too).
    static QJsonValue removeNulls(QJsonValue value);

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
    // Paths are given as segments; each is percent-encoded as one path segment.
    QCoro::Task<QJsonArray> fetchList(QStringList segments, QString failurePrefix);
    // Without a prefix the failure goes through unchanged.
    QCoro::Task<QJsonObject> fetchObject(QByteArray method, QStringList segments,
                                         std::optional<QJsonValue> body,
                                         std::optional<QString> failurePrefix);
    QCoro::Task<> deleteRecord(QStringList segments, QString failurePrefix);

    SecureStorageService *m_storage;
    SessionEventController *m_events;
    QString m_baseAddress;
    QNetworkAccessManager *m_manager;
    std::chrono::milliseconds m_connectTimeout = kConnectTimeout;
    std::chrono::milliseconds m_receiveTimeout = kReceiveTimeout;

    // Single-flight refresh state of this instance.
    bool m_isRefreshing = false;
    std::shared_ptr<RefreshCompleter> m_refreshCompleter;
};
