/*
 * Shows a stored choice and saves new ones without overlapping writes. It keeps three texts: the
 * one shown, the one to go back to and the latest one wanted. load() fills them unless a choice
 * was made first; chooseAndWait() shows the choice at once and, if no write is running, writes
 * until what was stored equals what is wanted.
 */
#include "choice_setting.h"

#include "core/localization/app_localizations.h"
#include "core/logging/log_categories.h"
#include "core/registry/provider_registry.h"
#include "core/utils/capture.h"
#include "core/utils/preference_store.h"
#include "data/repositories/repositories_providers.h"
#include "presentation/transient_messenger.h"

#include <QPointer>

// Members are initialised in the order of their declaration: m_normalized must come before
// m_choice, which is made with it, and m_choice before the two copied from it. The normalised
// empty text stands until load() ends.
ChoiceSetting::ChoiceSetting(QString key, std::function<QString(const QString &)> normalized,
                             QString failedKey, QObject *parent)
    : QObject(parent)
    , m_store(ProviderRegistry::current().read(preferenceStoreProvider))
    , m_key(std::move(key))
    , m_normalized(std::move(normalized))
    , m_failedKey(std::move(failedKey))
    , m_choice(m_normalized(QString()))
    , m_stored(m_choice)
    , m_wanted(m_choice) {
    load();
}

void ChoiceSetting::show(const QString &code) {
    // The first call signals even when the code equals the default, since `loaded` changes with
    // the same signal.
    if (code == m_choice && m_loaded)
        return;
    m_choice = code;
    m_loaded = true;
    emit choiceChanged();
}

QCoro::Task<> ChoiceSetting::load() {
    QPointer<ChoiceSetting> self(this);
    PreferenceStore *store = m_store;
    const Captured<std::optional<QString>> read = co_await capture(store->readString(m_key));
    // A choice made meanwhile is newer than what was read.
    if (!self || self->m_chosen)
        co_return;
    if (!read)
        qCWarning(lcUi) << "the setting" << self->m_key << "could not be read; the default stands";
    const QString code = self->m_normalized(read ? read.value().value_or(QString()) : QString());
    self->m_stored = code;
    self->m_wanted = code;
    self->show(code);
}

void ChoiceSetting::choose(const QString &code) {
    chooseAndWait(code);
}

QCoro::Task<bool> ChoiceSetting::chooseAndWait(QString code) {
    QPointer<ChoiceSetting> self(this);
    const QString chosen = m_normalized(code);
    m_chosen = true;
    m_wanted = chosen;
    show(chosen);
    // The write under way stores the latest choice when it ends.
    if (m_writing)
        co_return true;
    m_writing = true;
    PreferenceStore *store = m_store;
    const QString key = m_key;
    // With "80" being written, choosing "58" only changes m_wanted; when the write ends the two
    // differ, so another round writes "58" and the loop ends. Going to "58" and back to "80"
    // during the write needs no second round.
    for (;;) {
        const QString writing = self->m_wanted;
        const Captured<void> written = co_await capture(store->writeString(key, writing));
        if (!self)
            co_return written.ok();
        if (!written) {
            qCWarning(lcUi) << "the setting" << key << "could not be stored";
            // Lowered before show() signals, so a handler that chooses again starts its own write
            // instead of leaving the choice to a loop about to end.
            self->m_writing = false;
            self->m_wanted = self->m_stored;
            self->show(self->m_stored);
            TransientMessenger::instance()->failure(
                AppLocalizations::instance()->translate(self->m_failedKey));
            co_return false;
        }
        self->m_stored = writing;
        if (self->m_wanted == writing)
            break;
    }
    self->m_writing = false;
    co_return true;
}
