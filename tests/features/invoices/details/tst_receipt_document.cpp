// The invoice's receipt on till paper read back from its PDF: the paper's width (pdfinfo) for
// 80 mm and 58 mm, the text (pdftotext) in English and in Arabic, right to left in Arabic, the
// tax QR code (pdftoppm, zbarimg), the provisional mark, and the day-end summary on the same
// paper. Through the details screen: the seller and the paper width from the preferences.
// Runs with TZ=Asia/Riyadh.
#include "core/localization/app_localizations.h"
#include "data/repositories/repositories_providers.h"
#include "devserver_process.h"
#include "features/invoices/presentation/document/receipt_document.h"
#include "features/invoices/presentation/document/tax_invoice_qr.h"
#include "features/invoices/presentation/state/invoice_details.h"
#include "features/reports/presentation/document/report_document.h"
#include "features/settings/presentation/receipt_paper_setting.h"
#include "memory_preference_store.h"
#include "pdf_tools.h"
#include "signed_in_registry.h"
#include "tallyvane_app.h"
#include "test_support.h"

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTimeZone>

namespace {

// The one seller goes into the rendered receipts, the expected QR payloads and the preference
// store, so what is read back can be compared with it directly. Its VAT number is repeated as
// plain text in readsBack_data and has to change there too.
const SellerProfile kSeller{QStringLiteral("مؤسسة النخيل للتجارة"), QStringLiteral("310122393500003")};

// The totals are set by hand and have to agree with each other: 3 × 12.50 + 1000.00 = 1037.50, 15
// % of that is 155.625, held as 155.63, and 1037.50 + 155.63 - 25.00 = 1168.13. The rows of
// readsBack_data look for these same figures, so a change here has to be made there as well.
InvoiceModel sample(const QString &number = QStringLiteral("INV-2026-077")) {
    InvoiceModel m;
    m.id = QStringLiteral("inv-77");
    m.invoiceNumber = number;
    m.customerName = QStringLiteral("شركة التقنية الحديثة");
    m.date = QDateTime(QDate(2026, 1, 5), QTime(11, 40), Qt::UTC); // 14:40 in Riyadh
    m.dueDate = m.date.addDays(30);
    m.items = {{QStringLiteral("1"), QStringLiteral("قهوة عربية"), 3, 12.5, 37.5},
               {QStringLiteral("2"), QStringLiteral("Audit"), 1, 1000.0, 1000.0}};
    m.subtotal = 1037.5;
    m.taxRate = 15;
    m.taxAmount = 155.63;
    m.discount = 25;
    m.total = 1168.13;
    m.status = QStringLiteral("sent");
    return m;
}

// A key with no translation gives an empty string here, not the key.
QString l10n(const QString &language, const char *key) {
    return AppLocalizations::lookup(language, QString::fromLatin1(key)).value_or(QString());
}

// The folder named by TALLYVANE_ARTIFACTS, or the system's temporary folder when that is unset. It
// lies outside m_dir, so the pictures are still there after the run; mkpath also creates missing
// parents.
QString artifacts() {
    const QString folder = qEnvironmentVariable("TALLYVANE_ARTIFACTS", QDir::tempPath());
    QDir().mkpath(folder);
    return folder;
}

// A width in millimetres as points, within the whole point a PDF writer rounds its page to.
bool widthIs(const QString &pdf, qreal mm) {
    // 80 mm is 226.77 points, so a page of 226 or 227 passes; 58 mm is 164.41, so 164 or 165 does.
    // The two papers are some 62 points apart and cannot pass for each other.
    return qAbs(PdfTools::pageSize(pdf).width() - mm * 72 / 25.4) < 1;
}

} // namespace

// Each test renders a PDF, writes it to a file and judges it only by what the PDF tools read back.
// The files stay in m_dir until the object is destroyed, and Qt Test runs the slots in the order
// they are declared: provisionalNumberIsMarked opens a receipt that readsBack wrote.
class TestReceiptDocument : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase() {
        // The sample is dated 11:40 UTC and the receipt is expected to say 14:40, which holds only
        // at UTC+3. A failure in initTestCase keeps the tests from running, so a wrong zone is
        // reported here and not as a missing word later.
        QCOMPARE(qgetenv("TZ"), QByteArray("Asia/Riyadh"));
        TallyvaneApp::loadFonts();
        QVERIFY(m_dir.isValid());
    }

    // The row names are also file names: "en 80 mm" becomes "receipt-en 80 mm.pdf", which
    // provisionalNumberIsMarked opens by that name.
    void readsBack_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("paper");
        QTest::addColumn<QStringList>("words");
        // Expected in both languages and on both papers: the Arabic receipt keeps Western digits
        // and the same date format, amounts have two decimals and no thousands separator, and the
        // discount of 25 is shown as -25.00.
        const QStringList common{"INV-2026-077", "2026-01-05 14:40", "Audit",  "37.50",   "1000.00",
                                 "1037.50",      "155.63",           "-25.00", "1168.13", "310122393500003"};
        // The paper passes through the table as an int and is cast back in the test. The Arabic
        // item name is expected on the English receipt too, as item descriptions are the invoice's
        // own text and not translated.
        QTest::newRow("en 80 mm") << "en" << int(ReceiptPaper::Mm80)
                                  << common + QStringList{
                                                  "Invoice #",   "3 × 12.50",  "Subtotal",
                                                  "Tax (15%)",   "Discount",   "Total",
                                                  "1168.13 SAR", "VAT Number", "Thank you for your business!",
                                                  "قهوة عربية"};
        QTest::newRow("ar 80 mm") << "ar" << int(ReceiptPaper::Mm80)
                                  << common + QStringList{"رقم الفاتورة", "المجموع الفرعي",
                                                          "الخصم",        "الإجمالي",
                                                          "الرقم",        "لتعاملكم معنا",
                                                          "قهوة عربية",   "مؤسسة النخيل للتجارة"};
        // The 58 mm rows look for fewer labels, but for all the common figures, so a number cut or
        // wrapped on the narrow paper fails here.
        QTest::newRow("en 58 mm") << "en" << int(ReceiptPaper::Mm58)
                                  << common +
                                         QStringList{"Subtotal", "Total", "Thank you for your business!"};
        QTest::newRow("ar 58 mm") << "ar" << int(ReceiptPaper::Mm58)
                                  << common + QStringList{"المجموع الفرعي", "الإجمالي", "لتعاملكم معنا"};
    }
    void readsBack() {
        QFETCH(QString, language);
        QFETCH(int, paper);
        QFETCH(QStringList, words);
        const QString pdf = m_dir.filePath(QStringLiteral("receipt-%1.pdf").arg(QTest::currentDataTag()));
        QVERIFY(
            PdfTools::write(pdf, ReceiptDocument::render(sample(), kSeller, language, ReceiptPaper(paper))));
        // On failure the whole pdfinfo output is the message, which shows the size the page really
        // has.
        QVERIFY2(widthIs(pdf, ReceiptPapers::widthMm(ReceiptPaper(paper))),
                 qPrintable(PdfTools::run("pdfinfo", {pdf})));
        // The receipt is one continuous slip, so it must not be split over pages on the narrow
        // paper either.
        QCOMPARE(PdfTools::pages(pdf), 1);
        const QString text = PdfTools::text(pdf);
        for (const QString &word : words)
            QVERIFY2(text.contains(word), qPrintable(word + QStringLiteral("\n") + text));
        // The total's amount at the line's end: the left in Arabic, the right in English.
        const double amount = PdfTools::wordLeft(pdf, QStringLiteral("1168.13"));
        // Checked first because a negative position would count as the left half and let the
        // Arabic rows pass.
        QVERIFY(amount >= 0);
        // One comparison serves both languages: the left edge of the amount must lie in the left
        // half for Arabic and must not for English. On 80 mm the middle is at about 113 points.
        QCOMPARE(amount < PdfTools::pageSize(pdf).width() / 2, language == "ar");

        // The tax code holds the invoice's record.
        const QString png = m_dir.filePath(QTest::currentDataTag());
        // The picture's name is given without its ending; the file read below is png + ".png".
        QVERIFY(PdfTools::rasterise(pdf, png));
        int exitCode = -1;
        // The expected payload is built again from the same seller and invoice. This shows that
        // the printed code can be scanned and holds that payload, not that the payload's own
        // format is right.
        QCOMPARE(PdfTools::readQr(png + ".png", &exitCode), TaxInvoiceQr::payload(kSeller, sample()));
        QCOMPARE(exitCode, 0);
    }

    // Without a complete seller: no code, and only what is set of the seller.
    void withoutASellerNoCode() {
        const QString pdf = m_dir.filePath(QStringLiteral("no-seller.pdf"));
        // The name is kept and the VAT number left empty, so the name must still be printed while
        // the number's label and the code both go.
        QVERIFY(PdfTools::write(pdf, ReceiptDocument::render(sample(), SellerProfile{kSeller.name, {}}, "en",
                                                             ReceiptPaper::Mm80)));
        const QString text = PdfTools::text(pdf);
        QVERIFY(text.contains(kSeller.name));
        QVERIFY(!text.contains("VAT Number"));
        QVERIFY(PdfTools::rasterise(pdf, m_dir.filePath("no-seller")));
        int exitCode = -1;
        QVERIFY(PdfTools::readQr(m_dir.filePath("no-seller.png"), &exitCode).isEmpty());
        // zbarimg exits with 4 when it finds no code in a picture it could read. The empty text
        // alone would not tell this from a failed run.
        QCOMPARE(exitCode, 4);
    }

    void provisionalNumberIsMarked_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("ar") << "ar";
    }
    // This invoice differs from the one in readsBack only in its number, so the number is what
    // brings the mark: OFF-1A2B3C4D gets it and INV-2026-077 does not. The seller is left empty,
    // as the mark does not depend on one.
    void provisionalNumberIsMarked() {
        QFETCH(QString, language);
        const QString pdf = m_dir.filePath(QStringLiteral("offline-%1.pdf").arg(language));
        QVERIFY(PdfTools::write(
            pdf, ReceiptDocument::render(sample("OFF-1A2B3C4D"), {}, language, ReceiptPaper::Mm58)));
        const QString text = PdfTools::text(pdf);
        QVERIFY2(text.contains("OFF-1A2B3C4D") && text.contains(l10n(language, "provisional")),
                 qPrintable(text));
        // The counter-check uses the file readsBack wrote for its "en 80 mm" row, so it needs that
        // row to have run before and to keep its name.
        QVERIFY(!PdfTools::text(m_dir.filePath("receipt-en 80 mm.pdf")).contains(l10n("en", "provisional")));
    }

    // The day-end summary is laid out by the same slip, on the chosen paper.
    void dayEndOnTheChosenPaper() {
        // A range with the same first and last day covers that single day. With nothing passed in
        // to count, the summary must still come out with its title and at the right width.
        const QDate day(2026, 3, 2);
        const ReportPeriod period = ReportPeriod::range(day, day);
        const ReportFigures figures = ReportFigures::compute({}, {}, period, QTimeZone::systemTimeZone());
        const QDateTime at(day, QTime(21, 5), QTimeZone::systemTimeZone());
        for (const ReceiptPaper paper : {ReceiptPaper::Mm80, ReceiptPaper::Mm58}) {
            const QString pdf =
                m_dir.filePath(QStringLiteral("day-end-%1.pdf").arg(ReceiptPapers::code(paper)));
            QVERIFY(PdfTools::write(pdf, ReportDocument::renderDayEnd(figures, "en", at, paper)));
            QVERIFY2(widthIs(pdf, ReceiptPapers::widthMm(paper)),
                     qPrintable(PdfTools::run("pdfinfo", {pdf})));
            QVERIFY(PdfTools::text(pdf).contains("Day-end summary"));
        }
    }

    // Pictures of the receipt to look at, in both languages.
    void picturesToLookAt() {
        // Nothing is compared here; the test fails only when a PDF or its picture cannot be
        // written.
        for (const QString language : {"en", "ar"}) {
            for (const ReceiptPaper paper : {ReceiptPaper::Mm80, ReceiptPaper::Mm58}) {
                const QString base =
                    artifacts() +
                    QStringLiteral("/receipt-%1-%2mm").arg(language, ReceiptPapers::code(paper));
                QVERIFY(PdfTools::write(base + ".pdf",
                                        ReceiptDocument::render(sample(), kSeller, language, paper)));
                QVERIFY(PdfTools::rasterise(base + ".pdf", base, 150));
            }
        }
    }

    // The details screen's receipt: the seller and the paper width from the preferences, the file
    // where it was asked for.
    void savedFromTheDetailsScreen() {
        DevServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        SignedInRegistry signedIn(server.baseUrl());
        auto preferences = std::make_shared<MemoryPreferenceStore>();
        // The test keeps its own pointer to the store it hands to the registry, so it can write
        // the seller and read the chosen width in the very store the app uses.
        signedIn.registry->overrideWith(preferenceStoreProvider,
                                        std::shared_ptr<PreferenceStore>(preferences));
        signedIn.signIn();
        const QJsonObject answer = TestSupport::finish(
            signedIn.registry->read(apiServiceProvider)
                ->createInvoice({{"invoice_number", "INV-R-1"},
                                 {"customer_name", QStringLiteral("شركة التقنية")},
                                 {"date", "2026-01-05T11:40:00.000Z"},
                                 {"tax_rate", 15.0},
                                 {"items", QJsonArray{QJsonObject{{"description", "Consulting"},
                                                                  {"quantity", 2},
                                                                  {"unit_price", 50.0},
                                                                  {"total", 100.0}}}}}));
        const QString id = answer.value("id").toString();
        QVERIFY(!id.isEmpty());
        // Stored before the details are loaded and the receipt saved. That it reached the receipt
        // is shown by the QR comparison at the end.
        TestSupport::finish(SellerProfile::write(preferences.get(), kSeller));
        // The width chosen on the settings row.
        ReceiptPaperSetting setting;
        // The setting loads its value asynchronously. Nothing was stored for the width in this new
        // store, so the 80 checked next is the default.
        QTRY_VERIFY(setting.loaded());
        QCOMPARE(setting.choice(), "80");
        QVERIFY(TestSupport::finish(setting.chooseAndWait("58")));
        QCOMPARE(TestSupport::finish(preferences->readString(ReceiptPapers::kKey)).value_or(QString()), "58");

        QTemporaryDir downloads;
        InvoiceDetails state;
        // Loading is started by reloadAndWait below, so the test has one load to wait for.
        state.setAutoLoad(false);
        state.setDownloadFolderForTesting(downloads.path());
        state.setRecordId(id);
        TestSupport::finish(state.reloadAndWait(), 20000);
        // The invoice is dereferenced for the expected payload below, so a failed load has to stop
        // the test here.
        QVERIFY(state.invoice());
        TestSupport::finish(state.handleSaveReceipt(), 30000);
        QCOMPARE(state.lastWrittenFile(), downloads.filePath("receipt_INV-R-1.pdf"));
        QVERIFY(widthIs(state.lastWrittenFile(), 58));
        QVERIFY(PdfTools::text(state.lastWrittenFile()).contains("Consulting"));
        QVERIFY(PdfTools::rasterise(state.lastWrittenFile(), downloads.filePath("page")));
        int exitCode = -1;
        // The payload is built from the invoice as the screen loaded it from the server and from
        // the seller put in the preferences, so a receipt that lost either would not match.
        QCOMPARE(PdfTools::readQr(downloads.filePath("page.png"), &exitCode),
                 TaxInvoiceQr::payload(kSeller, *state.invoice()));
    }
};

TALLYVANE_TEST_MAIN(TestReceiptDocument)
#include "tst_receipt_document.moc"
