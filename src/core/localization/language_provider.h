#pragma once

#include <QCoroTask>
#include <QLocale>
#include <QObject>
#include <QString>
#include <optional>

class PreferenceStore;

// The language of the interface: its locale and whether text runs right to left.
struct LanguageState {
    QLocale locale = QLocale(QLocale::Arabic);
    bool isRTL = true;

    QString languageCode() const;
    Qt::LayoutDirection textDirection() const { return isRTL ? Qt::RightToLeft : Qt::LeftToRight; }
    static LanguageState forLanguage(const QString &code);

    friend bool operator==(const LanguageState &a, const LanguageState &b) {
        return a.locale == b.locale && a.isRTL == b.isRTL;
    }
};

// Holds the current language state and tells listeners when it changes. It starts as Arabic,
// right to left, and then follows the stored `selected_language` preference once read.
class LanguageNotifier : public QObject {
    Q_OBJECT
public:
    static constexpr auto kPreferenceKey = "selected_language";

    explicit LanguageNotifier(QObject *parent = nullptr);

    const LanguageState &state() const { return m_state; }

    // Reads the stored language without blocking. "en" gives English, left to right; no stored
    // value, any other value and an unreadable store give Arabic, right to left. A language chosen with
    // setLanguage() before the read ends wins.
    QCoro::Task<> load(PreferenceStore *store);

    // Switches the language for this run ("ar" or "en", any country); other codes are ignored.
    void setLanguage(const QString &code);
    // The user's choice: switches like setLanguage() and stores `selected_language` in the store
    // given to setStore() (or load()), so the next start opens in it.
    void chooseLanguage(const QString &code);
    void setStore(PreferenceStore *store) { m_store = store; }

signals:
    void changed();

private:
    void apply(const LanguageState &state);
    QCoro::Task<> writePending();

    LanguageState m_state;
    bool m_chosen = false;
    PreferenceStore *m_store = nullptr;
    bool m_writing = false;
    std::optional<QString> m_pendingWrite;
};
