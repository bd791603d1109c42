// The invoice's PDF: read back with pdftotext (text, order, position) and pdfinfo (pages), one
// page rendered to PNG for a look; the file names and folders of saving; rendering off the UI
// thread. Runs with TZ=Asia/Riyadh: the date printed is the local calendar day.
#include "core/errors/app_exception.h"
#include "features/invoices/presentation/document/document_files.h"
#include "features/invoices/presentation/document/invoice_document.h"
#include "tallyvane_app.h"
#include "test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Gives each test its own model, so a test may change fields freely. The amounts agree with each
// other: 3 × 12.5 + 100 = 137.5, 5 % of that is 6.875, and 137.5 + 6.875 - 25 = 119.375. Tax and
// total both end in half a cent, so the page must show them rounded, as 6.88 and 119.38. Change
// one amount and the texts expected by the tests change with it.
InvoiceModel sample() {
    InvoiceModel m;
    m.id = QStringLiteral("inv-1");
    m.invoiceNumber = QStringLiteral("INV-2026-005");
    m.customerName = QStringLiteral("شركة التقنية الحديثة");
    m.customerEmail = QStringLiteral("billing@example.test");
    m.customerPhone = QStringLiteral("+966501234567");
    // 5 January in Riyadh (UTC+3): local midnight travels as the evening before in UTC.
    m.date = QDateTime(QDate(2026, 1, 4), QTime(21, 0), Qt::UTC);
    // 21:00 UTC on 3 February is 00:00 on 4 February in Riyadh, hence the expected "Due Date:
    // 2026-02-04".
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

// Runs a command-line tool and returns its standard output. A tool that can't be started, takes
// longer than 30 seconds or exits with an error yields a marker text with its error output
// instead, so a check that looks for expected text fails and its message shows why.
QString run(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>")
            .arg(program, QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Holds one rendered document in a temporary folder of its own, because the tools read from a
// path. The folder is removed together with the object, so `path` is valid only while the Pdf
// lives; a temporary such as Pdf(...).text() lasts just long enough for the call.
struct Pdf {
    QTemporaryDir dir;
    QString path;
    explicit Pdf(const QByteArray &bytes) {
        path = dir.filePath(QStringLiteral("doc.pdf"));
        // Local to the constructor on purpose: its destructor closes it and flushes the bytes
        // before any tool opens the path.
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
    // The text as pdftotext reads it, in logical order; Arabic presentation forms folded to their
    // letters and the direction marks pdftotext adds removed.
    QString text(int page = 0) const {
        // Page 0 means the whole document; a page from 1 up is passed as both first and last page,
        // so only that one is read.
        QStringList args;
        if (page > 0)
            args << "-f" << QString::number(page) << "-l" << QString::number(page);
        // -layout keeps what stands side by side on one line of the output, so a label and its
        // value can be searched as one string, such as "Invoice #: INV-2026-005". The final "-"
        // sends the text to standard output.
        QString out =
            run(QStringLiteral("pdftotext"), args << QStringLiteral("-layout") << path << QStringLiteral("-"))
                .normalized(QString::NormalizationForm_KC);
        out.remove(QRegularExpression(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}]")));
        return out;
    }
    // Reads the count from pdfinfo's "Pages:" line. Without such a line, also when the tool
    // failed, the result is -1, which no expected count equals.
    int pages() const {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                              .match(run(QStringLiteral("pdfinfo"), {path}));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    // The bottom edge (points from the page top) of the first word `word` on `page`.
    double wordBottom(const QString &word, int page) const {
        // With -bbox each word comes as an element carrying its box, and the pattern ties the yMax
        // value directly to the whole word after it: yMax="785.1">business!< gives 785.1. The word
        // must therefore be given exactly as it is printed, punctuation included.
        const QString html = run(QStringLiteral("pdftotext"), {"-bbox", "-f", QString::number(page), "-l",
                                                               QString::number(page), path, "-"});
        const QRegularExpression re(
            QStringLiteral("yMax=\"([0-9.]+)\">%1<").arg(QRegularExpression::escape(word)));
        const QRegularExpressionMatch m = re.match(html);
        // -1 for a word not found lies far above the lowest strip of the page, so the position
        // checks fail instead of passing by accident.
        return m.hasMatch() ? m.captured(1).toDouble() : -1;
    }
};

// The folder for files meant to be looked at after the run: TALLYVANE_ARTIFACTS if it is set,
// otherwise the system's temporary folder. It is created when missing.
QString artifacts() {
    const QString folder = qEnvironmentVariable("TALLYVANE_ARTIFACTS", QDir::tempPath());
    QDir().mkpath(folder);
    return folder;
}

// The bottom of the content area: A4 less the 2 cm margin.
constexpr double kContentBottom = 841.8897637795275 - 56.69291338582677;

} // namespace

// Qt Test runs the private slots in the order they are declared, initTestCase first, and calls a
// slot once per row when a twin ending in _data exists. Each test renders its own document, so
// none depends on the result of another.
class TestInvoiceDocument : public QObject {
    Q_OBJECT

private slots:
    // A failure here keeps the other tests from running. The zone has to be right first: in UTC
    // the sample's date would print as 2026-01-04 and the date checks would fail for no fault of
    // the document. The fonts are loaded before the first render because pages are laid out with
    // them.
    void initTestCase() {
        QCOMPARE(qgetenv("TZ"), QByteArray("Asia/Riyadh"));
        TallyvaneApp::loadFonts();
    }

    void onePageWithWhatTheInvoiceSays() {
        const Pdf pdf(InvoiceDocument::render(sample(), InvoiceDocument::a4Layout()));
        QCOMPARE(pdf.pages(), 1);
        const QString text = pdf.text();
        // Every letter maps back to its character (a capital A once came out of the shipped fonts
        // as a glyph with no character behind it).
        for (const char *expected : {"Tallyvane",
                                     "Accounting System",
                                     "P.O.",
                                     "12345",
                                     "INVOICE",
                                     "Invoice #: INV-2026-005",
                                     "Date: 2026-01-05",
                                     "Due Date: 2026-02-04",
                                     "Bill To:",
                                     "billing@example.test",
                                     "+966501234567",
                                     "Item",
                                     "Qty",
                                     "Unit Price",
                                     "Total",
                                     "Audit",
                                     "37.50",
                                     "12.50",
                                     "Subtotal:",
                                     "137.50",
                                     "Tax (5%):",
                                     "6.88",
                                     "Discount:",
                                     "-25.00",
                                     "Total:",
                                     "119.38",
                                     "Notes:",
                                     "Pay within 30 days",
                                     "Thank you for your business!"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)),
                     qPrintable(QString::fromUtf8(expected) + "\n" + text));
        // Arabic comes back in its logical order (shaped, right to left on the page).
        QVERIFY2(text.contains(QStringLiteral("شركة التقنية الحديثة")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("خدمة استشارات مالية")), qPrintable(text));
        // Discount between tax and total.
        QVERIFY(text.indexOf("Tax (5%)") < text.indexOf("Discount:"));
        // The search is case-sensitive, so "Total:" matches neither "Subtotal:" nor the column
        // heading "Total", which has no colon. What it finds is the line with the final sum.
        QVERIFY(text.indexOf("Discount:") < text.indexOf("Total:"));
        // The closing line sits at the bottom of the content area.
        const double bottom = pdf.wordBottom(QStringLiteral("business!"), 1);
        // The content area ends at about 785.2 points, so the word's lower edge must lie between
        // roughly 781.2 and 786.2. The slack covers the difference between the word's box and the
        // edge of the area.
        QVERIFY2(bottom > kContentBottom - 4 && bottom <= kContentBottom + 1,
                 qPrintable(QString::number(bottom)));
    }

    // The rows cover a whole rate, which prints without decimals, and a fractional one, which
    // keeps them. They also cover a discount of zero, where the line must be missing, and one
    // below 1, where it must still appear.
    void labelsAndLinesFollowTheInvoice_data() {
        QTest::addColumn<double>("taxRate");
        QTest::addColumn<double>("discount");
        QTest::addColumn<QString>("taxLabel");
        QTest::addColumn<bool>("discountLine");
        QTest::newRow("15 %, no discount") << 15.0 << 0.0 << "Tax (15%):" << false;
        QTest::newRow("5 %, discount 25") << 5.0 << 25.0 << "Tax (5%):" << true;
        QTest::newRow("7.5 %, discount 0.5") << 7.5 << 0.5 << "Tax (7.5%):" << true;
    }
    void labelsAndLinesFollowTheInvoice() {
        QFETCH(double, taxRate);
        QFETCH(double, discount);
        QFETCH(QString, taxLabel);
        QFETCH(bool, discountLine);
        // Only the rate and the discount are replaced. The tax amount and the total stay those of
        // sample() and no longer match, which does no harm here because only labels are checked.
        InvoiceModel m = sample();
        m.taxRate = taxRate;
        m.discount = discount;
        const QString text = Pdf(InvoiceDocument::render(m, InvoiceDocument::a4Layout())).text();
        QVERIFY2(text.contains(taxLabel), qPrintable(text));
        QCOMPARE(text.contains(QStringLiteral("Discount:")), discountLine);
    }

    // A number made on this computer is marked provisional; the back end's is not.
    void provisionalNumberIsMarked() {
        InvoiceModel m = sample();
        m.invoiceNumber = QStringLiteral("OFF-1A2B3C4D");
        const QString text = Pdf(InvoiceDocument::render(m, InvoiceDocument::a4Layout())).text();
        QVERIFY2(text.contains(QStringLiteral("Invoice #: OFF-1A2B3C4D (Provisional)")), qPrintable(text));
        // The counter-check: without it a document that marked every number would pass too.
        const QString sent = Pdf(InvoiceDocument::render(sample(), InvoiceDocument::a4Layout())).text();
        QVERIFY2(!sent.contains(QStringLiteral("Provisional")), qPrintable(sent));
    }

    void noNotesBlockForEmptyOrAbsentNotes_data() {
        QTest::addColumn<bool>("absent");
        QTest::newRow("empty") << false;
        QTest::newRow("absent") << true;
    }
    void noNotesBlockForEmptyOrAbsentNotes() {
        QFETCH(bool, absent);
        InvoiceModel m = sample();
        // Two different states of the optional: one that holds an empty string and one that holds
        // nothing. Both must leave out the heading as well as the text.
        m.notes = absent ? std::nullopt : std::optional<QString>(QString());
        // With e-mail and phone gone too, the content is at its shortest, and the closing line
        // must still stand at the bottom of the page rather than move up after the totals.
        m.customerEmail.reset();
        m.customerPhone.reset();
        const Pdf pdf(InvoiceDocument::render(m, InvoiceDocument::a4Layout()));
        QCOMPARE(pdf.pages(), 1);
        QVERIFY(!pdf.text().contains(QStringLiteral("Notes:")));
        const double bottom = pdf.wordBottom(QStringLiteral("business!"), 1);
        QVERIFY2(bottom > kContentBottom - 4 && bottom <= kContentBottom + 1,
                 qPrintable(QString::number(bottom)));
    }

    void theDateIsTheLocalDayInEitherLanguage() {
        // The document is not translated; a sale at 01:30 local time is dated that day.
        InvoiceModel m = sample();
        // 22:30 UTC on 4 January is 01:30 on 5 January in Riyadh. Taking the day from the UTC
        // value would give 2026-01-04.
        m.date = QDateTime(QDate(2026, 1, 4), QTime(22, 30), Qt::UTC);
        QCOMPARE(InvoiceDocument::dayText(m.date), QStringLiteral("2026-01-05"));
        QVERIFY(
            Pdf(InvoiceDocument::render(m, InvoiceDocument::a4Layout())).text().contains("Date: 2026-01-05"));
        // A value already in local time must not be shifted again: midnight on the 5th stays on
        // the 5th.
        QCOMPARE(InvoiceDocument::dayText(QDateTime(QDate(2026, 1, 5), QTime(0, 0), Qt::LocalTime)),
                 QStringLiteral("2026-01-05"));
    }

    void manyLinesContinueOnFurtherPages() {
        InvoiceModel m = sample();
        m.items.clear();
        for (int i = 1; i <= 60; ++i)
            m.items.append(
                {QString::number(i), QStringLiteral("Line %1").arg(i, 2, 10, QChar('0')), 1, 2.0, 2.0});
        const Pdf pdf(InvoiceDocument::render(m, InvoiceDocument::a4Layout()));
        const int pages = pdf.pages();
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        // QFile::copy doesn't overwrite, so a copy left by an earlier run has to go first.
        QFile::remove(artifacts() + QStringLiteral("/invoice-document-long-notes.pdf"));
        QFile::copy(pdf.path, artifacts() + QStringLiteral("/invoice-document-long-notes.pdf"));
        QString all;
        for (int p = 1; p <= pages; ++p) {
            const QString text = pdf.text(p);
            all += text;
            // Every page that carries lines starts them under the header row.
            if (text.contains(QStringLiteral("Line ")))
                QVERIFY2(text.contains(QStringLiteral("Unit Price")), qPrintable(QString::number(p)));
            // Comparing with p == pages checks both directions: the text must be on the last page
            // and must be missing from every page before it. The same goes for the totals below.
            QCOMPARE(text.contains(QStringLiteral("Thank you for your business!")), p == pages);
            QCOMPARE(text.contains(QStringLiteral("Subtotal:")), p == pages);
        }
        // No line is lost or doubled.
        for (int i = 1; i <= 60; ++i)
            QCOMPARE(all.count(QStringLiteral("Line %1").arg(i, 2, 10, QChar('0'))), 1);
        QVERIFY(pdf.wordBottom(QStringLiteral("business!"), pages) > kContentBottom - 4);
    }

    void aPageToLookAt() {
        const QByteArray bytes = InvoiceDocument::render(sample(), InvoiceDocument::a4Layout());
        const QString folder = qEnvironmentVariable("TALLYVANE_ARTIFACTS", QDir::tempPath());
        QDir().mkpath(folder);
        const QString pdfPath = folder + QStringLiteral("/invoice-document.pdf");
        QFile f(pdfPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Closed before pdftoppm opens the same path; otherwise part of the bytes could still be
        // in the buffer.
        f.close();
        // -singlefile writes exactly invoice-document.png, with no page number in the name, which
        // is the name checked next.
        run(QStringLiteral("pdftoppm"),
            {"-png", "-r", "80", "-singlefile", pdfPath, folder + "/invoice-document"});
        QVERIFY(QFile::exists(folder + QStringLiteral("/invoice-document.png")));
        // Fonts are embedded and subset: the file stays small.
        QVERIFY2(bytes.size() < 150 * 1024, qPrintable(QString::number(bytes.size())));
        const QString fonts = run(QStringLiteral("pdffonts"), {pdfPath});
        QVERIFY2(fonts.contains(QStringLiteral("Cairo")), qPrintable(fonts));
        // Every font embedded.
        const QStringList fontLines = fonts.split(u'\n', Qt::SkipEmptyParts).mid(2);
        // The first two lines of pdffonts are its heading and a rule, so they are cut off. Without
        // this check an empty list would let the loop below pass without having looked at any
        // font.
        QVERIFY(!fontLines.isEmpty());
        for (const QString &fontLine : fontLines)
            QVERIFY2(fontLine.contains(QRegularExpression(QStringLiteral("Identity-H\\s+yes"))),
                     qPrintable(fonts));
    }

    void savingTwiceLeavesOneFileOffTheUiThread() {
        QTemporaryDir dir;
        InvoiceModel m = sample();
        // Slashes can't stand in a file name. The expected name has them replaced by underscores
        // and carries the invoice's id as well, whereas INV-2026-005, which needs no replacing, is
        // expected without the id in the test of the missing folder.
        m.invoiceNumber = QStringLiteral("INV/2026/001");
        // The UI thread keeps turning while the document renders: count its turns.
        int turns = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++turns; });
        // An interval of 0 fires on each pass of the event loop, so `turns` stays at 0 if the loop
        // never runs between start and stop.
        ticker.start(0);
        const QString first =
            TestSupport::finish(InvoiceDocument::renderAndSave(m, InvoiceDocument::a4Layout(), dir.path()));
        ticker.stop();
        QVERIFY(turns > 0);
        // A different total tells the second document from the first. The path must be the same
        // and the folder must hold one file, and the 999.00 read back below shows that its content
        // was replaced.
        m.total = 999;
        const QString second =
            TestSupport::finish(InvoiceDocument::renderAndSave(m, InvoiceDocument::a4Layout(), dir.path()));
        QCOMPARE(first, second);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
                 QStringList{QStringLiteral("invoice_INV_2026_001_inv-1.pdf")});
        // A file that can't be opened gives empty bytes, in which 999.00 can't be found, so the
        // check fails rather than being skipped.
        QVERIFY(Pdf([&] {
                    QFile f(second);
                    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
                }())
                    .text()
                    .contains(QStringLiteral("999.00")));
    }

    void aMissingFolderIsMadeAndAFailureWorded() {
        QTemporaryDir dir;
        const QString saved = TestSupport::finish(InvoiceDocument::renderAndSave(
            sample(), InvoiceDocument::a4Layout(), dir.filePath("new/folder")));
        QCOMPARE(saved, dir.filePath("new/folder/invoice_INV-2026-005.pdf"));
        // An ordinary file where a folder is needed: "file/sub" can't be created beneath it,
        // whatever the user's permissions.
        QFile blocker(dir.filePath("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Stays empty if nothing is thrown, so the comparison at the end also fails when the save
        // unexpectedly succeeds. Any other type of exception isn't caught here.
        QString key;
        try {
            TestSupport::finish(InvoiceDocument::renderAndSave(sample(), InvoiceDocument::a4Layout(),
                                                               dir.filePath("file/sub")));
        } catch (const DocumentFiles::Failure &e) {
            key = e.key();
        }
        QCOMPARE(key, QStringLiteral("file_error_no_folder"));
    }

    // Every line of long notes is on a page, none below the content area, the closing line too.
    void longNotesContinueOnTheNextPage() {
        InvoiceModel m = sample();
        QStringList lines;
        for (int i = 1; i <= 150; ++i)
            lines << QStringLiteral("Note%1 keeps its words").arg(i, 3, 10, QChar('0'));
        // Index 10 is the eleventh line. It keeps the word Note011 so that the count below covers
        // the Arabic line too.
        lines[10] = QStringLiteral("ملاحظة بالعربية Note011");
        lines[20] = QString(); // an empty line is kept as a gap
        m.notes = lines.join(u'\n');
        const Pdf pdf(InvoiceDocument::render(m, InvoiceDocument::a4Layout()));
        const int pages = pdf.pages();
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        QFile::remove(artifacts() + QStringLiteral("/invoice-document-long-notes.pdf"));
        QFile::copy(pdf.path, artifacts() + QStringLiteral("/invoice-document-long-notes.pdf"));
        QString all;
        for (int p = 1; p <= pages; ++p) {
            all += pdf.text(p);
            // Asks for the word boxes of this page alone, so a word that runs below the content
            // area can be reported with its page.
            const QString boxes = run(QStringLiteral("pdftotext"), {"-bbox", "-f", QString::number(p), "-l",
                                                                    QString::number(p), pdf.path, "-"});
            const QRegularExpression yMax(QStringLiteral("yMax=\"([0-9.]+)\""));
            int words = 0;
            for (const QRegularExpressionMatch &w : yMax.globalMatch(boxes)) {
                ++words;
                QVERIFY2(w.captured(1).toDouble() <= kContentBottom + 1,
                         qPrintable(QStringLiteral("page %1: %2").arg(p).arg(w.captured(1))));
            }
            // A page without words would pass the loop above unchecked, so a blank page is ruled
            // out here.
            QVERIFY(words > 0);
        }
        for (int i = 1; i <= 150; ++i) {
            if (i == 21)
                continue;
            const QString word = QStringLiteral("Note%1").arg(i, 3, 10, QChar('0'));
            QVERIFY2(all.count(word) == 1, qPrintable(word));
        }
        // Each line on a line of its own: the line breaks are kept.
        QVERIFY2(QRegularExpression(QStringLiteral("Note001 keeps its words\\s*\\n\\s*Note002"))
                     .match(all)
                     .hasMatch(),
                 qPrintable(all.left(2000)));
        QVERIFY(all.contains(QStringLiteral("ملاحظة بالعربية")));
        QCOMPARE(all.count(QStringLiteral("Thank you for your business!")), 1);
        QVERIFY(pdf.text(pages).contains(QStringLiteral("Thank you for your business!")));
        const double bottom = pdf.wordBottom(QStringLiteral("business!"), pages);
        QVERIFY2(bottom > kContentBottom - 4 && bottom <= kContentBottom + 1,
                 qPrintable(QString::number(bottom)));
    }

    // With the seller set: a simplified tax invoice, its header naming the seller as the code does,
    // three lines and the code on one page.
    void aTaxInvoiceNamesItsSellerOnOnePage_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("arabic seller") << QStringLiteral("مؤسسة النخيل للتجارة");
        QTest::newRow("latin seller") << QStringLiteral("Palm Trading Est.");
    }
    void aTaxInvoiceNamesItsSellerOnOnePage() {
        QFETCH(QString, name);
        const SellerProfile seller{name, QStringLiteral("310122393500003")};
        InvoiceModel m = sample();
        // A third line for the table only: the subtotal and the total stay as sample() gives them,
        // and this test reads neither.
        m.items.append({QStringLiteral("3"), QStringLiteral("Training"), 2, 50.0, 100.0});
        QCOMPARE(m.items.size(), 3);
        const QByteArray bytes = InvoiceDocument::render(m, InvoiceDocument::a4Layout(), seller);
        const Pdf pdf(bytes);
        QCOMPARE(pdf.pages(), 1);
        const QString text = pdf.text();
        // pdftotext may split a large Arabic word at a kerned joint: the title is read without blanks.
        QVERIFY2(QString(text).remove(u' ').contains(QStringLiteral("فاتورةضريبيةمبسطة")), qPrintable(text));
        for (const QString &expected :
             {QStringLiteral("Simplified Tax Invoice"), name, QStringLiteral("VAT Number: 310122393500003"),
              QStringLiteral("Invoice #: INV-2026-005"), QStringLiteral("Training"),
              QStringLiteral("Thank you for your business!")})
            QVERIFY2(text.contains(expected), qPrintable(expected + "\n" + text));
        // The default letterhead has to give way to the seller. The search is case-sensitive, so
        // "INVOICE" means the plain title and doesn't match "Simplified Tax Invoice" or "Invoice
        // #:".
        for (const char *gone : {"Tallyvane", "P.O. Box", "INVOICE"})
            QVERIFY2(!text.contains(QString::fromUtf8(gone)), gone);
        const double bottom = pdf.wordBottom(QStringLiteral("business!"), 1);
        QVERIFY2(bottom > kContentBottom - 4 && bottom <= kContentBottom + 1,
                 qPrintable(QString::number(bottom)));

        // The two rows write under different names, ending in "ar" or "en" by the direction of the
        // seller's name, so the second doesn't replace the first one's files.
        const QString base = artifacts() + QStringLiteral("/invoice-document-seller-") +
                             (name.isRightToLeft() ? QStringLiteral("ar") : QStringLiteral("en"));
        QFile f(base + QStringLiteral(".pdf"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        run(QStringLiteral("pdftoppm"), {"-png", "-r", "80", "-singlefile", f.fileName(), base});
        QVERIFY(QFile::exists(base + QStringLiteral(".png")));
    }

    // A record the code cannot hold stops the document instead of leaving the code out.
    void aTaxCodeThatCannotBeBuiltStopsTheDocument() {
        // 128 letters, but each takes two bytes in UTF-8, so the name is 256 bytes long, one more
        // than a single byte can count. A Latin name of the same length would be only 128 bytes.
        const SellerProfile seller{QString(128, QChar(0x0634)), QStringLiteral("310122393500003")};
        QString key;
        try {
            InvoiceDocument::render(sample(), InvoiceDocument::a4Layout(), seller);
        } catch (const DocumentFiles::Failure &e) {
            key = e.key();
        }
        QCOMPARE(key, QStringLiteral("tax_code_too_long"));
        QTemporaryDir dir;
        // Cleared because the key from the direct render would otherwise satisfy the second
        // comparison even if renderAndSave threw nothing.
        key.clear();
        try {
            TestSupport::finish(InvoiceDocument::renderAndSave(
                sample(), InvoiceDocument::a4Layout(), dir.path(), seller, InvoiceDocument::Write::Private));
        } catch (const DocumentFiles::Failure &e) {
            key = e.key();
        }
        QCOMPARE(key, QStringLiteral("tax_code_too_long"));
        // The failure must come before anything is written: neither a finished document nor a
        // partial file may be left in the folder.
        QVERIFY(QDir(dir.path()).isEmpty());
    }
};

// The class with Q_OBJECT is defined in a .cpp, so the code moc generates for it has to be
// included below, after the full definition.
TALLYVANE_TEST_MAIN(TestInvoiceDocument)
#include "tst_invoice_document.moc"
