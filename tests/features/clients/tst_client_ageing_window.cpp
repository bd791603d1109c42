// The client details screen's open invoices in a real window against the development back end:
// invoices and payments made there for one client, aged by due day; a bucket lists its invoices
// and an invoice opens its details; a failed load keeps the client with a retry. Pictures in
// Arabic and English, light and dark. Riyadh time (UTC+3).
#include "app_window.h"
#include "core/localization/app_localizations.h"
#include "core/utils/formatters.h"
#include "devserver_process.h"
#include "features/clients/presentation/state/client_details_state.h"
#include "presentation/transient_messenger.h"

#include <QCborMap>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

namespace {

// Invoice and payment bodies below carry this name and no client id, so the same text in the
// client's record is what ties them to c-age.
const QString kClient = QStringLiteral("Ageing Test Co");

// Local midnight of the day `days` from today, sent as UTC as the editor sends a picked day.
QString dueIn(int days) {
    // In UTC+3 the midnight that begins 12 November goes out as 21:00 UTC on 11 November, so the
    // date part of the text is a day behind the local one.
    return QDateTime(QDate::currentDate().addDays(days), QTime(0, 0)).toUTC().toString(Qt::ISODateWithMs);
}

// One line with no tax or discount, so subtotal, line total and total are the same number. The
// issue date is 30 days before the due date: a dueInDays of -10 gives an invoice issued 40 days
// ago.
QJsonObject invoiceBody(double total, int dueInDays, const QString &status) {
    return QJsonObject{{"customer_name", kClient},
                       {"date", dueIn(dueInDays - 30)},
                       {"due_date", dueIn(dueInDays)},
                       {"items", QJsonArray{QJsonObject{{"id", "1"},
                                                        {"description", "Service"},
                                                        {"quantity", 1},
                                                        {"unit_price", total},
                                                        {"total", total}}}},
                       {"subtotal", total},
                       {"tax_rate", 0.0},
                       {"tax_amount", 0.0},
                       {"discount", 0.0},
                       {"total", total},
                       {"status", status}};
}

} // namespace

// The window, the sign-in and the invoices are made once in initTestCase and shared, so a test
// must leave those amounts as they are: both expect 1350 owed. Each test gets its screen through
// open().
class TestClientAgeingWindow : public QObject {
    Q_OBJECT
    DevServerProcess m_server;
    std::unique_ptr<Running> m_run;
    // Whole answers of the back end, kept because the tests need the id and invoice_number it
    // gave. The draft is not kept, as nothing looks it up.
    QHash<QString, QJsonObject> m_invoices; // by role: part, notDue, old, settled

    QQuickItem *find(const QString &name) const {
        return findVisibleItem(m_run->window()->contentItem(), name);
    }

    QJsonObject createInvoice(double total, int dueInDays, const QString &status) {
        return TestSupport::finish(m_run->api->createInvoice(invoiceBody(total, dueInDays, status)));
    }
    void pay(const QString &invoiceId, double amount) {
        const QJsonObject body{{"type", "received"},       {"amount", amount},
                               {"date", dueIn(0)},         {"customer_name", kClient},
                               {"payment_method", "cash"}, {"status", "completed"},
                               {"invoice_id", invoiceId}};
        TestSupport::finish(m_run->api->createPayment(QCborMap::fromJsonObject(body)));
    }

    // A fresh visit of the client's screen, once the client and what it owes have loaded.
    ClientDetailsState *open() {
        AppRouter *router = m_run->app->router();
        const QString location = QStringLiteral("/client-details/c-age");
        // Leaves the client's screen first: if a test ended there, the location would already
        // match and the wait after the second go would pass at once on the old screen.
        router->go(QStringLiteral("/user-settings"));
        // The QTRY macros return without a value when they fail, which a function returning a
        // pointer can't do, so each sits in a lambda. A failure ends the lambda, not open(), and
        // the later steps still run.
        [&] { QTRY_COMPARE(router->location(), QStringLiteral("/user-settings")); }();
        m_run->waitForTransitions();
        router->go(location);
        [&] { QTRY_COMPARE(router->location(), location); }();
        m_run->waitForTransitions();
        // Turns null if the state is destroyed while the waits run the event loop, so the caller
        // gets null and not a dangling pointer.
        QPointer<ClientDetailsState> state;
        [&] {
            // The state is looked up again on each poll, since the new screen may not have it yet.
            // Ready alone isn't enough: the wait also lasts while the state is busy.
            QTRY_VERIFY_WITH_TIMEOUT(
                (state = TestSupport::stateIn<ClientDetailsState>(m_run->window()->contentItem())) &&
                    state->phase() == ScreenState::Ready && !state->busy(),
                15000);
        }();
        m_run->waitForTransitions();
        return state;
    }
    void scrollTo(QQuickItem *item) {
        QVERIFY(item);
        QQuickItem *flick = item->parentItem();
        while (flick && !flick->inherits("QQuickFlickable"))
            flick = flick->parentItem();
        QVERIFY(flick);
        QQuickItem *content = flick->property("contentItem").value<QQuickItem *>();
        // Measured in the content item's coordinates, which don't shift with scrolling, so the
        // result doesn't depend on where the view stood.
        const qreal top = item->mapToItem(content, QPointF(0, 0)).y();
        // Zero when the content is shorter than the view, which keeps the bounds given to qBound
        // in order.
        const qreal maxY = qMax<qreal>(0, flick->property("contentHeight").toReal() - flick->height());
        // Leaves 80 pixels above the item where there is room. With content 2000 high in a view of
        // 800, an item at 1500 wants 1420 but stops at 1200, and one at 50 stops at 0.
        flick->setProperty("contentY", qBound<qreal>(0, top - 80, maxY));
        m_run->waitForTransitions();
    }
    static QString amountText(double value) {
        return CurrencyFormatter::format(value) + QStringLiteral(" ") +
               AppLocalizations::instance()->translate(QStringLiteral("currency"));
    }

private slots:
    void initTestCase() {
        // Due days and their buckets are counted in local days, so a run in another zone is
        // stopped here, before the tests.
        QCOMPARE(QDateTime(QDate(2026, 11, 12), QTime(0, 0)).offsetFromUtc(), 3 * 3600); // TZ=Asia/Riyadh
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_run = std::make_unique<Running>(
            TestSupport::AppSetup{.baseUrl = m_server.baseUrl(), .signInAs = "demo"});
        QVERIFY(QTest::qWaitForWindowExposed(m_run->window()));
        QTRY_COMPARE_WITH_TIMEOUT(m_run->location(), QStringLiteral("/clients"), 10000);
        // The client as the back end would give it, and its invoices and payments made there.
        QVERIFY(m_server.setFault(
            QJsonObject{{"path", "/v1/clients/c-age"},
                        {"exact", true},
                        {"method", "GET"},
                        {"status", 200},
                        {"content_type", "application/json"},
                        {"body", QString::fromUtf8(QJsonDocument(QJsonObject{{"id", "c-age"},
                                                                             {"name", kClient},
                                                                             {"phone_number", "0500000000"}})
                                                       .toJson())}}));
        // Ten days late puts this one in bucket 1, five days to go in bucket 0, 95 days late in
        // bucket 4. The settled invoice and the draft, 40 and 50 days late, would both fall in
        // bucket 2, so its zero shows that neither is counted.
        m_invoices["part"] = createInvoice(1000, -10, "sent");
        m_invoices["notDue"] = createInvoice(250, 5, "sent");
        m_invoices["old"] = createInvoice(500, -95, "overdue");
        m_invoices["settled"] = createInvoice(300, -40, "sent");
        createInvoice(999, -50, "draft");
        // Leaves 1000 - 400 = 600 owed here, and 300 - 300 = 0 on the settled one. Payments come
        // after the invoices because they need the ids from the answers.
        pay(m_invoices["part"]["id"].toString(), 400);
        pay(m_invoices["settled"]["id"].toString(), 300);
    }
    void init() { TransientMessenger::instance()->hideCurrent(); }
    void cleanup() { TestSupport::setLook(QStringLiteral("ar"), false); }
    void cleanupTestCase() { m_run.reset(); }

    void openInvoicesByDueDay_data() { TestSupport::addLookRows(); }
    void openInvoicesByDueDay() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        TestSupport::setLook(language, dark);
        ClientDetailsState *state = open();
        QVERIFY(state);
        QCOMPARE(state->ageingPhase(), ClientDetailsState::AgeingReady);
        // 600 left of the part-paid one, 250 not due, 500 over 90 days; the settled and the draft owe
        // nothing.
        QCOMPARE(state->owedTotal(), 1350.0);
        QCOMPARE(state->openCount(), 3);
        const QVariantList buckets = state->buckets();
        // Order of the buckets: not due, 1-30, 31-60, 61-90 and over 90 days late.
        const QList<double> amounts{250, 600, 0, 0, 500};
        for (int b = 0; b < 5; ++b)
            QCOMPARE(buckets.at(b).toMap().value("amount").toDouble(), amounts.at(b));

        QQuickItem *total = find("owedTotalRow");
        QVERIFY(total);
        QCOMPARE(findVisibleItem(total, "value")->property("text").toString(), amountText(1350));
        // A bucket lists its invoices; each opens its details.
        QQuickItem *bucket = find("ageingBucket_1");
        scrollTo(bucket);
        // Not there before the click, so its appearance below is the click's doing.
        QVERIFY(!find("openInvoice_" + m_invoices["part"]["invoice_number"].toString()));
        m_run->clickCentre(bucket);
        QTRY_COMPARE(state->selectedBucket(), 1);
        QCOMPARE(state->selectedInvoices().size(), 1);
        QQuickItem *row = nullptr;
        QTRY_VERIFY(row = find("openInvoice_" + m_invoices["part"]["invoice_number"].toString()));
        QVERIFY(!find("openInvoice_" + m_invoices["old"]["invoice_number"].toString()));
        QVERIFY(!find("ageingBucket_2")->isEnabled()); // nothing 31-60 days
        TALLYVANE_VERIFY_CONTROLS_NAMED(m_run->window()->contentItem());
        scrollTo(find("ageingCard"));
        TestSupport::saveScreenshot(m_run->window(),
                                    QStringLiteral("client-ageing-") + QTest::currentDataTag());
        // The picture moved the view to the top of the card, so the row has to be brought back
        // before the click.
        scrollTo(row);
        m_run->clickCentre(row);
        QTRY_COMPARE(m_run->location(),
                     QStringLiteral("/invoice-details/") + m_invoices["part"]["id"].toString());
        m_run->waitForTransitions();
    }

    // The client stays when its invoices cannot be loaded; a retry loads them.
    void aFailedLoadKeepsTheClient() {
        // The client's record is still answered by the fault set in initTestCase, so the invoices
        // alone fail to load.
        QVERIFY(m_server.setFault(QJsonObject{{"path", "/v1/invoices"}, {"method", "GET"}, {"status", 503}}));
        ClientDetailsState *state = open();
        QVERIFY(state);
        QCOMPARE(state->ageingPhase(), ClientDetailsState::AgeingFailed);
        QVERIFY(find("clientName"));
        QVERIFY(find("ageingError"));
        QVERIFY(!find("ageingBody"));
        QVERIFY(m_server.clearFaults());
        // The client's record again (clearing dropped it).
        QVERIFY(m_server.setFault(
            QJsonObject{{"path", "/v1/clients/c-age"},
                        {"exact", true},
                        {"method", "GET"},
                        {"status", 200},
                        {"content_type", "application/json"},
                        {"body", QString::fromUtf8(QJsonDocument(QJsonObject{{"id", "c-age"},
                                                                             {"name", kClient},
                                                                             {"phone_number", "0500000000"}})
                                                       .toJson())}}));
        QQuickItem *retry = find("ageingRetry");
        scrollTo(retry);
        m_run->clickCentre(retry);
        QTRY_COMPARE_WITH_TIMEOUT(state->ageingPhase(), ClientDetailsState::AgeingReady, 10000);
        QCOMPARE(state->owedTotal(), 1350.0);
    }
};

TALLYVANE_TEST_MAIN(TestClientAgeingWindow)
#include "tst_client_ageing_window.moc"
