#pragma once

#include <QLocale>
#include <QString>
#include <QTranslator>

// How the toolkit obtains the texts for a locale: only Arabic and English are supported, with
// any country.
class AppLocalizationsDelegate {
public:
    static QStringList supportedLanguages() { return {QStringLiteral("ar"), QStringLiteral("en")}; }
    // The language code in canonical form (deprecated ISO 639 codes replaced by current ones).
    static QString languageCodeOf(const QLocale &locale);
    static bool isSupported(const QLocale &locale);
    // "ar", "en", "ar_SA", "en-US": the language part must be exactly "ar" or "en".
    static bool isSupported(const QString &localeName);
};

// Answers qsTr(key) from the table for one language, so QML bindings written with qsTr follow
// language changes through QQmlEngine::retranslate(). Texts that are not table keys are left to
// the other translators (Qt's own texts).
class TableTranslator final : public QTranslator {
    Q_OBJECT
public:
    explicit TableTranslator(QObject *parent = nullptr);
    void setLanguage(const QString &code) { m_language = code; }
    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }

private:
    QString m_language = QStringLiteral("ar");
};
