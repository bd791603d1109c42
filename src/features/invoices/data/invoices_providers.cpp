/*
 * Wires the invoices feature together: the builders take what they depend on from the registry
 * they are given, so a read of the use case pulls in the repository, then both data sources, then
 * the services under them. The objects receive raw pointers, so what the registry hands out must
 * outlive them.
 */
#include "invoices_providers.h"

#include "data/repositories/repositories_providers.h"
#include "features/invoices/data/datasources/invoices_local_data_source.h"
#include "features/invoices/data/datasources/invoices_remote_data_source.h"
#include "features/invoices/data/repositories/invoices_repository_impl.h"
#include "features/invoices/domain/usecases/get_invoices_use_case.h"

// The spelled-out return type turns the implementation's shared_ptr into one to the interface.
const Provider<InvoicesRemoteDataSource> invoicesRemoteDataSourceProvider{
    "invoicesRemoteDataSourceProvider", [](ProviderRegistry &r) -> std::shared_ptr<InvoicesRemoteDataSource> {
        return std::make_shared<InvoicesRemoteDataSourceImpl>(r.read(apiServiceProvider));
    }};

// invoices_local_provider_pending.cpp defines the same provider, so a program can link only one of
// the two.
const Provider<InvoicesLocalDataSource> invoicesLocalDataSourceProvider{
    "invoicesLocalDataSourceProvider", [](ProviderRegistry &r) -> std::shared_ptr<InvoicesLocalDataSource> {
        return std::make_shared<InvoicesLocalDataSourceImpl>(r.read(databaseServiceProvider),
                                                             r.read(syncServiceProvider));
    }};

const Provider<InvoicesRepository> invoicesDomainRepositoryProvider{
    "invoicesDomainRepositoryProvider", [](ProviderRegistry &r) -> std::shared_ptr<InvoicesRepository> {
        return std::make_shared<InvoicesRepositoryImpl>(r.read(invoicesRemoteDataSourceProvider),
                                                        r.read(invoicesLocalDataSourceProvider));
    }};

const Provider<GetInvoicesUseCase> getInvoicesUseCaseProvider{
    "getInvoicesUseCaseProvider", [](ProviderRegistry &r) {
        return std::make_shared<GetInvoicesUseCase>(r.read(invoicesDomainRepositoryProvider));
    }};

const Provider<InvoicesListWatch> invoicesListProvider{
    "invoicesListProvider", [](ProviderRegistry &) { return std::make_shared<InvoicesListWatch>(); }};
