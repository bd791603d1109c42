#pragma once

// The application in a real window on an in-memory secret store and preference store, its API
// client pointed at a back end, with helpers to find, click and type. The one window fixture of
// the tests: a test that needs more derives from it.
#include "core/router/app_router.h"
#include "core/security/secure_storage_service.h"
#include "core/security/session_event_controller.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/api_service.h"
#include "data/services/database_service.h"
#include "features/auth/data/repositories/auth_repository_impl.h"
#include "features/auth/presentation/auth.h"
#include "memory_preference_store.h"
#include "memory_secret_store.h"
#include "quick_items.h"
#include "tallyvane_app.h"
#include "test_support.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

namespace TestSupport {

// How the application starts.
struct AppSetup {
    // The back end; empty for the build's own address.
    QString baseUrl{};
    // Signs in at the back end before the window opens.
    QString signInAs{};
    // Or a session already stored, without a sign-in.
    QString accessToken{};
    QString refreshToken{};
    QString accessTokenExpiry{};
    // A database (and so a queue) of its own, in a folder removed afterwards.
    bool ownDatabase = false;
};

struct Running {
    QTemporaryDir dir;
    MemorySecretStore *store = new MemorySecretStore;
    std::shared_ptr<SecureStorageService> storage =
        std::make_shared<SecureStorageService>(std::unique_ptr<SecretStore>(store));
    std::shared_ptr<SessionEventController> events = std::make_shared<SessionEventController>();
    std::shared_ptr<ApiService> api;
    std::unique_ptr<ProviderRegistry> registry = std::make_unique<ProviderRegistry>();
    std::unique_ptr<TallyvaneApp> app;
    std::unique_ptr<QQmlApplicationEngine> engine;
    std::shared_ptr<MemoryPreferenceStore> preferences = std::make_shared<MemoryPreferenceStore>();
    // Every location the router went to, in order.
    QStringList visited;

    explicit Running(const AppSetup &setup)
        : api(std::make_shared<ApiService>(storage.get(), events.get(), setup.baseUrl)) {
        TestSupport::keepForTheRun(storage);
        TestSupport::keepForTheRun(events);
        if (!setup.accessToken.isEmpty())
            store->values[SecureStorageService::kAccessToken] = setup.accessToken;
        if (!setup.refreshToken.isEmpty())
            store->values[SecureStorageService::kRefreshToken] = setup.refreshToken;
        if (!setup.accessTokenExpiry.isEmpty())
            store->values[SecureStorageService::kAccessTokenExpiry] = setup.accessTokenExpiry;
        registry->overrideWith(secureStorageProvider, storage);
        registry->overrideWith(sessionEventControllerProvider, events);
        registry->overrideWith(apiServiceProvider, api);
        registry->overrideWith(preferenceStoreProvider, std::shared_ptr<PreferenceStore>(preferences));
        if (setup.ownDatabase)
            registry->overrideWith(databaseServiceProvider, std::make_shared<DatabaseService>(dir.filePath(
                                                                QStringLiteral("tallyvane.db"))));
        if (!setup.signInAs.isEmpty())
            signIn(setup.signInAs);
        app = std::make_unique<TallyvaneApp>(*registry);
        QObject::connect(app->router(), &AppRouter::navigated, [this] { visited.append(location()); });
        engine = app->createWindow();
    }
    // With `signInAs`, signs in at the back end before the window opens.
    explicit Running(const QString &baseUrl, const QString &signInAs = {})
        : Running(AppSetup{.baseUrl = baseUrl, .signInAs = signInAs}) {}
    // Signs in at the back end and stores the session as the sign-in screen would.
    void signIn(const QString &user) {
        AuthRepositoryImpl repository(api.get(), storage.get());
        const Result<AuthSession> session =
            TestSupport::finish(repository.login(AuthCredentials{user, QStringLiteral("demo1234")}), 15000);
        QVERIFY2(session.hasValue(),
                 qPrintable(session.isFailure() ? session.failure().toString() : QString()));
    }
    ~Running() {
        // Navigations under way finish while the stores are still there.
        QTRY_VERIFY_WITH_TIMEOUT(!app->router()->busy(), 5000);
        engine.reset();
        app.reset();
        // A coroutine of the closed window may still wait on the secret store (the store lives
        // for the run) and then go on to the services: they stay until it has its answer.
        QTRY_VERIFY_WITH_TIMEOUT(store->inFlight == 0, 5000);
        QTest::qWait(0);
        registry.reset();
    }
    QQuickWindow *window() const { return qobject_cast<QQuickWindow *>(engine->rootObjects().value(0)); }
    QQuickItem *find(const QString &name) const { return findItem(window()->contentItem(), name); }
    QString location() const { return app->router()->location(); }
    Auth *auth() const {
        for (QQuickItem *p = findVisibleItem(window()->contentItem(), QStringLiteral("usernameField")); p;
             p = p->parentItem())
            if (Auth *a = p->findChild<Auth *>(QString(), Qt::FindDirectChildrenOnly))
                return a;
        return nullptr;
    }
    void click(QQuickItem *item) const {
        QTest::mouseClick(window(), Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, 28)).toPoint());
    }
    void clickCentre(QQuickItem *item) const {
        QTest::mouseClick(window(), Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    void type(const QString &field, const QString &text) const {
        QQuickItem *item = find(field);
        QVERIFY(item);
        click(item);
        // Without a window manager the window may not be active; focus the field directly then.
        if (!item->hasActiveFocus())
            item->forceActiveFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(item->hasActiveFocus());
        typeText(window(), text);
    }
    // Clicks land where the controls are only once the page stack and the popups stop moving.
    void waitForTransitions() const { QVERIFY(waitUntilSettled(window())); }
    void waitForLogin() const {
        QTRY_COMPARE(location(), QStringLiteral("/login"));
        QTRY_VERIFY(find(QStringLiteral("loginButton")));
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        window()->requestActivate();
        // Best effort: key input needs an active window, which Xvfb may grant late.
        (void)QTest::qWaitForWindowActive(window(), 2000);
        waitForTransitions();
    }
};

} // namespace TestSupport

// The window tests name these unqualified.
using TestSupport::findItem;
using TestSupport::findVisibleItem;
using TestSupport::Running;
using TestSupport::typeText;
