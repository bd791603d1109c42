#pragma once

#include "core/errors/result.h"
#include "features/auth/domain/entities/auth_credentials.h"
#include "features/auth/domain/entities/auth_session.h"

#include <QCoroTask>

// Signs in at the back end and keeps the session. Never raises: every error comes back as a
// Failure.
class AuthRepository {
public:
    virtual ~AuthRepository() = default;
    virtual QCoro::Task<Result<AuthSession>> login(AuthCredentials credentials) = 0;
};
