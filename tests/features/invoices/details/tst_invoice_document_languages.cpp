// The invoice document in Arabic and in both languages, and the mark of a paid invoice: read back
// with pdftotext (texts, their shaped letters, where they stand on the page), each page also
// rendered to PNG for a look. Runs with TZ=Asia/Riyadh: the dates are the local calendar day.
#include "core/localization/app_localizations.h"
#include "features/invoices/presentation/document/invoice_document.h"
#include "tallyvane_app.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace {

InvoiceModel sample() {
    InvoiceModel m;
    m.id = QStringLiteral("inv-1");
    m.invoiceNumber = QStringLiteral("INV-2026-005");
    m.customerName = QStringLiteral("شركة التقنية الحديثة");
    m.customerEmail = QStringLiteral("billing@example.test");
    m.customerPhone = QStringLiteral("+966501234567");
    // 5 January in Riyadh (UTC+3): local midnight travels as the evening before in UTC.
    m.date = QDateTime(QDate(2026, 1, 4), QTime(21, 0), Qt::UTC);
    m.dueDate = QDateTime(QDate(2026, 2, 3), QTime(21, 0), Qt::UTC);
    m.items = {{QStringLiteral("1"), QStringLiteral("خدمة استشارات مالية"), 3, 12.5, 37.5},
               {QStringLiteral("2"), QStringLiteral("Audit"), 1, 100.0, 100.0}};
    m.subtotal = 137.5;
    m.taxRate = 5;
    m.taxAmount = 6.875;
    m.discount = 25;
    m.total = 119.375;
    m.status = QStringLiteral("sent");
    m.notes = QStringLiteral("Pay within 30 days");
    return m;
}

QString run(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>")
            .arg(program, QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString artifacts() {
    const QString folder = qEnvironmentVariable("TALLYVANE_ARTIFACTS", QDir::tempPath());
    QDir().mkpath(folder);
    return folder;
}

struct Word {
    QString text;
    double xMin = -1;
    double yMin = -1;
};

struct Pdf {
    QTemporaryDir dir;
    QString path;
    explicit Pdf(const QByteArray &bytes, const QString &lookName = {}) {
        path = dir.filePath(QStringLiteral("doc.pdf"));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        f.close();
        // A page to look at.
        if (!lookName.isEmpty()) {
            const QString base = artifacts() + QStringLiteral("/") + lookName;
            QFile::remove(base + QStringLiteral(".pdf"));
            QFile::copy(path, base + QStringLiteral(".pdf"));
            run(QStringLiteral("pdftoppm"), {"-png", "-r", "80", "-singlefile", path, base});
        }
    }
    // The text as pdftotext gives it, in logical order, direction marks removed.
    QString raw() const {
        QString out =
            run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        out.remove(
            QRegularExpression(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]")));
        return out;
    }
    // The same with Arabic presentation forms folded to their letters.
    QString text() const { return raw().normalized(QString::NormalizationForm_KC); }
    // Every word with its box (points from the top left of the page), letters folded.
    QList<Word> words() const {
        const QString html = run(QStringLiteral("pdftotext"), {"-bbox", path, "-"});
        const QRegularExpression re(QStringLiteral(
            "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"[0-9.]+\">([^<]*)<"));
        QList<Word> out;
        for (const QRegularExpressionMatch &m : re.globalMatch(html))
            out.append({m.captured(3).normalized(QString::NormalizationForm_KC), m.captured(1).toDouble(),
                        m.captured(2).toDouble()});
        return out;
    }
    // The words whose top is within a point of `y`, left to right.
    QList<Word> line(double y) const {
        QList<Word> out;
        for (const Word &w : words())
            if (std::abs(w.yMin - y) < 1)
                out.append(w);
        std::sort(out.begin(), out.end(), [](const Word &a, const Word &b) { return a.xMin < b.xMin; });
        return out;
    }
    Word word(const QString &text) const {
        for (const Word &w : words())
            if (w.text == text)
                return w;
        return {};
    }
};

// Without blanks and direction marks: pdftotext splits Arabic words at kerned joints and moves
// the blanks around a comma.
QString squeezed(QString text) {
    text.remove(
        QRegularExpression(QStringLiteral("[\\s\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]")));
    return text;
}

// A4 is 595 points wide.
constexpr double kPageMiddle = 595.0 / 2;

bool hasPresentationForms(const QString &text) {
    for (const QChar c : text)
        if ((c.unicode() >= 0xFB50 && c.unicode() <= 0xFDFF) ||
            (c.unicode() >= 0xFE70 && c.unicode() <= 0xFEFF))
            return true;
    return false;
}

} // namespace

class TestInvoiceDocumentLanguages : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QCOMPARE(qgetenv("TZ"), QByteArray("Asia/Riyadh"));
        TallyvaneApp::loadFonts();
    }

    void labelsFollowTheLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        const int en = int(DocumentLanguage::English);
        const int ar = int(DocumentLanguage::Arabic);
        const int both = int(DocumentLanguage::Both);
        QTest::newRow("en subtotal") << en << "subtotal"
                                     << "Subtotal";
        QTest::newRow("ar subtotal") << ar << "subtotal"
                                     << "المجموع الفرعي";
        QTest::newRow("both subtotal") << both << "subtotal"
                                       << "Subtotal / المجموع الفرعي";
        QTest::newRow("en bill to") << en << "doc_bill_to"
                                    << "Bill To";
        QTest::newRow("ar paid") << ar << "doc_paid"
                                 << "مدفوعة";
        QTest::newRow("both paid") << both << "doc_paid"
                                   << "PAID / مدفوعة";
    }
    void labelsFollowTheLanguage() {
        QFETCH(int, language);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(InvoiceDocument::label(key, DocumentLanguage(language)), expected);
    }

    void taxLabelInEachLanguage() {
        const auto plain = [](QString text) {
            return text.remove(QRegularExpression(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}\\x{202C}]")));
        };
        QCOMPARE(InvoiceDocument::taxLabel(7.5), QStringLiteral("Tax (7.5%): "));
        QCOMPARE(plain(InvoiceDocument::taxLabel(15, DocumentLanguage::Arabic)),
                 QStringLiteral("الضريبة (15%): "));
        QCOMPARE(plain(InvoiceDocument::taxLabel(5, DocumentLanguage::Both)),
                 QStringLiteral("Tax (5%) / الضريبة (5%): "));
        // The rate reads left to right inside the Arabic label.
        QVERIFY(InvoiceDocument::taxLabel(15, DocumentLanguage::Arabic)
                    .contains(QStringLiteral("\u202A\u200E15%\u202C\u200F")));
    }

    // Every label in Arabic, shaped; the page right to left: the letterhead and the customer at the
    // right, the table's first column at the right, the totals at the left; amounts, numbers and
    // dates read left to right.
    void theArabicDocument() {
        const Pdf pdf(
            InvoiceDocument::render(sample(), InvoiceDocument::a4Layout(), {}, DocumentLanguage::Arabic),
            QStringLiteral("invoice-document-ar"));
        const QString text = squeezed(pdf.text());
        for (const char *expected : {"نظام محاسبي",
                                     "ص.ب",
                                     "الرياض، المملكة العربية السعودية",
                                     "الهاتف",
                                     "فاتورة",
                                     "رقم الفاتورة",
                                     "INV-2026-005",
                                     "التاريخ",
                                     "2026-01-05",
                                     "تاريخ الاستحقاق",
                                     "2026-02-04",
                                     "فاتورة إلى",
                                     "صنف",
                                     "الكمية",
                                     "سعر الوحدة",
                                     "الإجمالي",
                                     "المجموع الفرعي",
                                     "الضريبة",
                                     "الخصم",
                                     "ملاحظات",
                                     "لتعاملكم معنا",
                                     "-25.00",
                                     "119.38",
                                     "+966 11 123 4567",
                                     "شركة التقنية الحديثة"})
            QVERIFY2(text.contains(squeezed(QString::fromUtf8(expected))),
                     qPrintable(QString::fromUtf8(expected) + "\n" + pdf.text()));
        for (const char *english : {"Bill", "Subtotal", "Unit", "Thank", "INVOICE", "Qty", "Date"})
            QVERIFY2(!text.contains(QString::fromUtf8(english)), english);
        // Joined letters: the glyphs are the contextual forms, not isolated letters.
        QVERIFY2(hasPresentationForms(pdf.raw()), qPrintable(pdf.raw()));

        // The start side is the right: the letterhead, the customer, the first column.
        for (const char *right : {"Tallyvane", "12345", "+966501234567", "billing@example.test", "Audit"}) {
            const Word w = pdf.word(QString::fromUtf8(right));
            QVERIFY2(w.xMin > kPageMiddle, qPrintable(QStringLiteral("%1 at %2").arg(right).arg(w.xMin)));
        }
        // The facts and the totals at the left.
        for (const char *left : {"INV-2026-005", "2026-01-05", "137.50", "-25.00", "119.38"}) {
            const Word w = pdf.word(QString::fromUtf8(left));
            QVERIFY2(w.xMin >= 0 && w.xMin < kPageMiddle,
                     qPrintable(QStringLiteral("%1 at %2").arg(left).arg(w.xMin)));
        }
        // An amount reads as on the English page: the sign before the digits, the symbol after them.
        const Word discount = pdf.word(QStringLiteral("-25.00"));
        const QList<Word> discountLine = pdf.line(discount.yMin);
        QVERIFY(discountLine.size() > 2);
        QCOMPARE(discountLine.first().text, QStringLiteral("-25.00"));
        QCOMPARE(discountLine.at(1).text, QStringLiteral("س"));
        // The tax line: the amount alone at the left, the rate "5%" (not "%5") inside the label.
        const QList<Word> tax = pdf.line(pdf.word(QStringLiteral("6.88")).yMin);
        QVERIFY(tax.size() > 4);
        QCOMPARE(tax.first().text, QStringLiteral("6.88"));
        const auto rate =
            std::find_if(tax.begin(), tax.end(), [](const Word &w) { return w.text.contains(u'5'); });
        QVERIFY(rate != tax.end());
        QVERIFY2(rate->text.startsWith(u'5') || rate->text.startsWith(QStringLiteral("(5")),
                 qPrintable(rate->text));
    }

    // Each label in English and Arabic side by side on the English page.
    void theBilingualDocument() {
        const Pdf pdf(
            InvoiceDocument::render(sample(), InvoiceDocument::a4Layout(), {}, DocumentLanguage::Both),
            QStringLiteral("invoice-document-both"));
        const QString text = squeezed(pdf.text());
        for (const char *expected : {"Accounting System /",
                                     "نظام محاسبي",
                                     "Invoice # /",
                                     "رقم الفاتورة",
                                     "Bill To /",
                                     "فاتورة إلى",
                                     "Unit Price /",
                                     "سعر الوحدة",
                                     "Subtotal /",
                                     "المجموع الفرعي",
                                     "Tax (5%) /",
                                     "الضريبة",
                                     "Notes /",
                                     "ملاحظات",
                                     "Thank you for your business! /",
                                     "لتعاملكم معنا",
                                     "INV-2026-005",
                                     "2026-01-05",
                                     "-25.00",
                                     "119.38"})
            QVERIFY2(text.contains(squeezed(QString::fromUtf8(expected))),
                     qPrintable(QString::fromUtf8(expected) + "\n" + pdf.text()));
        QVERIFY2(hasPresentationForms(pdf.raw()), qPrintable(pdf.raw()));
        // Side by side: on the subtotal's line the English label first, then the Arabic one, then
        // the amount; the heading of the customer at the left.
        const QList<Word> subtotal = pdf.line(pdf.word(QStringLiteral("Subtotal")).yMin);
        QVERIFY(subtotal.size() > 4);
        QCOMPARE(subtotal.first().text, QStringLiteral("Subtotal"));
        QCOMPARE(subtotal.at(1).text, QStringLiteral("/"));
        QVERIFY(subtotal.at(2).text.isRightToLeft());
        QCOMPARE(subtotal.at(subtotal.size() - 4).text, QStringLiteral("137.50"));
        const Word billTo = pdf.word(QStringLiteral("Bill"));
        QVERIFY2(billTo.xMin >= 0 && billTo.xMin < kPageMiddle, qPrintable(QString::number(billTo.xMin)));
    }

    // A paid invoice's document says so under its total, on the totals' side, in each language;
    // no other status does.
    void aPaidInvoiceIsMarked_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<bool>("shown");
        QTest::newRow("en paid") << int(DocumentLanguage::English) << "paid"
                                 << "PAID" << true;
        QTest::newRow("ar paid") << int(DocumentLanguage::Arabic) << "paid"
                                 << "مدفوعة" << true;
        QTest::newRow("both paid") << int(DocumentLanguage::Both) << "paid"
                                   << "PAID" << true;
        QTest::newRow("en sent") << int(DocumentLanguage::English) << "sent"
                                 << "PAID" << false;
        QTest::newRow("ar overdue") << int(DocumentLanguage::Arabic) << "overdue"
                                    << "مدفوعة" << false;
    }
    void aPaidInvoiceIsMarked() {
        QFETCH(int, language);
        QFETCH(QString, status);
        QFETCH(QString, mark);
        QFETCH(bool, shown);
        InvoiceModel m = sample();
        m.status = status;
        const QString look = shown ? QStringLiteral("invoice-document-") +
                                         QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')
                                   : QString();
        const Pdf pdf(InvoiceDocument::render(m, InvoiceDocument::a4Layout(), {}, DocumentLanguage(language)),
                      look);
        const QString text = squeezed(pdf.text());
        QCOMPARE(text.contains(mark), shown);
        if (!shown)
            return;
        if (DocumentLanguage(language) == DocumentLanguage::Both)
            QVERIFY2(text.contains(QStringLiteral("PAID/")) && text.contains(QStringLiteral("مدفوعة")),
                     qPrintable(pdf.text()));
        // Under the total, above the notes.
        QVERIFY2(text.indexOf(mark) > text.indexOf(QStringLiteral("119.38")), qPrintable(pdf.text()));
        const QString notes = DocumentLanguage(language) == DocumentLanguage::Arabic
                                  ? QStringLiteral("ملاحظات")
                                  : QStringLiteral("Notes");
        QVERIFY2(text.indexOf(mark) < text.indexOf(notes), qPrintable(pdf.text()));
        // On the totals' side: the mark's first word (leftmost) on the same side as the total.
        const Word total = pdf.word(QStringLiteral("119.38"));
        QList<Word> below;
        for (const Word &w : pdf.words())
            if (w.yMin > total.yMin + 5 && w.yMin < total.yMin + 60)
                below.append(w);
        QVERIFY(!below.isEmpty());
        for (const Word &w : below)
            QVERIFY2((w.xMin < kPageMiddle) == (total.xMin < kPageMiddle), qPrintable(w.text));
    }

    // With a seller: the tax invoice's title stays in both languages, the QR code moves to the
    // start side with the page, and everything still fits one page.
    void anArabicTaxInvoice() {
        const SellerProfile seller{QStringLiteral("مؤسسة النخيل للتجارة"), QStringLiteral("310122393500003")};
        const Pdf pdf(
            InvoiceDocument::render(sample(), InvoiceDocument::a4Layout(), seller, DocumentLanguage::Arabic),
            QStringLiteral("invoice-document-ar-seller"));
        const QString text = squeezed(pdf.text());
        QVERIFY2(text.contains(QStringLiteral("SimplifiedTaxInvoice")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("فاتورةضريبيةمبسطة")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("الرقمالضريبي")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("310122393500003")), qPrintable(text));
        QVERIFY2(run(QStringLiteral("pdfinfo"), {pdf.path})
                     .contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))),
                 "one page");
    }
};

TALLYVANE_TEST_MAIN(TestInvoiceDocumentLanguages)
#include "tst_invoice_document_languages.moc"
