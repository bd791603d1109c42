#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

// A store of small texts kept across runs (the interface language, the theme mode). Reads and
// writes never block the interface thread; a store that cannot be read or written raises
// AppException.
class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;
    virtual QCoro::Task<std::optional<QString>> readString(QString key) = 0;
    virtual QCoro::Task<> writeString(QString key, QString value) = 0;
};

// The application's preferences in QSettings, read and written on a worker thread.
class SettingsPreferenceStore final : public PreferenceStore {
public:
    // An empty path means the application's own settings (organisation and application name).
    explicit SettingsPreferenceStore(QString iniFilePath = {});

    QCoro::Task<std::optional<QString>> readString(QString key) override;
    QCoro::Task<> writeString(QString key, QString value) override;

private:
    QString m_path;
};
