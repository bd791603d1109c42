#pragma once

#include "core/registry/list_watch.h"
#include "core/registry/provider_registry.h"

class PaymentsRemoteDataSource;
class PaymentsLocalDataSource;
class PaymentsRepository;
class GetPaymentsUseCase;
class PaymentsList;

// Registry entries of the payments feature.
extern const Provider<PaymentsRemoteDataSource> paymentsRemoteDataSourceProvider;
extern const Provider<PaymentsLocalDataSource> paymentsLocalDataSourceProvider;
extern const Provider<PaymentsRepository> paymentsDomainRepositoryProvider;
extern const Provider<GetPaymentsUseCase> getPaymentsUseCaseProvider;
// The payments list that a screen watches now (`list()`, null when none does) and
// `markStale()`. The list itself is created by its screen and dies with it.
using PaymentsListWatch = ListWatch<PaymentsList>;
extern const Provider<PaymentsListWatch> paymentsListProvider;
