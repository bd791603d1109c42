#include "invoices_providers.h"

#include "core/errors/app_exception.h"
#include "features/invoices/data/datasources/invoices_local_data_source.h"

// Stands in until the local store joins this branch.
const Provider<InvoicesLocalDataSource> invoicesLocalDataSourceProvider{
    "invoicesLocalDataSourceProvider", [](ProviderRegistry &) -> std::shared_ptr<InvoicesLocalDataSource> {
        throw AppException(QStringLiteral("The local store is not available"));
    }};
