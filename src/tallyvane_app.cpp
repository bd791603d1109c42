#include "tallyvane_app.h"

#include "core/config/app_config.h"
#include "core/errors/error_text.h"
#include "core/localization/app_localizations.h"
#include "core/logging/log_categories.h"
#include "core/router/app_router.h"
#include "core/security/secure_storage_service.h"
#include "core/security/session_event_controller.h"
#include "core/security/token_server_binding.h"
#include "core/theme/app_theme.h"
#include "core/theme/system_appearance.h"
#include "core/utils/capture.h"
#include "core/utils/preference_store.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/api_service.h"
#include "data/services/sync_service.h"
#include "presentation/plain_elevation.h"
#include "presentation/press_action_accessible.h"
#include "presentation/secret_field_accessible.h"
#include "presentation/transient_messenger.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QJSEngine>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QResource>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace {
TallyvaneApp *g_app = nullptr;
// How long after the first frame the store may take before the splash screen is shown.
constexpr int kSplashGraceMs = 250;

// Fonts ship inside the application. Registered from their bytes: a font registered by its
// resource path is read once more by FreeType for every face made from it, so each would be
// held in memory twice. Bytes stored uncompressed are used where they are, in the program.
void registerFonts() {
    const QDir fonts(QStringLiteral(":/assets/fonts"));
    for (const QString &file : fonts.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")})) {
        const QResource resource(fonts.filePath(file));
        QFontDatabase::addApplicationFontFromData(
            resource.compressionAlgorithm() == QResource::NoCompression
                ? QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size())
                : resource.uncompressedData());
    }
}

QFuture<void> &fontRegistration() {
    static QFuture<void> registration;
    return registration;
}

// The screens a start with a stored session lands on (the main screen and its first tab) are
// loaded from the program's compiled QML on the engine's loader thread, while the interface
// thread waits for the secret store after the first frame; showing them then only creates them.
// The components live with the engine, which holds their types once shown anyway.
void prepareLandingScreens(QQmlEngine *engine) {
    for (const QString &url : AppRouter::screenUrls(QString::fromLatin1(AppRouter::kSignedInLocation)))
        new QQmlComponent(engine, QUrl(url), QQmlComponent::Asynchronous, engine);
}
} // namespace

TallyvaneApp::TallyvaneApp(ProviderRegistry &registry, QObject *parent)
    : QObject(parent)
    , m_registry(registry) {
    g_app = this;
    m_sessionEvents = m_registry.read(sessionEventControllerProvider);
    m_router = m_registry.read(routerProvider);
    connect(m_sessionEvents, &SessionEventController::changed, this, &TallyvaneApp::onSessionEvent);
    connect(m_router, &AppRouter::navigated, this, &TallyvaneApp::onNavigated);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            &TallyvaneApp::onApplicationStateChanged);
    // The stored language and theme mode arrive after the first frame; the desktop's light/dark
    // setting is followed from now on.
    PreferenceStore *preferences = m_registry.read(preferenceStoreProvider);
    AppLocalizations *localizations = AppLocalizations::instance();
    localizations->installTranslators();
    localizations->notifier()->setStore(preferences);
    localizations->load(preferences);
    AppTheme *theme = AppTheme::instance();
    theme->modeNotifier()->setStore(preferences);
    theme->load(preferences);
    static SystemAppearance *desktop =
        new SystemAppearance(QString::fromLatin1(SystemAppearance::kPortalService), theme);
    theme->followSystem(desktop);
    // Periodic sync from now on (the first run 900 s later), and one run per return to the
    // foreground; nobody waits for those runs or looks at their results.
    SyncService *sync = m_registry.read(syncServiceProvider);
    m_syncTimer = sync->startPeriodicSync();
    connect(this, &TallyvaneApp::resumed, sync, &SyncService::syncInBackground);
    connect(m_router, &AppRouter::navigated, this, &TallyvaneApp::onSignedInNavigation);
}

TallyvaneApp::~TallyvaneApp() {
    disconnect(qGuiApp, nullptr, this, nullptr);
    m_syncTimer.reset();
    AppTheme::instance()->modeNotifier()->setStore(nullptr);
    AppLocalizations::instance()->notifier()->setStore(nullptr);
    if (g_app == this)
        g_app = nullptr;
}

TallyvaneApp *TallyvaneApp::create(QQmlEngine *, QJSEngine *) {
    Q_ASSERT_X(g_app, "TallyvaneApp", "the root object is created before the window");
    QJSEngine::setObjectOwnership(g_app, QJSEngine::CppOwnership);
    return g_app;
}

QString TallyvaneApp::title() const {
    return QStringLiteral("Tallyvane محاسب تاليفين");
}

void TallyvaneApp::startLoadingFonts() {
    if (!fontRegistration().isValid())
        fontRegistration() = QtConcurrent::run(registerFonts);
}

void TallyvaneApp::loadFonts() {
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    if (fontRegistration().isValid())
        fontRegistration().waitForFinished();
    else
        registerFonts();
    QFont font = QGuiApplication::font();
    font.setFamily(AppTheme::fontFamily());
    QGuiApplication::setFont(font);
}

std::unique_ptr<QQmlApplicationEngine> TallyvaneApp::createWindow() {
    return createWindow(WindowOptions{});
}

std::unique_ptr<QQmlApplicationEngine> TallyvaneApp::createWindow(WindowOptions options) {
    // The secret store's first exchange goes on beside the window's making (the start reads the
    // stored session as soon as the window is there).
    m_registry.read(secureStorageProvider)->prepare();
    loadFonts();

    // Before any control exists: a button whose interface was made earlier would stay unwired.
    PressActionAccessible::install();
    auto engine = std::make_unique<QQmlApplicationEngine>();
    // The module's qmldir lives at qrc:/Tallyvane: without this path, screens outside the
    // module's own folders see its C++ types but not its QML ones.
    engine->addImportPath(QStringLiteral("qrc:/"));
    PlainElevation::install(engine.get());
    engine->load(QUrl(QStringLiteral("qrc:/Tallyvane/Main.qml")));
    // After QtQuick has registered its own accessibility factory, so that this one is asked first.
    SecretFieldAccessible::install();
    // A start whose store answers promptly goes straight to its screen. Otherwise the splash
    // screen is shown shortly after the first frame, without waiting for the store or the back
    // end; what it decides waits for the stored session's checks. The first frame is also when the
    // landing screens start loading.
    if (auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().value(0))) {
        const bool hold = options.bindSessionToServer;
        AppRouter *router = m_router;
        QPointer<QQmlEngine> windowEngine = engine.get();
        connect(
            window, &QQuickWindow::frameSwapped, router,
            [router, hold, windowEngine] {
                QTimer::singleShot(kSplashGraceMs, router, [router, hold] { router->showSplash(hold); });
                if (windowEngine)
                    prepareLandingScreens(windowEngine);
            },
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    }
    if (options.bindSessionToServer) {
        startAfterServerCheck();
    } else {
        finishPendingSignOuts();
        m_router->start();
    }
    return engine;
}

QCoro::Task<> TallyvaneApp::startAfterServerCheck() {
    QPointer<TallyvaneApp> self(this);
    const QString server = m_registry.read(apiServiceProvider)->baseAddress();
    const QString buildServer = ApiService::addressFor(AppConfig::buildApiBaseUrl());
    const TokenServerBinding::Outcome outcome =
        co_await TokenServerBinding::reconcile(m_registry.read(preferenceStoreProvider),
                                               m_registry.read(secureStorageProvider), server, buildServer);
    if (!self)
        co_return;
    if (outcome == TokenServerBinding::Outcome::Unreadable) {
        // Whose session the store holds is unknown: nothing is read or sent until it is.
        m_startBlocked = true;
        emit startBlockedChanged();
        co_return;
    }
    // Only now: the store's keys name this back end's session.
    finishPendingSignOuts();
    m_router->start();
}

void TallyvaneApp::retryStart() {
    if (!m_startBlocked)
        return;
    m_startBlocked = false;
    emit startBlockedChanged();
    startAfterServerCheck();
}

void TallyvaneApp::finishPendingSignOuts() {
    // A sign-out the back end did not hear of last time is told again now; nobody waits for it.
    m_registry.read(apiServiceProvider)->finishPendingSignOuts();
}

void TallyvaneApp::openExternalRoute(const QString &route) {
    if (route.isEmpty())
        return;
    m_pendingRoute = route;
    m_pendingPushed = false;
    onNavigated();
}

void TallyvaneApp::onNavigated() {
    if (m_pendingRoute.isEmpty())
        return;
    const QString location = m_router->location();
    // Not started yet, or signed out: the route waits for the sign-in.
    if (location.isEmpty() || location == QLatin1String("/login") || location == QLatin1String("/splash")) {
        m_pendingPushed = false;
        return;
    }
    if (m_pendingPushed) {
        // The push went through the router (to the route, the not-found page, or wherever the
        // redirect sent it): done.
        m_pendingRoute.clear();
        m_pendingPushed = false;
        return;
    }
    m_pendingPushed = true;
    // After the navigation that got here has finished committing.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_pendingRoute.isEmpty())
                m_router->push(m_pendingRoute);
        },
        Qt::QueuedConnection);
}

QString TallyvaneApp::resolveSessionTerminationMessage(const SessionTerminationEvent &event) const {
    if (event.message)
        return *event.message;
    const bool expired = event.reason == SessionTerminationReason::sessionExpired;
    const QString key =
        expired ? QStringLiteral("session_expired") : QStringLiteral("single_session_signed_out");
    if (TransientMessenger::instance()->available()) {
        const QString localized = AppLocalizations::instance()->translate(key);
        if (localized != key)
            return localized;
    }
    return QString::fromLatin1(expired ? kFallbackExpiredMessage : kFallbackSignedOutMessage);
}

void TallyvaneApp::onSessionEvent() {
    const std::optional<SessionTerminationEvent> event = m_sessionEvents->consumePendingEvent();
    if (!event)
        return;
    const QString message = resolveSessionTerminationMessage(*event);
    m_router->go(QStringLiteral("/login"));
    TransientMessenger *messenger = TransientMessenger::instance();
    if (messenger->available()) {
        messenger->hideCurrent();
        messenger->show(message, TransientMessenger::Failure);
    }
}

// What a killed run or an offline day left in the queue goes out as soon as a signed-in screen
// shows after a start or a sign-in, not with the periodic run 900 s later.
void TallyvaneApp::onSignedInNavigation() {
    const QString location = m_router->location();
    if (location.isEmpty() || location == QLatin1String("/login") || location == QLatin1String("/splash")) {
        m_sentSinceSignIn = false;
        return;
    }
    if (m_sentSinceSignIn)
        return;
    m_sentSinceSignIn = true;
    sendWhatWaits();
}

QCoro::Task<> TallyvaneApp::sendWhatWaits() {
    // The synchroniser lives as long as the registry, which outlives this object.
    QPointer<SyncService> sync = m_registry.read(syncServiceProvider);
    const Captured<int> waiting = co_await capture(sync->pendingCount());
    if (!waiting)
        qCWarning(lcSync) << "the queue could not be read at the start:" << errorText(waiting.error());
    // Nothing pending: no run, so the last sync time stays what it was.
    if (sync && waiting && waiting.value() > 0)
        sync->syncInBackground();
}

void TallyvaneApp::onApplicationStateChanged(Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) {
        // The first activation is the start, not a return to the foreground.
        if (m_wasActive && m_inBackground)
            emit resumed();
        m_wasActive = true;
        m_inBackground = false;
    } else if (m_wasActive) {
        m_inBackground = true;
    }
}
