#pragma once

#include "core/registry/list_watch.h"
#include "core/registry/provider_registry.h"

class InvoicesRemoteDataSource;
class InvoicesLocalDataSource;
class InvoicesRepository;
class GetInvoicesUseCase;
class InvoicesList;

// Registry entries of the invoices feature.
extern const Provider<InvoicesRemoteDataSource> invoicesRemoteDataSourceProvider;
// Reads the queue of the shared DatabaseService; building it also makes sure the shared
// SyncService exists.
extern const Provider<InvoicesLocalDataSource> invoicesLocalDataSourceProvider;
extern const Provider<InvoicesRepository> invoicesDomainRepositoryProvider;
extern const Provider<GetInvoicesUseCase> getInvoicesUseCaseProvider;
// The invoices list that a screen watches now (`list()`, null when none does) and
// `markStale()`. The list itself is created by its screen and dies with it.
using InvoicesListWatch = ListWatch<InvoicesList>;
extern const Provider<InvoicesListWatch> invoicesListProvider;
