#include "sign_out.h"

#include "core/localization/app_localizations.h"
#include "core/security/auth_service.h"
#include "core/utils/capture.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/sync_service.h"
#include "presentation/transient_messenger.h"

#include <QPointer>

namespace {
// Records not sent yet stay queued for the same account at the same back end; the user hears
// how many before the session goes.
QCoro::Task<> signOut(QPointer<QObject> page) {
    ProviderRegistry &registry = ProviderRegistry::current();
    AuthService *auth = registry.read(authServiceProvider);
    SyncService *sync = registry.read(syncServiceProvider);
    const Captured<int> unsent = co_await capture(sync->pendingCount());
    if (unsent && unsent.value() > 0) {
        const QString text = AppLocalizations::instance()
                                 ->translate(QStringLiteral("sign_out_unsent_warning"))
                                 .replace(QStringLiteral("{count}"), QString::number(unsent.value()));
        TransientMessenger::instance()->show(text, TransientMessenger::Neutral, 6000);
    }
    co_await auth->performLogout(page);
}
} // namespace

SignOut *SignOut::create(QQmlEngine *, QJSEngine *) {
    return new SignOut; // owned by the engine
}

void SignOut::perform(QObject *page) {
    signOut(QPointer<QObject>(page));
}
