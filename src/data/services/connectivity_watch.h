#pragma once

#include "core/registry/provider_registry.h"

#include <QCoroTask>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>

class ApiService;
class QNetworkAccessManager;
class SecureStorageService;
class SyncService;

// Whether the back end answers, for whoever must know (the header's chip, the lists, the
// sync). It starts online. A call that could not reach the back end (`noteUnreachable`), a
// probe without an answer or the system's network information going down make it offline;
// then a light probe (a GET of the back end's address, no token, no body: any HTTP answer
// counts) runs 30 s later, the wait doubling up to 5 minutes. The system's network coming back
// probes at once. The first answer makes it online again: an access token that expired
// meanwhile is renewed (the client's single-flight refresh), then a sync run starts. Probes go
// only to the back end the client is bound to.
class ConnectivityWatch : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kFirstProbeDelay{30000};
    static constexpr std::chrono::milliseconds kMaxProbeDelay{300000};
    static constexpr std::chrono::milliseconds kProbeTimeout{10000};

    ConnectivityWatch(ApiService *api, SyncService *sync, SecureStorageService *storage,
                      QObject *parent = nullptr);
    ~ConnectivityWatch() override;

    bool online() const { return m_online; }
    // A call just failed because the back end could not be reached.
    void noteUnreachable();
    // Probes now (unless a probe is on its way).
    void probeNow();
    // The wait before the next probe while offline (tests).
    std::chrono::milliseconds probeDelay() const { return m_delay; }
    bool probing() const { return m_reply != nullptr; }

signals:
    void onlineChanged(bool online);
    // A probe ended, answered or not (tests).
    void probed();

private:
    void setOnline(bool online);
    void scheduleProbe();
    void onProbeFinished();
    QCoro::Task<> resume();

    QPointer<ApiService> m_api;
    QPointer<SyncService> m_sync;
    SecureStorageService *m_storage;
    QNetworkAccessManager *m_manager;
    QPointer<QNetworkReply> m_reply;
    QTimer m_probeTimer;
    QTimer m_timeout;
    std::chrono::milliseconds m_delay = kFirstProbeDelay;
    bool m_online = true;
};

// The window's one watch, over apiServiceProvider, syncServiceProvider and secureStorageProvider.
extern const Provider<ConnectivityWatch> connectivityWatchProvider;
