/*
 * Defines how the app-wide services are built and wired together. Each factory reads its
 * dependencies from the registry it is given, so asking for one service first builds those it
 * needs. Process-wide instances are lent through borrowed, while the other objects are created
 * here with shared ownership. The reads must stay free of cycles: the sign-out service reads the
 * router, the router reads the API client, and the client reads only the store and the session
 * events.
 */
#include "repositories_providers.h"

#include "core/router/app_router.h"
#include "core/security/auth_service.h"
#include "core/security/secure_storage_service.h"
#include "core/security/session_event_controller.h"
#include "core/utils/preference_store.h"
#include "data/services/api_service.h"
#include "data/services/database_service.h"
#include "data/services/sync_service.h"

const Provider<SecureStorageService> secureStorageProvider{
    "secureStorageProvider", [](ProviderRegistry &) { return borrowed(SecureStorageService::instance()); }};

const Provider<SessionEventController> sessionEventControllerProvider{
    "sessionEventControllerProvider",
    [](ProviderRegistry &) { return borrowed(sharedSessionEventController()); }};

// The factory names apiServiceProvider, which is defined further down. That works because the body
// runs on a read, so the router must not be read while these globals are still being initialised.
const Provider<AppRouter> routerProvider{"routerProvider", [](ProviderRegistry &r) {
                                             auto router = std::make_shared<AppRouter>(
                                                 r.read(secureStorageProvider),
                                                 r.read(sessionEventControllerProvider));
                                             // The router takes its renewal client in this
                                             // separate step, which has to come before the router
                                             // is handed out.
                                             router->setSessionRenewal(r.read(apiServiceProvider));
                                             return router;
                                         }};

const Provider<PreferenceStore> preferenceStoreProvider{
    "preferenceStoreProvider",
    [](ProviderRegistry &) { return std::make_shared<SettingsPreferenceStore>(); }};
const Provider<ApiService> apiServiceProvider{"apiServiceProvider", [](ProviderRegistry &r) {
                                                  return std::make_shared<ApiService>(
                                                      r.read(secureStorageProvider),
                                                      r.read(sessionEventControllerProvider));
                                              }};
const Provider<DatabaseService> databaseServiceProvider{
    "databaseServiceProvider", [](ProviderRegistry &) { return borrowed(DatabaseService::instance()); }};

const Provider<SyncService> syncServiceProvider{
    "syncServiceProvider", [](ProviderRegistry &r) {
        return std::make_shared<SyncService>(r.read(apiServiceProvider), r.read(databaseServiceProvider),
                                             r.read(secureStorageProvider));
    }};

// Reading the router here also builds it, if nothing has asked for it yet.
const Provider<AuthService> authServiceProvider{
    "authServiceProvider", [](ProviderRegistry &r) {
        return std::make_shared<AuthService>(r.read(apiServiceProvider), r.read(secureStorageProvider),
                                             r.read(routerProvider));
    }};

// Each call makes a new client that belongs to the caller alone; the store and the session events
// remain the shared ones.
std::unique_ptr<ApiService> privateApiService() {
    if (!ProviderRegistry::hasCurrent())
        return std::make_unique<ApiService>();
    ProviderRegistry &registry = ProviderRegistry::current();
    // The new client is given the base without its version suffix: a base ending in "/api/v1" is
    // passed on as "/api". A base without that exact ending is passed on unchanged.
    QString base = registry.read(apiServiceProvider)->baseAddress();
    const QLatin1String version("/v1");
    if (base.endsWith(version))
        base.chop(version.size());
    return std::make_unique<ApiService>(registry.read(secureStorageProvider),
                                        registry.read(sessionEventControllerProvider), base, nullptr);
}
