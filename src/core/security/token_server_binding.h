#pragma once

#include <QCoroTask>
#include <QString>

class PreferenceStore;
class SecureStorageService;

// Tokens belong to the back end that issued them, and each back end's session is kept apart in
// the secure store (SecureStorageService::setScope). The home back end, recorded as the
// preference `token_server` (an address, not a secret), uses the plain key names, as the session
// recorded there always did; every other address has keys of its own. A start at another address
// therefore neither reads, sends nor erases the home session (nor its pending sign-outs), and
// coming back finds them.
namespace TokenServerBinding {

constexpr auto kPreferenceKey = "token_server";

enum class Outcome {
    Home,      // this run's address is the home back end: the plain key names
    Scoped,    // another back end: keys of its own
    Unreadable // the preference or the secret store could not be read: the start must stop
};

// Sets `storage`'s scope for `server`, the address this run talks to; `buildServer` is the
// build's own. Both as the API client spells them (ApiService::baseAddress()). With nothing
// recorded the build's address is the home one (and is recorded). Reads this scope's access token
// once, so that a store that cannot be read stops the start before anything is sent.
QCoro::Task<Outcome> reconcile(PreferenceStore *preferences, SecureStorageService *storage, QString server,
                               QString buildServer);

} // namespace TokenServerBinding
