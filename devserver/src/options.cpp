/*
 * Turns the command line into an Options value, starting from the defaults and changing them
 * option by option from left to right. Parsing ends at the first error or request for help, with
 * the text left in `message` and the kind of ending in `exitCode`: 0 for help, 2 for an error. A
 * repeated option simply overwrites the earlier one.
 */
#include "options.h"

#include <charconv>

namespace devserver {

namespace {

// Accepts the text only when all of it is a number in range: "80x" stops before the end, an empty
// text has no digits, and a value too large for int gives an error code. `out` is written on
// success only, so a default survives a failure.
bool parseInt(const std::string &text, int min, int max, int &out) {
    int value = 0;
    const auto *end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value < min || value > max)
        return false;
    out = value;
    return true;
}

} // namespace

std::string usageText() {
    return "Usage: tallyvane-devserver [options]\n"
           "\n"
           "Development back end for the Tallyvane client. Listens on 127.0.0.1 only and\n"
           "prints one line 'listening on http(s)://127.0.0.1:PORT' once it accepts connections.\n"
           "\n"
           "Options:\n"
           "  --port N                  port to listen on; 0 picks a free port (default 8080)\n"
           "  --db PATH                 SQLite database file, or :memory: (default :memory:)\n"
           "  --tls                     serve HTTPS with a self-signed certificate created on first start\n"
           "  --tls-dir DIR             where the certificate and key are kept (default: beside the\n"
           "                            database file, or a temporary folder for :memory:)\n"
           "  --admin                   enable the /__admin endpoints (fault injection and test knobs)\n"
           "  --token-lifetime SECONDS  access token lifetime (default 3600)\n"
           "  --refresh-lifetime SECONDS refresh token and session lifetime (default 604800)\n"
           "  --demo-password TEXT      password of the seed accounts demo and demo2 (default demo1234);\n"
           "                            when given, it is also reset on an existing database\n"
           "  --single-session-policy refuse|replace\n"
           "                            a second sign-in of a signed-in account is refused with\n"
           "                            session_taken (refuse, default) or ends the older session,\n"
           "                            whose next request gets session_revoked (replace)\n"
           "  --help                    show this text\n";
}

std::optional<Options> parseOptions(const std::vector<std::string> &args, int &exitCode,
                                    std::string &message) {
    Options options;
    exitCode = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        // Takes the next argument as the value, whatever it looks like: "--db --tls" names a
        // database "--tls". It moves `i` on, so the loop does not read the value as an option.
        auto value = [&](std::string &out) {
            if (i + 1 >= args.size()) {
                message = "missing value for " + arg;
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h") {
            message = usageText();
            return std::nullopt;
        } else if (arg == "--tls") {
            options.tls = true;
        } else if (arg == "--admin") {
            options.admin = true;
        } else if (arg == "--port") {
            if (!value(text) || !parseInt(text, 0, 65535, options.port)) {
                // Keeps the "missing value" text when that was the problem. This relies on the
                // caller passing an empty `message`, as main does.
                message = message.empty() ? "--port needs a number from 0 to 65535" : message;
                exitCode = 2;
                return std::nullopt;
            }
        } else if (arg == "--db") {
            if (!value(options.dbPath) || options.dbPath.empty()) {
                message = "--db needs a path or :memory:";
                exitCode = 2;
                return std::nullopt;
            }
        } else if (arg == "--tls-dir") {
            if (!value(options.tlsDir) || options.tlsDir.empty()) {
                message = "--tls-dir needs a folder";
                exitCode = 2;
                return std::nullopt;
            }
        } else if (arg == "--token-lifetime" || arg == "--refresh-lifetime") {
            // Both lifetimes share one check, from 0 to 31536000 seconds, which is 365 days. `arg`
            // is bound to the option's own element, so the error still names the option after `i`
            // has moved on.
            int &target = arg == "--token-lifetime" ? options.tokenLifetime : options.refreshLifetime;
            if (!value(text) || !parseInt(text, 0, 365 * 86400, target)) {
                message = arg + " needs a number of seconds";
                exitCode = 2;
                return std::nullopt;
            }
        } else if (arg == "--demo-password") {
            // The search also finds nothing in an empty text, so that is refused along with
            // blanks.
            if (!value(options.demoPassword) ||
                options.demoPassword.find_first_not_of(" \t\r\n") == std::string::npos) {
                message = "--demo-password needs a text that is not only blanks";
                exitCode = 2;
                return std::nullopt;
            }
            // Noted apart from the text, since giving the default password explicitly must differ
            // from not giving one.
            options.demoPasswordGiven = true;
        } else if (arg == "--single-session-policy") {
            if (!value(text) || (text != "refuse" && text != "replace")) {
                message = "--single-session-policy needs refuse or replace";
                exitCode = 2;
                return std::nullopt;
            }
            // Only the two words get this far, so anything but "replace" is "refuse".
            options.sessionPolicy = text == "replace" ? SessionPolicy::Replace : SessionPolicy::Refuse;
        } else {
            message = "unknown option " + arg + " (see --help)";
            exitCode = 2;
            return std::nullopt;
        }
    }
    return options;
}

} // namespace devserver
