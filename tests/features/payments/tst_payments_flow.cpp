// The payments chain against the development back end over loopback: the list state (order,
// failures, search, stale-marking), the details state (load, not found, delete) and the
// editor's save (payloads as the back end receives them, the queue, failures, leaving while
// saving).
#include "core/localization/app_localizations.h"
#include "core/utils/number_text.h"
#include "data/services/database_service.h"
#include "features/payments/data/payments_providers.h"
#include "features/payments/presentation/state/payment_details.h"
#include "features/payments/presentation/state/payment_editor.h"
#include "features/payments/presentation/state/payments_list.h"
#include "presentation/transient_messenger.h"
#include "signed_in_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Marks a member to leave out.
const QString kMissing = QStringLiteral("<missing>");

// Builds a payment that is whole by default, so a test names just what differs. Each entry of
// changes replaces or adds its member, and one valued kMissing takes the member out: {{"amount",
// "100"}} turns the number 100 into text, while {{"status", kMissing}} leaves seven of the eight
// members.
QJsonObject paymentJson(const QString &id, const QString &number, QJsonObject changes = {}) {
    QJsonObject base{{"id", id},
                     {"payment_number", number},
                     {"type", "received"},
                     {"amount", 100},
                     {"date", "2026-03-01T07:15:00Z"},
                     {"customer_name", "Acme"},
                     {"payment_method", "cash"},
                     {"status", "completed"}};
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        // The marker is compared as a JSON value, so just a string with that exact text removes a
        // member. A null or an empty string is inserted like other values, which lets a case tell
        // "absent" from "empty".
        if (it.value() == QJsonValue(kMissing))
            base.remove(it.key());
        else
            base.insert(it.key(), it.value());
    }
    return base;
}

// Gives the body as text because a fault carries it as a string member. An empty array gives
// {"data":[]}, an answer with no payments in it, which is not the same as a missing body.
QString listBody(const QJsonArray &payments) {
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"data", payments}}).toJson(QJsonDocument::Compact));
}

// The bodies of the POST /v1/payments requests the server received.
QList<QJsonObject> postedPayments(DevServerProcess &server) {
    QList<QJsonObject> out;
    for (const QJsonValue &r : server.requests()) {
        const QJsonObject request = r.toObject();
        // The method has to match as well as the path, since loading the list uses the same path
        // with GET. The bodies keep the order of the server's record, and callers rely on it when
        // they take first() and last().
        if (request.value("method") == "POST" && request.value("path") == "/v1/payments")
            out.append(request.value("body").toObject());
    }
    return out;
}

// Counts the fetches of the list. The path is compared whole, so a request for one payment, whose
// path goes on with its id, does not count; each comparison adds 0 or 1.
int listRequests(DevServerProcess &server) {
    int n = 0;
    for (const QJsonValue &r : server.requests()) {
        const QJsonObject request = r.toObject();
        n += request.value("method") == "GET" && request.value("path") == "/v1/payments";
    }
    return n;
}

} // namespace

// The server, the registry and the database are shared by all the tests here, so created payments
// and queue entries pile up from one test to the next. Tests therefore compare the queue with its
// size beforehand and look for ids of their own. Only the recorded requests and the faults start
// afresh for each test and data row.
class TestPaymentsFlow : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    // Declared before m_database: members are destroyed in reverse order, so this class lets go of
    // the database before the directory holding its file is removed.
    QTemporaryDir m_dir;
    // Held by pointer because it needs the server's base URL, which is asked for once the server
    // has started.
    std::unique_ptr<SignedInRegistry> m_signedIn;
    // The same database is given to the registry, to the second registry in unreachableBackEnd and
    // to queue(), so the tests read the very queue that a save writes to.
    std::shared_ptr<DatabaseService> m_database;

    // Reaches the back end past the state classes, to create payments for a test or to get an
    // answer to compare them with.
    ApiService *api() { return m_signedIn->registry->read(apiServiceProvider); }
    // Reads the database anew on each call, so a size taken before a save stays a fixed number to
    // compare with afterwards.
    QList<SyncQueueEntry> queue() { return TestSupport::finish(m_database->getPendingCachedTransactions()); }
    // A list as its screen holds it, loaded.
    std::unique_ptr<PaymentsList> loadedList() {
        // Returns once the load has ended, however it ended: after a failed load the list comes
        // back in the Error phase. Callers check the phase themselves, and faults have to be set
        // before this is called.
        auto list = std::make_unique<PaymentsList>();
        TestSupport::finish(list->reloadAndWait());
        return list;
    }

private slots:
    // The order matters: the base URL is read after the server has started, and the database
    // override is in place before the first test reads the provider. The language is fixed to
    // English because expected messages are compared in English.
    void initTestCase() {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_signedIn = std::make_unique<SignedInRegistry>(m_server.baseUrl());
        m_database = std::make_shared<DatabaseService>(m_dir.filePath("tallyvane.db"));
        m_signedIn->registry->overrideWith(databaseServiceProvider, m_database);
        m_signedIn->signIn();
        AppLocalizations::instance()->setLanguage(QStringLiteral("en"));
    }
    // Runs before each test and each data row, so postedPayments() and listRequests() count from
    // zero. A failure here keeps the test from running on old requests.
    void init() { QVERIFY(m_server.clearRequests()); }
    // Runs even when a check has ended the test early, so a fault without a "times" limit cannot
    // leak into the next row.
    void cleanup() { QVERIFY(m_server.clearFaults()); }
    // Lets go of the registry while the server member still exists, instead of leaving it to the
    // destruction of the test object.
    void cleanupTestCase() { m_signedIn.reset(); }

    void listKeepsTheBackEndsOrder() {
        // The plain answer of the back end is the yardstick. The ids are compared index by index,
        // so a list that sorted or regrouped its payments would fail.
        const QJsonArray raw = TestSupport::finish(api()->getPayments());
        auto list = loadedList();
        QCOMPARE(list->phase(), ScreenState::Ready);
        // The sizes are compared first, so that at(i) below stays in range for each row of the
        // answer.
        QCOMPARE(list->payments().size(), raw.size());
        // With no payment or a single one the loop would pass for any order, so a fair number of
        // rows is required.
        QVERIFY(raw.size() >= 10);
        for (int i = 0; i < raw.size(); ++i)
            QCOMPARE(list->payments().at(i).id, raw.at(i).toObject().value("id").toString());
    }

    void oneBadPaymentFailsTheWholeList_data() {
        QTest::addColumn<QJsonObject>("fault");
        // The first payment is good and only the second has its amount as text. A list that
        // skipped bad rows would show one payment here instead of failing.
        const QJsonArray textAmount{paymentJson("a", "PAY-1"),
                                    paymentJson("b", "PAY-2", {{"amount", "100"}})};
        const QJsonArray noStatus{paymentJson("a", "PAY-1", {{"status", kMissing}})};
        // There is no "times" in these faults: they stand until clearFaults(), which the retry in
        // the test relies on.
        QTest::newRow("amount as text") << QJsonObject{{"path", "/v1/payments"},
                                                       {"exact", true},
                                                       {"method", "GET"},
                                                       {"status", 200},
                                                       {"body", listBody(textAmount)},
                                                       {"content_type", "application/json"}};
        QTest::newRow("status missing") << QJsonObject{{"path", "/v1/payments"},
                                                       {"exact", true},
                                                       {"method", "GET"},
                                                       {"status", 200},
                                                       {"body", listBody(noStatus)},
                                                       {"content_type", "application/json"}};
        // The request itself fails here, whereas the two rows above answer 200 with an unusable
        // payment. All three have to end in the same state.
        QTest::newRow("server error")
            << QJsonObject{{"path", "/v1/payments"}, {"exact", true}, {"status", 500}};
    }
    void oneBadPaymentFailsTheWholeList() {
        QFETCH(QJsonObject, fault);
        // Set before the list is made, because loadedList() fetches at once.
        QVERIFY(m_server.setFault(fault));
        auto list = loadedList();
        QCOMPARE(list->phase(), ScreenState::Error);
        QVERIFY(list->failure().has_value());
        // Nothing of the answer is kept, not even the good payment that comes first in the "amount
        // as text" row.
        QVERIFY(list->payments().isEmpty());
        QVERIFY(!list->errorMessage().isEmpty());

        // Retry after the fault is gone: the list.
        QVERIFY(m_server.clearFaults());
        // The same list object is loaded again, which shows that Error is not final and that a
        // later success replaces it.
        TestSupport::finish(list->reloadAndWait());
        QCOMPARE(list->phase(), ScreenState::Ready);
    }

    // Tells two kinds of nothing apart: Empty when the back end has no payments, NoResults when
    // payments are loaded but the search fits none of them.
    void emptyAndNoResults() {
        const QJsonArray two{paymentJson("a", "PAY-2026-001"), paymentJson("b", "PAY-2026-002")};
        // With "times" at 1 the fault is used up by the load that follows, which leaves the reload
        // further down to the second fault.
        QVERIFY(m_server.setFault({{"path", "/v1/payments"},
                                   {"exact", true},
                                   {"method", "GET"},
                                   {"times", 1},
                                   {"status", 200},
                                   {"body", listBody({})},
                                   {"content_type", "application/json"}}));
        auto list = loadedList();
        QCOMPARE(list->phase(), ScreenState::Empty);

        QVERIFY(m_server.setFault({{"path", "/v1/payments"},
                                   {"exact", true},
                                   {"method", "GET"},
                                   {"times", 1},
                                   {"status", 200},
                                   {"body", listBody(two)},
                                   {"content_type", "application/json"}}));
        TestSupport::finish(list->reloadAndWait());
        QCOMPARE(list->phase(), ScreenState::Ready);
        // The search ignores case: "pay-2026-002" fits PAY-2026-002 and one of the two payments is
        // shown. Row 0 of the model is then the second payment, "b", so model rows count the shown
        // payments, not the loaded ones.
        list->setSearchText("pay-2026-002");
        QCOMPARE(list->shownCount(), 1);
        QCOMPARE(list->items()->data(list->items()->index(0, 0), PaymentCardsModel::IdRole).toString(),
                 QStringLiteral("b"));
        // Both payments have Acme as their customer and still neither is found: the search does
        // not look at the customer's name.
        list->setSearchText("Acme");
        QCOMPARE(list->phase(), ScreenState::NoResults);
        // "PAY" is in both numbers. The phase is compared without waiting, so a new search has to
        // leave NoResults at once, from the payments already loaded.
        list->setSearchText("PAY");
        QCOMPARE(list->shownCount(), 2);
        QCOMPARE(list->phase(), ScreenState::Ready);
    }

    void reloadKeepsTheListAndMarkStaleDropsIt() {
        auto list = loadedList();
        QCOMPARE(list->phase(), ScreenState::Ready);
        const int loaded = list->loadedCount();
        // The task starts running when it is called and returns at its first wait. The checks
        // below therefore see the list in the middle of the reload, before the event loop has
        // delivered an answer.
        QCoro::Task<> reload = list->reloadAndWait();
        // A reload keeps the list on screen and shows the refresh indicator.
        QCOMPARE(list->phase(), ScreenState::Ready);
        QVERIFY(list->refreshing());
        QCOMPARE(list->loadedCount(), loaded);
        // A task can be moved but not copied. It is finished here so that the reload is over
        // before the list is marked stale.
        TestSupport::finish(std::move(reload));

        // The call goes to the provider's object, not to this list, and still reaches the list
        // made by the test. The payments are dropped at once; the list then fetches by itself, as
        // nothing here asks it to reload.
        m_signedIn->registry->read(paymentsListProvider)->markStale();
        QCOMPARE(list->phase(), ScreenState::Loading);
        QCOMPARE(list->loadedCount(), 0);
        QTRY_COMPARE(list->phase(), ScreenState::Ready);
        QCOMPARE(list->loadedCount(), loaded);
    }

    void detailsOfAPayment() {
        // Created straight through the API, so that the details have to read back what the back
        // end stored.
        const QJsonObject created =
            TestSupport::finish(api()->createPayment({{"type", "issued"},
                                                      {"amount", 12.5},
                                                      {"date", "2026-11-11T21:30:00Z"},
                                                      {"payment_method", "check"},
                                                      {"check_number", "CHK-9"},
                                                      {"notes", "<b>bold</b>"},
                                                      {"status", "completed"}}));
        PaymentDetails details;
        details.setRecordId(created.value("id").toString());
        TestSupport::finish(details.reloadAndWait());
        QCOMPARE(details.phase(), ScreenState::Ready);
        const QVariantMap shown = details.record();
        // 12.5 is shown as "12.50", with two decimals.
        QCOMPARE(shown.value("amountText").toString(), QStringLiteral("12.50"));
        QCOMPARE(shown.value("received").toBool(), false);
        QCOMPARE(shown.value("checkNumber").toString(), QStringLiteral("CHK-9"));
        // The notes come through character for character, with the markup neither removed nor
        // escaped in the record.
        QCOMPARE(shown.value("notes").toString(), QStringLiteral("<b>bold</b>"));
        // A payment without a supplier has no such key at all, rather than a key with empty text.
        QVERIFY(!shown.contains("supplierName"));
    }

    // A failed load shows the failure and a retry, never a stand-in payment.
    void detailsLoadFailures_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QString>("text");
        // An empty fault object means that none is set: the back end itself answers for the
        // unknown id.
        QTest::newRow("unknown id") << "pay-unknown" << QJsonObject() << "Failed to fetch payment";
        // This answer is wrong twice: payment_number is absent and the amount is text. The
        // expected message names payment_number, so that is the failure reported.
        QTest::newRow("unreadable answer") << "pay-1001"
                                           << QJsonObject{{"path", "/v1/payments/pay-1001"},
                                                          {"status", 200},
                                                          {"body", R"({"id":"pay-1001","amount":"5000"})"},
                                                          {"content_type", "application/json"}}
                                           << "'payment_number' must be text";
    }
    void detailsLoadFailures() {
        QFETCH(QString, id);
        QFETCH(QJsonObject, fault);
        QFETCH(QString, text);
        if (!fault.isEmpty())
            QVERIFY(m_server.setFault(fault));
        PaymentDetails details;
        details.setRecordId(id);
        TestSupport::finish(details.reloadAndWait());
        QCOMPARE(details.phase(), ScreenState::Error);
        QVERIFY(!details.hasRecord());
        // The record is an empty map after a failure, not one filled with default values that
        // could pass for a payment.
        QVERIFY(details.record().isEmpty());
        QVERIFY2(details.errorMessage().contains(text), qPrintable(details.errorMessage()));

        QVERIFY(m_server.clearFaults());
        // Just this id exists in the back end, so with the fault gone a reload of the same object
        // succeeds. The unknown id would fail again.
        if (id == "pay-1001") {
            TestSupport::finish(details.reloadAndWait());
            QCOMPARE(details.phase(), ScreenState::Ready);
        }
    }

    void deletingMarksTheListStale() {
        // The test makes a payment of its own to delete, so the ones other tests load by id stay
        // in place.
        const QJsonObject created =
            TestSupport::finish(api()->createPayment({{"type", "received"},
                                                      {"amount", 7},
                                                      {"date", "2026-11-11T21:30:00Z"},
                                                      {"payment_method", "cash"},
                                                      {"status", "completed"}}));
        const QString id = created.value("id").toString();
        auto list = loadedList();
        // Collects the ids anew on each call, because the list's payments are replaced by the
        // fetch that follows the deletion.
        const auto ids = [&] {
            QStringList out;
            for (const Payment &p : list->payments())
                out.append(p.id);
            return out;
        };
        // Without this check the last one would also pass for a payment that had never been in the
        // list.
        QVERIFY(ids().contains(id));

        PaymentDetails details;
        details.setRecordId(id);
        TestSupport::finish(details.reloadAndWait());
        // The spy has to be connected before the removal, or the signal would be missed.
        QSignalSpy deleted(&details, &PaymentDetails::deleted);
        QVERIFY(TestSupport::finish(details.removeRecordAndWait()));
        QCOMPARE(deleted.count(), 1);
        // The list is already marked stale when the removal ends. Its own fetch still needs the
        // event loop, which the waiting comparison below keeps running.
        QCOMPARE(list->phase(), ScreenState::Loading);
        QTRY_COMPARE(list->phase(), ScreenState::Ready);
        QVERIFY(!ids().contains(id));
    }

    void deletingWhileUnreachable() {
        PaymentDetails details;
        details.setRecordId("pay-1002");
        TestSupport::finish(details.reloadAndWait());
        QCOMPARE(details.phase(), ScreenState::Ready);
        auto list = loadedList();
        // Set after both loads and limited to DELETE on this one payment, so that the removal is
        // the only step that fails.
        QVERIFY(m_server.setFault({{"path", "/v1/payments/pay-1002"}, {"method", "DELETE"}, {"drop", true}}));
        QSignalSpy failed(&details, &PaymentDetails::deleteFailed);
        // A longer limit is passed here and in unreachableBackEnd, the two tests in which no
        // answer arrives.
        QVERIFY(!TestSupport::finish(details.removeRecordAndWait(), 30000));
        QCOMPARE(failed.count(), 1);
        // The screen and the payment stay; the list is not touched.
        QCOMPARE(details.phase(), ScreenState::Ready);
        QVERIFY(details.hasRecord());
        QCOMPARE(list->phase(), ScreenState::Ready);
    }

    void editorSends_data() {
        // The keys of typed are property names of the editor. The keys column is the complete set
        // of members the body may have, so an extra member fails a row just as a missing one does.
        QTest::addColumn<QVariantMap>("typed");
        QTest::addColumn<bool>("chooseCustomer");
        QTest::addColumn<QStringList>("keys");
        // Only the amount is typed: date, payment method, status and type come from the editor's
        // own defaults.
        QTest::newRow("received 250, no customer")
            << QVariantMap{{"amountText", "250"}} << false
            << QStringList{"amount", "date", "payment_method", "status", "type"};
        // The blanks around 40 must not stop the save, and the choice of a customer adds two
        // members, customer_name and reference.
        QTest::newRow("customer chosen")
            << QVariantMap{{"amountText", " 40 "}} << true
            << QStringList{"amount",    "customer_name", "date", "payment_method",
                           "reference", "status",        "type"};
        // The supplier is typed while the type is "issued", and the test then switches to
        // "received". supplier_name is still expected in the body, and the blanks at the end of
        // the notes have to survive.
        QTest::newRow("supplier typed, then received")
            << QVariantMap{{"paymentType", "issued"},
                           {"supplierName", "Acme Supplies"},
                           {"amountText", "10"},
                           {"notes", "two blanks  "},
                           {"paymentMethod", "bank_transfer"},
                           {"bankAccount", "SA12"}}
            << false << QStringList{"amount",         "bank_account", "date",          "notes",
                                    "payment_method", "status",       "supplier_name", "type"};
    }
    // After the load every customer is offered and none is chosen: a save then sends no customer;
    // the last customer, once chosen, goes with its name and balance.
    void editorOffersEveryCustomerNoneChosen() {
        PaymentEditor editor;
        TestSupport::finish(editor.loadCustomers());
        QCOMPARE(editor.customers().size(), 32);
        QCOMPARE(editor.customerLabels().size(), 32);
        // -1 stands for no customer chosen; index 0 would be the first customer.
        QCOMPARE(editor.selectedCustomer(), -1);
        editor.setProperty("amountText", "7");
        QVERIFY(TestSupport::finish(editor.saveAndWait()));
        // 31 is the last index of the 32 customers. The same editor saves a second time without
        // the amount being set again, so a successful save leaves the form filled in.
        editor.selectCustomer(31);
        QVERIFY(TestSupport::finish(editor.saveAndWait()));
        const QList<QJsonObject> posted = postedPayments(m_server);
        QCOMPARE(posted.size(), 2);
        QVERIFY(!posted.first().contains("customer_name"));
        QVERIFY(!posted.first().contains("reference"));
        const CustomerModel &last = editor.customers().last();
        QCOMPARE(posted.last().value("customer_name").toString(), last.custName());
        QCOMPARE(posted.last().value("reference").toString(),
                 QStringLiteral("Balance: ") + NumberText::fixed(last.custBalance(), 2));
    }

    void editorSends() {
        QFETCH(QVariantMap, typed);
        QFETCH(bool, chooseCustomer);
        QFETCH(QStringList, keys);
        // The queue already holds entries from earlier tests and rows, so only the growth can be
        // checked.
        const qsizetype queuedBefore = queue().size();
        // The list is loaded before the save, as it must have something to lose when it is marked
        // stale.
        auto list = loadedList();
        PaymentEditor editor;
        TestSupport::finish(editor.loadCustomers());
        QVERIFY(!editor.customers().isEmpty());
        // The map runs in key order, so paymentType is set before supplierName. setProperty takes
        // a misspelt name without failing the test; the mistake would show up only in the body
        // compared below.
        for (auto it = typed.begin(); it != typed.end(); ++it)
            editor.setProperty(it.key().toLatin1().constData(), it.value());
        if (typed.contains("supplierName"))
            editor.setProperty("paymentType", "received"); // switched after typing: still sent
        // Index 1 rather than 0, so that an editor that took the first customer regardless would
        // be caught.
        if (chooseCustomer)
            editor.selectCustomer(1);
        QSignalSpy finished(&editor, &PaymentEditor::finished);
        QVERIFY(TestSupport::finish(editor.saveAndWait()));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().value<EditorState::Result>(), EditorState::Saved);
        QVERIFY(!editor.saving());
        // The list was marked stale: back to loading, then fetched again.
        QCOMPARE(list->phase(), ScreenState::Loading);
        QTRY_COMPARE(list->phase(), ScreenState::Ready);

        const QList<QJsonObject> posted = postedPayments(m_server);
        QCOMPARE(posted.size(), 1);
        const QJsonObject body = posted.first();
        QStringList sent = body.keys();
        // A JSON object gives its keys in sorted order and the comparison minds the order, so the
        // lists in the data rows have to be alphabetical.
        QCOMPARE(sent, keys);
        // Holds for the supplier row too, since its type was switched back before the save.
        QCOMPARE(body.value("type").toString(), QStringLiteral("received"));
        QCOMPARE(body.value("status").toString(), QStringLiteral("completed"));
        // The expected number is parsed from the typed text, so " 40 " has to arrive as 40.
        // value() needs text that parses, which each row of editorSends_data has.
        QCOMPARE(body.value("amount").toDouble(),
                 NumberText::parseReal(typed.value("amountText").toString()).value());
        QVERIFY(body.value("date").toString().endsWith("Z"));
        if (chooseCustomer) {
            const CustomerModel customer = editor.customers().at(1);
            QCOMPARE(body.value("customer_name").toString(), customer.custName());
            QCOMPARE(body.value("reference").toString(),
                     QStringLiteral("Balance: ") + NumberText::fixed(customer.custBalance(), 2));
        }
        if (typed.contains("notes"))
            QCOMPARE(body.value("notes").toString(), QStringLiteral("two blanks  "));

        // Queued once under the back end's id, with the whole answer.
        const QList<SyncQueueEntry> entries = queue();
        QCOMPARE(entries.size(), queuedBefore + 1);
        const SyncQueueEntry entry = entries.last();
        QCOMPARE(entry.operation, QStringLiteral("create"));
        QCOMPARE(entry.tableName, QStringLiteral("payments"));
        const QJsonObject answer = QJsonDocument::fromJson(entry.data.toUtf8()).object();
        QCOMPARE(entry.recordId, answer.value("id").toString());
        // The prefix shows that the id came from the back end and is not the thirteen-digit one
        // used when an answer has no identifier.
        QVERIFY(entry.recordId.startsWith("pay-"));
    }

    // The two last columns describe three outcomes: missing is true for an empty amount, message
    // has text for a refusal shown as a transient message, and neither applies to a number that is
    // not finite.
    void editorRefuses_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("missing");
        QTest::newRow("empty") << ""
                               << "" << true;
        // Only the beginning of the message is given, and the test compares no more than that.
        QTest::newRow("decimal comma") << "12,5"
                                       << "Error: FormatException: " << false;
        // Not finite: the field's own message, nothing sent.
        for (const char *amount : {"1e400", "inf", "nan", "-inf", "-1e400"})
            QTest::newRow(amount) << amount << "" << false;
    }
    void editorRefuses() {
        QFETCH(QString, amount);
        QFETCH(QString, message);
        QFETCH(bool, missing);
        PaymentEditor editor;
        editor.setProperty("amountText", amount);
        // Typed so that the end of the test can show that a refused save does not clear the form.
        editor.setProperty("notes", "kept");
        QSignalSpy failed(TransientMessenger::instance(), &TransientMessenger::showRequested);
        QVERIFY(!TestSupport::finish(editor.saveAndWait()));
        QCOMPARE(editor.amountMissing(), missing);
        // Derived from the other two columns: for "1e400" missing is false and message is empty,
        // so this is true; for "12,5" the message has text, so it is false.
        const bool notFinite = !missing && message.isEmpty();
        QCOMPARE(editor.amountNotFinite(), notFinite);
        // Missing and non-finite amounts are flagged on the field and raise no transient message.
        // Only "12,5" is expected to raise one.
        QCOMPARE(failed.count(), missing || notFinite ? 0 : 1);
        // The guard is needed because the spy is empty in the other cases and first() would have
        // nothing to return.
        if (!missing && !notFinite)
            QVERIFY2(failed.first().first().toString().startsWith(message),
                     qPrintable(failed.first().first().toString()));
        QCOMPARE(editor.property("notes").toString(), QStringLiteral("kept"));
        QVERIFY(postedPayments(m_server).isEmpty());
    }

    void refusedByTheBackEnd() {
        const qsizetype queuedBefore = queue().size();
        PaymentEditor editor;
        // Zero is a finite number, so the editor lets it through and the refusal has to come from
        // the back end.
        editor.setProperty("amountText", "0"); // the back end wants more than zero
        QSignalSpy failed(TransientMessenger::instance(), &TransientMessenger::showRequested);
        QVERIFY(!TestSupport::finish(editor.saveAndWait()));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().at(1).toInt(), int(TransientMessenger::Failure));
        QVERIFY2(failed.first().first().toString().startsWith("Error: "),
                 qPrintable(failed.first().first().toString()));
        // A refused payment is not queued, unlike one that could not be delivered, which
        // unreachableBackEnd expects to find in the queue.
        QCOMPARE(queue().size(), queuedBefore);
    }

    void unreachableBackEnd() {
        // A registry whose client points at a port nobody listens on.
        SignedInRegistry dead(QStringLiteral("http://127.0.0.1:1"));
        // The same database as before, so that queue() sees what is saved through this registry.
        dead.registry->overrideWith(databaseServiceProvider, m_database);
        const qsizetype queuedBefore = queue().size();
        // The editor is given no registry; the test counts on it working with dead, which was made
        // last and is still alive here.
        PaymentEditor editor;
        editor.setProperty("amountText", "5");
        QSignalSpy shown(TransientMessenger::instance(), &TransientMessenger::showRequested);
        // Kept on this computer as a create with a provisional number.
        QVERIFY(TestSupport::finish(editor.saveAndWait(), 30000));
        // Saving offline counts as a success, with one message of the Success kind and a text of
        // its own.
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.first().at(1).toInt(), int(TransientMessenger::Success));
        QCOMPARE(shown.first().first().toString(), AppLocalizations::lookup("en", "saved_offline").value());
        QCOMPARE(queue().size(), queuedBefore + 1);
        // Looked for in the raw text, so the stored JSON has to be compact, with no blank after
        // the colon.
        QVERIFY(queue().last().data.contains(QLatin1String("\"payment_number\":\"OFF-")));
    }

    void queueIdFromTheAnswer_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("pattern");
        // The answer has no "id", so payment_id takes its place in the queue entry.
        QTest::newRow("payment_id only") << R"({"payment_id":"p-77","amount":5.0})"
                                         << "^p-77$";
        // With neither identifier the id is made on this computer. Its value is not known
        // beforehand, so the pattern checks only its form.
        QTest::newRow("no identifier") << R"({"ok":true})"
                                       << "^\\d{13}$";
    }
    void queueIdFromTheAnswer() {
        QFETCH(QString, answer);
        QFETCH(QString, pattern);
        // The fault itself answers the POST, with a 201, so the editor sees a successful save
        // whose answer has an unusual shape.
        QVERIFY(m_server.setFault({{"path", "/v1/payments"},
                                   {"exact", true},
                                   {"method", "POST"},
                                   {"times", 1},
                                   {"status", 201},
                                   {"body", answer},
                                   {"content_type", "application/json"}}));
        const qsizetype queuedBefore = queue().size();
        PaymentEditor editor;
        editor.setProperty("amountText", "5");
        QVERIFY(TestSupport::finish(editor.saveAndWait()));
        const QList<SyncQueueEntry> entries = queue();
        QCOMPARE(entries.size(), queuedBefore + 1);
        QVERIFY2(QRegularExpression(pattern).match(entries.last().recordId).hasMatch(),
                 qPrintable(entries.last().recordId));
        // Both sides are parsed before they are compared, so spacing, the order of members and 5.0
        // against 5 make no difference.
        QCOMPARE(QJsonDocument::fromJson(entries.last().data.toUtf8()).object(),
                 QJsonDocument::fromJson(answer.toUtf8()).object());
    }

    void leavingWhileSaving() {
        auto list = loadedList();
        // Called after the list has loaded, so that its own fetch is not counted at the end of the
        // test.
        QVERIFY(m_server.clearRequests());
        // The delay keeps the POST under way while the editor is destroyed. Without it the answer
        // might be there first and the test would prove nothing.
        QVERIFY(m_server.setFault({{"path", "/v1/payments"},
                                   {"exact", true},
                                   {"method", "POST"},
                                   {"times", 1},
                                   {"delay_ms", 400}}));
        const qsizetype queuedBefore = queue().size();
        auto editor = std::make_unique<PaymentEditor>();
        editor->setProperty("amountText", "33");
        // The save runs up to its first wait before the call returns, so saving() is already true
        // on the next line.
        QCoro::Task<bool> saving = editor->saveAndWait();
        QVERIFY(editor->saving());
        editor.reset(); // the screen is left
        // The task belongs to the test, not to the editor, so it can be finished after the editor
        // is gone. The save still has to report success and queue the payment.
        QVERIFY(TestSupport::finish(std::move(saving), 15000));
        QCOMPARE(postedPayments(m_server).size(), 1);
        QCOMPARE(queue().size(), queuedBefore + 1);
        // The list was not marked stale: no new fetch, still showing its payments.
        QCOMPARE(list->phase(), ScreenState::Ready);
        // In editorSends, where the editor stays, the list goes back to loading. Here a fetch
        // would show that the save had marked it stale after the screen was left.
        QCOMPARE(listRequests(m_server), 0);
    }
};

// The class with Q_OBJECT is declared in this .cpp file, so its moc output has to be included
// here, after the class.
TALLYVANE_TEST_MAIN(TestPaymentsFlow)
#include "tst_payments_flow.moc"
