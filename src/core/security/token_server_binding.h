#pragma once

#include <QCoroTask>
#include <QString>

class PreferenceStore;
class SecureStorageService;

// Tokens belong to the back end that issued them. The address of that back end is kept as the
// preference `token_server` (an address, not a secret); a start at another address erases the
// stored credentials before anything can read them, so a token never travels to another host.
namespace TokenServerBinding {

constexpr auto kPreferenceKey = "token_server";

enum class Outcome {
    Kept,       // same back end (or none stored yet at the build's own address): nothing erased
    Cleared,    // another back end: the credentials were erased and the new address recorded
    ClearFailed // another back end, but the store could not be erased; tried again next start
};

// `server` is the address this run talks to, `buildServer` the build's own; both as the API
// client spells them (ApiService::baseAddress()). Credentials from before any address was recorded
// count as the build's.
QCoro::Task<Outcome> reconcile(PreferenceStore *preferences, SecureStorageService *storage, QString server,
                               QString buildServer);

} // namespace TokenServerBinding
