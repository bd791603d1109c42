/*
 * Sets ChoiceSetting up for the document language. The normaliser passes a text through fromCode()
 * and code(), so an empty or unknown one becomes "en".
 */
#include "document_language_setting.h"

#include "features/settings/data/document_language.h"

DocumentLanguageSetting::DocumentLanguageSetting(QObject *parent)
    : ChoiceSetting(
          DocumentLanguages::kKey,
          [](const QString &code) { return DocumentLanguages::code(DocumentLanguages::fromCode(code)); },
          QStringLiteral("document_language_save_failed"), parent) {}

QStringList DocumentLanguageSetting::codes() {
    return {DocumentLanguages::code(DocumentLanguage::English),
            DocumentLanguages::code(DocumentLanguage::Arabic),
            DocumentLanguages::code(DocumentLanguage::Both)};
}

// "ar" gives document_language_ar; an unknown "fr" gives document_language_en, so the key ends in
// one of the offered codes.
QString DocumentLanguageSetting::nameKey(const QString &code) {
    return QStringLiteral("document_language_") + DocumentLanguages::code(DocumentLanguages::fromCode(code));
}
