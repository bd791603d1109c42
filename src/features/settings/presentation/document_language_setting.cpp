#include "document_language_setting.h"

#include "core/localization/app_localizations.h"
#include "core/logging/log_categories.h"
#include "core/registry/provider_registry.h"
#include "core/utils/capture.h"
#include "data/repositories/repositories_providers.h"
#include "presentation/transient_messenger.h"

#include <QPointer>

DocumentLanguageSetting::DocumentLanguageSetting(QObject *parent)
    : QObject(parent)
    , m_store(ProviderRegistry::current().read(preferenceStoreProvider)) {
    load();
}

QStringList DocumentLanguageSetting::codes() {
    return {DocumentLanguages::code(DocumentLanguage::English),
            DocumentLanguages::code(DocumentLanguage::Arabic),
            DocumentLanguages::code(DocumentLanguage::Both)};
}

QString DocumentLanguageSetting::nameKey(const QString &code) {
    return QStringLiteral("document_language_") + DocumentLanguages::code(DocumentLanguages::fromCode(code));
}

void DocumentLanguageSetting::show(const QString &code) {
    if (code == m_language && m_loaded)
        return;
    m_language = code;
    m_loaded = true;
    emit languageChanged();
}

QCoro::Task<> DocumentLanguageSetting::load() {
    QPointer<DocumentLanguageSetting> self(this);
    PreferenceStore *store = m_store;
    const Captured<DocumentLanguage> read = co_await capture(DocumentLanguages::read(store));
    // A choice made meanwhile is newer than what was read.
    if (!self || self->m_chosen)
        co_return;
    if (!read)
        qCWarning(lcUi) << "the document language could not be read; the document stays in English";
    const QString code = DocumentLanguages::code(read ? read.value() : DocumentLanguage::English);
    self->m_stored = code;
    self->m_wanted = code;
    self->show(code);
}

void DocumentLanguageSetting::choose(const QString &code) {
    chooseAndWait(code);
}

QCoro::Task<bool> DocumentLanguageSetting::chooseAndWait(QString code) {
    QPointer<DocumentLanguageSetting> self(this);
    const QString chosen = DocumentLanguages::code(DocumentLanguages::fromCode(code));
    m_chosen = true;
    m_wanted = chosen;
    show(chosen);
    // The write under way stores the latest choice when it ends.
    if (m_writing)
        co_return true;
    m_writing = true;
    PreferenceStore *store = m_store;
    for (;;) {
        const QString writing = self->m_wanted;
        const Captured<void> written =
            co_await capture(DocumentLanguages::write(store, DocumentLanguages::fromCode(writing)));
        if (!self)
            co_return written.ok();
        if (!written) {
            qCWarning(lcUi) << "the document language could not be stored";
            self->m_writing = false;
            self->m_wanted = self->m_stored;
            self->show(self->m_stored);
            TransientMessenger::instance()->failure(
                AppLocalizations::instance()->translate(QStringLiteral("document_language_save_failed")));
            co_return false;
        }
        self->m_stored = writing;
        if (self->m_wanted == writing)
            break;
    }
    self->m_writing = false;
    co_return true;
}
