#include "auth_service.h"

#include "core/errors/error_text.h"
#include "core/logging/log_categories.h"
#include "core/router/app_router.h"
#include "core/security/secure_storage_service.h"
#include "core/utils/capture.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/api_service.h"
#include "data/services/database_service.h"

#include <QQuickItem>

AuthService::AuthService(ApiService *api, SecureStorageService *storage, AppRouter *router, QObject *parent)
    : QObject(parent)
    , m_api(api ? api : privateApiService().release())
    , m_storage(storage ? storage : SecureStorageService::instance())
    , m_router(router) {
    if (!api)
        m_api->setParent(this);
}

AuthService::~AuthService() = default;

bool AuthService::isShown(const QObject *screen) {
    if (!screen)
        return false;
    if (const auto *item = qobject_cast<const QQuickItem *>(screen))
        return item->window() != nullptr;
    return true;
}

QCoro::Task<> AuthService::performLogout(QPointer<QObject> screen) {
    QPointer<AuthService> self(this);
    ApiService *api = m_api;
    SecureStorageService *storage = m_storage;
    const Captured<void> signedOut = co_await capture(api->logout());
    const bool serverFailed = !signedOut;
    if (serverFailed)
        qCWarning(lcAuth) << "the back end's logout failed; signing out locally:"
                          << errorText(signedOut.error());
    // Signing out here never depends on the back end. When the back end did not hear of it,
    // the refresh token stays as a pending sign-out (retried at the next start and before the
    // next sign-in), so the session it still holds can be ended later.
    Captured<void> updated = Captured<void>::succeeded();
    if (serverFailed)
        updated = co_await capture(storage->keepForSignOut());
    else
        updated = co_await capture(storage->clearSession());
    if (!updated) {
        qCWarning(lcAuth) << "the secure store could not be updated on sign-out:"
                          << errorText(updated.error());
        const Captured<void> cleared = co_await capture(storage->clearSession());
        // A store that cannot be cleared is treated as signed out by the router's redirect.
        if (!cleared)
            qCWarning(lcAuth) << "the secure store could not be cleared on sign-out";
    }
    // The lists kept for reading offline go with the session; unsent queue entries stay for the
    // next sign-in of the same account at the same back end.
    if (ProviderRegistry::hasCurrent()) {
        DatabaseService *database = ProviderRegistry::current().read(databaseServiceProvider);
        const Captured<void> forgotten = co_await capture(database->forgetKeptLists());
        if (!forgotten)
            qCWarning(lcAuth) << "the kept lists could not be erased on sign-out:"
                              << errorText(forgotten.error());
    }
    if (!self || !self->m_router || !isShown(screen.data()))
        co_return;
    self->m_router->go(QStringLiteral("/login"));
}
