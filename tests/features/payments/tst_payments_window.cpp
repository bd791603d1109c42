// The payments tab, the payment details and the payment editor in a real window (Xvfb) against
// the development back end: cards with their direction colours, the details of a payment, the
// not-found view, the editor's fields by type and method, accessible names, and pictures in
// Arabic and English, light and dark.
#include "app_window.h"
#include "core/localization/app_localizations.h"
#include "core/theme/app_theme.h"
#include "devserver_process.h"
#include "features/payments/data/payments_providers.h"
#include "features/payments/presentation/state/payment_details.h"
#include "features/payments/presentation/state/payment_editor.h"
#include "features/payments/presentation/state/payments_list.h"

#include <QAccessible>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

namespace {

using TestSupport::findAll;
using TestSupport::stateIn;

// The ending of a picture's name, such as "ar-dark", so that the rows of screens() do not
// overwrite each other's pictures.
QString look(const QString &language, bool dark) {
    return language + (dark ? "-dark" : "-light");
}

} // namespace

// Each test opens its own window and signs in again, while the one server and the payments in it
// are shared by all the tests. Most steps follow one pattern: wait for the state object to reach
// its phase, let the transitions end, then click, compare or take the picture. A click sent while
// items still move could miss its target.
class TestPaymentsWindow : public QObject {
    Q_OBJECT

    DevServerProcess m_server;

    // Can be null while the payments screen has not made its list, which is why openPayments() and
    // the polling conditions check it before use.
    static PaymentsList *list(Running &r) { return r.registry->read(paymentsListProvider)->list(); }

    // The app goes to /clients by itself after starting, and going elsewhere before that has
    // settled could be undone by it. The result of this first wait is ignored, since the second
    // one decides. True means only that loading is over, perhaps with an error, so the tests that
    // need the payments compare the phase themselves.
    bool openPayments(Running &r) {
        (void)QTest::qWaitFor([&] { return !r.app->router()->busy() && r.location() == "/clients"; }, 10000);
        r.app->router()->go("/payments");
        return QTest::qWaitFor([&] { return list(r) && list(r)->phase() != ScreenState::Loading; }, 15000);
    }
    // A failed check returns from this helper only: the test is marked as failed, but its
    // remaining steps still run.
    void verifyAccessibleNames(Running &r) {
        const QStringList unnamed = TestSupport::unnamedControls(r.window()->contentItem());
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
    }

private slots:
    void initTestCase() {
        TallyvaneApp::loadFonts();
        // Each test signs in as demo again on this same server, so a new session has to be able to
        // take the place of the one before.
        QVERIFY2(m_server.start({"--single-session-policy", "replace"}), qPrintable(m_server.errorString()));
    }
    // The colours and the look belong to the whole process, not to one window. They are put back
    // here so that a test that changed them, or failed halfway, does not affect the next.
    void cleanup() {
        QVERIFY(m_server.clearFaults());
        AppTheme::instance()->setAppColorsEnabled(true);
        TestSupport::setLook(QStringLiteral("ar"), false);
    }

    // The rows have to supply the language and dark columns that screens() fetches.
    void screens_data() { TestSupport::addLookRows(); }
    void screens() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        // Set before the window is made, so that it is built in this look from the start.
        TestSupport::setLook(language, dark);
        Running r(m_server.baseUrl(), QStringLiteral("demo"));
        QVERIFY(QTest::qWaitForWindowExposed(r.window()));
        QVERIFY(openPayments(r));
        QCOMPARE(list(r)->phase(), ScreenState::Ready);
        r.waitForTransitions();
        QTRY_VERIFY(findVisibleItem(r.window()->contentItem(), "paymentCard")); // the cards are made
        QList<QQuickItem *> cards;
        findAll(r.window()->contentItem(), "paymentCard", cards);
        QVERIFY(!cards.isEmpty());
        // The number starts the row: at the right in Arabic, at the left in English.
        QQuickItem *first = cards.first();
        // Both labels are mapped to scene coordinates, as they may have different parents. A 10 by
        // 10 square at each label's own origin stands for it, so the width of the text has no
        // part: origins at 40 and 300 give centres at 45 and 305.
        const QRectF number = findItem(first, "paymentNumberLabel")->mapRectToScene(QRectF(0, 0, 10, 10));
        const QRectF amount = findItem(first, "amountLabel")->mapRectToScene(QRectF(0, 0, 10, 10));
        // Compares two truth values, so the number has to be right of the amount in Arabic and
        // must not be in English.
        QCOMPARE(number.center().x() > amount.center().x(), language == "ar");
        verifyAccessibleNames(r);
        TestSupport::saveScreenshot(r.window(), "payments-" + look(language, dark));

        // The details of the first payment.
        r.clickCentre(findItem(first, "paymentNumberLabel"));
        QTRY_VERIFY_WITH_TIMEOUT(r.location().startsWith("/payment-details/"), 5000);
        r.waitForTransitions();
        // A QPointer turns null if its page is destroyed, so no dangling pointer is left from an
        // earlier poll.
        QPointer<PaymentDetails> details;
        // The state object is looked up again in every poll, because the page may not exist yet at
        // the first one.
        QTRY_VERIFY_WITH_TIMEOUT((details = stateIn<PaymentDetails>(r.window()->contentItem())) &&
                                     details->phase() == ScreenState::Ready,
                                 10000);
        r.waitForTransitions();
        QVERIFY(findVisibleItem(r.window()->contentItem(), "summaryCard"));
        verifyAccessibleNames(r);
        TestSupport::saveScreenshot(r.window(), "payment-details-" + look(language, dark));

        // The editor, issued by bank transfer: the supplier and bank account fields show. The list
        // under it has loaded all its pages first (its cards are remade while it loads).
        r.app->router()->go("/payments");
        QVERIFY(QTest::qWaitFor(
            [&] { return list(r) && list(r)->phase() == ScreenState::Ready && !list(r)->loadingMore(); },
            15000));
        r.waitForTransitions();
        r.app->router()->push("/add-payment");
        r.waitForTransitions();
        PaymentEditor *editor = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((editor = stateIn<PaymentEditor>(r.window()->contentItem())), 5000);
        // A new payment starts as received, so the customer box shows and the supplier field does
        // not.
        QVERIFY(findVisibleItem(r.window()->contentItem(), "customerBox"));
        QVERIFY(!findVisibleItem(r.window()->contentItem(), "supplierField"));
        // The customers arrive after the page does; the names are checked and the picture taken
        // once they are there.
        QTRY_VERIFY_WITH_TIMEOUT(!editor->customers().isEmpty(), 10000);
        verifyAccessibleNames(r);
        TestSupport::saveScreenshot(r.window(), "add-payment-" + look(language, dark));

        // The date field opens the calendar; a picked day is held at its local midnight.
        QVERIFY(TestSupport::waitUntilAtRest(findVisibleItem(r.window()->contentItem(), "dateField")));
        r.clickCentre(findVisibleItem(r.window()->contentItem(), "dateField"));
        // A popup is not an item in the window's content tree, so the dialog is looked for among
        // the QObject children of the editor's parent.
        QObject *dialog = editor->parent()->findChild<QObject *>("datePickerDialog");
        QVERIFY(dialog);
        // opened turns true only when the opening animation has ended, and visible, checked after
        // the pick, turns false only when the closing one has.
        QTRY_VERIFY(dialog->property("opened").toBool());
        r.waitForTransitions();
        TestSupport::saveScreenshot(r.window(), "add-payment-date-" + look(language, dark));
        // Functions written in QML take their arguments as QVariant, hence the wrapping. 5 January
        // 2026 has to come out as "5/1/2026", the day first and without leading zeros.
        QMetaObject::invokeMethod(dialog, "pick",
                                  Q_ARG(QVariant, QVariant(QDateTime(QDate(2026, 1, 5), QTime(0, 0)))));
        QTRY_COMPARE(editor->dateText(), QStringLiteral("5/1/2026"));
        QTRY_VERIFY(!dialog->property("visible").toBool());
        editor->setProperty("paymentType", "issued");
        editor->setProperty("paymentMethod", "bank_transfer");
        // An empty amount makes the save refuse, so the editor stays open and the picture shows
        // the field's error along with the fields of an issued payment.
        editor->setProperty("amountText", "");
        editor->save();
        QTRY_VERIFY(!findVisibleItem(r.window()->contentItem(), "amountField")
                         ->property("errorText")
                         .toString()
                         .isEmpty());
        QVERIFY(findVisibleItem(r.window()->contentItem(), "supplierField"));
        QVERIFY(findVisibleItem(r.window()->contentItem(), "bankAccountField"));
        QVERIFY(!findVisibleItem(r.window()->contentItem(), "customerBox"));
        // The text is looked up in the row's own language, so an error left in the other language
        // would fail.
        QCOMPARE(findVisibleItem(r.window()->contentItem(), "amountField")->property("errorText").toString(),
                 AppLocalizations::lookup(language, "field_required").value());
        TestSupport::saveScreenshot(r.window(), "add-payment-issued-" + look(language, dark));
    }

    // An issued payment without a supplier: empty counterparty, blue without the extra colours.
    void issuedWithoutSupplier() {
        // The customer's name is filled in on purpose: an issued payment has to leave the
        // counterparty empty rather than fall back on the customer.
        const QJsonArray payments{QJsonObject{{"id", "x-1"},
                                              {"payment_number", "PAY-X-1"},
                                              {"type", "issued"},
                                              {"amount", 12.5},
                                              {"date", "2026-01-05T10:00:00Z"},
                                              {"customer_name", "Not shown"},
                                              {"payment_method", "cash"},
                                              {"status", "completed"}}};
        // No "times" here, so each fetch of the list during this test gets this single payment.
        QVERIFY(m_server.setFault(QJsonObject{
            {"path", "/v1/payments"},
            {"exact", true},
            {"method", "GET"},
            {"status", 200},
            {"content_type", "application/json"},
            {"body", QString::fromUtf8(QJsonDocument(QJsonObject{{"data", payments}}).toJson())}}));
        // Turned off before the window is made; cleanup() turns the colours on again for the other
        // tests.
        AppTheme::instance()->setAppColorsEnabled(false);
        TestSupport::setLook(QStringLiteral("en"), false);
        Running r(m_server.baseUrl(), QStringLiteral("demo"));
        QVERIFY(QTest::qWaitForWindowExposed(r.window()));
        QVERIFY(openPayments(r));
        QCOMPARE(list(r)->phase(), ScreenState::Ready);
        r.waitForTransitions();
        QQuickItem *card = nullptr;
        QTRY_VERIFY((card = findVisibleItem(r.window()->contentItem(), "paymentCard")));
        QCOMPARE(findItem(card, "counterpartyLabel")->property("text").toString(), QString());
        QCOMPARE(findItem(card, "directionArrow")->property("color").value<QColor>(), QColor("#1976D2"));
        // The arrow is a text item whose text is the name of an icon, so its direction can be
        // compared as a string.
        QCOMPARE(findItem(card, "directionArrow")->property("text").toString(),
                 QStringLiteral("arrow_upward"));
        QCOMPARE(findItem(card, "amountLabel")->property("color").value<QColor>(), QColor("#1976D2"));
    }

    // Through the screens: record a payment, open it from the list, delete it after the
    // confirmation; each time the screen leaves by itself and the list shows the change.
    void recordOpenAndDelete() {
        TestSupport::setLook(QStringLiteral("ar"), true);
        Running r(m_server.baseUrl(), QStringLiteral("demo"));
        QVERIFY(QTest::qWaitForWindowExposed(r.window()));
        QVERIFY(openPayments(r));
        r.waitForTransitions();
        r.clickCentre(findVisibleItem(r.window()->contentItem(), "addPaymentButton"));
        QTRY_COMPARE(r.location(), QStringLiteral("/add-payment"));
        r.waitForTransitions();
        PaymentEditor *editor = nullptr;
        QTRY_VERIFY((editor = stateIn<PaymentEditor>(r.window()->contentItem())));
        editor->setProperty("amountText", "321.75");
        // The reference serves as the mark by which find() tells this payment from the others in
        // the list.
        editor->setProperty("reference", "UI-FLOW");
        QQuickItem *form = findVisibleItem(r.window()->contentItem(), "paymentForm");
        // Scrolls the form to its end, where contentY is the content's height less the visible
        // height: 1200 and 700 would give 500. The button has to be in view for a click at its
        // centre to reach it.
        form->setProperty("contentY", form->property("contentHeight").toReal() - form->height());
        QVERIFY(TestSupport::waitUntilAtRest(findVisibleItem(r.window()->contentItem(), "saveButton")));
        r.clickCentre(findVisibleItem(r.window()->contentItem(), "saveButton"));
        QTRY_COMPARE_WITH_TIMEOUT(r.location(), QStringLiteral("/payments"), 10000);
        // Returns a pointer into the list's own payments, which is good only until the list
        // changes. It is therefore called again each time, and the id is copied out before the
        // test goes on.
        const auto find = [&]() -> const Payment * {
            if (!list(r))
                return nullptr;
            for (const Payment &p : list(r)->payments())
                if (p.reference == std::optional<QString>("UI-FLOW"))
                    return &p;
            return nullptr;
        };
        // Both conditions are polled together, because the list goes back to loading after the
        // save and the payment is there only when the new fetch has ended.
        QTRY_VERIFY_WITH_TIMEOUT(list(r)->phase() == ScreenState::Ready && find(), 10000);
        const QString id = find()->id;

        r.waitForTransitions();
        r.app->router()->push("/payment-details/" + id);
        r.waitForTransitions();
        QPointer<PaymentDetails> details;
        QTRY_VERIFY_WITH_TIMEOUT((details = stateIn<PaymentDetails>(r.window()->contentItem())) &&
                                     details->phase() == ScreenState::Ready,
                                 10000);
        // Under the Arabic look the amount still has Latin digits and a decimal point.
        QCOMPARE(details->record().value("amountText").toString(), QStringLiteral("321.75"));
        r.waitForTransitions();
        QVERIFY(TestSupport::waitUntilAtRest(findVisibleItem(r.window()->contentItem(), "menuButton")));
        r.clickCentre(findVisibleItem(r.window()->contentItem(), "menuButton"));
        QQuickItem *item = nullptr;
        // The menu item and the confirmation appear only after the click before them, and they may
        // move in, so each is waited for and then left to come to rest.
        QTRY_VERIFY((item = findVisibleItem(r.window()->contentItem(), "deleteMenuItem")));
        QVERIFY(TestSupport::waitUntilAtRest(item));
        r.clickCentre(item);
        QQuickItem *confirm = nullptr;
        QTRY_VERIFY((confirm = findVisibleItem(r.window()->contentItem(), "deleteConfirm")));
        QVERIFY(TestSupport::waitUntilAtRest(confirm));
        TestSupport::saveScreenshot(r.window(), "payment-delete-confirmation-ar-dark");
        r.clickCentre(confirm);
        QTRY_COMPARE_WITH_TIMEOUT(r.location(), QStringLiteral("/payments"), 10000);
        // Ready is part of the condition because a list that is still loading has no payments, and
        // the deleted one would seem gone too early.
        QTRY_VERIFY_WITH_TIMEOUT(list(r)->phase() == ScreenState::Ready && !find(), 10000);
    }

    // The customers arrive with none chosen: the box says so rather than showing the first one.
    // A customer chosen in the box is what the payment goes with.
    void editorShowsTheCustomerItSends() {
        TestSupport::setLook(QStringLiteral("en"), false);
        Running r(m_server.baseUrl(), QStringLiteral("demo"));
        QVERIFY(QTest::qWaitForWindowExposed(r.window()));
        QVERIFY(openPayments(r));
        r.waitForTransitions();
        r.app->router()->push("/add-payment");
        r.waitForTransitions();
        PaymentEditor *editor = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((editor = stateIn<PaymentEditor>(r.window()->contentItem())), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(editor->customers().size(), 32, 10000);
        QQuickItem *box = findVisibleItem(r.window()->contentItem(), "customerBox");
        QVERIFY(box);
        // The editor has its customers before the box has taken them over, so the box's own count
        // is waited for as well.
        QTRY_COMPARE(box->property("count").toInt(), 32);
        QCOMPARE(box->property("displayText").toString(), QStringLiteral("Select customer"));
        QCOMPARE(editor->selectedCustomer(), -1);

        // The key goes to the window and reaches the box only if it has the focus. Down moves from
        // -1, nothing chosen, to index 0.
        box->forceActiveFocus();
        QTest::keyClick(r.window(), Qt::Key_Down);
        QTRY_COMPARE(editor->selectedCustomer(), 0);
        QCOMPARE(box->property("displayText").toString(), editor->customerLabels().first());
        // Copied now, because the editor goes away with its page once the save has succeeded.
        const QString chosen = editor->customers().first().custName();
        editor->setProperty("amountText", "12");
        // This class does not clear the requests between tests, so without this a payment posted
        // by an earlier test could be taken for this one.
        QVERIFY(m_server.clearRequests());
        QQuickItem *form = findVisibleItem(r.window()->contentItem(), "paymentForm");
        form->setProperty("contentY", form->property("contentHeight").toReal() - form->height());
        QVERIFY(TestSupport::waitUntilAtRest(findVisibleItem(r.window()->contentItem(), "saveButton")));
        r.clickCentre(findVisibleItem(r.window()->contentItem(), "saveButton"));
        QTRY_COMPARE_WITH_TIMEOUT(r.location(), QStringLiteral("/payments"), 10000);
        QJsonObject body;
        // The last matching request wins. If none was sent the body stays empty, and the check on
        // the reference fails.
        for (const QJsonValue &request : m_server.requests())
            if (request["method"] == "POST" && request["path"] == "/v1/payments")
                body = request["body"].toObject();
        QCOMPARE(body.value("customer_name").toString(), chosen);
        QVERIFY(body.value("reference").toString().startsWith(QStringLiteral("Balance: ")));
    }

    // A failed load shows the failure's text and a retry, never a payment.
    void detailsNotFound() {
        TestSupport::setLook(QStringLiteral("en"), false);
        Running r(m_server.baseUrl(), QStringLiteral("demo"));
        QVERIFY(QTest::qWaitForWindowExposed(r.window()));
        QVERIFY(openPayments(r));
        // The page is opened by its route, as no card in the list leads to an id that does not
        // exist.
        r.app->router()->push("/payment-details/pay-unknown");
        r.waitForTransitions();
        QPointer<PaymentDetails> details;
        QTRY_VERIFY_WITH_TIMEOUT((details = stateIn<PaymentDetails>(r.window()->contentItem())) &&
                                     details->phase() == ScreenState::Error,
                                 10000);
        r.waitForTransitions();
        QQuickItem *text = findVisibleItem(r.window()->contentItem(), "notFoundError");
        QVERIFY(text);
        // The text comes from the failure itself, the same one that the "unknown id" row of the
        // flow tests expects.
        QVERIFY(text->property("text").toString().contains("Failed to fetch payment"));
        QVERIFY(findVisibleItem(r.window()->contentItem(), "retryButton"));
        // With no payment loaded there is nothing to sum up and nothing to delete, so both the
        // card and the menu have to be absent.
        QVERIFY(!findVisibleItem(r.window()->contentItem(), "summaryCard"));
        QVERIFY(!findVisibleItem(r.window()->contentItem(), "menuButton"));
        TestSupport::saveScreenshot(r.window(), "payment-not-found-en-light");
    }
};

TALLYVANE_TEST_MAIN(TestPaymentsWindow)
#include "tst_payments_window.moc"
