#pragma once

#include "features/auth/domain/repositories/auth_repository.h"

class ApiService;
class SecureStorageService;

// Signs in through the API client and stores the access token, the refresh token, the user
// record and the expiry, in that order. When the secret store refuses them, the session is ended
// at the back end and the sign-in fails with an unknown failure whose message is kKeyringLocked
// (the localization key the sign-in screen shows).
class AuthRepositoryImpl final : public AuthRepository {
public:
    AuthRepositoryImpl(ApiService *api, SecureStorageService *storage);
    QCoro::Task<Result<AuthSession>> login(AuthCredentials credentials) override;

    // Used when the answer carries no readable "expires_at".
    static constexpr int kDefaultLifetimeSeconds = 3600;
    static constexpr auto kKeyringLocked = "keyring_locked";

private:
    ApiService *m_api;
    SecureStorageService *m_storage;
};
