#include "seller_settings.h"

#include "core/errors/app_exception.h"
#include "core/localization/app_localizations.h"
#include "core/logging/log_categories.h"
#include "core/registry/provider_registry.h"
#include "data/repositories/repositories_providers.h"
#include "presentation/transient_messenger.h"

#include <QColor>
#include <QPointer>

SellerSettings::SellerSettings(QObject *parent)
    : QObject(parent)
    , m_store(ProviderRegistry::current().read(preferenceStoreProvider)) {
    load();
}

QCoro::Task<> SellerSettings::load() {
    QPointer<SellerSettings> self(this);
    PreferenceStore *store = m_store;
    SellerProfile profile;
    bool failed = false;
    try {
        profile = co_await SellerProfile::read(store);
    } catch (const AppException &) {
        failed = true;
    }
    // A save that finished first already holds the newer values.
    if (!self || self->m_loaded)
        co_return;
    if (failed)
        qCWarning(lcUi) << "seller settings could not be read";
    self->m_stored = profile;
    self->m_loaded = true;
    emit self->storedChanged();
}

void SellerSettings::setBusy(bool busy) {
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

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
    const SellerProfile profile = SellerProfile::normalized(name, vatNumber);
    const SellerProfile::Checks checks = SellerProfile::check(profile);
    setChecks(checks);
    if (!checks.passed())
        co_return false;
    QPointer<SellerSettings> self(this);
    PreferenceStore *store = m_store;
    setBusy(true);
    bool failed = false;
    try {
        co_await SellerProfile::write(store, profile);
    } catch (const AppException &) {
        failed = true;
    }
    AppLocalizations *texts = AppLocalizations::instance();
    TransientMessenger *messenger = TransientMessenger::instance();
    if (failed) {
        messenger->show(texts->translate(QStringLiteral("seller_save_failed")), TransientMessenger::Failure);
        if (self)
            self->setBusy(false);
        co_return false;
    }
    messenger->show(texts->translate(QStringLiteral("seller_saved")), TransientMessenger::Success);
    if (!self)
        co_return true;
    self->setBusy(false);
    self->m_stored = profile;
    self->m_loaded = true;
    emit self->storedChanged();
    emit self->saved();
    co_return true;
}
