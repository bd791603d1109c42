/*
 * Checks at start-up that what the application relies on is usable; a failed check is reported and
 * the start goes on. A table pairs each service name with a check that returns quietly or throws,
 * and the loop turns each exception into one line and a count. The organization and application
 * names must be set first, since the data folder and the preference file are located from them.
 */
#include "platform_services.h"

#include "core/utils/private_paths.h"

#include <QDBusConnection>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <cstdio>
#include <stdexcept>

namespace {

// An empty std::function in its place would throw when called and count as a failure.
void nothingToPrepare() {}

void secureStorage() {
    // The Secret Service is reached over the session bus.
    if (!QDBusConnection::sessionBus().isConnected())
        throw std::runtime_error("no D-Bus session bus is available for the Secret Service");
}

void directoryPaths() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (data.isEmpty())
        throw std::runtime_error("the application data folder is unknown");
    // The owner's only from its creation: it holds the queue of unsent records.
    if (!PrivatePaths::makeFolder(data))
        throw std::runtime_error("cannot create the application data folder");
}

void preferences() {
    // A preference file that does not exist yet still gives NoError, so a first run passes.
    QSettings settings;
    if (settings.status() != QSettings::NoError)
        throw std::runtime_error("the preference file cannot be read");
}

} // namespace

std::vector<PlatformService> defaultPlatformServices() {
    return {
        {QStringLiteral("file selection"), nothingToPrepare},
        {QStringLiteral("secure storage"), secureStorage},
        {QStringLiteral("image picking"), nothingToPrepare},
        {QStringLiteral("directory paths"), directoryPaths},
        {QStringLiteral("sharing"), nothingToPrepare},
        {QStringLiteral("preferences"), preferences},
        {QStringLiteral("URL launching"), nothingToPrepare},
    };
}

int registerPlatformServices(const std::vector<PlatformService> &services,
                             const std::function<void(const QString &)> &report) {
    int failures = 0;
    for (const PlatformService &service : services) {
        try {
            // A check must throw something derived from std::exception: any other type leaves the
            // loop and the later services go unchecked.
            service.registerService();
        } catch (const std::exception &error) {
            ++failures;
            const QString line = QStringLiteral("Tallyvane: the %1 service threw an error: %2. "
                                                "The application may not function as expected.")
                                     .arg(service.name, QString::fromUtf8(error.what()));
            if (report)
                report(line);
            else
                std::fprintf(stderr, "%s\n", qPrintable(line));
        }
    }
    // For example, no session bus and an unreadable preference file give 2, with the other five
    // checks still run.
    return failures;
}
