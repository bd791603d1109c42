#pragma once

#include <QDateTime>
#include <QtGlobal>

#include <cstdio>

// Start-up timing marks for bench/startup.sh: with TALLYVANE_STARTUP_PROBE set, `mark("what")`
// writes "startup-probe: what <milliseconds since the epoch>" on standard error. Without it,
// nothing is written. Header-only, so the benchmark's floor window prints the same marks.
namespace StartupProbe {

inline bool enabled() {
    static const bool on = qEnvironmentVariableIsSet("TALLYVANE_STARTUP_PROBE");
    return on;
}

inline void mark(const char *what) {
    if (!enabled())
        return;
    std::fprintf(stderr, "startup-probe: %s %lld\n", what,
                 static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
    std::fflush(stderr);
}

} // namespace StartupProbe
