/*
 * Drives one online flag from three inputs: failed calls, network reachability and timed GET
 * probes. Changes of the flag pass through setOnline, which emits onlineChanged and, on the way
 * back up, starts resume to renew an expired token and run the sync. A probe is in flight while
 * m_reply is set; probeNow, scheduleProbe and onProbeFinished use that pointer and the single-shot
 * m_probeTimer to keep at most one probe running or waiting.
 */
#include "connectivity_watch.h"

#include "core/logging/log_categories.h"
#include "core/security/jwt_helper.h"
#include "core/security/secure_storage_service.h"
#include "core/utils/capture.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/api_service.h"
#include "data/services/sync_service.h"

#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <algorithm>

const Provider<ConnectivityWatch> connectivityWatchProvider{
    "connectivityWatchProvider", [](ProviderRegistry &r) {
        return std::make_shared<ConnectivityWatch>(r.read(apiServiceProvider), r.read(syncServiceProvider),
                                                   r.read(secureStorageProvider));
    }};

ConnectivityWatch::ConnectivityWatch(ApiService *api, SyncService *sync, SecureStorageService *storage,
                                     QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_sync(sync)
    , m_storage(storage)
    , m_manager(new QNetworkAccessManager(this)) {
    // A redirect is an answer like any other; nothing follows it.
    m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_probeTimer.setSingleShot(true);
    connect(&m_probeTimer, &QTimer::timeout, this, &ConnectivityWatch::probeNow);
    m_timeout.setSingleShot(true);
    // The timeout shares the path of other failures: abort() makes the reply finish, and
    // onProbeFinished then reads its result.
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        if (m_reply)
            m_reply->abort();
    });
    // Where the platform tells of its network (NetworkManager, GLib), a network coming back is
    // worth a probe at once; machines without it rely on the probes alone.
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
                [this](QNetworkInformation::Reachability reachability) {
                    if (reachability == QNetworkInformation::Reachability::Disconnected)
                        noteUnreachable();
                    else if (reachability != QNetworkInformation::Reachability::Unknown && !m_online)
                        probeNow();
                });
    }
}

ConnectivityWatch::~ConnectivityWatch() {
    if (m_reply) {
        // abort() emits finished at once, so the connection is cut first; otherwise
        // onProbeFinished would run, and emit, in an object being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void ConnectivityWatch::noteUnreachable() {
    if (!m_online)
        return;
    qCInfo(lcSync) << "the back end cannot be reached; working offline";
    m_delay = kFirstProbeDelay;
    setOnline(false);
    scheduleProbe();
}

void ConnectivityWatch::scheduleProbe() {
    // With a probe already running nothing is scheduled here: if it ends unanswered,
    // onProbeFinished comes back to start the timer.
    if (!m_probeTimer.isActive() && !m_reply)
        m_probeTimer.start(m_delay);
}

void ConnectivityWatch::probeNow() {
    m_probeTimer.stop();
    if (m_reply || !m_api)
        return;
    QNetworkRequest request{QUrl(m_api->baseAddress())};
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::finished, this, &ConnectivityWatch::onProbeFinished);
    m_timeout.start(kProbeTimeout);
}

void ConnectivityWatch::onProbeFinished() {
    m_timeout.stop();
    QNetworkReply *reply = m_reply;
    // Cleared before scheduleProbe is reached, which starts no timer while m_reply is set.
    m_reply = nullptr;
    const bool answered = reply && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (reply)
        reply->deleteLater();
    if (answered) {
        m_delay = kFirstProbeDelay;
        setOnline(true);
    } else {
        // Failed probes while offline raise the wait from 30 s to 60, 120, 240 and then 300 s, the
        // cap. A probe that fails while still online leaves the first wait at 30 s.
        if (!m_online)
            m_delay = std::min(m_delay * 2, kMaxProbeDelay);
        setOnline(false);
        scheduleProbe();
    }
    emit probed();
}

void ConnectivityWatch::setOnline(bool online) {
    if (online == m_online)
        return;
    m_online = online;
    emit onlineChanged(online);
    if (online) {
        qCInfo(lcSync) << "the back end answers again; sending what waits";
        resume();
    }
}

QCoro::Task<> ConnectivityWatch::resume() {
    // The watch or the client may be destroyed while this coroutine waits, so both are held by
    // QPointer and tested again before use.
    QPointer<ConnectivityWatch> self(this);
    QPointer<ApiService> api = m_api;
    if (m_storage && api) {
        const Captured<std::optional<QString>> token = co_await capture(m_storage->getAccessToken());
        const bool expired = token && token.value() && JwtHelper::isJwt(*token.value()) &&
                             JwtHelper::isExpired(*token.value());
        // A refused renewal signs out (the client's refresh does it); an unreachable one waits
        // for the sync run to try again.
        if (expired && api)
            co_await api->renewSession();
    }
    if (self && self->m_sync)
        self->m_sync->syncInBackground();
}
