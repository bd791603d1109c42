#pragma once

#include <QString>

// Build settings of the client. They are fixed when the program is built (CMake cache entries
// TALLYVANE_API_BASE_URL and TALLYVANE_LOGIN_HEADER_IMAGE_URL); the program reads no command line,
// configuration file or environment variable.
struct AppConfig {
    // The back end's address before "/v1": the build setting, trimmed, or the production host.
    static QString apiBaseUrl();
    // The address of the sign-in screen's header picture; empty shows the fallback tile.
    static QString loginHeaderImageUrl();
};
