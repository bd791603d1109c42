#pragma once

#include "core/security/secret_store.h"

#include <QMap>

// An in-memory secret store for unit tests. Each operation can be told to fail.
class MemorySecretStore final : public SecretStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    QMap<QString, QString> values;
    bool failReads = false;
    bool failWrites = false;
    bool failRemoves = false;
    int removeCalls = 0;
    int readCalls = 0;
    // Operations started and not yet returned (a test's teardown waits for them: what awaits
    // one may still go on to the services).
    int inFlight = 0;
};
