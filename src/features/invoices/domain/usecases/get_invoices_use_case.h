#pragma once

#include "core/usecases/use_case.h"
#include "features/invoices/domain/repositories/invoices_repository.h"

#include <optional>

// Callers ask for a page (from 1) and leave the rest empty; only the page travels on.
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
    // One page of the list, with the back end's ids for paging.
    QCoro::Task<InvoicesPageResult> page(GetInvoicesParams params) {
        return m_repository->getInvoicesPage(params.page);
    }

private:
    InvoicesRepository *m_repository;
};
