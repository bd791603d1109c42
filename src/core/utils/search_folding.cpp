#include "search_folding.h"

namespace {

bool isArabicMark(char16_t c) {
    return (c >= 0x0610 && c <= 0x061A)    // honorifics and small high letters
           || (c >= 0x064B && c <= 0x065F) // tanwin, harakat, shadda, sukun, madda, hamza marks
           || c == 0x0670                  // superscript alef
           || (c >= 0x06D6 && c <= 0x06DC) || (c >= 0x06DF && c <= 0x06E4) || c == 0x06E7 || c == 0x06E8 ||
           (c >= 0x06EA && c <= 0x06ED) // Quranic annotation marks
           || (c >= 0x08D3 && c <= 0x08FF && c != 0x08E2);
}

// Characters NFKC would change: presentation forms, ligatures, full-width and other compatibility
// forms, and decomposed hamza and madda that composition would join to their letter. Plain ASCII
// and the ordinary Arabic letters skip the (slower) normalisation.
bool needsNormalising(QStringView text) {
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < 0x00A0)
            continue;
        if (c >= 0x0600 && c <= 0x06FF && !(c >= 0x0653 && c <= 0x0655) && !(c >= 0x0675 && c <= 0x0678))
            continue;
        return true;
    }
    return false;
}

// One UTF-16 unit folded into `out` (nothing for what the search ignores).
void foldUnit(char16_t c, QString &out) {
    if (c < 0x80) {
        out.append(QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c));
        return;
    }
    switch (c) {
    case 0x0622: // آ
    case 0x0623: // أ
    case 0x0625: // إ
    case 0x0671: // ٱ
    case 0x0672:
    case 0x0673:
        out.append(QChar(0x0627));
        return;
    case 0x0629: // ة
        out.append(QChar(0x0647));
        return;
    case 0x0649: // ى
    case 0x06CC: // ی
        out.append(QChar(0x064A));
        return;
    case 0x06A9: // ک
        out.append(QChar(0x0643));
        return;
    case 0x0640: // tatweel
        return;
    default:
        break;
    }
    if (c >= 0x0660 && c <= 0x0669) {
        out.append(QChar(char16_t(u'0' + (c - 0x0660))));
        return;
    }
    if (c >= 0x06F0 && c <= 0x06F9) {
        out.append(QChar(char16_t(u'0' + (c - 0x06F0))));
        return;
    }
    if (isArabicMark(c))
        return;
    const QChar ch(c);
    if (ch.category() == QChar::Other_Format)
        return;
    out.append(ch.toCaseFolded());
}

bool isPhoneFiller(QChar c) {
    return c == u' ' || c == u'-' || c == u'.' || c == u'(' || c == u')' || c == u'\t' || c == QChar(0x00A0) ||
           c == QChar(0x2010) || c == QChar(0x2011) || c == QChar(0x2012) || c == QChar(0x2013);
}

QString withoutPhoneFillers(const QString &folded) {
    QString out;
    out.reserve(folded.size());
    for (const QChar c : folded) {
        if (!isPhoneFiller(c))
            out.append(c);
    }
    return out;
}

} // namespace

QString foldForSearch(QStringView text) {
    QString normalised;
    if (needsNormalising(text)) {
        normalised = text.toString().normalized(QString::NormalizationForm_KC);
        text = normalised;
    }
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(ch, text[i + 1]));
            const QChar pair[2] = {QChar::highSurrogate(folded), QChar::lowSurrogate(folded)};
            out.append(pair, 2);
            ++i;
            continue;
        }
        foldUnit(ch.unicode(), out);
    }
    return out;
}

QString foldPhoneForSearch(QStringView text) {
    return withoutPhoneFillers(foldForSearch(text));
}

FoldedSearch::FoldedSearch(QStringView typed)
    : m_text(foldForSearch(typed)) {
    // A query of telephone characters with at least one digit also looks in the numbers.
    bool digit = false;
    for (const QChar c : m_text) {
        if (c.isDigit() && c.unicode() < 0x80)
            digit = true;
        else if (!isPhoneFiller(c) && c != u'+')
            return;
    }
    if (digit)
        m_phone = withoutPhoneFillers(m_text);
}

bool FoldedSearch::matches(const SearchKey &key) const {
    if (m_text.isEmpty())
        return true;
    if (key.text.contains(m_text))
        return true;
    return !m_phone.isEmpty() && key.phones.contains(m_phone);
}
