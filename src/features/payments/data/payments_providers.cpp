/*
 * Wires the payments feature together. The use case is built on the repository, the repository on
 * the remote and local data sources, and those on the shared services. Each builder asks the
 * registry for what it needs, so the links are made when an entry is built.
 */
#include "payments_providers.h"

#include "data/repositories/repositories_providers.h"
#include "features/payments/data/datasources/payments_local_data_source.h"
#include "features/payments/data/datasources/payments_remote_data_source.h"
#include "features/payments/data/repositories/payments_repository_impl.h"
#include "features/payments/domain/usecases/get_payments_use_case.h"

// The spelled-out return type makes the builder yield the interface, so readers of the entry do
// not depend on the implementation class.
const Provider<PaymentsRemoteDataSource> paymentsRemoteDataSourceProvider{
    "paymentsRemoteDataSourceProvider", [](ProviderRegistry &r) -> std::shared_ptr<PaymentsRemoteDataSource> {
        return std::make_shared<PaymentsRemoteDataSourceImpl>(r.read(apiServiceProvider));
    }};

const Provider<PaymentsLocalDataSource> paymentsLocalDataSourceProvider{
    "paymentsLocalDataSourceProvider", [](ProviderRegistry &r) -> std::shared_ptr<PaymentsLocalDataSource> {
        return std::make_shared<PaymentsLocalDataSourceImpl>(r.read(databaseServiceProvider),
                                                             r.read(syncServiceProvider));
    }};

// The repository stores plain pointers to both sources, so they must live at least as long as it
// does.
const Provider<PaymentsRepository> paymentsDomainRepositoryProvider{
    "paymentsDomainRepositoryProvider", [](ProviderRegistry &r) -> std::shared_ptr<PaymentsRepository> {
        return std::make_shared<PaymentsRepositoryImpl>(r.read(paymentsRemoteDataSourceProvider),
                                                        r.read(paymentsLocalDataSourceProvider));
    }};

const Provider<GetPaymentsUseCase> getPaymentsUseCaseProvider{
    "getPaymentsUseCaseProvider", [](ProviderRegistry &r) {
        return std::make_shared<GetPaymentsUseCase>(r.read(paymentsDomainRepositoryProvider));
    }};

const Provider<PaymentsListWatch> paymentsListProvider{
    "paymentsListProvider", [](ProviderRegistry &) { return std::make_shared<PaymentsListWatch>(); }};
