/*
 * Turns the document language into its stored text and back, and moves that text through the
 * preference store. Because fromCode() accepts any text, a read that succeeds yields one of the
 * three languages.
 */
#include "document_language.h"

#include "core/utils/preference_store.h"

namespace DocumentLanguages {

QString code(DocumentLanguage language) {
    switch (language) {
    case DocumentLanguage::Arabic:
        return QStringLiteral("ar");
    case DocumentLanguage::Both:
        return QStringLiteral("both");
    case DocumentLanguage::English:
        // English leaves the switch for the return after it, so a value outside the enumerators
        // also gives "en".
        break;
    }
    return QStringLiteral("en");
}

DocumentLanguage fromCode(const QString &code) {
    if (code == QLatin1StringView("ar"))
        return DocumentLanguage::Arabic;
    if (code == QLatin1StringView("both"))
        return DocumentLanguage::Both;
    return DocumentLanguage::English;
}

QCoro::Task<DocumentLanguage> read(PreferenceStore *store) {
    const std::optional<QString> stored = co_await store->readString(kKey);
    co_return fromCode(stored.value_or(QString()));
}

QCoro::Task<> write(PreferenceStore *store, DocumentLanguage language) {
    co_await store->writeString(kKey, code(language));
}

} // namespace DocumentLanguages
