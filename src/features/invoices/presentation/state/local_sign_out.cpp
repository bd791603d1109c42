/*
 * Clears the secure store and then reports the sign-out, even when clearing fails with a
 * SecureStorageException.
 */
#include "local_sign_out.h"

#include "core/errors/app_exception.h"
#include "core/security/secure_storage_service.h"
#include "data/repositories/repositories_providers.h"

#include <QPointer>

void LocalSignOut::signOutHere() {
    run();
}

QCoro::Task<> LocalSignOut::run() {
    QPointer<LocalSignOut> self(this);
    SecureStorageService *storage = ProviderRegistry::current().read(secureStorageProvider);
    try {
        co_await storage->clearAll();
    } catch (const SecureStorageException &) {
        // The redirect treats an unreadable store as signed out.
    }
    // The object may have been destroyed while the clearing was suspended.
    if (self)
        emit self->signedOut();
}
