// The details state against the development back end: what a loaded invoice shows, each
// status's glyph, colour and button, the actions' requests and messages, and a failed load as an
// error with a retry. Runs with TZ=Asia/Riyadh: dates show the local calendar day.
#include "core/localization/app_localizations.h"
#include "core/theme/app_theme.h"
#include "data/services/api_service.h"
#include "devserver_process.h"
#include "features/invoices/presentation/state/invoice_details.h"
#include "presentation/transient_messenger.h"
#include "signed_in_registry.h"
#include "test_support.h"

#include <QJsonArray>
#include <QSignalSpy>

namespace {

// Gives the text in the language set at the time of the call, which initTestCase fixes to English
// before the data functions call this.
QString l10n(const char *key) {
    return AppLocalizations::instance()->translate(QString::fromLatin1(key));
}

QJsonObject line(const QString &description, int quantity, double unitPrice) {
    return QJsonObject{{"description", description},
                       {"quantity", quantity},
                       {"unit_price", unitPrice},
                       {"total", quantity * unitPrice}};
}

// The last transient message: its text and background.
QPair<QString, int> lastMessage(const QSignalSpy &spy) {
    // An empty spy gives an empty text and 0, so a missing message shows as a failed comparison
    // and last() isn't called on an empty list.
    if (spy.isEmpty())
        return {};
    const QList<QVariant> args = spy.last();
    return {args.at(0).toString(), args.at(1).toInt()};
}

constexpr int kSuccess = TransientMessenger::Success;
constexpr int kFailure = TransientMessenger::Failure;

} // namespace

// One back end and one signed-in registry serve all the tests. Where a test needs a stored invoice
// it creates its own, save the failed loads, which use fixed ids, and faults are cleared after
// each test, so the tests stay apart.
class TestInvoiceDetailsState : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    std::unique_ptr<SignedInRegistry> m_signedIn;

    // Creates an invoice at the back end and returns its id.
    QString create(QJsonObject invoice) {
        // Defaults go in for absent keys alone; a value the caller gave is kept, even an empty
        // one.
        if (!invoice.contains("customer_name"))
            invoice["customer_name"] = QStringLiteral("Acme Trading");
        if (!invoice.contains("date"))
            invoice["date"] = QStringLiteral("2026-01-04T21:00:00.000Z");
        if (!invoice.contains("items"))
            invoice["items"] = QJsonArray{line(QStringLiteral("Consulting"), 3, 12.5)};
        ApiService *api = m_signedIn->registry->read(apiServiceProvider);
        const QJsonObject answer = TestSupport::finish(api->createInvoice(invoice));
        return answer.value("id").toString();
    }

    std::unique_ptr<InvoiceDetails> loaded(const QString &id) {
        auto state = std::make_unique<InvoiceDetails>();
        // Auto load is off before the id is set, so the one load is the reload awaited below and a
        // test can count its requests.
        state->setAutoLoad(false);
        state->setRecordId(id);
        // Waits for the load to end, whether it works or not. A failed load still returns a state,
        // and the test has to check phase().
        TestSupport::finish(state->reloadAndWait(), 20000);
        return state;
    }

    QList<QJsonObject> requestsTo(const QString &method, const QString &path) {
        QList<QJsonObject> out;
        for (const QJsonValue &v : m_server.requests()) {
            const QJsonObject r = v.toObject();
            // Both must match exactly, so a POST to an invoice's /send isn't counted under the
            // invoice's own path.
            if (r.value("method").toString() == method && r.value("path").toString() == path)
                out.append(r);
        }
        return out;
    }

private slots:
    void initTestCase() {
        // The expected dates depend on the zone: 21:00 UTC is already the next day at UTC+3.
        QCOMPARE(qgetenv("TZ"), QByteArray("Asia/Riyadh"));
        AppLocalizations::instance()->setLanguage(QStringLiteral("en"));
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_signedIn = std::make_unique<SignedInRegistry>(m_server.baseUrl());
        m_signedIn->signIn();
    }
    // Runs after a failed test too, so a fault left set can't spoil the next one.
    void cleanup() { QVERIFY(m_server.clearFaults()); }
    void cleanupTestCase() { m_signedIn.reset(); }

    void showsTheInvoiceAsFetched() {
        const QString id = create({{"invoice_number", "INV-77"},
                                   {"customer_name", QStringLiteral("شركة التقنية")},
                                   {"tax_rate", 15.0},
                                   {"discount", 25.0},
                                   {"notes", ""}});
        const auto state = loaded(id);
        QCOMPARE(state->phase(), ScreenState::Ready);
        QVERIFY(state->hasRecord());
        QCOMPARE(state->invoiceNumber(), QStringLiteral("INV-77"));
        QCOMPARE(state->customerName(), QStringLiteral("شركة التقنية"));
        QCOMPARE(state->customerPhone(), QString());
        // 2026-01-04T21:00Z is 5 January in Riyadh; due 30 days later.
        QCOMPARE(state->dateText(), QStringLiteral("5/1/2026"));
        // No due date was sent. 26 days remain in January after the 5th, and 4 more make 30, which
        // gives 4 February; the day comes first in the text.
        QCOMPARE(state->dueDateText(), QStringLiteral("4/2/2026"));
        // On an empty list value(0) leads to an empty map, and the quantity check then fails with
        // 0 instead of a crash.
        const QVariantMap item = state->items().value(0).toMap();
        QCOMPARE(item.value("quantity").toInt(), 3);
        QCOMPARE(InvoiceDetails::amount(item.value("unitPrice").toDouble()), QStringLiteral("12.50"));
        QCOMPARE(InvoiceDetails::amount(item.value("total").toDouble()), QStringLiteral("37.50"));
        QCOMPARE(state->taxRateText(), QStringLiteral("15.0"));
        QCOMPARE(state->discount(), 25.0);
        // Empty notes are notes; absent notes are none.
        QVERIFY(state->hasNotes());
        QCOMPARE(state->notes(), QString());
        QVERIFY(!loaded(create({}))->hasNotes());
    }

    void statusesHaveTheirGlyphColourAndButton_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QColor>("color");
        const AppTheme *theme = AppTheme::instance();
        QTest::newRow("paid") << "paid"
                              << "check_circle" << theme->fixedGreen();
        QTest::newRow("sent") << "sent"
                              << "send" << theme->fixedBlue();
        QTest::newRow("overdue") << "overdue"
                                 << "warning" << theme->fixedRed();
        QTest::newRow("draft") << "draft"
                               << "edit" << theme->fixedGrey();
        QTest::newRow("cancelled") << "cancelled"
                                   << "cancel" << theme->fixedOrange();
    }
    // Each status is stored and loaded back, so a row checks the whole way from the record to the
    // glyph and colour. isPaid must be true for the paid row and false for the other four.
    void statusesHaveTheirGlyphColourAndButton() {
        QFETCH(QString, status);
        QFETCH(QString, icon);
        QFETCH(QColor, color);
        const auto state = loaded(create({{"status", status}}));
        QCOMPARE(state->status(), status);
        QCOMPARE(state->statusIcon(), icon);
        QCOMPARE(state->statusColor(), color);
        QCOMPARE(state->isPaid(), status == "paid");
    }

    void anUnknownStatusIsGreyInfo() {
        // Asked of the static functions directly, so no invoice with this status has to be stored.
        QCOMPARE(InvoiceDetails::statusIconFor("archived"), QStringLiteral("info"));
        QCOMPARE(InvoiceDetails::statusColorFor("archived"), AppTheme::instance()->fixedGrey());
    }

    void markAsPaidReloadsTheInvoice() {
        const QString id = create({{"status", "sent"}});
        const auto state = loaded(id);
        // The spies are attached after the first load, so its phase changes aren't counted.
        QSignalSpy shown(TransientMessenger::instance(), &TransientMessenger::showRequested);
        QSignalSpy phases(state.get(), &ScreenState::phaseChanged);
        // Drops the create and the first GET from the record, so the single GET counted below is
        // the reload after the PUT.
        QVERIFY(m_server.clearRequests());
        TestSupport::finish(state->handleMarkAsPaid(), 20000);
        QCOMPARE(lastMessage(shown).first, l10n("invoice_marked_paid"));
        QCOMPARE(lastMessage(shown).second, kSuccess);
        QCOMPARE(state->phase(), ScreenState::Ready);
        QCOMPARE(state->status(), QStringLiteral("paid"));
        QVERIFY(state->isPaid());
        const QList<QJsonObject> puts = requestsTo("PUT", "/v1/invoices/" + id);
        QCOMPARE(puts.size(), 1);
        QCOMPARE(puts.first().value("body").toObject(), QJsonObject({{"status", "paid"}}));
        QCOMPARE(requestsTo("GET", "/v1/invoices/" + id).size(), 1); // fetched again
        QVERIFY(phases.count() >= 2);                                // loading, then ready

        // Already paid: nothing is sent.
        QVERIFY(m_server.clearRequests());
        // The state now holds paid from the reload, and the call ends without a PUT.
        TestSupport::finish(state->handleMarkAsPaid());
        QVERIFY(requestsTo("PUT", "/v1/invoices/" + id).isEmpty());
    }

    void sendsWithoutEmailAndPhone() {
        const QString id = create({{"status", "draft"}});
        const auto state = loaded(id);
        QSignalSpy shown(TransientMessenger::instance(), &TransientMessenger::showRequested);
        QVERIFY(m_server.clearRequests());
        TestSupport::finish(state->handleSendInvoice(), 20000);
        // Two messages come in turn: the notice of sending, whose third argument is 2000, and then
        // the outcome, which lastMessage reads.
        QCOMPARE(shown.first().at(0).toString(), l10n("sending_invoice"));
        QCOMPARE(shown.first().at(2).toInt(), 2000);
        QCOMPARE(lastMessage(shown).first, l10n("invoice_sent_successfully"));
        QCOMPARE(lastMessage(shown).second, kSuccess);
        const QList<QJsonObject> sends = requestsTo("POST", "/v1/invoices/" + id + "/send");
        QCOMPARE(sends.size(), 1);
        // The invoice has neither an email nor a phone, and the body is then an empty object,
        // without empty keys.
        QCOMPARE(sends.first().value("body").toObject(), QJsonObject());
        // The status shown is not reloaded after a send.
        QCOMPARE(state->status(), QStringLiteral("draft"));
    }

    // The faults have no path yet, because the invoice's id isn't known here; the test adds it.
    // The mark-paid rows show the order of choice: the answer's message, then its error code, then
    // the fallback text. A refused send shows its fallback although the answer has a message.
    void failedActionsSayWhy_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("send refused: the fallback text")
            << "send"
            << QJsonObject{{"method", "POST"},
                           {"status", 409},
                           {"body", R"({"error":"x","message":"No."})"},
                           {"content_type", "application/json"}}
            << l10n("error_sending_invoice");
        QTest::newRow("mark paid unreachable: the connection text")
            << "markPaid" << QJsonObject{{"method", "PUT"}, {"drop", true}} << l10n("connection_error");
        QTest::newRow("mark paid refused: the back end's message")
            << "markPaid"
            << QJsonObject{{"method", "PUT"},
                           {"status", 409},
                           {"body", R"({"error":"invoice_locked","message":"The invoice is locked."})"},
                           {"content_type", "application/json"}}
            << "The invoice is locked.";
        QTest::newRow("mark paid refused without a sentence: the error code")
            << "markPaid"
            << QJsonObject{{"method", "PUT"},
                           {"status", 409},
                           {"body", R"({"error":"invoice_locked"})"},
                           {"content_type", "application/json"}}
            << "invoice_locked";
        QTest::newRow("mark paid refused with no body: the fallback text")
            << "markPaid" << QJsonObject{{"method", "PUT"}, {"status", 500}, {"body", "oops"}}
            << l10n("error_marking_paid");
        QTest::newRow("delete fails: an error occurred")
            << "delete" << QJsonObject{{"method", "DELETE"}, {"status", 500}} << l10n("error_occurred");
    }
    void failedActionsSayWhy() {
        QFETCH(QString, action);
        QFETCH(QJsonObject, fault);
        QFETCH(QString, message);
        const QString id = create({{"status", "sent"}});
        const auto state = loaded(id);
        // Sending posts to this path with /send added. The fault isn't marked exact, and the send
        // row relies on its covering that longer path; the method keeps it to the one action.
        fault["path"] = "/v1/invoices/" + id;
        QVERIFY(m_server.setFault(fault));
        QSignalSpy shown(TransientMessenger::instance(), &TransientMessenger::showRequested);
        QSignalSpy deleted(state.get(), &RecordScreenState::deleted);
        if (action == "send")
            TestSupport::finish(state->handleSendInvoice(), 40000);
        else if (action == "markPaid")
            TestSupport::finish(state->handleMarkAsPaid(), 40000);
        else
            TestSupport::finish(state->removeRecordAndWait(), 40000);
        QCOMPARE(lastMessage(shown).first, message);
        QCOMPARE(lastMessage(shown).second, kFailure);
        // Nothing else changes.
        QCOMPARE(state->phase(), ScreenState::Ready);
        QCOMPARE(state->status(), QStringLiteral("sent"));
        QCOMPARE(deleted.count(), 0);
    }

    void deleteLeavesTheScreen() {
        const QString id = create({});
        const auto state = loaded(id);
        QSignalSpy shown(TransientMessenger::instance(), &TransientMessenger::showRequested);
        QSignalSpy deleted(state.get(), &RecordScreenState::deleted);
        TestSupport::finish(state->removeRecordAndWait(), 20000);
        QCOMPARE(lastMessage(shown).first, l10n("invoice_deleted"));
        QCOMPARE(lastMessage(shown).second, kSuccess);
        QCOMPARE(deleted.count(), 1);
        QVERIFY(requestsTo("DELETE", "/v1/invoices/" + id).size() == 1);
    }

    // The empty fault marks the row in which the back end itself answers for an unknown id; the
    // test ends early there, as it has no fault to clear before a retry. The second row answers
    // 200, but with a number as id and nothing else, which must not be taken for an invoice.
    void aFailedLoadIsAnErrorWithRetry_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QJsonObject>("fault");
        QTest::newRow("not found") << "inv-missing" << QJsonObject();
        QTest::newRow("not an invoice") << "inv-1001"
                                        << QJsonObject{{"path", "/v1/invoices/inv-1001"},
                                                       {"status", 200},
                                                       {"body", R"({"id": 5})"},
                                                       {"content_type", "application/json"}};
        QTest::newRow("unreachable") << "inv-1001"
                                     << QJsonObject{{"path", "/v1/invoices/inv-1001"}, {"drop", true}};
    }
    void aFailedLoadIsAnErrorWithRetry() {
        QFETCH(QString, id);
        QFETCH(QJsonObject, fault);
        if (!fault.isEmpty())
            QVERIFY(m_server.setFault(fault));
        // Attached before the load, so the count of 0 further down also covers the load: its
        // failure shows in errorMessage and not as a transient message.
        QSignalSpy shown(TransientMessenger::instance(), &TransientMessenger::showRequested);
        const auto state = loaded(id);
        QCOMPARE(state->phase(), ScreenState::Error);
        QVERIFY(!state->errorMessage().isEmpty());
        // No stand-in invoice: nothing to show or act on.
        QVERIFY(!state->hasRecord());
        QCOMPARE(state->invoiceNumber(), QString());
        // Forgets the load's own requests, so an empty list afterwards proves that all three
        // actions ended without sending.
        QVERIFY(m_server.clearRequests());
        TestSupport::finish(state->handleSendInvoice());
        TestSupport::finish(state->handleMarkAsPaid());
        TestSupport::finish(state->removeRecordAndWait());
        QVERIFY(m_server.requests().isEmpty());
        QCOMPARE(shown.count(), 0);
        if (fault.isEmpty())
            return;
        // Retry once the back end answers again.
        QVERIFY(m_server.clearFaults());
        TestSupport::finish(state->reloadAndWait(), 20000);
        QCOMPARE(state->phase(), ScreenState::Ready);
        QVERIFY(!state->invoiceNumber().isEmpty());
        QVERIFY(state->hasRecord());
    }

    void resultsAfterTheScreenHasGoneAreDropped() {
        const QString id = create({});
        auto state = loaded(id);
        // The delay keeps the answer outstanding while the state is destroyed below.
        QVERIFY(m_server.setFault({{"path", "/v1/invoices/" + id + "/send"}, {"delay_ms", 300}}));
        QSignalSpy shown(TransientMessenger::instance(), &TransientMessenger::showRequested);
        // The coroutine runs up to its first suspension within this call, so the first message is
        // already counted on the next line.
        QCoro::Task<> send = state->handleSendInvoice();
        QCOMPARE(shown.count(), 1); // "Sending invoice..." at once
        // Destroys the state while its coroutine is suspended. What runs after the answer must
        // first find out that the state is gone, and not touch it.
        state.reset();
        // The task outlives the state and is still awaited to its end; checking sooner could miss
        // a message that comes with the answer.
        TestSupport::finish(std::move(send), 20000);
        QCOMPARE(shown.count(), 1);
        // The request did go out, so the missing second message is down to the dropped result and
        // not to a send that never happened.
        QCOMPARE(requestsTo("POST", "/v1/invoices/" + id + "/send").size(), 1);
    }
};

TALLYVANE_TEST_MAIN(TestInvoiceDetailsState)
#include "tst_invoice_details_state.moc"
