/*
 * Gathers the queue's pending count, the last sync time, the latest run's result and the state of
 * the store into one object that announces them through a single changed() signal. Signals from
 * the store and the end of a run lead to refresh(), which marks the state dirty and lets one
 * refreshLoop() at a time read it again. A single-shot timer covers the one change that no signal
 * reports, the last sync growing older than a minute.
 */
#include "sync_status.h"

#include "core/errors/error_text.h"
#include "core/localization/app_localizations.h"
#include "core/logging/log_categories.h"
#include "core/utils/capture.h"
#include "core/utils/iso8601.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/connectivity_watch.h"
#include "data/services/database_service.h"
#include "transient_messenger.h"

#include <QCoroSignal>
#include <QJSEngine>
#include <QPointer>

namespace {
constexpr qint64 kJustNowMs = 60 * 1000;
}

const Provider<SyncStatus> syncStatusProvider{
    "syncStatusProvider", [](ProviderRegistry &r) {
        auto status =
            std::make_shared<SyncStatus>(r.read(syncServiceProvider), r.read(databaseServiceProvider));
        status->setConnectivity(r.read(connectivityWatchProvider));
        return status;
    }};

SyncStatus::SyncStatus(SyncService *sync, DatabaseService *database, QObject *parent)
    : QObject(parent)
    , m_sync(sync)
    , m_database(database)
    , m_clock([] { return QDateTime::currentDateTime(); }) {
    // Read directly because runningChanged tells only of later changes, and a run may already be
    // under way.
    m_running = m_sync->isRunning();
    m_ageTimer.setSingleShot(true);
    // Should the timer fire early, the age is still under a minute and scheduleAgeCheck() arms it
    // again.
    connect(&m_ageTimer, &QTimer::timeout, this, [this] {
        emit changed();
        scheduleAgeCheck();
    });
    connect(m_database->changes(), &DatabaseChanges::changed, this, &SyncStatus::refresh);
    connect(m_database->changes(), &DatabaseChanges::damageChanged, this, &SyncStatus::changed);
    connect(m_sync, &SyncService::runningChanged, this, [this](bool running) {
        if (m_running == running)
            return;
        m_running = running;
        emit changed();
    });
    connect(m_sync, &SyncService::runFinished, this, &SyncStatus::onRunFinished);
    refresh();
}

SyncStatus::~SyncStatus() = default;

void SyncStatus::setConnectivity(ConnectivityWatch *watch) {
    // Without this, the former watch would go on triggering changed() after being replaced.
    if (m_connectivity)
        m_connectivity->disconnect(this);
    m_connectivity = watch;
    if (watch)
        connect(watch, &ConnectivityWatch::onlineChanged, this, &SyncStatus::changed);
    emit changed();
}

bool SyncStatus::online() const {
    return !m_connectivity || m_connectivity->online();
}

SyncStatus *SyncStatus::create(QQmlEngine *, QJSEngine *) {
    SyncStatus *self = ProviderRegistry::current().read(syncStatusProvider);
    // The registry's provider holds this object, so the QML engine must not delete it as its own.
    QJSEngine::setObjectOwnership(self, QJSEngine::CppOwnership);
    return self;
}

QString SyncStatus::lastSyncKey() const {
    if (!m_lastSync)
        return QStringLiteral("never_synced");
    const qint64 age = m_lastSync->msecsTo(m_clock());
    if (age < kJustNowMs) // a clock set back counts as just now too
        return QStringLiteral("synced_just_now");
    return {};
}

QString SyncStatus::lastSyncText() const {
    if (!m_lastSync)
        return {};
    return m_lastSync->toLocalTime().toString(QStringLiteral("d/M/yyyy HH:mm"));
}

SyncStatus::Outcome SyncStatus::outcome() const {
    // A run in progress hides the result of the one before it, which stays in m_lastResult.
    if (m_running)
        return Syncing;
    if (!m_lastResult)
        return None;
    switch (*m_lastResult) {
    case SyncResultStatus::success:
        return Success;
    case SyncResultStatus::partialSuccess:
        return Partial;
    case SyncResultStatus::failed:
        return Failed;
    }
    return None;
}

QString SyncStatus::outcomeKey() const {
    switch (outcome()) {
    case None:
        return {};
    case Syncing:
        return QStringLiteral("syncing");
    case Success:
        return QStringLiteral("sync_success");
    case Partial:
        return QStringLiteral("sync_partial");
    case Failed:
        return QStringLiteral("sync_failed_message");
    }
    return {};
}

bool SyncStatus::storeDamaged() const {
    return m_database->damage().has_value();
}

void SyncStatus::setAsideStore() {
    setAsideStoreAndWait();
}

QCoro::Task<> SyncStatus::setAsideStoreAndWait() {
    // Does nothing while an earlier call is still moving the file, or when no damage is reported.
    if (m_settingAside || !storeDamaged())
        co_return;
    QPointer<SyncStatus> self(this);
    m_settingAside = true;
    emit changed();
    const Captured<QString> keptAs = co_await capture(m_database->setAside());
    if (!self)
        co_return;
    // Lowered before the result is looked at, so a failed attempt can be repeated.
    m_settingAside = false;
    emit changed();
    AppLocalizations *texts = AppLocalizations::instance();
    if (!keptAs) {
        const QString error = errorText(keptAs.error());
        qCWarning(lcDb) << "the damaged local store could not be set aside:" << error;
        TransientMessenger::instance()->failure(texts->translate(QStringLiteral("store_set_aside_failed"))
                                                    .replace(QStringLiteral("{error}"), error));
        co_return;
    }
    qCInfo(lcDb) << "the damaged local store was kept as" << keptAs.value() << "and a fresh one started";
    TransientMessenger::instance()->success(texts->translate(QStringLiteral("store_set_aside_done"))
                                                .replace(QStringLiteral("{path}"), keptAs.value()));
}

void SyncStatus::syncNow() {
    m_sync->syncInBackground();
}

void SyncStatus::onRunFinished(const SyncResult &result) {
    m_lastResult = result.status;
    emit changed();
    // A run may have changed both the queue and the last sync time, so both are read again.
    refresh();
}

void SyncStatus::refresh() {
    // With a loop already running the flag is enough: five calls during one read lead to one
    // further pass, not five.
    m_dirty = true;
    if (!m_refreshing)
        refreshLoop();
}

QCoro::Task<> SyncStatus::refreshLoop() {
    QPointer<SyncStatus> self(this);
    // Set before the first wait, so a refresh() that comes in during the reads does not start a
    // second loop.
    m_refreshing = true;
    while (m_dirty) {
        // Cleared before the reads, not after them: a change that arrives during a read sets it
        // again and forces another pass instead of being lost.
        m_dirty = false;
        const Captured<int> count = co_await capture(m_sync->pendingCount()); // of the current books
        // Each answer gives the event loop a turn: the card may have gone meanwhile.
        if (!self)
            co_return;
        if (!count) {
            // The card keeps what it showed; the next change of the store tries again.
            qCWarning(lcSync) << "could not read the sync queue's state:" << errorText(count.error());
            // This goes back to the loop's condition, so a failed read is repeated at once only if
            // another change came in meanwhile.
            continue;
        }
        const Captured<std::optional<QString>> stamp = co_await capture(m_database->getSyncMetadata());
        if (!self)
            co_return;
        if (!stamp) {
            qCWarning(lcSync) << "could not read the sync queue's state:" << errorText(stamp.error());
            continue;
        }
        // Both values are stored only after both reads succeeded, so a new count is not shown
        // beside an outdated time. A missing stamp clears m_lastSync, which reads as
        // "never_synced".
        m_pendingCount = count.value();
        m_lastSync = stamp.value() ? Iso8601::parse(*stamp.value()) : std::nullopt;
        emit changed();
        scheduleAgeCheck();
    }
    // Lowered before the signal, so a slot that calls refresh() starts a new loop.
    m_refreshing = false;
    emit refreshed();
}

QCoro::Task<> SyncStatus::settled() {
    if (!m_refreshing && !m_dirty)
        co_return;
    co_await qCoro(this, &SyncStatus::refreshed);
}

void SyncStatus::scheduleAgeCheck() {
    // A timer armed for an earlier stamp must not outlive it.
    m_ageTimer.stop();
    if (!m_lastSync)
        return;
    const qint64 age = m_lastSync->msecsTo(m_clock());
    // For an age of 20,000 ms the timer runs 40,050 ms; the extra 50 ms puts the check past the
    // minute, where lastSyncKey() turns empty. From 60,000 ms on, or with a stamp in the future,
    // no timer is started.
    if (age >= 0 && age < kJustNowMs)
        m_ageTimer.start(std::chrono::milliseconds(kJustNowMs - age + 50));
}

void SyncStatus::setClockForTesting(Clock clock) {
    m_clock = std::move(clock);
    emit changed();
    // The remaining time depends on the clock, so a timer armed under the old one is replaced.
    scheduleAgeCheck();
}
