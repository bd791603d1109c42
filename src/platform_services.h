#pragma once

#include <QString>
#include <functional>
#include <vector>

// One platform service the application relies on, with the check that makes it ready.
struct PlatformService {
    QString name;
    std::function<void()> registerService; // throws std::exception on failure
};

// The services in the order they are registered.
std::vector<PlatformService> defaultPlatformServices();

// Registers each service separately. A failure prints one diagnostic line (through `report`,
// stderr by default) and the rest go on. Returns the number of failures.
int registerPlatformServices(const std::vector<PlatformService> &services,
                             const std::function<void(const QString &)> &report = {});
