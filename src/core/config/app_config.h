#pragma once

#include <QString>

// Settings of the client. The build fixes them (CMake cache entries TALLYVANE_API_BASE_URL and
// TALLYVANE_LOGIN_HEADER_IMAGE_URL); the back end's address may be replaced for one run by
// `--server` or TALLYVANE_SERVER (see server_address.h), which main checks and passes on here.
struct AppConfig {
    // The back end's address before "/v1": the run's address when one was set, else the build's.
    static QString apiBaseUrl();
    // The build setting, trimmed, or the production host.
    static QString buildApiBaseUrl();
    // The address chosen for this run (already checked); empty goes back to the build's.
    static void setRunApiBaseUrl(const QString &address);
    // The address of the sign-in screen's header picture; empty shows the fallback tile.
    static QString loginHeaderImageUrl();
};
