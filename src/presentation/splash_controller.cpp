#include "splash_controller.h"

#include "core/errors/error_text.h"
#include "core/logging/log_categories.h"
#include "core/router/app_router.h"
#include "core/security/secure_storage_service.h"
#include "core/utils/capture.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/api_service.h"

#include <QPointer>

namespace {

// What the splash screen decides on: the stored access token and, when there is one, its
// expiry and the refresh token.
struct StoredSession {
    std::optional<QString> token;
    std::optional<QDateTime> expiry;
    std::optional<QString> refresh;
};

// The secure storage is a registry service: it outlives this task.
QCoro::Task<StoredSession> readStoredSession(SecureStorageService *storage) {
    StoredSession stored;
    stored.token = co_await storage->getAccessToken();
    if (stored.token && !stored.token->isEmpty()) {
        stored.expiry = co_await storage->getAccessTokenExpiry();
        stored.refresh = co_await storage->getRefreshToken();
    }
    co_return stored;
}

} // namespace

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
    const Captured<StoredSession> read = co_await capture(readStoredSession(storage));
    const bool unreadable = !read;
    if (unreadable)
        qCWarning(lcAuth) << "the stored session could not be read; signing out:" << errorText(read.error());
    const StoredSession stored = unreadable ? StoredSession() : read.value();
    std::optional<QString> token = stored.token;
    // An access token that expired while the program was closed: the stored refresh token may
    // renew the session (single flight with every other caller of the client). Only the back
    // end's refusal ends it: while it cannot be reached the user stays signed in, offline, with
    // the stored tokens untouched, and the session is renewed once the back end answers.
    if (stored.expiry && QDateTime::currentDateTime() > *stored.expiry && stored.refresh &&
        !stored.refresh->isEmpty() && api) {
        const ApiService::Renewal renewal = co_await api->renewSession();
        if (renewal == ApiService::Renewal::refused)
            token.reset();
        else if (renewal == ApiService::Renewal::unreachable)
            qCInfo(lcAuth) << "the back end cannot be reached; signed in offline";
    }
    if (unreadable) {
        const Captured<void> cleared = co_await capture(storage->clearAll());
        // Still signed out as far as this screen is concerned.
        if (!cleared)
            qCWarning(lcAuth) << "the unreadable session could not be cleared:" << errorText(cleared.error());
    }
    if (!self)
        co_return; // the splash screen is gone
    router->go(token && !token->isEmpty() ? QString::fromLatin1(AppRouter::kSignedInLocation)
                                          : QStringLiteral("/login"));
}
