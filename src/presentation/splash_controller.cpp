#include "splash_controller.h"

#include "core/router/app_router.h"
#include "core/security/secure_storage_service.h"
#include "data/repositories/repositories_providers.h"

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
    std::optional<QString> token;
    bool unreadable = false;
    try {
        token = co_await storage->getAccessToken();
    } catch (const std::exception &) {
        unreadable = true;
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
    router->go(token && !token->isEmpty() ? QStringLiteral("/clients") : QStringLiteral("/login"));
}
