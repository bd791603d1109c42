#pragma once

#include <QCoroTask>
#include <QString>

class PreferenceStore;

// The language of the invoice document, whatever the interface's: English (the document as it
// always was), Arabic (Arabic labels, the page right to left, amounts and numbers left to right)
// or both (each label in Arabic and English side by side). Kept with the application's
// preferences as "en", "ar" or "both"; nothing stored, or anything else, is English.
enum class DocumentLanguage { English, Arabic, Both };

namespace DocumentLanguages {

inline const QString kKey = QStringLiteral("document_language");

QString code(DocumentLanguage language);
DocumentLanguage fromCode(const QString &code);

// Through the preference store; throw AppException when it cannot be read or written.
QCoro::Task<DocumentLanguage> read(PreferenceStore *store);
QCoro::Task<> write(PreferenceStore *store, DocumentLanguage language);

} // namespace DocumentLanguages
