// The report's files: the CSV read back (byte order mark, one block per section, quoted fields,
// formula-looking names defused), the A4 PDF and the 80 mm day-end summary read back with
// pdftotext in both languages, and saving off the UI thread into a folder made for it.
#include "core/errors/app_exception.h"
#include "features/reports/presentation/document/report_csv.h"
#include "features/reports/presentation/document/report_document.h"
#include "features/reports/presentation/document/report_sections.h"
#include "tallyvane_app.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Both ends of the period under test, so the reports cover one day and the chart goes by hour. Day
// 2 of month 3 also shows the order of the parts: the reports print 2/3/2026 and the file names
// carry 2026-03-02.
const QDate kDay(2026, 3, 2);

// Three invoices and two payments, small enough to add by hand. The cancelled invoice counts in no
// sum, so the expected values below are subtotal 200 + 80 = 280, VAT 30 + 4 = 34, total 220 + 84 =
// 304 and net 150 - 42.5 = 107.5. Changing an amount here means changing the literals in the tests
// too.
ReportFigures figures() {
    const QTimeZone riyadh("Asia/Riyadh");
    Invoice a;
    a.date = QDateTime(kDay, QTime(9, 30), riyadh);
    a.status = QStringLiteral("paid");
    a.taxRate = 15;
    a.subtotal = 200;
    a.taxAmount = 30;
    a.discount = 10;
    a.total = 220;
    // The first name holds a comma and quotes, so it survives the CSV only if it is quoted and its
    // quotes doubled. The second starts with an equals sign, which a spreadsheet would run as a
    // formula.
    a.items = {{QString(), QStringLiteral("Tea, \"green\""), 4, 25, 100},
               {QString(), QStringLiteral("=SUM(A1)"), 1, 100, 100}};
    // A copy, so a field added to the first invoice carries over to this one and to the cancelled
    // one unless it is set again.
    Invoice b = a;
    b.date = QDateTime(kDay, QTime(15, 0), riyadh);
    b.status = QStringLiteral("overdue");
    b.taxRate = 5;
    b.subtotal = 80;
    b.taxAmount = 4;
    b.discount = 0;
    b.total = 84;
    b.items = {{QString(), QStringLiteral("قهوة عربية"), 8, 10, 80}};
    // Same amounts as the first invoice, so a leak into the sums is plain to see: the count would
    // be 3 instead of 2 and the total 524 instead of 304.
    Invoice cancelled = a;
    cancelled.status = QStringLiteral("cancelled");
    Payment cash;
    cash.type = QStringLiteral("received");
    cash.paymentMethod = QStringLiteral("cash");
    cash.status = QStringLiteral("completed");
    cash.amount = 150;
    cash.date = QDateTime(kDay, QTime(10, 0), riyadh);
    // Keeps the completed status and the 10:00 time of the cash payment. Being issued, it must
    // stay out of the chart, where the 10:00 row holds 150.00 received and nothing of the 42.50.
    Payment check = cash;
    check.type = QStringLiteral("issued");
    check.paymentMethod = QStringLiteral("check");
    check.amount = 42.5;
    // The zone is the one the dates were built in, so 09:30 falls in the 09:00 row whatever zone
    // the machine runs in.
    return ReportFigures::compute({a, b, cancelled}, {cash, check}, ReportPeriod::range(kDay, kDay), riyadh);
}

// RFC 4180 as a spreadsheet reads it, written here apart from the writer.
QList<QStringList> readCsv(const QString &text) {
    QList<QStringList> rows;
    QStringList row;
    QString field;
    // Inside quotes a comma or a line break is plain text; outside they end a field or a row. This
    // flag is the only state carried from one character to the next.
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // The doubled quote has to be tried before the single one, or the first of the pair
            // would close the field. In "Tea, ""green""" the last three quotes read as one literal
            // quote and then the closing one.
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row.append(field);
            field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            // The field is appended even when empty, so a blank line becomes a row of one empty
            // string and never a row without fields. The block check and the calls to row.first()
            // in the test rely on that.
            row.append(field);
            rows.append(row);
            row.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // Text after the last line break is dropped, which is why the caller first checks that the
    // file ends in one.
    return rows;
}

// Writes the PDF under the given name and returns what pdftotext reads from it. The file stays in
// the folder after the run, so a failed report can be opened and looked at; each caller therefore
// needs a name of its own.
QString pdfText(const QByteArray &bytes, const QString &name) {
    const QString folder = qEnvironmentVariable("TALLYVANE_ARTIFACTS", QDir::tempPath());
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(bytes);
    file.close();
    // The closing dash sends the text to standard output, and -layout keeps the cells of a table
    // row on one line. If the tool is absent the result is empty and the callers' word checks
    // fail.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(20000);
    // Arabic in a PDF can come back as presentation forms, one code point per letter shape.
    // Compatibility normalization folds them to the base letters, U+FEB3 to U+0633 for example, so
    // that the expected words, typed with base letters, can match.
    QString out = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    // Direction marks and embeddings are invisible, but one in the middle of a phrase would make
    // contains() miss it.
    out.remove(QRegularExpression(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}]")));
    return out;
}

// The document's properties as pdfinfo prints them: the callers read the title, page size and page
// count from this text. An empty result, as when the file cannot be opened, fails their checks.
QString pdfInfo(const QByteArray &bytes) {
    // Removed with its contents on return, so unlike the text check this one leaves no file
    // behind.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(bytes);
    // Closing flushes the buffered bytes, which the separate process must find on disk.
    file.close();
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// The tests share only the figures() fixture and rebuild it for each call, so they can run alone
// or in any order. Expected texts are typed in as literals, except for labels and CSV rows, which
// are taken from ReportSections.
class TestReportDocuments : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test, so the fonts are loaded before a PDF is
    // rendered.
    void initTestCase() { TallyvaneApp::loadFonts(); }

    void csvReadsBack_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << QStringLiteral("en");
        QTest::newRow("ar") << QStringLiteral("ar");
    }
    // Checks the file twice: first its structure, by walking the parsed rows beside the sections,
    // then its amounts against literals. The second pass is needed because the sections come from
    // the same figures, and a wrong sum would agree with itself in the first.
    void csvReadsBack() {
        QFETCH(QString, language);
        const ReportFigures f = figures();
        const QByteArray bytes = ReportCsv::encode(f, language);
        // The three bytes are the UTF-8 byte order mark. They are cut off before parsing so that
        // the first field compares equal to the bare label.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QString text = QString::fromUtf8(bytes.mid(3));
        QVERIFY(text.endsWith(QStringLiteral("\r\n")));
        const QList<QStringList> rows = readCsv(text);
        QCOMPARE(rows.first(), QStringList({ReportSections::label(language, QStringLiteral("reports")),
                                            QStringLiteral("2/3/2026")}));

        // Blocks: a blank line, then the title; each block's rows are the section's rows.
        const QList<ReportSections::Section> sections = ReportSections::build(f, language);
        // Row 0 is the title row checked above. From here on the cursor moves by one for each row
        // compared.
        qsizetype at = 1;
        for (const ReportSections::Section &section : sections) {
            QCOMPARE(rows.at(at++), QStringList({QString()}));
            QCOMPARE(rows.at(at++), QStringList({section.title}));
            if (!section.header.isEmpty())
                QCOMPARE(rows.at(at++), section.header);
            // Taken by value, because the expected first cell may be changed below while the
            // section stays as built.
            for (QStringList row : section.rows) {
                // The section holds the raw name and only the writer adds the apostrophe: =SUM(A1)
                // is expected in the file as '=SUM(A1).
                if (row.first().startsWith(u'='))
                    row.first().prepend(u'\'');
                QCOMPARE(rows.at(at++), row);
            }
        }
        // With the cursor at the end, the file has no rows beyond those of the sections.
        QCOMPARE(at, rows.size());

        // The figures themselves, as a spreadsheet reads them.
        const auto find = [&](const QString &first) -> QStringList {
            // The first match wins, so an item listed by amount and again by quantity is read from
            // the earlier block. No match gives an empty list, and the comparison fails instead of
            // reading out of range.
            for (const QStringList &row : rows)
                if (row.first() == first)
                    return row;
            return {};
        };
        const auto L = [&](const char *key) {
            return ReportSections::label(language, QString::fromLatin1(key));
        };
        QCOMPARE(find(L("invoices")), QStringList({L("invoices"), QStringLiteral("2")}));
        QCOMPARE(find(L("subtotal")).value(1), QStringLiteral("280.00"));
        QCOMPARE(find(L("vat")).value(1), QStringLiteral("34.00"));
        QCOMPARE(find(L("net")).value(1), QStringLiteral("107.50"));
        // One invoice at this rate, as the cancelled copy is left out. The taxable amount is the
        // subtotal before the discount, 200.00 and not 190.00.
        QCOMPARE(find(QStringLiteral("15%")), QStringList({"15%", "1", "200.00", "30.00"}));
        QCOMPARE(find(QStringLiteral("5%")), QStringList({"5%", "1", "80.00", "4.00"}));
        QCOMPARE(find(QStringLiteral("Tea, \"green\"")).mid(1), QStringList({"4", "100.00"}));
        QCOMPARE(find(QStringLiteral("'=SUM(A1)")).mid(1), QStringList({"1", "100.00"}));
        QCOMPARE(find(QStringLiteral("قهوة عربية")).mid(1), QStringList({"8", "80.00"}));
        // The hour rows hold sales and then payments received. The 09:30 invoice gives 220.00 at
        // 09:00, and the cash payment 150.00 at 10:00.
        QCOMPARE(find(QStringLiteral("09:00")), QStringList({"09:00", "220.00", "0.00"}));
        QCOMPARE(find(QStringLiteral("10:00")), QStringList({"10:00", "0.00", "150.00"}));
    }

    void a4PdfReadsBack_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("words");
        // Each word is looked up on its own, so order and position are not tested, and a short
        // word such as Sales is also met by Sales per hour.
        QTest::newRow("en") << QStringLiteral("en")
                            << QStringList{"Reports",
                                           "2/3/2026",
                                           "Sales per hour",
                                           "Sales",
                                           "Invoices",
                                           "Subtotal",
                                           "280.00",
                                           "34.00",
                                           "304.00",
                                           "By status",
                                           "Overdue",
                                           "Cancelled",
                                           "Payment Received",
                                           "Cash",
                                           "150.00",
                                           "Payment Issued",
                                           "Check",
                                           "42.50",
                                           "Net",
                                           "107.50",
                                           "VAT summary",
                                           "Taxable amount",
                                           "15%",
                                           "5%",
                                           "Top items by amount",
                                           "Top items by quantity",
                                           "Tea, \"green\""};
        // Amounts and rates are expected in Western digits in the Arabic report too.
        QTest::newRow("ar") << QStringLiteral("ar")
                            << QStringList{"المبيعات لكل ساعة",
                                           "المبيعات",
                                           "الفواتير",
                                           "280.00",
                                           "304.00",
                                           "متأخرة",
                                           "ملغاة",
                                           "دفعة مستلمة",
                                           "150.00",
                                           "دفعة صادرة",
                                           "شيك",
                                           "الصافي",
                                           "107.50",
                                           "قهوة عربية",
                                           "15%"};
    }
    void a4PdfReadsBack() {
        QFETCH(QString, language);
        QFETCH(QStringList, words);
        const QByteArray bytes = ReportDocument::renderA4(figures(), language);
        QVERIFY(bytes.startsWith("%PDF"));
        // A4 is 210 x 297 mm, which is 595.28 x 841.89 points; the pattern allows the height to be
        // cut to 841 or rounded to 842.
        QVERIFY2(pdfInfo(bytes).contains(
                     QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 84[12]"))),
                 qPrintable(pdfInfo(bytes)));
        // The title large: pdftotext may split its letters, so it is read from the document's title.
        QVERIFY(pdfInfo(bytes).contains(ReportSections::label(language, QStringLiteral("reports")) +
                                        QStringLiteral(" 2/3/2026")));
        const QString text = pdfText(bytes, QStringLiteral("report-a4-%1.pdf").arg(language));
        for (const QString &word : words)
            QVERIFY2(text.contains(word), qPrintable(word + QStringLiteral("\n") + text));
    }

    void dayEndReadsBack_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("words");
        // These lines join two values: 15% / 200.00 is a rate with its taxable amount, and Cash
        // (1) a method with its number of payments.
        QTest::newRow("en") << QStringLiteral("en")
                            << QStringList{"Day-end summary",
                                           "2/3/2026",
                                           "Invoices",
                                           "Paid",
                                           "Overdue",
                                           "Total",
                                           "304.00",
                                           "VAT",
                                           "34.00",
                                           "15% / 200.00",
                                           "Cash (1)",
                                           "150.00",
                                           "Check (1)",
                                           "42.50",
                                           "Net",
                                           "107.50",
                                           "Printed at 2/3/2026 21:05"};
        QTest::newRow("ar") << QStringLiteral("ar") << QStringList{"ملخص نهاية اليوم", "الفواتير", "304.00",
                                                                   "الصافي",           "107.50",   "21:05"};
    }
    void dayEndReadsBack() {
        QFETCH(QString, language);
        QFETCH(QStringList, words);
        // Built in the machine's own zone and expected back as 21:05, so the result does not
        // depend on where the test runs.
        const QDateTime printedAt(kDay, QTime(21, 5), QTimeZone::systemTimeZone());
        const QByteArray bytes = ReportDocument::renderDayEnd(figures(), language, printedAt);
        // 80 mm wide (226.8 points), one page as long as its lines.
        const QString info = pdfInfo(bytes);
        // 80 / 25.4 x 72 gives 226.77 points, hence 226 or 227. The height is left open because it
        // follows the number of lines.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+22[67](\\.\\d+)? x"))),
                 qPrintable(info));
        // The line break after the 1 keeps a count such as 12 from matching.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
        const QString text = pdfText(bytes, QStringLiteral("report-day-end-%1.pdf").arg(language));
        for (const QString &word : words)
            QVERIFY2(text.contains(word), qPrintable(word + QStringLiteral("\n") + text));
    }

    // What a print job gets: the summary painted on a printer set to its 80 mm paper (a PDF
    // printer here), the same lines as the saved summary.
    void printedOnItsPaper() {
        const QDateTime printedAt(kDay, QTime(21, 5), QTimeZone::systemTimeZone());
        // Declared before the printer, so it is destroyed after it and the folder outlives the
        // printer writing into it.
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
        // The layout gets the same figures, language and time as the painting below, since the
        // length of the page depends on the lines to be printed.
        const QPageLayout layout = ReportDocument::dayEndLayout(figures(), QStringLiteral("en"), printedAt);
        QCOMPARE(layout.pageSize().size(QPageSize::Millimeter).width(), 80.0);
        // Set before painting starts, so that the first page already has the paper's size.
        printer.setPageLayout(layout);
        QVERIFY(ReportDocument::paintDayEnd(&printer, figures(), QStringLiteral("en"), printedAt));
        QFile file(dir.filePath(QStringLiteral("printed.pdf")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY2(
            pdfInfo(bytes).contains(QRegularExpression(QStringLiteral("Page size:\\s+22[67](\\.\\d+)? x"))),
            qPrintable(pdfInfo(bytes)));
        const QString text = pdfText(bytes, QStringLiteral("report-day-end-printed.pdf"));
        for (const char *word : {"Day-end summary", "304.00", "Net", "107.50", "Printed at 2/3/2026 21:05"})
            QVERIFY2(text.contains(QString::fromUtf8(word)), qPrintable(text));
    }

    void savedOffTheUiThread() {
        QTemporaryDir dir;
        // None of these three folders exists yet, so the save succeeds only if it makes the whole
        // chain.
        const QString path = dir.filePath(QStringLiteral("made/for/it/report.csv"));
        const QString written = TestSupport::finish(ReportDocument::save(
            ReportDocument::Kind::Csv, figures(), QStringLiteral("en"), path, QDateTime::currentDateTime()));
        QCOMPARE(written, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("\xEF\xBB\xBF"));
        // A single day is named once and a longer range by its first and last day. The kind
        // decides the prefix and the extension.
        QCOMPARE(ReportDocument::fileName(ReportDocument::Kind::DayEnd, ReportPeriod::range(kDay, kDay)),
                 QStringLiteral("day_end_2026-03-02.pdf"));
        QCOMPARE(
            ReportDocument::fileName(ReportDocument::Kind::Csv, ReportPeriod::range(kDay.addDays(-1), kDay)),
            QStringLiteral("report_2026-03-01_2026-03-02.csv"));
        // A folder that cannot be written: the reason, nothing half-written.
        const QString blocked = dir.filePath(QStringLiteral("file"));
        // An ordinary file stands where the folder would have to be, so no folder can be made
        // there. This holds for a privileged user too, which a read-only folder would not.
        QFile block(blocked);
        QVERIFY(block.open(QIODevice::WriteOnly));
        block.close();
        bool failed = false;
        try {
            TestSupport::finish(
                ReportDocument::save(ReportDocument::Kind::Pdf, figures(), QStringLiteral("en"),
                                     blocked + QStringLiteral("/report.pdf"), QDateTime::currentDateTime()));
        } catch (const AppException &) {
            failed = true;
        }
        QVERIFY(failed);
    }
};

// Q_OBJECT in a .cpp file needs the generated .moc included after the class, as done below.
TALLYVANE_TEST_MAIN(TestReportDocuments)
#include "tst_report_documents.moc"
