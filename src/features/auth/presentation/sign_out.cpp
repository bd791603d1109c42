/*
 * Passes a sign-out request to the shared auth service, with the page in a QPointer that turns
 * null if the page is destroyed.
 */
#include "sign_out.h"

#include "core/security/auth_service.h"
#include "data/repositories/repositories_providers.h"

#include <QPointer>

SignOut *SignOut::create(QQmlEngine *, QJSEngine *) {
    return new SignOut; // owned by the engine
}

void SignOut::perform(QObject *page) {
    ProviderRegistry::current().read(authServiceProvider)->performLogout(QPointer<QObject>(page));
}
