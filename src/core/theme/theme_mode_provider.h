#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

class PreferenceStore;

// Which look is used: the operating system's setting, light or dark (in this order).
enum class ThemeMode { System, Light, Dark };

// Holds the theme mode and tells listeners when it changes; keeps it in the `theme` preference.
class ThemeModeNotifier : public QObject {
    Q_OBJECT
public:
    static constexpr auto kPreferenceKey = "theme";

    explicit ThemeModeNotifier(QObject *parent = nullptr);

    ThemeMode mode() const { return m_mode; }
    // The store that setThemeMode() writes to (none: the choice lasts for this run only).
    void setStore(PreferenceStore *store) { m_store = store; }

    // Reads the stored mode without blocking: exactly "light" or "dark", else system; an
    // unreadable store gives system. A mode chosen before the read ends wins.
    QCoro::Task<> load(PreferenceStore *store);

    // Makes `mode` current at once and then stores it; nothing happens when it is already current.
    // A failed write is ignored (the mode stays for this run).
    void setThemeMode(ThemeMode mode);

    static QString toPreference(ThemeMode mode);
    static ThemeMode fromPreference(const QString &value);

signals:
    void changed();

private:
    QCoro::Task<> writePending();

    ThemeMode m_mode = ThemeMode::System;
    PreferenceStore *m_store = nullptr;
    bool m_chosen = false;
    bool m_writing = false;
    std::optional<ThemeMode> m_pendingWrite;
};
