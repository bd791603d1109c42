#pragma once

#include <optional>
#include <string>
#include <vector>

namespace devserver {

enum class SessionPolicy { Refuse, Replace };

struct Options {
    int port = 8080;
    std::string dbPath = ":memory:";
    bool tls = false;
    std::string tlsDir; // empty: beside the database file, or a temporary folder for :memory:
    bool admin = false;
    int tokenLifetime = 3600;        // access token, seconds
    int refreshLifetime = 7 * 86400; // refresh token and session, seconds
    std::string demoPassword = "demo1234";
    bool demoPasswordGiven = false;
    SessionPolicy sessionPolicy = SessionPolicy::Refuse;
};

// Parses argv. On error or --help returns nothing and sets `exitCode` and `message`
// (usage text for --help on stdout, an error on stderr).
std::optional<Options> parseOptions(const std::vector<std::string> &args, int &exitCode,
                                    std::string &message);

std::string usageText();

} // namespace devserver
