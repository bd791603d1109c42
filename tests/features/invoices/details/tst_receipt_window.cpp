// The receipt from the invoice details screen in a real window (Xvfb) over the development back
// end: "Print receipt" opens the print dialog on the receipt's paper and prints the receipt, the
// saved receipt follows the paper width chosen on the settings tab, and that setting's row and
// sheet store "80" or "58".
#include "app_window.h"
#include "core/localization/app_localizations.h"
#include "devserver_process.h"
#include "features/invoices/presentation/state/invoice_details.h"
#include "pdf_tools.h"
#include "presentation/transient_messenger.h"

#include <QApplication>
#include <QJsonArray>
#include <QPrintDialog>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// A key with no translation comes back as the key itself, so a missing text shows up by name in a
// failed comparison.
QString l10n(const QString &language, const char *key) {
    return AppLocalizations::lookup(language, QString::fromLatin1(key)).value_or(QString::fromLatin1(key));
}

// 80 mm is 226.77 points and 58 mm is 164.41; less than one point of difference allows for
// rounding but never for the other paper.
bool widthIs(const QString &pdf, qreal mm) {
    return qAbs(PdfTools::pageSize(pdf).width() - mm * 72 / 25.4) < 1;
}

} // namespace

// One server runs for the whole class and holds the invoice made in initTestCase. Each test then
// starts the app anew on it, opens that invoice with open() and works the screen by clicks,
// judging the result by the message shown and the PDF written.
class TestReceiptWindow : public QObject {
    Q_OBJECT
    DevServerProcess m_server;
    QString m_id;

    // Waits for the app to settle on /clients, pushes the details screen and polls until its state
    // has left Loading. The waits' results are dropped: the pointer may be null, or the phase
    // something other than Ready, so callers check both before going on.
    static InvoiceDetails *open(Running &r, const QString &id) {
        (void)QTest::qWaitFor([&] { return !r.app->router()->busy() && r.location() == "/clients"; }, 10000);
        r.app->router()->push("/invoice-details/" + id);
        InvoiceDetails *state = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                // Looked up again on each poll, since the screen and its state exist only some
                // time after the push.
                state = TestSupport::stateIn<InvoiceDetails>(r.window()->contentItem());
                return state && state->phase() != ScreenState::Loading;
            },
            15000);
        r.waitForTransitions();
        return state;
    }
    // Popups (menus, sheets) live in the window's overlay.
    static QQuickItem *overlayItem(Running &r, const QString &name) {
        // The overlay is not below the content item, so the search starts one level up, or at the
        // content item itself when it has no parent.
        QQuickItem *root = r.window()->contentItem()->parentItem() ? r.window()->contentItem()->parentItem()
                                                                   : r.window()->contentItem();
        return findVisibleItem(root, name);
    }
    // A check that fails in here returns from this helper only; the calling test goes on to its
    // own next check.
    static void pickFromMenu(Running &r, const QString &name) {
        r.clickCentre(findVisibleItem(r.window()->contentItem(), "menuButton"));
        QTRY_VERIFY(overlayItem(r, name));
        // A click aims at the item's centre, so an item still sliding in could be missed.
        QVERIFY(TestSupport::waitUntilAtRest(overlayItem(r, name)));
        r.clickCentre(overlayItem(r, name));
    }

private slots:
    void initTestCase() {
        TallyvaneApp::loadFonts();
        QVERIFY2(m_server.start({"--single-session-policy", "replace"}), qPrintable(m_server.errorString()));
        // This app instance ends with the function, while the invoice stays on the server for the
        // tests.
        Running r(m_server.baseUrl(), "demo");
        // No total is sent: 2 × 100.00 is 200.00, 15 % tax adds 30.00, and the printed receipt is
        // expected to show 230.00.
        const QJsonObject created = TestSupport::finish(r.api->createInvoice(QJsonObject{
            {"invoice_number", "INV-2026-090"},
            {"customer_name", QStringLiteral("شركة التقنية الحديثة")},
            {"date", "2026-01-04T21:00:00.000Z"},
            {"items",
             QJsonArray{QJsonObject{
                 {"description", "Audit"}, {"quantity", 2}, {"unit_price", 100.0}, {"total", 200.0}}}},
            {"tax_rate", 15.0},
            {"status", "sent"}}));
        m_id = created.value("id").toString();
        QVERIFY(!m_id.isEmpty());
    }
    // Runs after each test and each data row, also after a failed one. The last print row leaves
    // the app in English, and theSavedReceiptFollowsThePaperSetting compares with Arabic texts.
    void cleanup() { TestSupport::setLook(QStringLiteral("ar"), false); }

    void printReceiptUsesTheReceiptPaper_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("ar") << "ar";
        QTest::newRow("en") << "en";
    }
    void printReceiptUsesTheReceiptPaper() {
        QFETCH(QString, language);
        // The language is set before the app starts, so the window comes up in it.
        TestSupport::setLook(language, false);
        Running r(m_server.baseUrl(), "demo");
        QVERIFY(QTest::qWaitForWindowExposed(r.window()));
        InvoiceDetails *state = open(r, m_id);
        QVERIFY(state && state->phase() == ScreenState::Ready);
        r.clickCentre(findVisibleItem(r.window()->contentItem(), "menuButton"));
        QTRY_VERIFY(overlayItem(r, "menu_print_receipt"));
        QCOMPARE(overlayItem(r, "menu_print_receipt")->property("text").toString(),
                 l10n(language, "print_receipt"));
        QCOMPARE(overlayItem(r, "menu_save_receipt")->property("text").toString(),
                 l10n(language, "save_receipt_pdf"));
        TALLYVANE_VERIFY_CONTROLS_NAMED(r.window()->contentItem());
        QVERIFY(TestSupport::waitUntilAtRest(overlayItem(r, "menu_print_receipt")));
        TestSupport::saveScreenshot(r.window(), QStringLiteral("receipt-menu-") + language);
        // The spy is in place before the click, so a message shown at once is not missed.
        QSignalSpy shown(TransientMessenger::instance(), &TransientMessenger::showRequested);
        r.clickCentre(overlayItem(r, "menu_print_receipt"));
        // The cast gives null until the active modal widget is a print dialog, so this waits for
        // that kind of window and no other.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QPrintDialog *>(QApplication::activeModalWidget()), 10000);
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        QCOMPARE(dialog->printer()->docName(), l10n(language, "print_receipt") + " INV-2026-090");
        // The paper must be set already when the dialog opens, before anything is accepted.
        QCOMPARE(dialog->printer()->pageLayout().pageSize().size(QPageSize::Millimeter).width(), 80.0);
        // Printed to a file (the dialog's own printer here): the receipt on its paper.
        dialog->accept();
        // The name is copied before the wait below, and the dialog is not touched after that wait.
        const QString file = dialog->printer()->outputFileName();
        QVERIFY2(dialog->printer()->outputFormat() == QPrinter::PdfFormat && !file.isEmpty(),
                 qPrintable(file));
        // The message marks the end of printing; only then is the file read.
        QTRY_COMPARE_WITH_TIMEOUT(shown.last().at(0).toString(), l10n(language, "print_ready"), 10000);
        QVERIFY2(widthIs(file, 80), qPrintable(PdfTools::run("pdfinfo", {file})));
        const QString text = PdfTools::text(file);
        QVERIFY2(text.contains("INV-2026-090") && text.contains("230.00"), qPrintable(text));
        QFile::remove(file);
    }

    // The setting and the saving happen in one running app, so the receipt must pick up the new
    // width without a restart.
    void theSavedReceiptFollowsThePaperSetting() {
        Running r(m_server.baseUrl(), "demo");
        QVERIFY(QTest::qWaitForWindowExposed(r.window()));
        QTRY_COMPARE(r.location(), QStringLiteral("/clients"));
        r.app->router()->go(QStringLiteral("/user-settings"));
        QTRY_VERIFY(r.find("receiptPaperRow"));
        // The row can be there before it takes clicks, so being enabled is waited for separately.
        QTRY_VERIFY(r.find("receiptPaperRow")->isEnabled());
        r.waitForTransitions();
        QCOMPARE(r.find("receiptPaperRow")->property("subtitle").toString(), l10n("ar", "receipt_paper_80"));
        r.clickCentre(r.find("receiptPaperRow"));
        QTRY_VERIFY(overlayItem(r, "receiptPaper_58"));
        QVERIFY(TestSupport::waitUntilAtRest(overlayItem(r, "receiptPaper_58")));
        QCOMPARE(overlayItem(r, "receiptPaper_58")->property("text").toString(),
                 l10n("ar", "receipt_paper_58"));
        TALLYVANE_VERIFY_CONTROLS_NAMED(r.window()->contentItem());
        TestSupport::saveScreenshot(r.window(), QStringLiteral("receipt-paper-sheet"));
        r.clickCentre(overlayItem(r, "receiptPaper_58"));
        // The stored value is the bare "58", while the row shows its translated text; both follow
        // the click with a delay and are waited for.
        QTRY_COMPARE(r.preferences->values.value("receipt_paper_width"), QStringLiteral("58"));
        QTRY_COMPARE(r.find("receiptPaperRow")->property("subtitle").toString(),
                     l10n("ar", "receipt_paper_58"));

        // open() first waits for /clients, so the app has to leave the settings before it is
        // called.
        r.app->router()->go(QStringLiteral("/clients"));
        InvoiceDetails *state = open(r, m_id);
        QVERIFY(state && state->phase() == ScreenState::Ready);
        QTemporaryDir downloads;
        // Set before the menu is used, so the file lands in the temporary folder and its full path
        // is known for the message.
        state->setDownloadFolderForTesting(downloads.path());
        QSignalSpy shown(TransientMessenger::instance(), &TransientMessenger::showRequested);
        pickFromMenu(r, "menu_save_receipt");
        const QString path = downloads.filePath("receipt_INV-2026-090.pdf");
        // The translated message has a {path} placeholder, filled here with the expected path; a
        // match shows both where the receipt was saved and that saving is over.
        QTRY_COMPARE_WITH_TIMEOUT(shown.last().at(0).toString(),
                                  l10n("ar", "receipt_saved").replace("{path}", path), 10000);
        QVERIFY2(widthIs(path, 58), qPrintable(PdfTools::run("pdfinfo", {path})));
        QVERIFY(PdfTools::text(path).contains(l10n("ar", "doc_invoice_number")));
    }
};

TALLYVANE_TEST_MAIN(TestReceiptWindow)
#include "tst_receipt_window.moc"
