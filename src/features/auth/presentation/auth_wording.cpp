/*
 * Chooses the sentence shown for a failed sign-in. messageFromFailure branches on the failure's
 * kind, and its server, auth and general unknown branches end in localizeBackendError, which
 * compares the text with known codes. Both use l10n unchecked wherever they translate, so it must
 * not be null there.
 */
#include "auth_wording.h"

#include "core/localization/app_localizations.h"
#include "features/auth/data/repositories/auth_repository_impl.h"

namespace AuthWording {

QString messageFromFailure(const Failure &failure, const AppLocalizations *l10n) {
    return failure.when(
        [](const NetworkFailure &) {
            return QStringLiteral("Cannot reach the server. Please check your internet connection.");
        },
        [&](const ServerFailure &f) { return localizeBackendError(f.message, l10n); },
        [&](const AuthFailure &f) { return localizeBackendError(f.message, l10n); },
        [&](const SessionTakenFailure &f) {
            // An absent message and one of blanks both trim to empty and so get the localized
            // text.
            const QString trimmed = f.message.value_or(QString()).trimmed();
            return trimmed.isEmpty() ? l10n->translate(QStringLiteral("single_session_login_blocked"))
                                     : trimmed;
        },
        [&](const UnknownFailure &f) {
            // A sign-in the secret store could not keep (the store's own text is not for people).
            if (f.message == QLatin1String(AuthRepositoryImpl::kKeyringLocked))
                return l10n->translate(f.message);
            return localizeBackendError(f.message, l10n);
        });
}

QString localizeBackendError(const QString &message, const AppLocalizations *l10n) {
    // Trimmed for the comparisons only: " session_taken " matches its code, but other text is
    // returned with its blanks.
    const QString trimmed = message.trimmed();
    if (trimmed == QLatin1String("invalid_credentials"))
        return l10n->translate(QStringLiteral("invalid_credentials"));
    if (trimmed == QLatin1String("session_taken"))
        return l10n->translate(QStringLiteral("single_session_login_blocked"));
    if (!message.isEmpty())
        return message;
    return l10n->translate(QStringLiteral("invalid_credentials"));
}

} // namespace AuthWording
