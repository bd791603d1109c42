/*
 * Loads the seller's name and VAT number when created and saves typed values back. save() starts
 * submit(), which normalises, checks and writes them, and takes them over as the stored profile
 * only after the write succeeded. Both coroutines share m_loaded, which a finished save sets so
 * that a slower load does not put older values back; m_busy keeps saves from overlapping.
 */
#include "seller_settings.h"

#include "core/localization/app_localizations.h"
#include "core/logging/log_categories.h"
#include "core/registry/provider_registry.h"
#include "core/utils/capture.h"
#include "data/repositories/repositories_providers.h"
#include "presentation/transient_messenger.h"

#include <QPointer>

SellerSettings::SellerSettings(QObject *parent)
    : QObject(parent)
    , m_store(ProviderRegistry::current().read(preferenceStoreProvider)) {
    load();
}

QCoro::Task<> SellerSettings::load() {
    QPointer<SellerSettings> self(this);
    PreferenceStore *store = m_store;
    const Captured<SellerProfile> read = co_await capture(SellerProfile::read(store));
    // A save that finished first already holds the newer values.
    if (!self || self->m_loaded)
        co_return;
    // The fields start empty then.
    if (!read)
        qCWarning(lcUi) << "seller settings could not be read";
    self->m_stored = read ? read.value() : SellerProfile();
    // Set after a failed read too, so the empty profile then counts as loaded.
    self->m_loaded = true;
    emit self->storedChanged();
}

void SellerSettings::setBusy(bool busy) {
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

// Equal results send no signal, so a repeated Save with the same errors notifies nobody.
void SellerSettings::setChecks(const SellerProfile::Checks &checks) {
    if (checks == m_checks)
        return;
    m_checks = checks;
    emit errorsChanged();
}

void SellerSettings::save(const QString &name, const QString &vatNumber) {
    submit(name, vatNumber);
}

QCoro::Task<bool> SellerSettings::submit(QString name, QString vatNumber) {
    if (m_busy)
        co_return false;
    // The checks see the normalised values, the same ones that are written and later held as
    // stored, not the typed text.
    const SellerProfile profile = SellerProfile::normalized(name, vatNumber);
    const SellerProfile::Checks checks = SellerProfile::check(profile);
    // Published even when everything passed, which clears the messages of an earlier attempt.
    setChecks(checks);
    if (!checks.passed())
        co_return false;
    QPointer<SellerSettings> self(this);
    PreferenceStore *store = m_store;
    setBusy(true);
    const Captured<void> written = co_await capture(SellerProfile::write(store, profile));
    // The outcome is told even if the form was destroyed during the write; only its own state
    // needs `self`.
    AppLocalizations *texts = AppLocalizations::instance();
    TransientMessenger *messenger = TransientMessenger::instance();
    if (!written) {
        messenger->failure(texts->translate(QStringLiteral("seller_save_failed")),
                           "seller settings could not be saved", written.error());
        if (self)
            self->setBusy(false);
        co_return false;
    }
    messenger->success(texts->translate(QStringLiteral("seller_saved")));
    if (!self)
        co_return true;
    self->setBusy(false);
    // In place before storedChanged() and saved(), so that their handlers read the new profile.
    self->m_stored = profile;
    self->m_loaded = true;
    emit self->storedChanged();
    emit self->saved();
    co_return true;
}
