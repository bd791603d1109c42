#pragma once

#include <QString>
#include <optional>

// Which back end this run talks to: `--server URL` on the command line, else the environment
// variable TALLYVANE_SERVER, else the build setting. An address is accepted only as https, or
// plain http to this computer (loopback), with a host and without user name, password, query or
// fragment; trailing slashes are dropped.
struct ServerAddressChoice {
    QString address; // the accepted base address (before "/v1"); empty when refused
    QString source;  // "--server", "TALLYVANE_SERVER" or "build setting"
    QString error;   // one line for standard error when refused

    bool ok() const { return error.isEmpty(); }
};

namespace ServerAddress {

constexpr auto kEnvironmentVariable = "TALLYVANE_SERVER";

// The normalised address, or the reason it is refused (a phrase without the address itself:
// the text comes from outside and is not echoed).
struct Checked {
    QString address;
    QString refusal;
};
Checked check(const QString &text);

// Command line first, then the environment (an empty variable counts as unset), then the build
// setting. A refused address is never passed over for the next source.
ServerAddressChoice choose(const std::optional<QString> &commandLine,
                           const std::optional<QString> &environment, const QString &buildSetting);

// "host" or "host:port" of an accepted address, for people: a host with a label whose letters mix
// scripts (a look-alike of another name) in punycode, else as written.
QString hostOf(const QString &address);

} // namespace ServerAddress
