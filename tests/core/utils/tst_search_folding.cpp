// The search folding every list's rule goes through: what a reader takes for the same word is
// folded to the same text, and what the search tells apart stays apart.
#include "core/utils/search_folding.h"
#include "test_support.h"

// Checks the two folds and the search built on them. foldForSearch brings names and numbers to one
// spelling, foldPhoneForSearch also strips the punctuation of phone numbers, and FoldedSearch
// compares a typed query with a SearchKey made from both. Stored text and query must pass through
// the same folds, or a spelling used on one side would not be found on the other.
class TestSearchFolding : public QObject {
    Q_OBJECT
private slots:
    void folds_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("latin case") << "INV-2026 Acme"
                                    << "inv-2026 acme";
        QTest::newRow("blanks kept, nothing trimmed") << "  a  b "
                                                      << "  a  b ";
        // The sharp s stays as it is: the fold lowers case, whereas full case folding would turn
        // it into ss.
        QTest::newRow("latin beyond ascii case") << u"ÄÖÜ Straße"_qs << u"äöü straße"_qs;
        QTest::newRow("alef with hamza above") << u"أحمد"_qs << u"احمد"_qs;
        QTest::newRow("alef with hamza below") << u"إبراهيم"_qs << u"ابراهيم"_qs;
        // Two rules meet in one word: the alef loses its madda and the final ta marbuta becomes
        // ha.
        QTest::newRow("alef with madda") << u"آمنة"_qs << u"امنه"_qs;
        QTest::newRow("alef wasla") << u"ٱلله"_qs << u"الله"_qs;
        QTest::newRow("ta marbuta") << u"مؤسسة"_qs << u"مؤسسه"_qs;
        QTest::newRow("alef maqsura") << u"مصطفى"_qs << u"مصطفي"_qs;
        QTest::newRow("persian yeh and keheh") << u"کریم"_qs << u"كريم"_qs;
        QTest::newRow("harakat") << u"مُحَمَّد"_qs << u"محمد"_qs;
        QTest::newRow("tanwin") << u"شكرًا جزيلاً"_qs << u"شكرا جزيلا"_qs;
        QTest::newRow("shadda and sukun") << u"مُدَّرْس"_qs << u"مدرس"_qs;
        QTest::newRow("superscript alef") << u"هٰذا"_qs << u"هذا"_qs;
        // Marks go but the blanks around them stay, which leaves two blanks in the middle and one
        // at the end. The superscript alef is dropped, not turned into a full alef.
        QTest::newRow("quranic marks") << u"ذَٰلِكَ ٱلْكِتَٰبُ ۛ لَا رَيْبَ ۛ"_qs << u"ذلك الكتب  لا ريب "_qs;
        QTest::newRow("tatweel") << u"محـــمد"_qs << u"محمد"_qs;
        QTest::newRow("arabic-indic digits") << u"٠١٢٣٤٥٦٧٨٩"_qs << "0123456789";
        QTest::newRow("extended arabic-indic digits") << u"۰۱۲۳۴۵۶۷۸۹"_qs << "0123456789";
        QTest::newRow("digits in a number") << u"INV-٢٠٢٦-٠٠١"_qs << "inv-2026-001";
        QTest::newRow("presentation forms")
            << u"\uFEB3\uFEE0\uFEE4\uFEF0"_qs << u"سلمي"_qs; // سلمى in isolated and joined forms
        QTest::newRow("presentation forms in a stored text") << u"ا\uFEDF\uFEE4\uFEA8زون"_qs << u"المخزون"_qs;
        // Each ligature opens into lam and alef. The second one carries a hamza, so the alef rule
        // has to apply to the letters that come out of the ligature.
        QTest::newRow("lam-alef ligature") << u"\uFEFB\uFEF7"_qs << u"لالا"_qs;
        // These forms stand for the Persian keheh and yeh, so they need a second step to reach the
        // Arabic kaf and ya.
        QTest::newRow("presentation forms A") << u"\uFB8E\uFBFE"_qs << u"كي"_qs;
        // The isolated shadda with fatha is a blank carrying the marks.
        QTest::newRow("presentation form of marks") << u"\uFC60"_qs << " ";
        // An alef followed by a separate madda mark must fold like the single combined letter.
        QTest::newRow("decomposed madda") << u"\u0627\u0653\u0645\u0646"_qs << u"امن"_qs;
        // Invisible direction marks and joiners can come along with copied numbers; left in, they
        // would break a match on the visible digits. The dash is visible and stays.
        QTest::newRow("bidi marks and joiners") << u"\u200F0501\u200E-\u2066234\u2069\u200C"_qs << "0501-234";
        QTest::newRow("full-width latin") << u"ＩＮＶ１"_qs << "inv1";
        // Unicode decomposition splits these letters into a base and a hamza mark. Dropping that
        // mark with the vowel signs would merge letters the search keeps apart.
        QTest::newRow("hamza on waw and ya stays") << u"مؤسسة رئيس"_qs << u"مؤسسه رئيس"_qs;
        // The emoji is a surrogate pair, so both of its units must come through unchanged.
        QTest::newRow("emoji kept") << u"A😀"_qs << u"a😀"_qs;
    }
    void folds() {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QCOMPARE(foldForSearch(text), folded);
        // Folding twice changes nothing more.
        QCOMPARE(foldForSearch(folded), folded);
    }

    // Blanks, dashes, brackets and dots are dropped and digits become ASCII, while the comma and
    // the plus remain.
    void phones_data() {
        QTest::addColumn<QString>("phones");
        QTest::addColumn<QString>("folded");
        QTest::newRow("blanks and dashes") << "050-123 4567"
                                           << "0501234567";
        QTest::newRow("brackets and dots") << "(011) 456.78"
                                           << "01145678";
        QTest::newRow("arabic digits") << u"٠٥٠ ١٢٣"_qs << "050123";
        // The comma has to stay as a barrier, so that no query can match the end of one number
        // joined to the start of the next.
        QTest::newRow("two numbers stay apart") << "0501, 0502"
                                                << "0501,0502";
        QTest::newRow("plus kept") << "+966 50"
                                   << "+96650";
    }
    void phones() {
        QFETCH(QString, phones);
        QFETCH(QString, folded);
        QCOMPARE(foldPhoneForSearch(phones), folded);
    }

    void matches_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("phones");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("found");
        // An empty query finds the record even when it has no phone.
        QTest::newRow("empty query") << "x"
                                     << ""
                                     << "" << true;
        QTest::newRow("hamza typed, plain stored") << u"احمد علي"_qs << "" << u"أحمد"_qs << true;
        QTest::newRow("plain typed, hamza stored") << u"أحمد علي"_qs << "" << u"احمد"_qs << true;
        QTest::newRow("ta marbuta either way") << u"مؤسسه البناء"_qs << "" << u"مؤسسة"_qs << true;
        QTest::newRow("diacritics typed") << u"محمد"_qs << "" << u"مُحَمَّد"_qs << true;
        QTest::newRow("digits typed in arabic") << "INV-2026-001"
                                                << "" << u"٢٠٢٦"_qs << true;
        QTest::newRow("digits stored in arabic") << u"INV-٢٠٢٦-٠٠١"_qs << ""
                                                 << "2026-001" << true;
        // The line break between the fields survives the fold, so a query cannot run from the end
        // of one field into the next.
        QTest::newRow("fields do not join") << u"Ali\nStreet"_qs << ""
                                            << "alistreet" << false;
        // The query is folded as a phone too: "050 1234" becomes 0501234, which is found in
        // 0501234567.
        QTest::newRow("phone with blanks typed") << "Ali"
                                                 << "050-123-4567"
                                                 << "050 1234" << true;
        QTest::newRow("phone in arabic digits") << "Ali"
                                                << "0501234567" << u"٠٥٠١٢"_qs << true;
        QTest::newRow("phone not found") << "Ali"
                                         << "0501234567"
                                         << "0509" << false;
        // A query with letters is not tried on the phones. Picking out just its digits would find
        // 050 here.
        QTest::newRow("words never search phones") << "Ali"
                                                   << "0501234567"
                                                   << "ali 050" << false;
        // Without the comma the phones would read 05010502, which does contain 10502.
        QTest::newRow("phone digits across two numbers") << "Ali"
                                                         << "0501, 0502"
                                                         << "10502" << false;
        // As a phone, a lone dash folds to nothing, and an empty text is contained in any other.
        // Such a query must therefore not be tried on the phones.
        QTest::newRow("a dash alone is no phone") << "Ali"
                                                  << "050-1"
                                                  << "-" << false;
    }
    void matches() {
        QFETCH(QString, text);
        QFETCH(QString, phones);
        QFETCH(QString, query);
        QFETCH(bool, found);
        // The key takes text that is already folded, while FoldedSearch is given the query as
        // typed.
        const SearchKey key{foldForSearch(text), foldPhoneForSearch(phones)};
        QCOMPARE(FoldedSearch(query).matches(key), found);
    }
};

TALLYVANE_TEST_MAIN(TestSearchFolding)
#include "tst_search_folding.moc"
