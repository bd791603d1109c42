/*
 * Checks at start whether the stored credentials belong to the server address this run uses and
 * erases them when they do not. The steps run in a fixed order: read the recorded address, clear
 * on a mismatch, then record the new address.
 */
#include "token_server_binding.h"

#include "core/logging/log_categories.h"
#include "core/security/secure_storage_service.h"
#include "core/utils/preference_store.h"

namespace TokenServerBinding {

QCoro::Task<Outcome> reconcile(PreferenceStore *preferences, SecureStorageService *storage, QString server,
                               QString buildServer) {
    const QString key = QString::fromLatin1(kPreferenceKey);
    std::optional<QString> recorded;
    bool unreadable = false;
    try {
        recorded = co_await preferences->readString(key);
    } catch (...) {
        unreadable = true;
    }
    if (unreadable)
        qCWarning(lcAuth) << "The back end of the stored session could not be read; the session is dropped";
    // A missing record counts as the build's own address, while a failed read leaves an empty
    // owner, which differs from every non-empty server.
    const QString owner = unreadable ? QString() : recorded.value_or(buildServer);
    const bool foreign = owner != server;
    Outcome outcome = Outcome::Kept;
    if (foreign) {
        bool cleared = true;
        try {
            co_await storage->clearAll();
        } catch (...) {
            cleared = false;
        }
        // Returning before the write leaves the preference untouched, so the next start meets the
        // same mismatch.
        if (!cleared) {
            qCWarning(lcAuth) << "The stored session of another back end could not be erased";
            co_return Outcome::ClearFailed;
        }
        outcome = Outcome::Cleared;
    }
    // A matching record is not rewritten.
    if (!recorded || foreign) {
        bool written = true;
        try {
            co_await preferences->writeString(key, server);
        } catch (...) {
            written = false;
        }
        if (!written)
            qCWarning(lcAuth) << "The back end of the session could not be recorded";
    }
    co_return outcome;
}

} // namespace TokenServerBinding
