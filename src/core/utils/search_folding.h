#pragma once

#include <QString>
#include <QStringView>

// Search text as every list's rule compares it: what a reader takes for the same word, written
// the same way. Case is folded; presentation forms become ordinary letters (NFKC); the alef forms
// (أ إ آ ٱ) become ا, ة becomes ه, ى becomes ي (and the Persian ی ک their Arabic letters); Arabic
// diacritics, Quranic marks, tatweel and invisible format characters (bidi marks, joiners) are
// dropped; Arabic-Indic and Extended Arabic-Indic digits become 0-9. Nothing else changes:
// blanks are kept, nothing is trimmed.
//
// It is cheap but not free: fold each row's text once and keep it, fold the query once per
// keystroke (ListScreenState does both).
QString foldForSearch(QStringView text);

// Telephone numbers as searched: folded, with blanks, dashes, dots and brackets dropped, so
// "050 123" finds "050-1234". Other characters (a comma between two numbers) stay as separators.
QString foldPhoneForSearch(QStringView text);

// What a row offers the search: its texts folded (fields joined by '\n', which no query holds)
// and its telephone numbers as foldPhoneForSearch makes them.
struct SearchKey {
    QString text;
    QString phones;
};

// A query folded once, matched against many rows' keys.
class FoldedSearch {
public:
    FoldedSearch() = default;
    explicit FoldedSearch(QStringView typed);

    bool isEmpty() const { return m_text.isEmpty(); }
    const QString &text() const { return m_text; }
    // Every key matches an empty query; otherwise the key's text contains the query, or the
    // query is made of telephone characters only (digits, blanks, dashes, +) and the key's
    // telephone numbers contain its digits.
    bool matches(const SearchKey &key) const;
    // The two halves of `matches`, for keys whose telephones are folded only when asked.
    bool inText(QStringView foldedText) const { return foldedText.contains(m_text); }
    bool looksInPhones() const { return !m_phone.isEmpty(); }
    bool inPhones(QStringView foldedPhones) const { return foldedPhones.contains(m_phone); }

private:
    QString m_text;
    QString m_phone;
};
