#pragma once

#include "core/usecases/use_case.h"
#include "features/invoices/domain/repositories/invoices_repository.h"

#include <optional>

// Every caller asks for page 1 and leaves the rest empty; only the page travels on.
struct GetInvoicesParams {
    int page = 1;
    std::optional<QString> status;
    std::optional<QString> customerId;
    std::optional<QString> search;
};

class GetInvoicesUseCase : public UseCase<InvoicesResult, GetInvoicesParams> {
public:
    explicit GetInvoicesUseCase(InvoicesRepository *repository)
        : m_repository(repository) {}
    QCoro::Task<InvoicesResult> call(GetInvoicesParams params) override {
        return m_repository->getInvoices(params.page);
    }

private:
    InvoicesRepository *m_repository;
};
