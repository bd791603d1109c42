// One receipt through a real print queue: a private CUPS server (its own configuration, spool and
// socket in a temporary folder) with Debian's PDF printer as a queue added by lpadmin, the job
// sent by our print path straight to that printer (no dialog), and the PDF the printer writes read
// back: the receipt paper's width and the receipt's picture. Skipped where cupsd or the PDF printer is
// not installed, or the PDF printer's backend (root's only) cannot run.
#include "features/invoices/presentation/document/receipt_document.h"
#include "pdf_tools.h"
#include "tallyvane_app.h"
#include "test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kCupsd = QStringLiteral("/usr/sbin/cupsd");
const QString kBackend = QStringLiteral("/usr/lib/cups/backend/cups-pdf");
const QString kQueue = QStringLiteral("TallyvaneReceipt");

InvoiceModel sample() {
    InvoiceModel m;
    m.id = QStringLiteral("inv-q1");
    m.invoiceNumber = QStringLiteral("INV-QUEUE-1");
    m.customerName = QStringLiteral("Walk-in");
    m.date = QDateTime(QDate(2026, 1, 5), QTime(11, 40), Qt::UTC);
    m.dueDate = m.date;
    m.items = {{QStringLiteral("1"), QStringLiteral("Espresso beans"), 2, 45, 90}};
    m.subtotal = 90;
    m.taxRate = 15;
    m.taxAmount = 13.5;
    m.total = 103.5;
    m.status = QStringLiteral("paid");
    return m;
}

// Where the PDF printer writes a job of this user: "Out" of its configuration, ${HOME} and ${USER}
// of the account the job runs for.
QString printerOutput() {
    QString out = QStringLiteral("${HOME}/PDF");
    QFile conf(QStringLiteral("/etc/cups/cups-pdf.conf"));
    if (conf.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : conf.readAll().split('\n'))
            if (line.startsWith("Out "))
                out = QString::fromUtf8(line.mid(4).trimmed());
    }
    const passwd *account = ::getpwuid(::geteuid());
    if (account) {
        out.replace(QStringLiteral("${HOME}"), QString::fromLocal8Bit(account->pw_dir));
        out.replace(QStringLiteral("${USER}"), QString::fromLocal8Bit(account->pw_name));
    }
    return out;
}

QSet<QString> pdfsIn(const QString &folder) {
    QSet<QString> found;
    QDirIterator it(folder, {QStringLiteral("*.pdf")}, QDir::Files);
    while (it.hasNext())
        found.insert(it.next());
    return found;
}

} // namespace

class TestReceiptPrintQueue : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QProcess m_cupsd;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    bool writeConfiguration() {
        for (const char *folder : {"root/ppd", "spool", "cache", "state", "tmp", "log"})
            if (!QDir().mkpath(path(QString::fromLatin1(folder))))
                return false;
        // The filters run as lp: they pass through the folder and write into its tmp.
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
        ::chmod(QFile::encodeName(path("tmp")).constData(), 01777);
        const QString files =
            QStringLiteral("ServerRoot %1/root\nRequestRoot %1/spool\nCacheDir %1/cache\n"
                           "StateDir %1/state\nTempDir %1/tmp\nAccessLog %1/log/access_log\n"
                           "ErrorLog %1/log/error_log\nPageLog %1/log/page_log\n"
                           "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                           "User lp\nGroup lp\nSystemGroup root\n")
                .arg(m_dir.path());
        const QString server = QStringLiteral("Listen %1/cups.sock\nLogLevel info\nWebInterface No\n"
                                              "Browsing Off\nDefaultAuthType None\n"
                                              "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                              "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                              "    Allow all\n  </Limit>\n</Policy>\n")
                                   .arg(m_dir.path());
        return PdfTools::write(path("root/cups-files.conf"), files.toUtf8()) &&
               PdfTools::write(path("root/cupsd.conf"), server.toUtf8());
    }

private slots:
    void initTestCase() {
        if (!QFileInfo::exists(kCupsd))
            QSKIP("cupsd is not installed (Debian's cups)");
        if (!QFileInfo::exists(kBackend))
            QSKIP("the PDF printer is not installed (Debian's printer-driver-cups-pdf)");
        if (::geteuid() != 0)
            QSKIP("the PDF printer's backend runs for root only (mode 0700)");
        TallyvaneApp::loadFonts();
        QVERIFY(m_dir.isValid());
        QVERIFY(writeConfiguration());
        m_cupsd.start(kCupsd, {"-f", "-c", path("root/cupsd.conf"), "-s", path("root/cups-files.conf")});
        QVERIFY2(m_cupsd.waitForStarted(), qPrintable(m_cupsd.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path("cups.sock")), 15000);
        // Our printing and the CUPS tools reach this server only.
        qputenv("CUPS_SERVER", QFile::encodeName(path("cups.sock")));
        int code = -1;
        const QString added = PdfTools::run(
            QStringLiteral("lpadmin"),
            {"-p", kQueue, "-E", "-v", "cups-pdf:/", "-m", "lsb/usr/cups-pdf/CUPS-PDF_opt.ppd"}, &code);
        QVERIFY2(code == 0, qPrintable(added));
    }

    void cleanupTestCase() {
        if (m_cupsd.state() != QProcess::NotRunning) {
            m_cupsd.terminate();
            if (!m_cupsd.waitForFinished(10000))
                m_cupsd.kill();
        }
    }

    void printedThroughTheQueue() {
        const QString output = printerOutput();
        const QSet<QString> before = pdfsIn(output);
        // The printer names its file after the job: a name of this run's own, so a run beside it
        // (another checkout on this machine) keeps its files.
        const QString job = QStringLiteral("receipt-%1").arg(QCoreApplication::applicationPid());
        TestSupport::finish(
            ReceiptDocument::printOn(kQueue, sample(), {}, QStringLiteral("en"), ReceiptPaper::Mm80, job),
            30000);
        // The job is done when the queue is empty and the printer's file has appeared.
        QString printed;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                if (!PdfTools::run(QStringLiteral("lpstat"), {"-o", kQueue}).trimmed().isEmpty())
                    return false;
                for (const QString &file : pdfsIn(output) - before)
                    if (QFileInfo(file).fileName().contains(job))
                        printed = file;
                return !printed.isEmpty();
            }(),
            60000);
        const QString kept = path("printed.pdf");
        QVERIFY(QFile::copy(printed, kept));
        QFile::remove(printed);
        // 80 mm, within the whole point the printer's writer rounds its page to.
        QVERIFY2(qAbs(PdfTools::pageSize(kept).width() - 80 * 72 / 25.4) < 1,
                 qPrintable(PdfTools::run(QStringLiteral("pdfinfo"), {kept})));
        QCOMPARE(PdfTools::pages(kept), 1);
        // The printer's Ghostscript pass keeps the glyphs but not what letters they are (pdftotext
        // reads none): the printed page is compared with the receipt as we render it, whose text
        // tst_receipt_document reads back.
        const QString ours = path("ours.pdf");
        QVERIFY(PdfTools::write(
            ours, ReceiptDocument::render(sample(), {}, QStringLiteral("en"), ReceiptPaper::Mm80)));
        QVERIFY(PdfTools::rasterise(kept, path("printed"), 100));
        QVERIFY(PdfTools::rasterise(ours, path("ours"), 100));
        const QString artifacts = qEnvironmentVariable("TALLYVANE_ARTIFACTS", QDir::tempPath());
        QDir().mkpath(artifacts);
        QFile::remove(artifacts + "/receipt-printed.png");
        QFile::copy(path("printed.png"), artifacts + "/receipt-printed.png");
        QImage printedPage(path("printed.png"));
        QImage ourPage(path("ours.png"));
        QVERIFY(!printedPage.isNull() && !ourPage.isNull());
        QVERIFY(qAbs(printedPage.height() - ourPage.height()) <= 2);
        // A quarter of the size: the whole point the printer's page is narrower leaves no mark.
        const QSize size = printedPage.size().boundedTo(ourPage.size()) / 4;
        printedPage = printedPage.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                          .convertToFormat(QImage::Format_Grayscale8);
        ourPage = ourPage.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(QImage::Format_Grayscale8);
        qint64 dark = 0;
        qint64 differing = 0;
        for (int y = 0; y < size.height(); ++y) {
            const uchar *a = printedPage.constScanLine(y);
            const uchar *b = ourPage.constScanLine(y);
            for (int x = 0; x < size.width(); ++x) {
                dark += a[x] < 192 ? 1 : 0;
                differing += qAbs(int(a[x]) - int(b[x])) > 96 ? 1 : 0;
            }
        }
        const qint64 all = qint64(size.width()) * size.height();
        QVERIFY2(dark > all / 100, "the printed page is blank");
        QVERIFY2(differing < all / 100,
                 qPrintable(QStringLiteral("%1 of %2 pixels differ").arg(differing).arg(all)));
    }
};

TALLYVANE_TEST_MAIN(TestReceiptPrintQueue)
#include "tst_receipt_print_queue.moc"
