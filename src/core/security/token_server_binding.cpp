#include "token_server_binding.h"

#include "core/errors/error_text.h"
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
    // Without the record nobody knows whose the plain keys are: nothing may read them.
    if (unreadable) {
        qCWarning(lcAuth) << "the back end of the stored session could not be read; the start stops";
        co_return Outcome::Unreadable;
    }
    const QString home = recorded.value_or(buildServer);
    if (!recorded) {
        bool written = true;
        try {
            co_await preferences->writeString(key, home);
        } catch (...) {
            written = false;
        }
        // Nothing lost: with nothing recorded the next start takes the same home.
        if (!written)
            qCWarning(lcAuth) << "the home back end of the session could not be recorded";
    }
    const bool atHome = server == home;
    storage->setScope(atHome ? QString() : server);
    bool readable = true;
    try {
        (void)co_await storage->getAccessToken();
    } catch (...) {
        readable = false;
        qCWarning(lcAuth) << "the secure store could not be read at the start:"
                          << errorText(std::current_exception());
    }
    if (!readable)
        co_return Outcome::Unreadable;
    co_return atHome ? Outcome::Home : Outcome::Scoped;
}

} // namespace TokenServerBinding
