#pragma once

#include "language_provider.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class PreferenceStore;
class QQmlEngine;
class QJSEngine;
class QTranslator;
class TableTranslator;

// The texts of the interface in Arabic (default, right to left) and English (left to right), and
// the language in force (the process-wide LanguageNotifier). Every visible text is
// translate(key); a key missing from the table shows the key itself.
//
// QML: `qsTr("key")` or `(AppLocalizations.revision, AppLocalizations.translate("key"))`; both
// re-evaluate on a language change.
class AppLocalizations : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString languageCode READ languageCode NOTIFY languageChanged)
    Q_PROPERTY(bool isRTL READ isRTL NOTIFY languageChanged)
    Q_PROPERTY(Qt::LayoutDirection layoutDirection READ layoutDirection NOTIFY languageChanged)
    Q_PROPERTY(QLocale locale READ locale NOTIFY languageChanged)
    // Bumped on every language change, so QML bindings that translate can depend on it.
    Q_PROPERTY(int revision READ revision NOTIFY languageChanged)
    Q_PROPERTY(QString appName READ appName NOTIFY languageChanged)

public:
    static AppLocalizations *instance();
    static AppLocalizations *create(QQmlEngine *engine, QJSEngine *);

    // The table itself: the text of `key` in `languageCode`, or nothing when either is missing.
    static std::optional<QString> lookup(const QString &languageCode, const QString &key);
    // The keys in table order (the same for both languages).
    static QStringList keys();

    LanguageNotifier *notifier() { return &m_notifier; }
    const LanguageState &state() const { return m_notifier.state(); }

    QString languageCode() const { return state().languageCode(); }
    bool isRTL() const { return state().isRTL; }
    Qt::LayoutDirection layoutDirection() const { return state().textDirection(); }
    QLocale locale() const { return state().locale; }
    int revision() const { return m_revision; }
    QString appName() const { return translate(QStringLiteral("app_name")); }

    Q_INVOKABLE QString translate(const QString &key) const;
    // Switches the language of every screen ("ar" or "en", any country); other codes are ignored.
    Q_INVOKABLE void setLanguage(const QString &code);
    // The user's choice in the settings: switches at once and stores `selected_language`.
    Q_INVOKABLE void chooseLanguage(const QString &code);
    // A language's name in that language ("العربية", "English"), whatever the interface language.
    Q_INVOKABLE static QString nativeName(const QString &languageCode);
    // The languages offered, in order.
    Q_INVOKABLE static QStringList languageCodes();

    // Reads the stored `selected_language` preference; the first frame does not wait for it.
    QCoro::Task<> load(PreferenceStore *store);

    // Installs the table's translator and Qt's own translations for the current language (idempotent).
    void installTranslators();

signals:
    void languageChanged();

private:
    explicit AppLocalizations(QObject *parent = nullptr);
    void onLanguageChanged();
    QCoro::Task<> loadQtTranslations(QString languageCode);

    LanguageNotifier m_notifier;
    int m_revision = 0;
    TableTranslator *m_tableTranslator = nullptr;
    QList<QTranslator *> m_qtTranslators;
    bool m_translatorsInstalled = false;
    int m_qtTranslationsRequest = 0;
    QList<QPointer<QQmlEngine>> m_engines;
};
