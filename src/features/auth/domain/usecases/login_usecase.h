#pragma once

#include "core/usecases/use_case.h"
#include "features/auth/domain/repositories/auth_repository.h"

// Signs in with the given credentials; the repository's result unchanged.
class LoginUseCase : public UseCase<Result<AuthSession>, AuthCredentials> {
public:
    explicit LoginUseCase(AuthRepository *repository)
        : m_repository(repository) {}
    QCoro::Task<Result<AuthSession>> call(AuthCredentials credentials) override {
        return m_repository->login(std::move(credentials));
    }

private:
    AuthRepository *m_repository;
};
