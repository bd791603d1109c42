/*
 * Two registry entries chain the sign-in objects: reading loginUseCaseProvider reads
 * authDomainRepositoryProvider, which reads the API client and the secure storage. The factories
 * pass on plain pointers, so neither object owns what it depends on.
 */
#include "auth_providers.h"

#include "data/repositories/repositories_providers.h"
#include "features/auth/data/repositories/auth_repository_impl.h"
#include "features/auth/domain/usecases/login_usecase.h"

const Provider<AuthRepository> authDomainRepositoryProvider{
    "authDomainRepositoryProvider", [](ProviderRegistry &r) -> std::shared_ptr<AuthRepository> {
        return std::make_shared<AuthRepositoryImpl>(r.read(apiServiceProvider),
                                                    r.read(secureStorageProvider));
    }};

const Provider<LoginUseCase> loginUseCaseProvider{
    "loginUseCaseProvider",
    [](ProviderRegistry &r) { return std::make_shared<LoginUseCase>(r.read(authDomainRepositoryProvider)); }};
