/*
 * Each read or write opens a QSettings of its own on a pool thread, so calls share only the path.
 * The worker hands failure back as a plain value, and the coroutine turns it into an AppException
 * once the await is over.
 */
#include "preference_store.h"

#include "core/errors/app_exception.h"
#include "private_paths.h"

#include <QCoroFuture>
#include <QSettings>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

namespace {

std::unique_ptr<QSettings> openSettings(const QString &path) {
    if (path.isEmpty())
        return std::make_unique<QSettings>();
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

struct ReadResult {
    std::optional<QString> value;
    bool failed = false;
};

} // namespace

SettingsPreferenceStore::SettingsPreferenceStore(QString iniFilePath)
    : m_path(std::move(iniFilePath)) {}

// A key that was never stored gives no value, while a stored empty text comes back as an empty
// string.
QCoro::Task<std::optional<QString>> SettingsPreferenceStore::readString(QString key) {
    // The awaited future gets its own statement (no capturing lambda inside a co_await expression).
    QFuture<ReadResult> reading = QtConcurrent::run([path = m_path, key] {
        const auto settings = openSettings(path);
        ReadResult r;
        const QVariant value = settings->value(key);
        if (settings->status() != QSettings::NoError)
            r.failed = true;
        else if (value.isValid())
            r.value = value.toString();
        return r;
    });
    const ReadResult result = co_await reading;
    if (result.failed)
        throw AppException(QStringLiteral("Preferences could not be read"));
    co_return result.value;
}

QCoro::Task<> SettingsPreferenceStore::writeString(QString key, QString value) {
    // The path, key and value are copied into the job, so it does not touch the store object while
    // it runs.
    QFuture<bool> writing = QtConcurrent::run([path = m_path, key, value] {
        const auto settings = openSettings(path);
        // The file is made the owner's only before its first write; the writes replace it and
        // keep that mode.
        PrivatePaths::makeFile(settings->fileName());
        settings->setValue(key, value);
        // setValue only changes memory; without this sync the status read next would miss a failed
        // write to disk.
        settings->sync();
        return settings->status() == QSettings::NoError;
    });
    const bool ok = co_await writing;
    if (!ok)
        throw AppException(QStringLiteral("Preferences could not be written"));
}
