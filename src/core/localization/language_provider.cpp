/*
 * Keeps the interface language in one notifier. A stored preference read by load() and a choice
 * made at run time both end in apply(), which emits changed() when the state differs.
 * chooseLanguage() also queues a write that runs in the background. The notifier may be destroyed
 * during either wait, so both coroutines test a QPointer before touching members again.
 */
#include "language_provider.h"

#include "core/logging/log_categories.h"
#include "core/utils/preference_store.h"
#include "localization_providers.h"

#include <QPointer>

QString LanguageState::languageCode() const {
    return AppLocalizationsDelegate::languageCodeOf(locale);
}

LanguageState LanguageState::forLanguage(const QString &code) {
    // Only the two languages of the table, spelled exactly; anything else is the Arabic default.
    if (code == QLatin1String("en"))
        return LanguageState{QLocale(QLocale::English), false};
    return LanguageState{};
}

LanguageNotifier::LanguageNotifier(QObject *parent)
    : QObject(parent) {}

QCoro::Task<> LanguageNotifier::load(PreferenceStore *store) {
    if (!m_store)
        m_store = store;
    QPointer<LanguageNotifier> self(this);
    std::optional<QString> stored;
    bool failed = false;
    try {
        stored = co_await store->readString(QString::fromLatin1(kPreferenceKey));
    } catch (...) {
        failed = true;
    }
    // m_chosen is not reset, so a later load() cannot undo a choice either.
    if (!self || m_chosen)
        co_return;
    if (failed) {
        apply(LanguageState{});
        co_return;
    }
    apply(LanguageState::forLanguage(stored.value_or(QStringLiteral("ar"))));
}

void LanguageNotifier::setLanguage(const QString &code) {
    if (!AppLocalizationsDelegate::isSupported(code))
        return;
    m_chosen = true;
    // forLanguage() compares the whole string, so "en_US" is cut to "en" first; uncut it would
    // give Arabic.
    apply(LanguageState::forLanguage(code.left(2)));
}

void LanguageNotifier::chooseLanguage(const QString &code) {
    if (!AppLocalizationsDelegate::isSupported(code))
        return;
    const QString language = LanguageState::forLanguage(code.left(2)).languageCode();
    setLanguage(language);
    if (!m_store)
        return;
    // Replaces a choice still waiting: if "ar" then "en" arrive during a write, one more write
    // follows, with "en".
    m_pendingWrite = language;
    if (!m_writing)
        writePending();
}

QCoro::Task<> LanguageNotifier::writePending() {
    // One write at a time, the latest choice last, so a quick change of mind is what stays stored.
    QPointer<LanguageNotifier> self(this);
    m_writing = true;
    while (self && m_pendingWrite) {
        const QString language = *m_pendingWrite;
        // Cleared before the await, so a choice arriving during the write refills it and the loop
        // runs again.
        m_pendingWrite.reset();
        PreferenceStore *target = m_store;
        if (!target)
            break;
        bool failed = false;
        try {
            co_await target->writeString(QString::fromLatin1(kPreferenceKey), language);
        } catch (...) {
            failed = true;
        }
        if (failed)
            qCWarning(lcUi) << "The chosen language could not be stored; it stays in force for this run";
    }
    if (self)
        m_writing = false;
}

void LanguageNotifier::apply(const LanguageState &state) {
    if (state == m_state)
        return;
    m_state = state;
    emit changed();
}
