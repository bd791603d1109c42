#pragma once

#include <QString>

// What the operator typed on the sign-in screen: the user name or e-mail address (trimmed) and
// the password as typed. The textual form leaves the password out.
struct AuthCredentials {
    QString username;
    QString password;

    bool operator==(const AuthCredentials &) const = default;
    // "AuthCredentials(username: demo)"
    QString toString() const;
};

size_t qHash(const AuthCredentials &credentials, size_t seed = 0);
