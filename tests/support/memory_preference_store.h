#pragma once

#include "core/utils/preference_store.h"

#include <QMap>

// An in-memory preference store for unit tests; reads and writes can be told to fail. Answers
// arrive on a later turn of the event loop, like the real store's.
class MemoryPreferenceStore final : public PreferenceStore {
public:
    QCoro::Task<std::optional<QString>> readString(QString key) override;
    QCoro::Task<> writeString(QString key, QString value) override;

    QMap<QString, QString> values;
    bool failReads = false;
    bool failWrites = false;
    int writes = 0;
};
