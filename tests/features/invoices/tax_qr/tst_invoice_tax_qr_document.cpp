// The tax QR code in the invoice's PDF: the page rasterised with pdftoppm, the symbol read back
// with zbarimg and every field of its record checked; without a complete seller the page is the
// one it always was. Also through the details screen's download, with the seller from the
// preferences, against the development back end. Runs with TZ=Asia/Riyadh.
#include "data/repositories/repositories_providers.h"
#include "devserver_process.h"
#include "features/invoices/presentation/document/invoice_document.h"
#include "features/invoices/presentation/document/tax_invoice_qr.h"
#include "features/invoices/presentation/state/invoice_details.h"
#include "memory_preference_store.h"
#include "signed_in_registry.h"
#include "tallyvane_app.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

const QString kArabicSeller = QStringLiteral("مؤسسة النخيل للتجارة");
const QString kVatNumber = QStringLiteral("310122393500003");

// The amounts agree with one another: 37.5 + 1000 = 1037.5, 15 % of it is 155.625, and 1037.5 +
// 155.625 - 25 = 1168.125. The last two end on half a cent, so rounding to two decimals matters in
// the record.
InvoiceModel sample() {
    InvoiceModel m;
    m.id = QStringLiteral("inv-1");
    m.invoiceNumber = QStringLiteral("INV-2026-005");
    m.customerName = QStringLiteral("شركة التقنية الحديثة");
    m.customerEmail = QStringLiteral("billing@example.test");
    // 21:00 UTC is midnight of 5 January in Riyadh, so the UTC date and the local date of the
    // invoice differ.
    m.date = QDateTime(QDate(2026, 1, 4), QTime(21, 0), Qt::UTC);
    m.dueDate = QDateTime(QDate(2026, 2, 3), QTime(21, 0), Qt::UTC);
    m.items = {{QStringLiteral("1"), QStringLiteral("خدمة استشارات مالية"), 3, 12.5, 37.5},
               {QStringLiteral("2"), QStringLiteral("Audit"), 1, 1000.0, 1000.0}};
    m.subtotal = 1037.5;
    m.taxRate = 15;
    m.taxAmount = 155.625;
    m.discount = 25;
    m.total = 1168.125;
    m.status = QStringLiteral("sent");
    m.notes = QStringLiteral("Pay within 30 days");
    return m;
}

struct Decoded {
    // Stays -1 when a tool does not finish or rasterising fails, which neither 0 (symbol read) nor
    // 4 (none found) can be mistaken for.
    int exitCode = -1;
    QByteArray text;
};

int pageCount(const QString &pdfPath) {
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdfPath});
    if (!info.waitForFinished(30000))
        return -1;
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                          .match(QString::fromUtf8(info.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Rasterises the last page of `pdfPath` (the one with the totals) at `dpi` into `pngBase`.png
// and reads any QR symbol on it.
Decoded rasteriseAndRead(const QString &pdfPath, const QString &pngBase, int dpi = 150) {
    const QString last = QString::number(pageCount(pdfPath));
    QProcess raster;
    // With -singlefile the output is exactly `pngBase`.png, with no page number appended, which is
    // the name zbarimg and the callers open.
    raster.start(QStringLiteral("pdftoppm"), {"-png", "-r", QString::number(dpi), "-singlefile", "-f", last,
                                              "-l", last, pdfPath, pngBase});
    if (!raster.waitForFinished(60000) || raster.exitCode() != 0)
        return {};
    QProcess zbar;
    // The order counts: every symbology is switched off first, then QR codes alone are switched
    // on. --raw leaves out the type prefix, so the output is the payload itself.
    zbar.start(QStringLiteral("zbarimg"),
               {"--quiet", "--raw", "-Sdisable", "-Sqrcode.enable", pngBase + ".png"});
    if (!zbar.waitForFinished(60000))
        return {};
    // The exit code is passed on unchecked because a page without a symbol is an expected result
    // for some tests; trimming takes off the newline zbarimg adds.
    return {zbar.exitCode(), zbar.readAllStandardOutput().trimmed()};
}

QString writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(bytes);
    return path;
}

// The record's fields by tag, each tag once, the lengths exactly covering the record.
QMap<int, QByteArray> readRecord(const QByteArray &record, bool *wellFormed) {
    QMap<int, QByteArray> fields;
    *wellFormed = true;
    // Each field is one tag byte, one length byte and then the value. The bytes 1, 3, A, B, C move
    // `at` from 0 to 5 and end the loop exactly at the size.
    int at = 0;
    while (at < record.size()) {
        if (at + 2 > record.size()) {
            *wellFormed = false;
            break;
        }
        // Through quint8, since char may be signed: a length of 255 would otherwise read as -1.
        const int tag = quint8(record[at]);
        const int length = quint8(record[at + 1]);
        // A value running past the end or a repeated tag stops the reading; fields gathered so far
        // are still returned, so callers look at `wellFormed` first.
        if (at + 2 + length > record.size() || fields.contains(tag)) {
            *wellFormed = false;
            break;
        }
        fields.insert(tag, record.mid(at + 2, length));
        at += 2 + length;
    }
    return fields;
}

QString artifacts() {
    const QString folder = qEnvironmentVariable("TALLYVANE_ARTIFACTS", QDir::tempPath());
    QDir().mkpath(folder);
    return folder;
}

} // namespace

class TestInvoiceTaxQrDocument : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // A failed check in here leaves this helper only: the calling test is marked as failed but
    // goes on with its next statement.
    void checkRecord(const Decoded &decoded, const SellerProfile &seller, const InvoiceModel &invoice) {
        QCOMPARE(decoded.exitCode, 0);
        QVERIFY2(!decoded.text.isEmpty(), "no QR symbol found");
        // With this option a foreign character gives an empty array instead of being skipped, and
        // the check below reports the raw text.
        const QByteArray record =
            QByteArray::fromBase64(decoded.text, QByteArray::AbortOnBase64DecodingErrors);
        QVERIFY2(!record.isEmpty(), decoded.text.constData());
        QCOMPARE(record.toBase64(), decoded.text);
        bool wellFormed = false;
        const QMap<int, QByteArray> fields = readRecord(record, &wellFormed);
        QVERIFY(wellFormed);
        // QMap sorts its keys, so this proves that the five tags are present and no others, not
        // the order they were written in.
        QCOMPARE(fields.keys(), QList<int>({1, 2, 3, 4, 5}));
        QCOMPARE(QString::fromUtf8(fields[1]), seller.name);
        QCOMPARE(QString::fromUtf8(fields[2]), seller.vatNumber);
        QCOMPARE(QString::fromUtf8(fields[3]), TaxInvoiceQr::timeStamp(invoice.date));
        QCOMPARE(QString::fromUtf8(fields[4]), QString::number(invoice.total, 'f', 2));
        QCOMPARE(QString::fromUtf8(fields[5]), QString::number(invoice.taxAmount, 'f', 2));
    }

private slots:
    void initTestCase() {
        QCOMPARE(qgetenv("TZ"), QByteArray("Asia/Riyadh"));
        TallyvaneApp::loadFonts();
        QVERIFY(m_dir.isValid());
    }

    void qrReadBackFromThePage_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("dpi");
        QTest::newRow("arabic") << kArabicSeller << 150;
        QTest::newRow("latin") << QStringLiteral("Bobs Records") << 150;
        // The longest name the record holds: the densest symbol, still read at print resolution.
        QTest::newRow("255 bytes") << QString(127, QChar(0x0634)) + u'x' << 300;
    }
    void qrReadBackFromThePage() {
        QFETCH(QString, name);
        QFETCH(int, dpi);
        const SellerProfile seller{name, kVatNumber};
        const InvoiceModel invoice = sample();
        // The row's name goes into the file name, so rows sharing the one temporary folder do not
        // overwrite each other.
        const QString pdf = writeFile(m_dir.filePath(QTest::currentDataTag() + QStringLiteral(".pdf")),
                                      InvoiceDocument::render(invoice, InvoiceDocument::a4Layout(), seller));
        const Decoded decoded = rasteriseAndRead(pdf, m_dir.filePath(QTest::currentDataTag()), dpi);
        checkRecord(decoded, seller, invoice);
        // Skips the tag and length bytes and compares the first two bytes of the name, one Arabic
        // letter or two Latin ones. That pins the name as the first field, which the sorted map
        // cannot show.
        QCOMPARE(QString::fromUtf8(QByteArray::fromBase64(decoded.text).mid(2, 2)),
                 QString::fromUtf8(name.toUtf8().left(2)));
    }

    void withoutACompleteSellerThePageIsUnchanged_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("vat");
        QTest::newRow("none") << QString() << QString();
        QTest::newRow("name only") << kArabicSeller << QString();
        QTest::newRow("vat only") << QString() << kVatNumber;
    }
    void withoutACompleteSellerThePageIsUnchanged() {
        QFETCH(QString, name);
        QFETCH(QString, vat);
        const QString tag = QTest::currentDataTag();
        const QString plain = writeFile(m_dir.filePath(QStringLiteral("plain.pdf")),
                                        InvoiceDocument::render(sample(), InvoiceDocument::a4Layout()));
        const QString partial = writeFile(
            m_dir.filePath(tag + QStringLiteral(".pdf")),
            InvoiceDocument::render(sample(), InvoiceDocument::a4Layout(), SellerProfile{name, vat}));
        const Decoded none = rasteriseAndRead(partial, m_dir.filePath(tag), 150);
        QCOMPARE(none.exitCode, 4); // zbarimg: no symbol found
        QVERIFY(none.text.isEmpty());
        // Called for the plain.png it leaves behind; the decoded result is not needed.
        rasteriseAndRead(plain, m_dir.filePath(QStringLiteral("plain")), 150);
        const QImage a(m_dir.filePath(QStringLiteral("plain.png")));
        const QImage b(m_dir.filePath(tag + QStringLiteral(".png")));
        // Two null images compare equal, so without this a page that was never rasterised would
        // pass.
        QVERIFY(!a.isNull());
        // Pixels are compared rather than PDF bytes, because a PDF can carry data such as its
        // creation time that differs between two renderings.
        QCOMPARE(a, b);
    }

    void aPageToLookAt() {
        // Written outside `m_dir`, which is deleted with the test object, so the page can be
        // opened after the run.
        const QString folder = artifacts();
        const SellerProfile seller{kArabicSeller, kVatNumber};
        const QString pdf = writeFile(folder + QStringLiteral("/invoice-document-tax-qr.pdf"),
                                      InvoiceDocument::render(sample(), InvoiceDocument::a4Layout(), seller));
        checkRecord(rasteriseAndRead(pdf, folder + QStringLiteral("/invoice-document-tax-qr"), 150), seller,
                    sample());
    }

    // The details screen's download takes the seller from the preferences.
    void downloadCarriesTheStoredSeller() {
        DevServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        SignedInRegistry signedIn(server.baseUrl());
        auto preferences = std::make_shared<MemoryPreferenceStore>();
        signedIn.registry->overrideWith(preferenceStoreProvider,
                                        std::shared_ptr<PreferenceStore>(preferences));
        signedIn.signIn();
        // The request gives a rate but no tax amount: 2 × 50 = 100 at 15 % is the 15.00 expected
        // further down.
        const QJsonObject answer = TestSupport::finish(
            signedIn.registry->read(apiServiceProvider)
                ->createInvoice({{"invoice_number", "INV-QR-1"},
                                 {"customer_name", QStringLiteral("شركة التقنية")},
                                 {"date", "2026-01-04T21:00:00.000Z"},
                                 {"tax_rate", 15.0},
                                 {"items", QJsonArray{QJsonObject{{"description", "Consulting"},
                                                                  {"quantity", 2},
                                                                  {"unit_price", 50.0},
                                                                  {"total", 100.0}}}}}));
        const QString id = answer.value("id").toString();
        QVERIFY(!id.isEmpty());

        const SellerProfile seller{kArabicSeller, kVatNumber};
        TestSupport::finish(SellerProfile::write(preferences.get(), seller));
        QTemporaryDir downloads;
        InvoiceDetails state;
        // Switched off before the id is set, so that reloadAndWait below is the load the test
        // waits for.
        state.setAutoLoad(false);
        state.setDownloadFolderForTesting(downloads.path());
        state.setRecordId(id);
        TestSupport::finish(state.reloadAndWait(), 20000);
        QVERIFY(state.invoice());
        TestSupport::finish(state.handleDownload(), 30000);
        // The file is named after the invoice number, not the record id.
        QCOMPARE(state.lastWrittenFile(), downloads.filePath("invoice_INV-QR-1.pdf"));
        checkRecord(rasteriseAndRead(state.lastWrittenFile(), downloads.filePath("page")), seller,
                    *state.invoice());
        QCOMPARE(QString::number(state.invoice()->taxAmount, 'f', 2), "15.00");

        // Preferences that cannot be read fail the download instead of dropping the code.
        preferences->failReads = true;
        // The first download's file goes away first; otherwise its presence would hide whether the
        // second attempt wrote one.
        QFile::remove(state.lastWrittenFile());
        TestSupport::finish(state.handleDownload(), 30000);
        QVERIFY(!QFile::exists(downloads.filePath("invoice_INV-QR-1.pdf")));
    }
};

TALLYVANE_TEST_MAIN(TestInvoiceTaxQrDocument)
#include "tst_invoice_tax_qr_document.moc"
