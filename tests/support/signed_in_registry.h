#pragma once

// A registry whose API client talks to the development back end, with an in-memory secret store
// holding the tokens of a real sign-in. Header only: for tests that link
// tallyvane_devserver_testsupport.

#include "core/security/secure_storage_service.h"
#include "core/security/session_event_controller.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/api_service.h"
#include "devserver_process.h"
#include "memory_secret_store.h"
#include "test_support.h"

#include <QJsonObject>
#include <memory>

struct SignedInRegistry {
    MemorySecretStore *secrets = new MemorySecretStore;
    std::shared_ptr<SecureStorageService> storage =
        std::make_shared<SecureStorageService>(std::unique_ptr<SecretStore>(secrets));
    std::shared_ptr<SessionEventController> events = std::make_shared<SessionEventController>();
    std::unique_ptr<ProviderRegistry> registry = std::make_unique<ProviderRegistry>();

    explicit SignedInRegistry(const QString &baseUrl) {
        registry->overrideWith(secureStorageProvider, storage);
        registry->overrideWith(sessionEventControllerProvider, events);
        registry->overrideWith(apiServiceProvider,
                               std::make_shared<ApiService>(storage.get(), events.get(), baseUrl));
    }

    // Signs in as demo and stores the tokens the way the sign-in flow does.
    void signIn() {
        ApiService *api = registry->read(apiServiceProvider);
        const QJsonObject answer =
            TestSupport::finish(api->login(QStringLiteral("demo"), QStringLiteral("demo1234")));
        TestSupport::finish(
            storage->saveAccessToken(answer.value(QStringLiteral("access_token")).toString()));
        TestSupport::finish(
            storage->saveRefreshToken(answer.value(QStringLiteral("refresh_token")).toString()));
        TestSupport::finish(storage->saveAccessTokenExpiry(
            QDateTime::currentDateTimeUtc().addSecs(answer.value(QStringLiteral("expires_in")).toInt(3600))));
    }
};
