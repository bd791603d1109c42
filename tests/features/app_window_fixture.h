#pragma once

// The application in a real window on an in-memory secret store and preference store, its API
// client pointed at the development back end, with helpers to find, click and type.
#include "core/router/app_router.h"
#include "core/security/secure_storage_service.h"
#include "core/security/session_event_controller.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/api_service.h"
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

namespace {

using TestSupport::findItem;
using TestSupport::findVisibleItem;
using TestSupport::typeText;

// The application on an in-memory store, its API client pointed at the development back end.
struct Running {
    MemorySecretStore *store = new MemorySecretStore;
    std::shared_ptr<SecureStorageService> storage =
        std::make_shared<SecureStorageService>(std::unique_ptr<SecretStore>(store));
    std::shared_ptr<SessionEventController> events = std::make_shared<SessionEventController>();
    std::shared_ptr<ApiService> api;
    std::unique_ptr<ProviderRegistry> registry = std::make_unique<ProviderRegistry>();
    std::unique_ptr<TallyvaneApp> app;
    std::unique_ptr<QQmlApplicationEngine> engine;

    std::shared_ptr<MemoryPreferenceStore> preferences = std::make_shared<MemoryPreferenceStore>();

    // With `signInAs`, signs in at the back end before the window opens.
    explicit Running(const QString &baseUrl, const QString &signInAs = {})
        : api(std::make_shared<ApiService>(storage.get(), events.get(), baseUrl)) {
        TestSupport::keepForTheRun(storage);
        TestSupport::keepForTheRun(events);
        registry->overrideWith(secureStorageProvider, storage);
        registry->overrideWith(sessionEventControllerProvider, events);
        registry->overrideWith(apiServiceProvider, api);
        registry->overrideWith(preferenceStoreProvider, std::shared_ptr<PreferenceStore>(preferences));
        if (!signInAs.isEmpty())
            signIn(signInAs);
        app = std::make_unique<TallyvaneApp>(*registry);
        engine = app->createWindow();
    }
    // Signs in at the back end and stores the session as the sign-in screen would.
    void signIn(const QString &user) {
        AuthRepositoryImpl repository(api.get(), storage.get());
        const Result<AuthSession> session =
            TestSupport::finish(repository.login(AuthCredentials{user, QStringLiteral("demo1234")}), 15000);
        QVERIFY2(session.hasValue(),
                 qPrintable(session.isFailure() ? session.failure().toString() : QString()));
    }
    ~Running() {
        QTRY_VERIFY_WITH_TIMEOUT(!app->router()->busy(), 5000);
        engine.reset();
        app.reset();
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
    // Clicks land where the controls are only once the page stack stops moving.
    void waitForTransitions() const {
        QQuickItem *stack = find(QStringLiteral("rootStack"));
        QVERIFY(stack);
        QTRY_VERIFY_WITH_TIMEOUT(!stack->property("busy").toBool(), 10000);
        QTest::qWait(50);
    }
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

} // namespace
