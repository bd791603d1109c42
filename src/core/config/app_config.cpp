/*
 * Reads settings fixed at compile time through macros, and keeps one process-wide string whose
 * address, while non-empty, takes precedence over the build's.
 */
#include "app_config.h"

#ifndef TALLYVANE_API_BASE_URL
#define TALLYVANE_API_BASE_URL ""
#endif
#ifndef TALLYVANE_LOGIN_HEADER_IMAGE_URL
#define TALLYVANE_LOGIN_HEADER_IMAGE_URL ""
#endif

namespace {
QString &runApiBaseUrl() {
    static QString address;
    return address;
}
} // namespace

QString AppConfig::apiBaseUrl() {
    if (!runApiBaseUrl().isEmpty())
        return runApiBaseUrl();
    return buildApiBaseUrl();
}

void AppConfig::setRunApiBaseUrl(const QString &address) {
    // Blanks alone trim to an empty string, which apiBaseUrl treats as no choice for this run.
    runApiBaseUrl() = address.trimmed();
}

QString AppConfig::buildApiBaseUrl() {
    const QString configured = QString::fromUtf8(TALLYVANE_API_BASE_URL).trimmed();
    if (!configured.isEmpty())
        return configured;
    return QStringLiteral("https://api.tallyvane.app");
}

QString AppConfig::loginHeaderImageUrl() {
    return QString::fromUtf8(TALLYVANE_LOGIN_HEADER_IMAGE_URL).trimmed();
}
