#include "connectivity_watch.h"

#include "core/logging/log_categories.h"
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
        return std::make_shared<ConnectivityWatch>(r.read(apiServiceProvider), r.read(syncServiceProvider));
    }};

ConnectivityWatch::ConnectivityWatch(ApiService *api, SyncService *sync, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_sync(sync)
    , m_manager(new QNetworkAccessManager(this)) {
    // A redirect is an answer like any other; nothing follows it.
    m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_probeTimer.setSingleShot(true);
    connect(&m_probeTimer, &QTimer::timeout, this, &ConnectivityWatch::probeNow);
    m_timeout.setSingleShot(true);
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
    m_reply = nullptr;
    const bool answered = reply && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (reply)
        reply->deleteLater();
    if (answered) {
        m_delay = kFirstProbeDelay;
        setOnline(true);
    } else {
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
        if (m_sync)
            m_sync->syncInBackground();
    }
}
