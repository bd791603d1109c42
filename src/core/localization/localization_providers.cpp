/*
 * Reduces locales and locale names to a language code for the support check, and answers Qt's
 * translation requests with the source text as table key.
 */
#include "localization_providers.h"

#include "app_localizations.h"

QString AppLocalizationsDelegate::languageCodeOf(const QLocale &locale) {
    return QLocale::languageToCode(locale.language());
}

bool AppLocalizationsDelegate::isSupported(const QLocale &locale) {
    return supportedLanguages().contains(languageCodeOf(locale));
}

bool AppLocalizationsDelegate::isSupported(const QString &localeName) {
    const QString language = localeName.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0);
    return supportedLanguages().contains(language);
}

TableTranslator::TableTranslator(QObject *parent)
    : QTranslator(parent) {}

QString TableTranslator::translate(const char *, const char *sourceText, const char *, int) const {
    if (!sourceText)
        return {};
    // A missing key gives a null QString, which Qt takes as untranslated; an empty non-null one
    // would count as a translation.
    return AppLocalizations::lookup(m_language, QString::fromUtf8(sourceText)).value_or(QString());
}
