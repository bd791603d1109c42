#include "splash_controller.h"

#include "core/router/app_router.h"
#include "core/security/secure_storage_service.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/api_service.h"

#include <QPointer>

SplashController::SplashController(QObject *parent)
    : QObject(parent) {}

void SplashController::checkAuth() {
    checkAuthAsync();
}

QCoro::Task<> SplashController::checkAuthAsync() {
    QPointer<SplashController> self(this);
    ProviderRegistry &registry = ProviderRegistry::current();
    SecureStorageService *storage = registry.read(secureStorageProvider);
    AppRouter *router = registry.read(routerProvider);
    QPointer<ApiService> api = registry.read(apiServiceProvider);
    // Shown before the start-up checks of the stored session: decide only after them.
    co_await router->splashDecisionAllowed();
    if (!self)
        co_return;
    std::optional<QString> token;
    std::optional<QDateTime> expiry;
    std::optional<QString> refresh;
    bool unreadable = false;
    try {
        token = co_await storage->getAccessToken();
        if (token && !token->isEmpty()) {
            expiry = co_await storage->getAccessTokenExpiry();
            refresh = co_await storage->getRefreshToken();
        }
    } catch (const std::exception &) {
        unreadable = true;
        token.reset();
    }
    // An access token that expired while the program was closed: the stored refresh token may
    // renew the session (single flight with every other caller of the client).
    if (!unreadable && expiry && QDateTime::currentDateTime() > *expiry && refresh && !refresh->isEmpty() &&
        api) {
        const ApiService::Renewal renewal = co_await api->renewSession();
        if (renewal != ApiService::Renewal::renewed)
            token.reset();
    }
    if (unreadable) {
        try {
            co_await storage->clearAll();
        } catch (const std::exception &) {
            // Still signed out as far as this screen is concerned.
        }
    }
    if (!self)
        co_return; // the splash screen is gone
    router->go(token && !token->isEmpty() ? QString::fromLatin1(AppRouter::kSignedInLocation)
                                          : QStringLiteral("/login"));
}
