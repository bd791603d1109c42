// An invoice's later actions in a real window (Xvfb) over the development back end, in the four
// looks (screenshots): what was paid and what is left on the details, the payment opened from
// there filled for the invoice, and a draft opened in its editor filled.
#include "app_window.h"
#include "core/localization/app_localizations.h"
#include "devserver_process.h"
#include "features/invoices/presentation/state/invoice_details.h"
#include "features/invoices/presentation/state/invoice_editor.h"
#include "features/payments/presentation/state/payment_editor.h"
#include "presentation/transient_messenger.h"

#include <QJsonArray>
#include <QSignalSpy>

namespace {

// Takes the language as an argument, so it does not depend on the current one. A key without a
// translation comes back as the key itself.
QString l10n(const QString &language, const char *key) {
    return AppLocalizations::lookup(language, QString::fromLatin1(key)).value_or(QString::fromLatin1(key));
}

} // namespace

// The records made once in initTestCase serve several tests and all four looks, so no test may
// change them for good. Each test opens its own window against the one server.
class TestInvoiceLifeWindow : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    // An invoice of 115 with 40 paid. The tests count on 75 being left, so it must not be paid any
    // further.
    QString m_sentId;
    QString m_draftId;
    QString m_paymentId;

    // Searches the window anew at each call and gives null when nothing matches. Do not keep the
    // result across a change of page, since the item may go with its page.
    static QQuickItem *visible(Running &r, const QString &name) {
        return findVisibleItem(r.window()->contentItem(), name);
    }
    // A property of a visible item; nothing while there is none (a page coming or going).
    static QString shown(Running &r, const QString &name, const char *property = "text") {
        // The empty string for a missing item lets a QTRY check go on polling while the page is
        // still being built.
        QQuickItem *item = visible(r, name);
        return item ? item->property(property).toString() : QString();
    }

    // Waits for a state of type T on the screen to end its load.
    template <typename T>
    static T *loadedState(Running &r) {
        // The result may be null, or a state still loading if the time runs out, so callers check
        // it.
        T *state = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                // Looked up again at each poll, because the state appears only once its page has
                // been created.
                state = TestSupport::stateIn<T>(r.window()->contentItem());
                return state && state->phase() != ScreenState::Loading;
            },
            15000);
        // The data can be ready while the page is still sliding in, and a click or screenshot
        // needs it in place.
        r.waitForTransitions();
        return state;
    }

    static InvoiceDetails *open(Running &r, const QString &id) {
        (void)QTest::qWaitFor([&] { return !r.app->router()->busy() && r.location() == "/clients"; }, 10000);
        // First the list, then the details on top of it. Each step waits for the router to be
        // idle, so that no navigation starts in the middle of another.
        r.app->router()->go("/invoices");
        (void)QTest::qWaitFor([&] { return !r.app->router()->busy(); }, 5000);
        r.app->router()->push("/invoice-details/" + id);
        return loadedState<InvoiceDetails>(r);
    }

private slots:
    void initTestCase() {
        TallyvaneApp::loadFonts();
        QVERIFY2(m_server.start({"--single-session-policy", "replace"}), qPrintable(m_server.errorString()));
        // This window is closed when the method ends. The records stay on the server for the tests
        // that follow.
        Running r(m_server.baseUrl(), "demo");
        ApiService *api = r.api.get();
        const QJsonArray items{QJsonObject{{"description", QStringLiteral("خدمة استشارات مالية")},
                                           {"quantity", 2},
                                           {"unit_price", 50.0},
                                           {"total", 100.0}}};
        // The amounts agree with each other: 2 at 50.00 make 100, 15 percent tax adds 15, and the
        // total is 115. Both invoices are copies that differ in their status.
        const QJsonObject invoice{{"customer_name", QStringLiteral("شركة التقنية الحديثة")},
                                  {"date", "2026-01-04T21:00:00.000Z"},
                                  {"items", items},
                                  {"subtotal", 100.0},
                                  {"tax_rate", 15.0},
                                  {"tax_amount", 15.0},
                                  {"total", 115.0}};
        QJsonObject sent = invoice;
        sent["status"] = "sent";
        m_sentId = TestSupport::finish(api->createInvoice(sent)).value("id").toString();
        QJsonObject draft = invoice;
        draft["status"] = "draft";
        m_draftId = TestSupport::finish(api->createInvoice(draft)).value("id").toString();
        // Received, completed and naming the invoice: all three are needed for the 40 to count as
        // paid towards it.
        QCborMap paid{{QStringLiteral("type"), QStringLiteral("received")},
                      {QStringLiteral("amount"), 40.0},
                      {QStringLiteral("date"), QStringLiteral("2026-01-10T09:00:00.000Z")},
                      {QStringLiteral("payment_method"), QStringLiteral("cash")},
                      {QStringLiteral("status"), QStringLiteral("completed")},
                      {QStringLiteral("invoice_id"), m_sentId}};
        m_paymentId = TestSupport::finish(api->createPayment(paid)).value("id").toString();
        QVERIFY(!m_sentId.isEmpty() && !m_draftId.isEmpty() && !m_paymentId.isEmpty());
    }
    // Back to Arabic and the light theme after each row. The tests without look rows depend on it,
    // since they compare with Arabic texts.
    void cleanup() { TestSupport::setLook(QStringLiteral("ar"), false); }

    void paidSoFarAndThePaymentFromThere_data() { TestSupport::addLookRows(); }
    void paidSoFarAndThePaymentFromThere() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        // Set before the window is created, so that the application comes up in this look.
        TestSupport::setLook(language, dark);
        Running r(m_server.baseUrl(), "demo");
        QVERIFY(QTest::qWaitForWindowExposed(r.window()));
        InvoiceDetails *state = open(r, m_sentId);
        QVERIFY(state);
        QCOMPARE(state->phase(), ScreenState::Ready);
        const QString currency = l10n(language, "currency");
        QTRY_VERIFY(visible(r, "paidSoFarRow"));
        QQuickItem *paid = visible(r, "paidSoFarRow");
        QCOMPARE(paid->property("label").toString(), l10n(language, "paid_so_far"));
        // The amount starts with a left-to-right mark, U+200E, which keeps the digits in order
        // inside Arabic text. It is part of the value and has to be in the expected string.
        QCOMPARE(paid->property("value").toString(), QStringLiteral("\u200E40.00 ") + currency);
        // 115 in total less the 40 paid.
        QCOMPARE(visible(r, "outstandingRow")->property("value").toString(),
                 QStringLiteral("\u200E75.00 ") + currency);
        // A sent invoice takes a payment but is not edited.
        QVERIFY(visible(r, "addPaymentButton"));
        QCOMPARE(visible(r, "addPaymentButton")->property("text").toString(), l10n(language, "add_payment"));
        QVERIFY(!visible(r, "editInvoiceButton"));
        // The totals in view.
        QQuickItem *body = visible(r, "detailsBody");
        QVERIFY(body);
        // Scrolls to the very end: content 1000 high in a view of 600 starts at 400.
        body->setProperty("contentY", body->property("contentHeight").toReal() - body->height());
        r.waitForTransitions();
        TestSupport::saveScreenshot(
            r.window(), QStringLiteral("invoice-life-details-%1-%2").arg(language, dark ? "dark" : "light"));

        r.clickCentre(visible(r, "addPaymentButton"));
        // The invoice's id is part of the address, and this is how the payment form knows which
        // invoice it is for.
        QTRY_COMPARE(r.location(), "/invoice-payment/" + m_sentId);
        PaymentEditor *payment = loadedState<PaymentEditor>(r);
        QVERIFY(payment);
        QTRY_VERIFY(visible(r, "amountField"));
        // The field holds the plain number for editing, without the mark or the currency that the
        // details show.
        QCOMPARE(visible(r, "amountField")->property("text").toString(), QStringLiteral("75.00"));
        QCOMPARE(visible(r, "referenceField")->property("text").toString(), state->invoiceNumber());
        TestSupport::saveScreenshot(
            r.window(), QStringLiteral("invoice-life-payment-%1-%2").arg(language, dark ? "dark" : "light"));
    }

    // Paid in full from its details: back on them, the invoice shows paid with nothing left.
    void payingInFullFromTheDetails() {
        Running r(m_server.baseUrl(), "demo");
        QVERIFY(QTest::qWaitForWindowExposed(r.window()));
        // An invoice of its own, because paying it changes it for good and the shared one has to
        // keep its 75 open.
        const QJsonArray items{
            QJsonObject{{"description", "Audit"}, {"quantity", 1}, {"unit_price", 80.0}, {"total", 80.0}}};
        const QString id = TestSupport::finish(r.api->createInvoice({{"customer_name", "Acme Trading"},
                                                                     {"date", "2026-01-04T21:00:00.000Z"},
                                                                     {"items", items},
                                                                     {"subtotal", 80.0},
                                                                     {"tax_rate", 0.0},
                                                                     {"tax_amount", 0.0},
                                                                     {"total", 80.0},
                                                                     {"status", "sent"}}))
                               .value("id")
                               .toString();
        QVERIFY(open(r, id));
        QTRY_VERIFY(visible(r, "addPaymentButton"));
        r.clickCentre(visible(r, "addPaymentButton"));
        QTRY_COMPARE(r.location(), "/invoice-payment/" + id);
        QVERIFY(loadedState<PaymentEditor>(r));
        // The amount is filled by the load. Waiting for it makes sure that the save below pays the
        // full 80.
        QTRY_COMPARE(shown(r, "amountField"), QStringLiteral("80.00"));
        // A click goes to the button's centre at that moment, so the button has to have stopped
        // moving first.
        QVERIFY(TestSupport::waitUntilAtRest(visible(r, "saveButton")));
        r.clickCentre(visible(r, "saveButton"));
        QTRY_COMPARE_WITH_TIMEOUT(r.location(), "/invoice-details/" + id, 15000);
        // The details were opened before the payment, so the page has to load again to show the
        // new status. Hence the longer wait.
        QTRY_COMPARE_WITH_TIMEOUT(shown(r, "statusLabel"), l10n("ar", "paid"), 15000);
        QTRY_COMPARE(shown(r, "outstandingRow", "value"),
                     QStringLiteral("\u200E0.00 ") + l10n("ar", "currency"));
        // Follows from the new status: a paid invoice takes no payment.
        QVERIFY(!visible(r, "addPaymentButton"));
    }

    void thePaymentLinksBackToItsInvoice() {
        Running r(m_server.baseUrl(), "demo");
        QVERIFY(QTest::qWaitForWindowExposed(r.window()));
        (void)QTest::qWaitFor([&] { return !r.app->router()->busy() && r.location() == "/clients"; }, 10000);
        // Opened straight from the start page, so the link has to work without the invoice having
        // been visited before.
        r.app->router()->push("/payment-details/" + m_paymentId);
        QTRY_VERIFY_WITH_TIMEOUT(visible(r, "viewInvoiceButton"), 15000);
        r.waitForTransitions();
        QCOMPARE(visible(r, "viewInvoiceButton")->property("text").toString(), l10n("ar", "view_invoice"));
        TestSupport::saveScreenshot(r.window(), QStringLiteral("invoice-life-payment-details"));
        r.clickCentre(visible(r, "viewInvoiceButton"));
        // The link leads to the invoice that the payment was created with.
        QTRY_COMPARE(r.location(), "/invoice-details/" + m_sentId);
    }

    void aDraftOpensInItsEditor_data() { TestSupport::addLookRows(); }
    void aDraftOpensInItsEditor() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        TestSupport::setLook(language, dark);
        Running r(m_server.baseUrl(), "demo");
        QVERIFY(QTest::qWaitForWindowExposed(r.window()));
        QVERIFY(open(r, m_draftId));
        QTRY_VERIFY(visible(r, "editInvoiceButton"));
        r.clickCentre(visible(r, "editInvoiceButton"));
        QTRY_COMPARE(r.location(), "/edit-invoice/" + m_draftId);
        InvoiceEditor *editor = loadedState<InvoiceEditor>(r);
        QVERIFY(editor);
        // Loaded from the stored draft, like the tax rate and total below.
        QCOMPARE(editor->customerName(), QStringLiteral("شركة التقنية الحديثة"));
        QTRY_VERIFY(visible(r, "taxRateField"));
        // The rate is shown with one decimal, so the stored 15 reads "15.0".
        QCOMPARE(visible(r, "taxRateField")->property("text").toString(), QStringLiteral("15.0"));
        // Worked out again from the loaded line and rate: 100 plus 15.
        QCOMPARE(editor->total(), 115.0);
        TestSupport::saveScreenshot(
            r.window(), QStringLiteral("invoice-life-edit-%1-%2").arg(language, dark ? "dark" : "light"));

        // Saved as it is: one update, and back on the details.
        QSignalSpy messages(TransientMessenger::instance(), &TransientMessenger::showRequested);
        // Clears away the requests made while opening, so that those of the save are counted
        // alone.
        m_server.clearRequests();
        QVERIFY(TestSupport::waitUntilAtRest(visible(r, "saveDraftButton")));
        r.clickCentre(visible(r, "saveDraftButton"));
        QTRY_COMPARE_WITH_TIMEOUT(r.location(), "/invoice-details/" + m_draftId, 15000);
        // The page can change before the message is shown, so the message is waited for
        // separately.
        QTRY_VERIFY(!messages.isEmpty());
        QCOMPARE(messages.last().first().toString(), l10n(language, "invoice_updated"));
        // Counts each PUT whatever its path, so an update sent to some other record would fail the
        // test too.
        int puts = 0;
        for (const QJsonValue &request : m_server.requests())
            puts += request.toObject().value("method").toString() == "PUT";
        QCOMPARE(puts, 1);
        // Still a draft after the save, which also leaves it editable for the next look.
        QTRY_COMPARE(shown(r, "statusLabel"), l10n(language, "draft"));
    }
};

TALLYVANE_TEST_MAIN(TestInvoiceLifeWindow)
#include "tst_invoice_life_window.moc"
