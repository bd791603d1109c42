// The invoice details screen in a real window (Xvfb) over the development back end: what it
// shows in the four looks (screenshots), the bottom bar, the menu, the delete dialog, the share
// dialog and the error view with its retry.
#include "app_window.h"
#include "core/localization/app_localizations.h"
#include "core/share/share_folder.h"
#include "devserver_process.h"
#include "features/invoices/presentation/state/invoice_details.h"
#include "presentation/transient_messenger.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// A key without a translation comes back as itself, so a failed comparison prints the key's name
// instead of an empty string.
QString l10n(const QString &language, const char *key) {
    return AppLocalizations::lookup(language, QString::fromLatin1(key)).value_or(QString::fromLatin1(key));
}

// The total is worked out here, not by the caller: 3 at 12.5 gives 37.5, the figure the details
// test later expects as 37.50.
QJsonObject line(const QString &description, int quantity, double unitPrice) {
    return QJsonObject{{"description", description},
                       {"quantity", quantity},
                       {"unit_price", unitPrice},
                       {"total", quantity * unitPrice}};
}

// Items under different parents have unrelated local coordinates; mapping both into the scene
// makes their positions comparable.
QRectF sceneRect(QQuickItem *item) {
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

} // namespace

// One server process serves the whole class, while each test makes its own Running window against
// it. Invoices, recorded requests and injected faults therefore outlast a single test: cleanup()
// resets the faults and the look, but a test that counts requests has to clear the log itself, and
// one that deletes an invoice has to create its own.
class TestInvoiceDetailsWindow : public QObject {
    Q_OBJECT

    DevServerProcess m_server;

    // Filters the server's whole log, which includes whatever was recorded before the current
    // step. Call clearRequests() first when the count matters.
    QList<QJsonObject> requests(const QString &method) {
        QList<QJsonObject> out;
        for (const QJsonValue &v : m_server.requests())
            if (v.toObject().value("method").toString() == method)
                out.append(v.toObject());
        return out;
    }

    // Opens the details of `id` over the invoices tab and waits for the load to end.
    static InvoiceDetails *open(Running &r, const QString &id) {
        (void)QTest::qWaitFor([&] { return !r.app->router()->busy() && r.location() == "/clients"; }, 10000);
        // The list is put in place first and the details pushed over it, so that leaving the
        // details has a page to return to; the delete test relies on landing on /invoices.
        r.app->router()->go("/invoices");
        (void)QTest::qWaitFor([&] { return !r.app->router()->busy(); }, 5000);
        r.app->router()->push("/invoice-details/" + id);
        // Looked up afresh at each poll, since the state appears only once the page has been
        // built. Any phase but Loading ends the wait, Error included, so a failed load returns
        // promptly. A timeout is not reported here: the result may be null or still Loading, which
        // is why callers check it.
        InvoiceDetails *state = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                state = TestSupport::stateIn<InvoiceDetails>(r.window()->contentItem());
                return state && state->phase() != ScreenState::Loading;
            },
            15000);
        // Clicks are aimed at an item's centre, so the page has to stop moving before a caller
        // uses positions.
        r.waitForTransitions();
        return state;
    }
    // Gives null when nothing visible has that name; the tests use this to assert that something
    // is absent.
    static QQuickItem *visible(Running &r, const QString &name) {
        return findVisibleItem(r.window()->contentItem(), name);
    }
    // Popups (menus, dialogs) live in the window's overlay.
    static QQuickItem *overlayItem(Running &r, const QString &name) {
        // The overlay is not inside the content item but beside it, so the search starts one level
        // up. A content item without a parent is already the root and is searched itself.
        return findVisibleItem(r.window()->contentItem()->parentItem()
                                   ? r.window()->contentItem()->parentItem()
                                   : r.window()->contentItem(),
                               name);
    }

    // Set once in initTestCase() and shared by the tests that only read the invoice. Deleting it
    // or changing its status would break the tests that run afterwards.
    QString m_seedId;

private slots:
    void initTestCase() {
        TallyvaneApp::loadFonts();
        // Each window signs in afresh; a newer sign-in replaces the older session.
        QVERIFY2(m_server.start({"--single-session-policy", "replace"}), qPrintable(m_server.errorString()));
        // One invoice with everything on it, made through the API as the demo user.
        Running r(m_server.baseUrl(), "demo");
        ApiService *api = r.api.get();
        const QJsonObject created = TestSupport::finish(api->createInvoice(
            QJsonObject{{"invoice_number", "INV-2026-042"},
                        {"customer_name", QStringLiteral("شركة التقنية الحديثة")},
                        {"customer_phone", "+966501234567"},
                        {"customer_email", "billing@example.test"},
                        {"date", "2026-01-04T21:00:00.000Z"},
                        {"items", QJsonArray{line(QStringLiteral("خدمة استشارات مالية"), 3, 12.5),
                                             line("Audit", 1, 100)}},
                        {"tax_rate", 15.0},
                        {"discount", 25.0},
                        {"status", "sent"},
                        {"notes", QStringLiteral("شكراً لتعاملكم معنا")}}));
        m_seedId = created.value("id").toString();
        // A failure in initTestCase() makes Qt Test skip every test function, so a missing id is
        // reported once here rather than as a failed load in each test.
        QVERIFY(!m_seedId.isEmpty());
    }
    // Runs after every test and data row, failed ones too, so a fault left behind by an early exit
    // cannot reach the next test. Arabic in the light look is the baseline: the print, download
    // and share tests compare against Arabic texts without setting a language.
    void cleanup() {
        QVERIFY(m_server.clearFaults());
        TestSupport::setLook(QStringLiteral("ar"), false);
    }

    // Supplies the language and dark columns fetched below; the test body runs once for each row,
    // with a new window.
    void showsTheInvoice_data() { TestSupport::addLookRows(); }
    void showsTheInvoice() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        TestSupport::setLook(language, dark);
        Running r(m_server.baseUrl(), "demo");
        // The window has to be on screen before its contents are compared and grabbed for
        // screenshots.
        QVERIFY(QTest::qWaitForWindowExposed(r.window()));
        InvoiceDetails *state = open(r, m_seedId);
        QVERIFY(state);
        QCOMPARE(state->phase(), ScreenState::Ready);
        // The phase can turn Ready before the body is shown, hence the retry. The lookups below
        // dereference their results directly and depend on this wait.
        QTRY_VERIFY(visible(r, "detailsBody"));
        const QString currency = l10n(language, "currency");
        QCOMPARE(visible(r, "statusLabel")->property("text").toString(), l10n(language, "sent"));
        QCOMPARE(visible(r, "invoiceNumber")->property("text").toString(), QStringLiteral("INV-2026-042"));
        // Day, month, year. The invoice was stored as 21:00 UTC on 4 January, which is midnight on
        // 5 January at UTC+3; a screen that printed the UTC day would show 4/1/2026 and fail.
        QCOMPARE(visible(r, "invoiceDate")->property("text").toString(), QStringLiteral("5/1/2026"));
        // These are the figures of the first item, 3 × 12.5 = 37.5; the second one, 1 × 100, is
        // not compared.
        QCOMPARE(visible(r, "itemQuantity")->property("text").toString(), QStringLiteral("3 × 12.50"));
        // U+200E, the left-to-right mark, keeps the digits and a leading minus in order within
        // right-to-left text. The comparison is exact, so dropping the mark from the screen fails
        // the test although the amount looks the same.
        QCOMPARE(visible(r, "itemTotal")->property("text").toString(),
                 QStringLiteral("\u200E37.50 ") + currency);
        QQuickItem *discount = visible(r, "discountRow");
        QVERIFY(discount);
        // Searched from the discount row, so an amount elsewhere on the page cannot satisfy the
        // check. The discount was sent as a positive 25 and must be shown negative.
        QCOMPARE(findItem(discount, "amount")->property("text").toString(),
                 QStringLiteral("\u200E-25.00 ") + currency);
        QVERIFY(visible(r, "notesCard"));
        // The invoice was created with the status sent, which has to leave both actions open; the
        // paid case is covered by the next test.
        QVERIFY(visible(r, "markPaidButton")->isEnabled());
        QVERIFY(visible(r, "sendButton")->isEnabled());
        // The number starts its row: at the right in Arabic, at the left in English.
        const QRectF number = sceneRect(visible(r, "invoiceNumber"));
        const QRectF total = sceneRect(visible(r, "totalBox"));
        // Compares two booleans, so both directions are tested: in Arabic the number's centre must
        // lie further right than the total's, in English it must not.
        QCOMPARE(number.center().x() > total.center().x(), language == "ar");
        TALLYVANE_VERIFY_CONTROLS_NAMED(r.window()->contentItem());
        TestSupport::saveScreenshot(
            r.window(), QStringLiteral("invoice-details-%1-%2").arg(language, dark ? "dark" : "light"));
        // The lower cards, scrolled into view.
        QQuickItem *body = visible(r, "detailsBody");
        // The furthest scroll position is the content height less the visible height: 1000 of
        // content in a 600 view gives 400. Content shorter than the view would give a negative
        // offset, which qMax turns into 0.
        body->setProperty("contentY", qMax(0.0, body->property("contentHeight").toDouble() - body->height()));
        r.waitForTransitions();
        QVERIFY(visible(r, "totalsCard"));
        TestSupport::saveScreenshot(
            r.window(), QStringLiteral("invoice-details-end-%1-%2").arg(language, dark ? "dark" : "light"));
        body->setProperty("contentY", 0);
        // The menu, for a look at it too.
        r.clickCentre(visible(r, "menuButton"));
        QTRY_VERIFY(overlayItem(r, "menu_delete"));
        // The item is found while the menu is still opening; waiting for it to settle keeps a
        // half-open menu out of the screenshot.
        QVERIFY(TestSupport::waitUntilAtRest(overlayItem(r, "menu_delete")));
        TestSupport::saveScreenshot(
            r.window(), QStringLiteral("invoice-details-menu-%1-%2").arg(language, dark ? "dark" : "light"));
        QTest::keyClick(r.window(), Qt::Key_Escape);
    }

    void paidDisablesMarkAsPaidAndNoDiscountNoNotes() {
        Running r(m_server.baseUrl(), "demo");
        // Leaves out the discount and the notes, so the same invoice serves to check that their
        // cards are absent.
        const QJsonObject created =
            TestSupport::finish(r.api->createInvoice(QJsonObject{{"customer_name", "Acme"},
                                                                 {"date", "2026-01-05T09:00:00.000Z"},
                                                                 {"items", QJsonArray{line("Box", 2, 5)}},
                                                                 {"status", "paid"}}));
        InvoiceDetails *state = open(r, created.value("id").toString());
        QVERIFY(state && state->phase() == ScreenState::Ready);
        QTRY_VERIFY(visible(r, "detailsBody"));
        // The button has to stay on screen and merely be disabled, unlike the discount row and the
        // notes card, which must not be visible at all.
        QVERIFY(!visible(r, "markPaidButton")->isEnabled());
        QVERIFY(!visible(r, "discountRow"));
        QVERIFY(!visible(r, "notesCard"));
    }

    void deleteThenCancelSendsNothingAndDeleteLeaves() {
        Running r(m_server.baseUrl(), "demo");
        const QJsonObject created =
            TestSupport::finish(r.api->createInvoice(QJsonObject{{"customer_name", "Acme"},
                                                                 {"date", "2026-01-05T09:00:00.000Z"},
                                                                 {"items", QJsonArray{line("Box", 2, 5)}}}));
        // Works on an invoice of its own, because the second pass really deletes it.
        QVERIFY(open(r, created.value("id").toString()));
        QVERIFY(m_server.clearRequests());
        // Cancel goes first: confirming leaves the details screen, and there would be no menu left
        // for another pass.
        for (const bool confirm : {false, true}) {
            r.clickCentre(visible(r, "menuButton"));
            QTRY_VERIFY(overlayItem(r, "menu_delete"));
            QVERIFY(TestSupport::waitUntilAtRest(overlayItem(r, "menu_delete")));
            r.clickCentre(overlayItem(r, "menu_delete"));
            QTRY_VERIFY(overlayItem(r, "deleteConfirmButton"));
            QVERIFY(TestSupport::waitUntilAtRest(overlayItem(r, "deleteConfirmButton")));
            r.clickCentre(overlayItem(r, confirm ? "deleteConfirmButton" : "deleteCancelButton"));
            if (!confirm) {
                QTRY_VERIFY(!overlayItem(r, "deleteCancelButton"));
                QTest::qWait(200); // a deletion that must not come: nothing to wait on but time
                QVERIFY(requests("DELETE").isEmpty());
            }
        }
        QTRY_COMPARE_WITH_TIMEOUT(r.location(), QStringLiteral("/invoices"), 10000);
        // The log was cleared before both passes, so exactly one request means that cancelling
        // sent none and confirming did not send two.
        QCOMPARE(requests("DELETE").size(), 1);
    }

    void aFailedLoadShowsTheErrorAndRetries() {
        Running r(m_server.baseUrl(), "demo");
        // The fault covers only this invoice's path and is set before the page is opened, so its
        // very first load gets the 500.
        QVERIFY(m_server.setFault({{"path", "/v1/invoices/" + m_seedId}, {"status", 500}}));
        InvoiceDetails *state = open(r, m_seedId);
        QVERIFY(state);
        QCOMPARE(state->phase(), ScreenState::Error);
        QTRY_VERIFY(visible(r, "errorView"));
        QVERIFY(!visible(r, "detailsBody"));
        QVERIFY(!visible(r, "markPaidButton"));
        QVERIFY(!visible(r, "menuButton"));
        TestSupport::saveScreenshot(r.window(), QStringLiteral("invoice-details-error"));
        // Must come before the click on retry, which would otherwise meet the same 500 and stay in
        // Error.
        QVERIFY(m_server.clearFaults());
        r.clickCentre(visible(r, "retryButton"));
        // Watches the state object obtained before the retry: the reload happens in place, on the
        // same page.
        QTRY_COMPARE_WITH_TIMEOUT(state->phase(), ScreenState::Ready, 10000);
        QTRY_VERIFY(visible(r, "detailsBody"));
    }

    void printOpensTheSystemDialog() {
        Running r(m_server.baseUrl(), "demo");
        InvoiceDetails *state = open(r, m_seedId);
        QVERIFY(state && state->phase() == ScreenState::Ready);
        // Created before the click, so that the first message, sent as printing starts, is
        // recorded too.
        QSignalSpy shown(TransientMessenger::instance(), &TransientMessenger::showRequested);
        r.clickCentre(visible(r, "menuButton"));
        QTRY_VERIFY(overlayItem(r, "menu_print"));
        QVERIFY(TestSupport::waitUntilAtRest(overlayItem(r, "menu_print")));
        r.clickCentre(overlayItem(r, "menu_print"));
        // The print dialog is a QWidget window, not an item in the Quick scene, so it is found
        // through QApplication and not with overlayItem().
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QPrintDialog *>(QApplication::activeModalWidget()), 10000);
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        QCOMPARE(shown.first().at(0).toString(), l10n("ar", "printing"));
        QCOMPARE(dialog->printer()->docName(), QStringLiteral("Document"));
        QCOMPARE(dialog->printer()->pageLayout().pageSize().id(), QPageSize::A4);
        dialog->grab().save(qEnvironmentVariable("TALLYVANE_ARTIFACTS", QDir::tempPath()) +
                            QStringLiteral("/invoice-details-print-dialog.png"));
        // In Arabic every button shows all of its text, inside the dialog.
        QCOMPARE(dialog->layoutDirection(), Qt::RightToLeft);
        const QList<QAbstractButton *> buttons = dialog->findChildren<QAbstractButton *>();
        QVERIFY(!buttons.isEmpty());
        for (QAbstractButton *button : buttons) {
            // findChildren() also returns buttons that are currently hidden within the dialog;
            // their geometry says nothing about what the user sees.
            if (!button->isVisibleTo(dialog))
                continue;
            const QRect inDialog(button->mapTo(dialog, QPoint(0, 0)), button->size());
            // Two separate conditions: the button lies wholly within the dialog, and it is at
            // least as wide as its own size hint, below which its text may be cut.
            QVERIFY2(dialog->rect().contains(inDialog) && button->width() >= button->sizeHint().width(),
                     qPrintable(button->text() + QStringLiteral(" %1 %2 in %3")
                                                     .arg(inDialog.x())
                                                     .arg(inDialog.width())
                                                     .arg(dialog->width())));
            // No text pressed against either side of its frame (where it would be cut).
            const QImage image = button->grab().toImage();
            // Samples three pixel columns near each side: for an image 80 wide, columns 2 to 4 and
            // 75 to 77. The four rows at the top and bottom are skipped to stay clear of the
            // frame. A single pixel with a grey value of 110 or less counts as text, which
            // presumes dark text on a light button.
            for (int x : {2, 3, 4, image.width() - 5, image.width() - 4, image.width() - 3})
                for (int y = 4; y < image.height() - 4; ++y)
                    QVERIFY2(qGray(image.pixel(x, y)) > 110, qPrintable(button->text()));
        }
        // Cancelling says nothing (checked below, once the next print has ended).
        dialog->reject();
        // While a modal widget is up it blocks input to the main window, so the next menu click
        // has to wait until it is gone.
        QTRY_VERIFY(!QApplication::activeModalWidget());

        // Printing to a file (the dialog's own choice of printer here) renders the document.
        r.clickCentre(visible(r, "menuButton"));
        QTRY_VERIFY(overlayItem(r, "menu_print"));
        QVERIFY(TestSupport::waitUntilAtRest(overlayItem(r, "menu_print")));
        r.clickCentre(overlayItem(r, "menu_print"));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QPrintDialog *>(QApplication::activeModalWidget()), 10000);
        // Fetched again because this is the dialog of the second print; the earlier pointer
        // belongs to the one just rejected.
        dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        dialog->accept(); // the dialog settles the printer's settings from its fields
        const QString file = dialog->printer()->outputFileName();
        QVERIFY2(dialog->printer()->outputFormat() == QPrinter::PdfFormat && !file.isEmpty(),
                 qPrintable(file));
        // Clears away a file from an earlier run, so that the checks below can only pass on fresh
        // output. This relies on the rendering taking place after accept() has returned.
        QFile::remove(file);
        QTRY_COMPARE_WITH_TIMEOUT(shown.last().at(0).toString(), l10n("ar", "print_ready"), 10000);
        QStringList texts;
        for (const QList<QVariant> &message : shown)
            texts << message.at(0).toString();
        // The whole sequence is compared: the first message belongs to the cancelled print, the
        // other two to the accepted one. Any message on cancelling would add a fourth entry.
        QCOMPARE(texts,
                 QStringList({l10n("ar", "printing"), l10n("ar", "printing"), l10n("ar", "print_ready")}));
        QProcess text;
        // The dash sends the extracted text to standard output. On a machine without the tool,
        // waitForFinished() returns false and the test fails.
        text.start("pdftotext", {file, "-"});
        QVERIFY(text.waitForFinished(10000));
        QVERIFY(QString::fromUtf8(text.readAllStandardOutput()).contains("INVOICE"));
        QProcess info;
        info.start("pdfinfo", {file});
        QVERIFY(info.waitForFinished(10000));
        const QString pdfInfo = QString::fromUtf8(info.readAllStandardOutput());
        // The newline in the pattern matters: without it, a document of 10 or 12 pages would match
        // as well.
        QVERIFY2(pdfInfo.contains(QRegularExpression("Pages:\\s+1\\n")), qPrintable(pdfInfo));
        QFile::remove(file);
    }

    void downloadSavesIntoTheDownloadsFolder() {
        Running r(m_server.baseUrl(), "demo");
        InvoiceDetails *state = open(r, m_seedId);
        QVERIFY(state && state->phase() == ScreenState::Ready);
        QTemporaryDir downloads;
        // Keeps the test's files out of the user's real download folder; the temporary directory
        // removes itself at the end of the test.
        state->setDownloadFolderForTesting(downloads.path());
        QSignalSpy shown(TransientMessenger::instance(), &TransientMessenger::showRequested);
        // Downloads the same invoice twice, to see what happens when the file already exists.
        for (int i = 0; i < 2; ++i) {
            r.clickCentre(visible(r, "menuButton"));
            QTRY_VERIFY(overlayItem(r, "menu_download"));
            QVERIFY(TestSupport::waitUntilAtRest(overlayItem(r, "menu_download")));
            r.clickCentre(overlayItem(r, "menu_download"));
            QTRY_COMPARE_WITH_TIMEOUT(shown.last().at(0).toString(), QStringLiteral("downloaded"), 10000);
        }
        QCOMPARE(shown.first().at(0).toString(), l10n("ar", "downloading"));
        // The exact listing shows that the second download replaced the first, with no numbered
        // copy or partial file beside it.
        QCOMPARE(QDir(downloads.path()).entryList(QDir::Files), QStringList{"invoice_INV-2026-042.pdf"});

        // A folder that cannot be made: the reason in the interface's language, the file kept.
        QFile blocker(downloads.filePath("blocker"));
        // An ordinary file now stands where a directory is needed, so blocker/Downloads cannot be
        // created whatever the user's permissions are.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        state->setDownloadFolderForTesting(downloads.filePath("blocker/Downloads"));
        state->download();
        // The message is a template whose {error} part is filled with a reason that is itself
        // translated, so both texts have to be in Arabic.
        const QString failed =
            l10n("ar", "download_failed").replace("{error}", l10n("ar", "file_error_no_folder"));
        QTRY_COMPARE_WITH_TIMEOUT(shown.last().at(0).toString(), failed, 10000);
        // QDir lists by name, hence blocker first. The earlier PDF must survive the failed
        // attempt.
        QCOMPARE(QDir(downloads.path()).entryList(QDir::Files),
                 QStringList({"blocker", "invoice_INV-2026-042.pdf"}));
    }

    void shareOffersTheFileAndCompletesOnClose() {
        Running r(m_server.baseUrl(), "demo");
        InvoiceDetails *state = open(r, m_seedId);
        QVERIFY(state && state->phase() == ScreenState::Ready);
        QSignalSpy shown(TransientMessenger::instance(), &TransientMessenger::showRequested);
        r.clickCentre(visible(r, "menuButton"));
        QTRY_VERIFY(overlayItem(r, "menu_share"));
        QVERIFY(TestSupport::waitUntilAtRest(overlayItem(r, "menu_share")));
        r.clickCentre(overlayItem(r, "menu_share"));
        QTRY_VERIFY_WITH_TIMEOUT(overlayItem(r, "shareCopyPath"), 10000);
        QCOMPARE(shown.first().at(0).toString(), l10n("ar", "sharing"));
        // The file has to exist by the time the dialog offers its path, not only once the user
        // picks an action.
        QVERIFY(QFile::exists(state->lastWrittenFile()));
        QCOMPARE(QFileInfo(state->lastWrittenFile()).fileName(), QStringLiteral("invoice_INV-2026-042.pdf"));
        // In the run's private folder, readable by the user only.
        QCOMPARE(QFileInfo(state->lastWrittenFile()).absolutePath(), ShareFolder::path());
        // Qt reports the owner's rights and the current user's rights as separate flags, so mode
        // 0600 appears as these four. Any group or other bit makes the comparison fail.
        QCOMPARE(QFile::permissions(state->lastWrittenFile()),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                     QFileDevice::WriteUser);
        QVERIFY(TestSupport::waitUntilAtRest(overlayItem(r, "shareCopyPath")));
        TestSupport::saveScreenshot(r.window(), QStringLiteral("invoice-details-share"));
        r.clickCentre(overlayItem(r, "shareCopyPath"));
        // The clipboard receives the full path as text, not the document itself.
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), state->lastWrittenFile());
        // No close button is clicked here: copying the path is enough to complete the share and
        // bring the final message.
        QTRY_COMPARE(shown.last().at(0).toString(), l10n("ar", "share_ready"));
    }
};

TALLYVANE_TEST_MAIN(TestInvoiceDetailsWindow)
#include "tst_invoice_details_window.moc"
