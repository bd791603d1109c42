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

// One UTF-16 unit folded (0: nothing, for what the search ignores).
char16_t foldUnit(char16_t c) {
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    switch (c) {
    case 0x0622: // آ
    case 0x0623: // أ
    case 0x0625: // إ
    case 0x0671: // ٱ
    case 0x0672:
    case 0x0673:
        return 0x0627;
    case 0x0629: // ة
        return 0x0647;
    case 0x0649: // ى
    case 0x06CC: // ی
        return 0x064A;
    case 0x06A9: // ک
        return 0x0643;
    case 0x0640: // tatweel
        return 0;
    default:
        break;
    }
    if (c >= 0x0660 && c <= 0x0669)
        return char16_t(u'0' + (c - 0x0660));
    if (c >= 0x06F0 && c <= 0x06F9)
        return char16_t(u'0' + (c - 0x06F0));
    if (isArabicMark(c))
        return 0;
    const QChar ch(c);
    if (ch.category() == QChar::Other_Format)
        return 0;
    return ch.toCaseFolded().unicode();
}

bool isPhoneFiller(QChar c) {
    return c == u' ' || c == u'-' || c == u'.' || c == u'(' || c == u')' || c == u'\t' ||
           c == QChar(0x00A0) || c == QChar(0x2010) || c == QChar(0x2011) || c == QChar(0x2012) ||
           c == QChar(0x2013);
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
    // Folding never makes a text longer: each unit gives at most one.
    QString out(text.size(), Qt::Uninitialized);
    QChar *to = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(ch, text[i + 1]));
            *to++ = QChar::highSurrogate(folded);
            *to++ = QChar::lowSurrogate(folded);
            ++i;
            continue;
        }
        if (const char16_t folded = foldUnit(ch.unicode()))
            *to++ = QChar(folded);
    }
    out.truncate(to - out.constData());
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
    return m_text.isEmpty() || inText(key.text) || (looksInPhones() && inPhones(key.phones));
}
