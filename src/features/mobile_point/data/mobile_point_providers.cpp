/*
 * Supplies the statement file's path, by default the asset named by TestDataLoader.
 */
#include "mobile_point_providers.h"

#include "data/loaders/test_data_loader.h"

const Provider<QString> statementJournalPathProvider{
    "statementJournalPathProvider",
    [](ProviderRegistry &) { return std::make_shared<QString>(TestDataLoader::kJournalAsset); }};
