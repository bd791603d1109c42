// An invoice after its first save, against the development back end: a draft corrected (the
// update's body key for key, the details and the list after, the queue entry settled), a copy
// saved as a new invoice, and payments against it, in part and in full (what is left, the status,
// the invoice's queue entry).
#include "core/localization/app_localizations.h"
#include "core/utils/json_text.h"
#include "core/utils/number_text.h"
#include "data/services/database_service.h"
#include "features/invoices/presentation/state/invoice_details.h"
#include "features/invoices/presentation/state/invoice_editor.h"
#include "features/invoices/presentation/state/invoices_list.h"
#include "features/payments/data/invoice_payments.h"
#include "features/payments/presentation/state/payment_details.h"
#include "features/payments/presentation/state/payment_editor.h"
#include "presentation/transient_messenger.h"
#include "signed_in_registry.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Translates into the application's current language, which initTestCase sets to English.
QString text(const char *key) {
    return AppLocalizations::instance()->translate(QString::fromLatin1(key));
}

// A QCborMap keeps its keys in the order of insertion, whereas a QJsonObject sorts them, so the
// order of the body can be checked only before the conversion to JSON.
QStringList keysInOrder(const QCborMap &map) {
    QStringList keys;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        keys.append(it.key().toString());
    return keys;
}

// The defaults describe a payment that counts towards an invoice. paidTowards changes one argument
// at a time to get payments that must not count.
PaymentModel payment(const QString &invoiceId, double amount,
                     const QString &type = QStringLiteral("received"),
                     const QString &status = QStringLiteral("completed")) {
    PaymentModel p;
    p.id = QStringLiteral("p");
    p.type = type;
    p.amount = amount;
    p.status = status;
    // With an empty id the field keeps its default, which stands for a payment that names no
    // invoice.
    if (!invoiceId.isEmpty())
        p.invoiceId = invoiceId;
    return p;
}

} // namespace

// All tests share one server, one sign-in and one local database. Invoices and queue entries
// therefore pile up from test to test, and each test works on the ids of invoices it made itself.
class TestInvoiceLife : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    std::unique_ptr<SignedInRegistry> m_signedIn;
    QTemporaryDir m_dir;
    // The same object is given to the registry, so the tests read the queue that the editors write
    // to.
    std::shared_ptr<DatabaseService> m_db;

    // Filters by table and record, because entries left by earlier tests are still in the queue.
    QList<SyncQueueEntry> pendingOf(const QString &table, const QString &id) {
        QList<SyncQueueEntry> out;
        for (const SyncQueueEntry &e : TestSupport::finish(m_db->getPendingCachedTransactions())) {
            if (e.tableName == table && e.recordId == id)
                out.append(e);
        }
        return out;
    }

    // Looks through the requests the server has recorded, comparing method and path exactly. Call
    // clearRequests just before the step under test, or the requests that set it up are counted
    // too.
    QList<QJsonObject> requestsTo(const QString &method, const QString &path) {
        QList<QJsonObject> out;
        for (const QJsonValue &v : m_server.requests()) {
            const QJsonObject r = v.toObject();
            if (r.value("method").toString() == method && r.value("path").toString() == path)
                out.append(r);
        }
        return out;
    }

    // An editor loaded from the back end (customers, catalogue and, when given, its invoice).
    std::unique_ptr<InvoiceEditor> editor(const QString &editId = {}, const QString &duplicateOf = {}) {
        // The order matters: automatic loading goes off first, then the ids are set, then the one
        // load that is waited for runs. With both ids empty the result is the blank form of a new
        // invoice.
        auto e = std::make_unique<InvoiceEditor>();
        e->setAutoLoad(false);
        e->setEditId(editId);
        e->setDuplicateOf(duplicateOf);
        TestSupport::finish(e->reloadAndWait(), 20000);
        return e;
    }

    // Each call builds a new state and loads it, so a test that calls it again after a save sees
    // the stored invoice and not values held from before.
    std::unique_ptr<InvoiceDetails> details(const QString &id) {
        auto state = std::make_unique<InvoiceDetails>();
        state->setAutoLoad(false);
        state->setRecordId(id);
        TestSupport::finish(state->reloadAndWait(), 20000);
        return state;
    }

    // A new invoice saved through the editor with two catalogue lines: its id (queued as a create).
    QString saved(const QString &status) {
        // Returns an empty string when the editor does not report exactly one finish, so callers
        // check the id before they go on.
        const auto e = editor();
        e->chooseCustomer(0);
        e->_addItem();
        e->chooseCatalogItem(0, 0);
        e->chooseCatalogItem(1, 1);
        e->setQuantityText(1, QStringLiteral("2"));
        e->setNotes(QStringLiteral("first notes"));
        // The spy has to exist before the save starts, or the signal would be missed.
        QSignalSpy finished(e.get(), &InvoiceEditor::finished);
        TestSupport::finish(e->_saveInvoice(status), 20000);
        // The newest entry is taken to be the last in the queue, so nothing else may be queued
        // between the save and this read.
        return finished.size() == 1
                   ? TestSupport::finish(m_db->getPendingCachedTransactions()).last().recordId
                   : QString();
    }

    // The editor of a payment opened for an invoice. Its load fills in the customer, the reference
    // and the amount still due, counting the payments already made.
    std::unique_ptr<PaymentEditor> paymentFor(const QString &invoiceId) {
        auto e = std::make_unique<PaymentEditor>();
        e->setAutoLoad(false);
        e->setInvoiceId(invoiceId);
        TestSupport::finish(e->reloadAndWait(), 20000);
        return e;
    }

private slots:
    void initTestCase() {
        AppLocalizations::instance()->setLanguage(QStringLiteral("en"));
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_signedIn = std::make_unique<SignedInRegistry>(m_server.baseUrl());
        // A file in a temporary folder, so the queue starts empty and the database goes away with
        // the test object.
        m_db = std::make_shared<DatabaseService>(m_dir.filePath(QStringLiteral("tallyvane.db")));
        // Replaced before the sign-in, so that what is queued later lands in the database the
        // tests read.
        m_signedIn->registry->overrideWith(databaseServiceProvider, m_db);
        m_signedIn->signIn();
    }
    // Runs after each test and each data row, also when a check ended it early, so a refused
    // request does not carry over into the next one.
    void cleanup() { QVERIFY(m_server.clearFaults()); }
    void cleanupTestCase() { m_signedIn.reset(); }

    // An invoice that did not load is never overwritten by the blank form, nor one that is no
    // longer a draft (reached by its address).
    void editsThatAreNotSaved_data() {
        QTest::addColumn<QString>("status"); // empty: no such invoice
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << QString() << "error_loading_invoice";
        QTest::newRow("sent") << "sent"
                              << "only_drafts_editable";
    }
    void editsThatAreNotSaved() {
        QFETCH(QString, status);
        QFETCH(QString, message);
        // The row without a status uses an id that was never created, so its load fails. The other
        // saves a real invoice that is past the draft stage.
        const QString id = status.isEmpty() ? QStringLiteral("inv-missing") : saved(status);
        QVERIFY(!id.isEmpty());
        // Set up before the editor is built, because the first message comes during its load.
        QSignalSpy messages(TransientMessenger::instance(), &TransientMessenger::showRequested);
        const auto e = editor(id);
        QCOMPARE(messages.last().first().toString(), text(message.toLatin1().constData()));
        // Drops the requests of the setup, leaving those of the refused save.
        m_server.clearRequests();
        QVERIFY(!TestSupport::finish(e->saveAndWait(), 20000));
        QCOMPARE(messages.last().first().toString(), text(message.toLatin1().constData()));
        // Refused before anything is sent: the stored invoice is not touched.
        QVERIFY(requestsTo("PUT", "/v1/invoices/" + id).isEmpty());
    }

    // The back end refusing the paid mark: the payment is made and kept all the same.
    void aRefusedMarkKeepsThePayment() {
        const QString id = saved(QStringLiteral("sent"));
        QVERIFY(!id.isEmpty());
        // The fault covers PUT on this one invoice. Loading it and posting the payment still work,
        // so just the last step, marking it paid, fails.
        QVERIFY(m_server.setFault(
            QJsonObject{{"path", "/v1/invoices/" + id}, {"method", "PUT"}, {"status", 500}}));
        const auto e = paymentFor(id);
        QSignalSpy finished(e.get(), &PaymentEditor::finished);
        // The amount is left as the load filled it, the whole sum due, so this payment would mark
        // the invoice paid. The save still reports success.
        QVERIFY(TestSupport::finish(e->saveAndWait(), 20000));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().value<EditorState::Result>(), EditorState::Saved);
        // The payment is the newest queue entry, so it is kept locally as well.
        QCOMPARE(TestSupport::finish(m_db->getPendingCachedTransactions()).last().tableName,
                 QStringLiteral("payments"));
        QVERIFY(m_server.clearFaults());
        const auto shown = details(id);
        // The two values part here: the status is the one stored with the invoice, while the
        // amount left is worked out from the payments and is already cleared.
        QCOMPARE(shown->status(), QStringLiteral("sent"));
        QVERIFY(InvoicePayments::cleared(shown->record().value("outstanding").toDouble()));
        // The entry from the invoice's creation still waits, because no update went through to
        // settle it.
        QCOMPARE(pendingOf("invoices", id).size(), 1);
    }

    // Payments that do not load leave the amount to the user and the invoice's status alone.
    void withoutThePaymentsNothingMarksTheInvoicePaid() {
        const QString id = saved(QStringLiteral("sent"));
        QVERIFY(!id.isEmpty());
        // Reading the payments fails while posting one still works, so the save further down can
        // succeed.
        QVERIFY(m_server.setFault(QJsonObject{{"path", "/v1/payments"}, {"method", "GET"}, {"status", 500}}));
        QSignalSpy messages(TransientMessenger::instance(), &TransientMessenger::showRequested);
        const auto e = paymentFor(id);
        QCOMPARE(messages.last().first().toString(), text("error_loading_invoice"));
        QCOMPARE(e->property("amountText").toString(), QString());
        // No value is not the same as zero. Zero would count as cleared and so as a paid invoice.
        QVERIFY(!e->outstanding().has_value());
        // The invoice itself did load, so its number is still filled in as the reference.
        QCOMPARE(e->property("reference").toString(), details(id)->invoiceNumber());
        QVERIFY(details(id)->record().value("outstanding").isNull());
        // Even a sum this large sends no status update, since what is left to pay is unknown.
        e->setProperty("amountText", QStringLiteral("100000"));
        m_server.clearRequests();
        QVERIFY(TestSupport::finish(e->saveAndWait(), 20000));
        QVERIFY(requestsTo("PUT", "/v1/invoices/" + id).isEmpty());
    }

    void editADraft() {
        const QString id = saved(QStringLiteral("draft"));
        QVERIFY(!id.isEmpty());
        QCOMPARE(pendingOf("invoices", id).size(), 1);
        // Read from the back end, so the editor is compared with what was stored and not with what
        // was typed.
        const InvoiceModel before = InvoiceModel::fromJson(
            TestSupport::finish(m_signedIn->registry->read(apiServiceProvider)->getInvoice(id)));

        // The editor opens filled, the lines matched to the catalogue by description.
        const auto e = editor(id);
        QVERIFY(e->editMode());
        QCOMPARE(e->customerName(), before.customerName);
        // Customer 0 and catalogue items 0 and 1 are the choices made in saved(). The editor has
        // to find them again from the stored invoice.
        QCOMPARE(e->customerIndex(), 0);
        QCOMPARE(e->lines()->count(), 2);
        QCOMPARE(e->lines()->lines().at(0).catalogIndex, 0);
        QCOMPARE(e->lines()->lines().at(1).catalogIndex, 1);
        QCOMPARE(e->lines()->lines().at(1).item.quantity, 2);
        QCOMPARE(e->notes(), QStringLiteral("first notes"));
        QCOMPARE(e->total(), before.total);
        // Compared as milliseconds, so that two values for the same moment are equal even if they
        // are held in different time zones.
        QCOMPARE(e->invoiceDate().toMSecsSinceEpoch(), before.date.toMSecsSinceEpoch());

        e->setQuantityText(0, QStringLiteral("3"));
        e->setDiscountText(QStringLiteral("5"));
        e->setNotes(QStringLiteral("corrected"));
        // Taken before the save, from the same form values, to be compared with the body the
        // server receives.
        const QCborMap payload = e->creationPayload(QStringLiteral("draft"));
        QCOMPARE(keysInOrder(payload),
                 QStringList({"customer_name", "date", "due_date", "items", "subtotal", "tax_rate",
                              "tax_amount", "discount", "total", "status", "payment_terms", "customer_phone",
                              "customer_email", "notes"}));
        // The discount was typed as "5" but has to go out as 5.0, a number with a decimal point.
        QVERIFY(JsonText::encode(payload).contains(R"("discount":5.0)"));
        QSignalSpy messages(TransientMessenger::instance(), &TransientMessenger::showRequested);
        m_server.clearRequests();
        QVERIFY(TestSupport::finish(e->saveAndWait(), 20000));
        QCOMPARE(messages.last().first().toString(), text("invoice_updated"));

        // One PUT of the whole invoice under its id, the same body as a create; no POST.
        const QList<QJsonObject> puts = requestsTo("PUT", "/v1/invoices/" + id);
        QCOMPARE(puts.size(), 1);
        // As JSON objects the two are compared without regard to the order of keys, which the
        // check on the payload above covers.
        QCOMPARE(puts.first().value("body").toObject(), payload.toJsonObject());
        QVERIFY(requestsTo("POST", "/v1/invoices").isEmpty());

        // The details and the list show the change; nothing older waits in the queue.
        const auto shown = details(id);
        const double subtotal = e->subtotal();
        QCOMPARE(shown->items().value(0).toMap().value("quantity").toInt(), 3);
        // Tax of 15 percent is taken on the full subtotal and the discount comes off afterwards. A
        // subtotal of 100 gives 100 + 15 - 5 = 110, whereas taking the discount first would give
        // 109.25.
        QCOMPARE(shown->record().value("total").toDouble(), subtotal + subtotal * 0.15 - 5.0);
        QCOMPARE(shown->notes(), QStringLiteral("corrected"));
        InvoicesList list;
        list.setAutoLoad(false);
        TestSupport::finish(list.reloadAndWait(), 20000);
        // The list also holds the invoices of other tests, so this one is looked up by its id.
        const auto it = std::find_if(list.invoices().cbegin(), list.invoices().cend(),
                                     [&id](const Invoice &i) { return i.id == id; });
        QVERIFY(it != list.invoices().cend());
        QCOMPARE(it->total, subtotal + subtotal * 0.15 - 5.0);
        // The create entry counted at the start of the test is gone: a successful update settles
        // what was queued before it.
        QVERIFY(pendingOf("invoices", id).isEmpty());
    }

    // Only a draft is editable; only an invoice neither paid nor cancelled takes a payment.
    void actionsByStatus_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<bool>("takesPayment");
        // A draft can be paid as well as edited, so the two flags are independent and both are
        // checked in each row.
        QTest::newRow("draft") << "draft" << true << true;
        QTest::newRow("sent") << "sent" << false << true;
        QTest::newRow("overdue") << "overdue" << false << true;
        QTest::newRow("paid") << "paid" << false << false;
        QTest::newRow("cancelled") << "cancelled" << false << false;
    }
    void actionsByStatus() {
        QFETCH(QString, status);
        QFETCH(bool, editable);
        QFETCH(bool, takesPayment);
        // Created through the service and not the editor, so the invoice gets the row's status
        // directly and adds no steps of the editor to the test.
        ApiService *api = m_signedIn->registry->read(apiServiceProvider);
        const QJsonObject made = TestSupport::finish(api->createInvoice(
            {{"customer_name", "Acme Trading"},
             {"date", "2026-01-04T21:00:00.000Z"},
             {"items", QJsonArray{QJsonObject{
                           {"description", "X"}, {"quantity", 1}, {"unit_price", 10.0}, {"total", 10.0}}}},
             {"status", status}}));
        const auto shown = details(made.value("id").toString());
        QCOMPARE(shown->record().value("editable").toBool(), editable);
        QCOMPARE(shown->record().value("takesPayment").toBool(), takesPayment);
    }

    void duplicateIsANewInvoiceWithTheSameLines() {
        // The source is a sent invoice, so the draft status of the copy further down shows that
        // the status is not taken over.
        const QString id = saved(QStringLiteral("sent"));
        QVERIFY(!id.isEmpty());
        ApiService *api = m_signedIn->registry->read(apiServiceProvider);
        const InvoiceModel source = InvoiceModel::fromJson(TestSupport::finish(api->getInvoice(id)));

        // With the edit id empty and the second id set, the form is filled from the source but
        // saved as a new invoice.
        const auto e = editor({}, id);
        QVERIFY(!e->editMode());
        QCOMPARE(e->invoiceDate().date(), QDate::currentDate());
        QCOMPARE(e->lines()->count(), source.items.size());
        m_server.clearRequests();
        QVERIFY(TestSupport::finish(e->saveAndWait(), 20000));
        // One create and no update: the source's id must not find its way into the save.
        QCOMPARE(requestsTo("POST", "/v1/invoices").size(), 1);
        QVERIFY(requestsTo("PUT", "/v1/invoices/" + id).isEmpty());

        // The copy is the newest entry in the queue. Should the save have queued nothing, this
        // would be an older id, which the next check catches when it is the source's.
        const QString copyId = TestSupport::finish(m_db->getPendingCachedTransactions()).last().recordId;
        QVERIFY(copyId != id);
        const InvoiceModel copy = InvoiceModel::fromJson(TestSupport::finish(api->getInvoice(copyId)));
        QCOMPARE(copy.status, QStringLiteral("draft"));
        QCOMPARE(copy.customerName, source.customerName);
        QCOMPARE(copy.items.size(), source.items.size());
        // The lines are compared by position, so their order has to survive the copy too.
        for (qsizetype i = 0; i < copy.items.size(); ++i) {
            QCOMPARE(copy.items.at(i).description, source.items.at(i).description);
            QCOMPARE(copy.items.at(i).quantity, source.items.at(i).quantity);
            QCOMPARE(copy.items.at(i).unitPrice, source.items.at(i).unitPrice);
        }
        QCOMPARE(copy.total, source.total);
        QCOMPARE(copy.notes, source.notes);
        // The source stays as it was.
        QCOMPARE(InvoiceModel::fromJson(TestSupport::finish(api->getInvoice(id))).status,
                 QStringLiteral("sent"));
    }

    // Counted: completed received payments naming the invoice; nothing else.
    void paidTowards() {
        // The first two count, 30 + 12.5 = 42.5. The others are left out for another invoice, no
        // invoice, the type "issued" and the status "pending".
        const QList<PaymentModel> payments{
            payment("inv-1", 30), payment("inv-1", 12.5),        payment("inv-2", 100),
            payment({}, 100),     payment("inv-1", 7, "issued"), payment("inv-1", 9, "received", "pending")};
        QCOMPARE(InvoicePayments::paidTowards("inv-1", payments), 42.5);
        InvoiceModel invoice;
        invoice.id = QStringLiteral("inv-1");
        invoice.total = 50.0;
        // 50 less the 42.5 paid leaves 7.5.
        QCOMPARE(InvoicePayments::of(invoice, payments).outstanding, 7.5);
        // What is left counts as nothing up to about half a cent: 0.0049 is cleared and 0.006 is
        // not. An overpaid invoice, at -3, is cleared as well.
        QVERIFY(InvoicePayments::cleared(0.0049));
        QVERIFY(InvoicePayments::cleared(-3.0));
        QVERIFY(!InvoicePayments::cleared(0.006));
    }

    void partThenFullPayment() {
        const QString id = saved(QStringLiteral("sent"));
        QVERIFY(!id.isEmpty());
        const auto before = details(id);
        const double total = before->record().value("total").toDouble();
        QCOMPARE(before->record().value("paidSoFar").toDouble(), 0.0);
        QCOMPARE(before->record().value("outstanding").toDouble(), total);
        // The part payment below is 10, so the total has to be higher for anything to be left.
        QVERIFY(total > 10.0);

        // A part payment: filled from the invoice, names it, leaves it sent and its entry alone.
        const auto part = paymentFor(id);
        QCOMPARE(part->property("customerName").toString(), before->customerName());
        QCOMPARE(part->property("reference").toString(), before->invoiceNumber());
        // The amount is offered as text with two decimals, the whole total while nothing has been
        // paid.
        QCOMPARE(part->property("amountText").toString(), NumberText::fixed(total, 2));
        QCOMPARE(part->property("paymentType").toString(), QStringLiteral("received"));
        part->setProperty("amountText", QStringLiteral("10"));
        m_server.clearRequests();
        QVERIFY(TestSupport::finish(part->saveAndWait(), 20000));
        const QList<QJsonObject> posts = requestsTo("POST", "/v1/payments");
        QCOMPARE(posts.size(), 1);
        // This field ties the payment to the invoice. Without it the sum would not count towards
        // what was paid.
        QCOMPARE(posts.first().value("body").toObject().value("invoice_id").toString(), id);
        // Something is still due after the 10, so the invoice gets no update, its status stays and
        // its queue entry waits on.
        QVERIFY(requestsTo("PUT", "/v1/invoices/" + id).isEmpty());
        const auto afterPart = details(id);
        QCOMPARE(afterPart->status(), QStringLiteral("sent"));
        QCOMPARE(afterPart->record().value("paidSoFar").toDouble(), 10.0);
        QCOMPARE(afterPart->record().value("outstanding").toDouble(), total - 10.0);
        QCOMPARE(pendingOf("invoices", id).size(), 1);

        // The rest, less than half a cent short: the invoice is paid, with one update of its status,
        // and its queue entry settled.
        const auto rest = paymentFor(id);
        QCOMPARE(rest->property("amountText").toString(), NumberText::fixed(total - 10.0, 2));
        // With a total of 115 this types 104.996, which leaves 0.004. Three decimals are needed,
        // as two would round the shortfall away.
        rest->setProperty("amountText", QString::number(total - 10.0 - 0.004, 'f', 3));
        m_server.clearRequests();
        QVERIFY(TestSupport::finish(rest->saveAndWait(), 20000));
        const QList<QJsonObject> puts = requestsTo("PUT", "/v1/invoices/" + id);
        QCOMPARE(puts.size(), 1);
        // The update carries the status alone, unlike the edit of a draft, which sends the whole
        // invoice.
        QCOMPARE(puts.first().value("body").toObject(), QJsonObject({{"status", "paid"}}));
        const auto afterFull = details(id);
        QCOMPARE(afterFull->status(), QStringLiteral("paid"));
        // Not compared with zero, since 0.004 is still left.
        QVERIFY(InvoicePayments::cleared(afterFull->record().value("outstanding").toDouble()));
        QVERIFY(!afterFull->record().value("takesPayment").toBool());
        QVERIFY(pendingOf("invoices", id).isEmpty());

        // The payment links back to its invoice.
        const QString paymentId = TestSupport::finish(m_db->getPendingCachedTransactions()).last().recordId;
        PaymentDetails shown;
        shown.setAutoLoad(false);
        shown.setRecordId(paymentId);
        TestSupport::finish(shown.reloadAndWait(), 20000);
        QCOMPARE(shown.record().value("paysInvoice").toString(), id);
    }
};

TALLYVANE_TEST_MAIN(TestInvoiceLife)
#include "tst_invoice_life.moc"
