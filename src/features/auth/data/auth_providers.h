#pragma once

#include "core/registry/provider_registry.h"

class AuthRepository;
class LoginUseCase;

// Registry entries of the sign-in feature.
// The AuthRepositoryImpl over apiServiceProvider and secureStorageProvider.
extern const Provider<AuthRepository> authDomainRepositoryProvider;
// The LoginUseCase over authDomainRepositoryProvider.
extern const Provider<LoginUseCase> loginUseCaseProvider;
