#include "token_server_binding.h"

#include "core/errors/error_text.h"
#include "core/logging/log_categories.h"
#include "core/security/secure_storage_service.h"
#include "core/utils/capture.h"
#include "core/utils/preference_store.h"

namespace TokenServerBinding {

QCoro::Task<Outcome> reconcile(PreferenceStore *preferences, SecureStorageService *storage, QString server,
                               QString buildServer) {
    const QString key = QString::fromLatin1(kPreferenceKey);
    Captured<std::optional<QString>> read = co_await capture(preferences->readString(key));
    // Without the record nobody knows whose the plain keys are: nothing may read them.
    if (!read) {
        qCWarning(lcAuth) << "the back end of the stored session could not be read; the start stops";
        co_return Outcome::Unreadable;
    }
    const std::optional<QString> recorded = read.takeValue();
    const QString home = recorded.value_or(buildServer);
    if (!recorded) {
        const Captured<void> written = co_await capture(preferences->writeString(key, home));
        // Nothing lost: with nothing recorded the next start takes the same home.
        if (!written)
            qCWarning(lcAuth) << "the home back end of the session could not be recorded";
    }
    const bool atHome = server == home;
    storage->setScope(atHome ? QString() : server);
    const Captured<std::optional<QString>> readable = co_await capture(storage->getAccessToken());
    if (!readable) {
        qCWarning(lcAuth) << "the secure store could not be read at the start:"
                          << errorText(readable.error());
        co_return Outcome::Unreadable;
    }
    co_return atHome ? Outcome::Home : Outcome::Scoped;
}

} // namespace TokenServerBinding
