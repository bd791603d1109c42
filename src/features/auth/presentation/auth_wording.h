#pragma once

#include "core/errors/failures.h"

#include <QString>

class AppLocalizations;

// How the sign-in screen words a failed sign-in. The sign-in state holder calls these; they
// are free functions so they can be tested without it.
namespace AuthWording {

// network: a fixed sentence; server, auth, unknown: localizeBackendError(message);
// sessionTaken: the back end's sentence, else the localized single-session text; the unknown
// failure of a sign-in the secret store could not keep: the localized keyring_locked text.
QString messageFromFailure(const Failure &failure, const AppLocalizations *localizations);
// The codes "invalid_credentials" and "session_taken" (after trimming) become localized
// sentences; any other non-empty message is shown as it is; an empty one reads as wrong
// credentials.
QString localizeBackendError(const QString &message, const AppLocalizations *localizations);

} // namespace AuthWording
