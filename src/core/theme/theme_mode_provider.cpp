/*
 * Keeps the current theme mode in memory and mirrors it to a preference. load() brings in the
 * stored mode; setThemeMode() applies a choice at once and leaves it for writePending(), a
 * coroutine that writes choices one after another. Both coroutines hold a QPointer to the
 * notifier, because it may be destroyed while they are suspended.
 */
#include "theme_mode_provider.h"

#include "core/utils/preference_store.h"

#include <QPointer>

ThemeModeNotifier::ThemeModeNotifier(QObject *parent)
    : QObject(parent) {}

QString ThemeModeNotifier::toPreference(ThemeMode mode) {
    switch (mode) {
    case ThemeMode::Light:
        return QStringLiteral("light");
    case ThemeMode::Dark:
        return QStringLiteral("dark");
    case ThemeMode::System:
        break;
    }
    return QStringLiteral("system");
}

ThemeMode ThemeModeNotifier::fromPreference(const QString &value) {
    if (value == QLatin1String("light"))
        return ThemeMode::Light;
    if (value == QLatin1String("dark"))
        return ThemeMode::Dark;
    return ThemeMode::System;
}

QCoro::Task<> ThemeModeNotifier::load(PreferenceStore *store) {
    if (!m_store)
        m_store = store;
    QPointer<ThemeModeNotifier> self(this);
    ThemeMode loaded = ThemeMode::System;
    try {
        const std::optional<QString> value = co_await store->readString(QString::fromLatin1(kPreferenceKey));
        if (value)
            loaded = fromPreference(*value);
    } catch (...) {
        loaded = ThemeMode::System;
    }
    // self is tested first, as the members are gone once the notifier is.
    if (!self || m_chosen || loaded == m_mode)
        co_return;
    m_mode = loaded;
    emit changed();
}

void ThemeModeNotifier::setThemeMode(ThemeMode mode) {
    // Set even when the mode does not change, so picking the current mode during a load still
    // beats the stored one.
    m_chosen = true;
    if (mode == m_mode)
        return;
    m_mode = mode;
    emit changed();
    if (!m_store)
        return;
    m_pendingWrite = mode;
    if (!m_writing)
        writePending();
}

QCoro::Task<> ThemeModeNotifier::writePending() {
    // One write at a time, the latest choice last, so a quick change of mind is what stays stored.
    QPointer<ThemeModeNotifier> self(this);
    m_writing = true;
    while (self && m_pendingWrite) {
        const ThemeMode mode = *m_pendingWrite;
        // Emptied before the write starts, so a choice made meanwhile shows up as new. If Dark and
        // then System are chosen while Light is being written, System alone is written next.
        m_pendingWrite.reset();
        PreferenceStore *target = m_store;
        if (!target)
            break;
        try {
            co_await target->writeString(QString::fromLatin1(kPreferenceKey), toPreference(mode));
        } catch (...) {
            // The mode stays in force for this run.
        }
    }
    if (self)
        m_writing = false;
}
