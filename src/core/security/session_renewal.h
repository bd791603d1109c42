#pragma once

#include <QCoroTask>

// The renewal of a stored session whose access token has expired, for those who must decide
// whether the user is still signed in (the router's redirect, the splash screen). The API client
// implements it with its single-flight refresh; start-up hands it to the router.
class SessionRenewal {
public:
    enum class Renewal { renewed, refused, unreachable };

    virtual ~SessionRenewal() = default;
    // Never fails: a refresh the back end refused (or nothing to refresh with) is `refused`; no
    // answer, a time-out or a 5xx is `unreachable`.
    virtual QCoro::Task<Renewal> renewSession() = 0;
};
