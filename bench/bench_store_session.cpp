// Signs in once as the demo user against the given back end and stores the session the way the
// client does (secret store and the back end it belongs to), so that bench/startup.sh can time a
// start with a stored sign-in. Usage: bench_store_session http://127.0.0.1:PORT
#include "core/config/app_config.h"
#include "core/registry/provider_registry.h"
#include "core/security/secure_storage_service.h"
#include "core/security/token_server_binding.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/api_service.h"
#include "features/auth/data/repositories/auth_repository_impl.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <cstdio>

namespace {

QCoro::Task<int> storeSession(ProviderRegistry &registry) {
    ApiService *api = registry.read(apiServiceProvider);
    SecureStorageService *storage = registry.read(secureStorageProvider);
    co_await TokenServerBinding::reconcile(registry.read(preferenceStoreProvider), storage,
                                           api->baseAddress(),
                                           ApiService::addressFor(AppConfig::buildApiBaseUrl()));
    AuthRepositoryImpl repository(api, storage);
    const AuthCredentials credentials{QStringLiteral("demo"), QStringLiteral("demo1234")};
    const Result<AuthSession> session = co_await repository.login(credentials);
    if (session.isFailure()) {
        std::fprintf(stderr, "sign-in failed: %s\n", qPrintable(session.failure().toString()));
        co_return 1;
    }
    co_return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    // The client's names: its settings and secret store entries are found under them.
    QCoreApplication::setOrganizationName(QStringLiteral("Tallyvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Tallyvane"));
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_store_session <back end address>\n");
        return 2;
    }
    AppConfig::setRunApiBaseUrl(QString::fromLocal8Bit(argv[1]));
    ProviderRegistry registry;
    return QCoro::waitFor(storeSession(registry));
}
