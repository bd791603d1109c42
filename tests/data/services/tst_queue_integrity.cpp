// The sync queue against the development back end over loopback: a sync never undoes a later
// change (made here through the details screens' states, or by another user), only what was
// sent is marked sent, and each entry goes only to its own books.
#include "core/security/secure_storage_service.h"
#include "core/security/session_event_controller.h"
#include "data/models/invoice_model.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/api_service.h"
#include "data/services/database_service.h"
#include "data/services/sync_service.h"
#include "devserver_process.h"
#include "features/invoices/data/invoices_providers.h"
#include "features/invoices/domain/repositories/invoices_repository.h"
#include "features/invoices/presentation/state/invoice_details.h"
#include "features/journal_entries/presentation/state/journal_entry_details_state.h"
#include "features/journal_entries/presentation/state/journal_entry_editor.h"
#include "features/payments/presentation/state/payment_details.h"
#include "memory_secret_store.h"
#include "test_support.h"

#include <QCborMap>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

using namespace TestSupport;

namespace {

// Stands in for the sync service's delay and ends at once, whatever time is asked for, so a sync
// that waits between steps costs the test no real time.
QCoro::Task<> noWait(std::chrono::milliseconds) {
    co_return;
}

// One signed-in client: its own secret store holding a real sign-in, as the sign-in flow keeps it.
struct Session {
    // Each Session has a store of its own, so two users signed in within one test cannot overwrite
    // each other's tokens.
    std::shared_ptr<SecureStorageService> storage =
        std::make_shared<SecureStorageService>(std::make_unique<MemorySecretStore>());
    std::shared_ptr<SessionEventController> events = std::make_shared<SessionEventController>();
    // Built from plain pointers to storage and events, so both must outlive it. Members are
    // destroyed in reverse order, which lets go of this one first; keep it declared last.
    std::shared_ptr<ApiService> api;

    Session(const QString &baseUrl, const QString &user) {
        api = std::make_shared<ApiService>(storage.get(), events.get(), baseUrl);
        // The sign-in is a real request to the development back end. The saves that follow put its
        // tokens and user where later calls of the same session look for them.
        const QJsonObject answer = finish(api->login(user, QStringLiteral("demo1234")));
        finish(storage->saveAccessToken(answer.value(QStringLiteral("access_token")).toString()));
        finish(storage->saveRefreshToken(answer.value(QStringLiteral("refresh_token")).toString()));
        // The expiry is set here to an hour from now instead of being taken from the answer.
        finish(storage->saveAccessTokenExpiry(QDateTime::currentDateTimeUtc().addSecs(3600)));
        finish(storage->saveUserData(answer.value(QStringLiteral("user")).toObject()));
    }
};

// A registry for the screens' states: this session, this store.
struct Books {
    Session session;
    // Declared after session, so it is destroyed before it and nothing in the registry is left
    // holding services that are already gone.
    std::unique_ptr<ProviderRegistry> registry = std::make_unique<ProviderRegistry>();

    // The store is passed in and shared, not made here. A test can therefore end one Books and
    // start another, for a different account or server, on the same queue.
    Books(const QString &baseUrl, const QString &user, const std::shared_ptr<DatabaseService> &db)
        : session(baseUrl, user) {
        registry->overrideWith(secureStorageProvider, session.storage);
        registry->overrideWith(sessionEventControllerProvider, session.events);
        registry->overrideWith(apiServiceProvider, session.api);
        registry->overrideWith(databaseServiceProvider, db);
        // Must stay after the overrides: sync() reads the sync service from the registry, and by
        // then this session and store have to be in place.
        sync()->setDelayForTesting(noWait);
    }
    // The pointer belongs to the registry and session of this object, so it must not be kept
    // longer than the Books.
    ApiService *api() { return registry->read(apiServiceProvider); }
    SyncService *sync() { return registry->read(syncServiceProvider); }
};

// One-line JSON text, the form in which payments and journal entries are put in the queue.
QString compact(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Goes through the requests the server recorded, in order, and joins the operations of all sync
// calls into one array. The order is kept because a caller compares it with the order of queueing.
// A request without an operations array adds nothing.
QJsonArray syncOperations(DevServerProcess &server) {
    QJsonArray operations;
    for (const QJsonValue &request : server.requests())
        if (request[QStringLiteral("path")].toString() == QLatin1String("/v1/sync"))
            for (const QJsonValue &operation :
                 request[QStringLiteral("body")][QStringLiteral("operations")].toArray())
                operations.append(operation);
    return operations;
}

} // namespace

// QCOMPARE finds this overload by the argument's type and prints both results when they differ. It
// stays outside the unnamed namespace so that the lookup can reach it. QCOMPARE frees the text
// with delete[], which is why it comes from qstrdup.
char *toString(const SyncResult &result) {
    return qstrdup(qPrintable(result.toString()));
}

// The server is started once and shared by the tests, so its records pile up from row to row;
// tests therefore look for the ids they made. The local store is new for each test or row.
class TestQueueIntegrity : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    // Declared before m_db so that, at the end, the store is released before its directory is
    // deleted.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<DatabaseService> m_db;

    // Gives a test an empty queue in a new directory. Without it, entries left by an earlier row
    // would be counted and sent in the next one.
    std::shared_ptr<DatabaseService> freshStore() {
        m_dir = std::make_unique<QTemporaryDir>();
        return std::make_shared<DatabaseService>(m_dir->filePath(QStringLiteral("tallyvane.db")));
    }

    // Creates the record at the back end and queues it the way its editor does.
    static QString createAndQueue(Books &books, const QString &table) {
        // The record ends up in both places: at the back end, and as a "create" in the local
        // queue. A later sync therefore sends a copy that may be older than what the back end
        // holds, which is the case these tests are about.
        QJsonObject answer;
        QString data;
        if (table == QLatin1String("invoices")) {
            answer = finish(books.api()->createInvoice(QJsonObject{
                {"customer_name", "Queue Co"},
                {"date", "2031-01-01T10:00:00.000Z"}, // newest: on the list's first page
                {"status", "draft"},
                {"items",
                 QJsonArray{QJsonObject{
                     {"description", "Work"}, {"quantity", 1}, {"unit_price", 10.0}, {"total", 10.0}}}}}));
            // An invoice is queued as its model writes it, while the other two kinds are queued
            // just as the back end answered.
            data = QString::fromUtf8(InvoiceModel::fromJson(answer).toJsonText());
        } else if (table == QLatin1String("payments")) {
            answer = finish(books.api()->createPayment(
                QCborMap::fromJsonObject(QJsonObject{{"type", "received"},
                                                     {"amount", 10},
                                                     {"date", "2031-01-01T10:00:00.000Z"},
                                                     {"payment_method", "cash"},
                                                     {"customer_name", "Queue Co"}})));
            data = compact(answer);
        } else {
            // The two lines balance, with 10 on the debit side and 10 on the credit side, matching
            // the totals given above them.
            answer = finish(books.api()->createJournalEntry(QCborMap::fromJsonObject(
                QJsonObject{{"description", "Queue Co"},
                            {"date", "2031-01-01T00:00:00.000"},
                            {"total_debit", 10.0},
                            {"total_credit", 10.0},
                            {"lines", QJsonArray{QJsonObject{{"account_code", "Cash"},
                                                             {"account_name", "Cash"},
                                                             {"debit", 10.0},
                                                             {"credit", 0.0}},
                                                 QJsonObject{{"account_code", "Sales"},
                                                             {"account_name", "Sales"},
                                                             {"debit", 0.0},
                                                             {"credit", 10.0}}}}})));
            data = compact(answer);
        }
        const QString id = answer.value(QStringLiteral("id")).toString();
        // Queued under the id the back end gave, so the entry and the stored record can be matched
        // when the record is changed or deleted later.
        finish(books.sync()->enqueue(QStringLiteral("create"), table, id, data));
        return id;
    }

    // The record as the back end holds it; empty when it is gone.
    static QJsonObject held(ApiService *api, const QString &table, const QString &id) {
        // The conditional picks which request to make. Its failure comes out of finish(), which is
        // why the waiting is done inside the try.
        QCoro::Task<QJsonObject> read = table == QLatin1String("invoices")   ? api->getInvoice(id)
                                        : table == QLatin1String("payments") ? api->getPayment(id)
                                                                             : api->getJournalEntry(id);
        try {
            return finish(std::move(read));
        } catch (const std::exception &) {
            // A record that is gone is reported by an exception. It becomes an empty object here,
            // which the caller tests with isEmpty().
            return {};
        }
    }

    // What the invoices list shows for `id` (status/customer), "absent" when it is not there.
    static QString listed(Books &books, const QString &id) {
        // Asks the repository behind the invoices screen, not the API, so queued local copies can
        // have their effect on the answer. Page 1 is enough because the test invoices are dated
        // 2031 and come first.
        const InvoicesPageResult page =
            finish(books.registry->read(invoicesDomainRepositoryProvider)->getInvoicesPage(1));
        // Kept apart from "absent", so that a list that could not be loaded is never taken for one
        // without the invoice.
        if (page.isFailure())
            return QStringLiteral("failed");
        for (const Invoice &invoice : page.value().invoices)
            if (invoice.id == id)
                return invoice.status + QLatin1Char('/') + invoice.customerName;
        return QStringLiteral("absent");
    }

private slots:
    void initTestCase() {
        // The same accounts sign in again for each data row. With "replace" a new sign-in takes
        // the place of the account's earlier session.
        QVERIFY2(m_server.start({QStringLiteral("--single-session-policy"), QStringLiteral("replace")}),
                 qPrintable(m_server.errorString()));
    }

    // Each kind, changed after it was queued, here (through its details screen) or by another
    // user, then synced: the back end and the list keep the later state.
    void syncKeepsTheLaterState_data() {
        // pendingBeforeSync follows from who made the change. A change made here also settles the
        // queued create, so 0 entries wait. Another user's change cannot reach this queue, so 1
        // entry waits and is sent although it is out of date.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("pendingBeforeSync");
        QTest::addColumn<QString>("after"); // the back end's status or description, or "gone"
        QTest::newRow("invoice paid here") << "invoices"
                                           << "paid here" << 0 << "paid";
        QTest::newRow("invoice sent here") << "invoices"
                                           << "sent here" << 0 << "sent";
        QTest::newRow("invoice deleted here") << "invoices"
                                              << "deleted here" << 0 << "gone";
        QTest::newRow("invoice paid by another") << "invoices"
                                                 << "paid by another" << 1 << "paid";
        QTest::newRow("invoice deleted by another") << "invoices"
                                                    << "deleted by another" << 1 << "gone";
        QTest::newRow("payment deleted here") << "payments"
                                              << "deleted here" << 0 << "gone";
        QTest::newRow("payment deleted by another") << "payments"
                                                    << "deleted by another" << 1 << "gone";
        QTest::newRow("entry edited here") << "journal_entries"
                                           << "edited here" << 0 << "Edited";
        QTest::newRow("entry deleted here") << "journal_entries"
                                            << "deleted here" << 0 << "gone";
        QTest::newRow("entry edited by another") << "journal_entries"
                                                 << "edited by another" << 1 << "Edited";
        QTest::newRow("entry deleted by another") << "journal_entries"
                                                  << "deleted by another" << 1 << "gone";
    }
    // The steps are: create and queue, change, check the queue, sync, then compare the back end
    // and the list with the expected later state. Each row makes its own record.
    void syncKeepsTheLaterState() {
        QFETCH(QString, table);
        QFETCH(QString, change);
        QFETCH(int, pendingBeforeSync);
        QFETCH(QString, after);
        m_db = freshStore();
        Books books(m_server.baseUrl(), QStringLiteral("demo"), m_db);
        // A second user at the same back end, with separate tokens and no link to m_db. Changes
        // made through it leave the local queue as it was.
        Session other(m_server.baseUrl(), QStringLiteral("demo2"));
        const QString id = createAndQueue(books, table);

        // The order of the branches matters. Deletions here are taken by table first, for invoices
        // and payments, so the plain "deleted here" branch further down is left with journal
        // entries. The last three branches get the rows deleted by another user.
        if (change == QLatin1String("paid here") || change == QLatin1String("sent here") ||
            (table == QLatin1String("invoices") && change == QLatin1String("deleted here"))) {
            InvoiceDetails details;
            // With automatic loading off, the reload that is waited for below is the one that
            // fills the screen.
            details.setAutoLoad(false);
            details.setRecordId(id);
            finish(details.reloadAndWait(), 20000);
            // The actions below work on the loaded invoice, so a failed load has to show up here
            // and not as a puzzling state later.
            QCOMPARE(details.phase(), ScreenState::Ready);
            if (change == QLatin1String("paid here"))
                finish(details.handleMarkAsPaid(), 20000);
            else if (change == QLatin1String("sent here"))
                finish(details.handleSendInvoice(), 20000);
            else
                finish(details.removeRecordAndWait(), 20000);
        } else if (table == QLatin1String("payments") && change == QLatin1String("deleted here")) {
            PaymentDetails details;
            details.setRecordId(id);
            finish(details.reloadAndWait());
            QVERIFY(finish(details.removeRecordAndWait()));
        } else if (change == QLatin1String("edited here")) {
            JournalEntryEditor editor;
            editor.setEntryId(id);
            finish(editor.reloadAndWait());
            // Seeing the old text shows that the entry has been loaded, so the new description is
            // set on the real entry and not on an empty form.
            QCOMPARE(editor.description(), QStringLiteral("Queue Co"));
            editor.setDescription(QStringLiteral("Edited"));
            finish(editor.saveAndWait(), 20000);
        } else if (change == QLatin1String("deleted here")) {
            JournalEntryDetailsState details;
            details.setRecordId(id);
            finish(details.reloadAndWait());
            finish(details.removeRecordAndWait());
        } else if (change == QLatin1String("paid by another")) {
            // Goes straight to the API with the other user's session, so no screen state or
            // repository on this side hears of the change.
            finish(other.api->updateInvoice(id, QJsonObject{{"status", "paid"}}));
        } else if (change == QLatin1String("edited by another")) {
            finish(other.api->updateJournalEntry(
                id, QCborMap{{QStringLiteral("description"), QStringLiteral("Edited")}}));
        } else if (table == QLatin1String("invoices")) {
            finish(other.api->deleteInvoice(id));
        } else if (table == QLatin1String("payments")) {
            finish(other.api->deletePayment(id));
        } else {
            finish(other.api->deleteJournalEntry(id));
        }
        // Checked before syncing, as the count is 0 afterwards in either case. This is where it
        // shows whether a change made here has settled the queued entry.
        QCOMPARE(finish(m_db->pendingCount()), pendingBeforeSync);
        // A change made here shows on the list at once, not the queued copy.
        if (table == QLatin1String("invoices") && change.endsWith(QLatin1String("here")))
            QCOMPARE(listed(books, id), after == QLatin1String("gone") ? QStringLiteral("absent")
                                                                       : after + QStringLiteral("/Queue Co"));

        const SyncResult result = finish(books.sync()->syncNow(), 20000);
        // For "invoice paid by another" this expects one entry synced and none failed: the
        // outdated create is acknowledged without being applied. For "invoice paid here" it
        // expects success with 0 synced. The extra parentheses keep the commas inside the braces
        // from splitting the macro's arguments.
        QCOMPARE(result, (SyncResult{SyncResultStatus::success, pendingBeforeSync, 0, std::nullopt}));
        QCOMPARE(finish(m_db->pendingCount()), 0);

        const QJsonObject now = held(books.api(), table, id);
        if (after == QLatin1String("gone")) {
            QVERIFY2(now.isEmpty(), "a deleted record came back");
        } else {
            // Invoices are judged by status. The payment rows all end in "gone", so the
            // description is read for journal entries alone.
            const QString key =
                table == QLatin1String("invoices") ? QStringLiteral("status") : QStringLiteral("description");
            QCOMPARE(now.value(key).toString(), after);
        }
        // Asked again after the sync, and now also for changes by the other user. The list has to
        // show the back end's state and no longer the copy that was queued.
        if (table == QLatin1String("invoices"))
            QCOMPARE(listed(books, id), after == QLatin1String("gone") ? QStringLiteral("absent")
                                                                       : after + QStringLiteral("/Queue Co"));
    }

    // An answer that names ids the batch did not carry marks none of them; when the next batch
    // then fails, its entries stay pending and the run says so.
    void strayAcknowledgementThenFailedBatch() {
        m_db = freshStore();
        Books books(m_server.baseUrl(), QStringLiteral("demo"), m_db);
        const int total = 501; // two batches: 500 and 1
        // All the writes are started before the first is waited for, so the store has many of them
        // in hand at once. A task can be moved but not copied, hence the std::move below.
        std::vector<QCoro::Task<>> writes;
        for (int i = 0; i < total; ++i)
            writes.push_back(books.sync()->enqueue(QStringLiteral("create"), QStringLiteral("payments"),
                                                   QStringLiteral("pay-stray-%1").arg(i),
                                                   QStringLiteral("{}")));
        for (QCoro::Task<> &write : writes)
            finish(std::move(write));
        // Taken before the sync, while all 501 are unsent. It supplies the ids for the made-up
        // answer and, at the end, the one entry expected to be left.
        const QList<SyncQueueEntry> pending = finish(m_db->getPendingCachedTransactions());
        QCOMPARE(pending.size(), total);
        QJsonArray ids;
        for (const SyncQueueEntry &entry : pending)
            ids.append(entry.id); // the first batch's 500 and the last one, never sent with them
        // The answer claims everything: 501 ids and synced_all. The client has to hold it against
        // the 500 entries it really sent.
        const QByteArray first = QJsonDocument(QJsonObject{{"synced_ids", ids}, {"synced_all", true}})
                                     .toJson(QJsonDocument::Compact);
        // Both faults are for the same path and serve one request each, so the order of setting
        // them matters: the first batch gets this answer, and the second gets the 500 below.
        QVERIFY(m_server.setFault(QJsonObject{{"path", "/v1/sync"},
                                              {"status", 200},
                                              {"body", QString::fromUtf8(first)},
                                              {"content_type", "application/json"},
                                              {"times", 1}}));
        QVERIFY(m_server.setFault(QJsonObject{{"path", "/v1/sync"}, {"status", 500}, {"times", 1}}));
        // The number comes from 501 ids named less 500 sent. Announcing a message also makes it
        // required: the test fails if the warning does not appear.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("named 1 ids that were not in the batch")));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("sync batch from entry .* failed")));
        const SyncResult result = finish(books.sync()->syncNow(), 30000);
        // The 500 entries of the first batch stay counted as synced although the run as a whole
        // failed; the 1 is the entry in the second batch.
        QCOMPARE(result, (SyncResult{SyncResultStatus::failed, 500, 1,
                                     QString::fromLatin1(SyncService::kFailedMessage)}));
        const QList<SyncQueueEntry> left = finish(m_db->getPendingCachedTransactions());
        QCOMPARE(left.size(), 1);
        // The entry left must be the last one queued, the very one the first answer named without
        // having received it.
        QCOMPARE(left[0].id, pending.last().id);
        // The server is shared with the other tests, so no fault may outlast this one.
        QVERIFY(m_server.clearFaults());
    }

    // Entries made at A by one account never reach B under another; they go to A later.
    void entriesGoOnlyToTheirOwnBooks() {
        // A second back end with its own records and its own list of requests, so what reached
        // each server can be told apart.
        DevServerProcess serverB;
        QVERIFY2(serverB.start(), qPrintable(serverB.errorString()));
        m_db = freshStore();
        QStringList madeAtA;
        {
            Books atA(m_server.baseUrl(), QStringLiteral("demo"), m_db);
            // The payment is created before the journal entry, since << is evaluated from left to
            // right. The comparison at the end relies on that order.
            madeAtA << createAndQueue(atA, QStringLiteral("payments"))
                    << createAndQueue(atA, QStringLiteral("journal_entries"));
        } // signed out: the unsent entries stay
        // Called without an owner, pendingCount() takes in the entries of all accounts and back
        // ends, so these two are counted although nobody is signed in.
        QCOMPARE(finish(m_db->pendingCount()), 2);

        Books atB(serverB.baseUrl(), QStringLiteral("demo2"), m_db);
        const QString madeAtB = createAndQueue(atB, QStringLiteral("payments"));
        // Drops the sign-in and the create from the record, so that what is examined below was
        // sent by the sync.
        serverB.clearRequests();
        // Three entries are in the store at this point, two made at A and one at B. The expected
        // count of 1 shows that the sync picked by owner.
        QCOMPARE(finish(atB.sync()->syncNow(), 20000),
                 (SyncResult{SyncResultStatus::success, 1, 0, std::nullopt}));
        const QJsonArray sentToB = syncOperations(serverB);
        QCOMPARE(sentToB.size(), 1);
        QCOMPARE(sentToB[0][QStringLiteral("record_id")].toString(), madeAtB);
        QCOMPARE(finish(m_db->pendingCount()), 2); // A's wait untouched

        // The same account at A again: its entries go there, under its session.
        m_server.clearRequests();
        // A new session with new tokens. The entries are still recognised as its own, because the
        // owner is the back end and the account, not the sign-in that queued them.
        Books backAtA(m_server.baseUrl(), QStringLiteral("demo"), m_db);
        QCOMPARE(finish(backAtA.sync()->syncNow(), 20000),
                 (SyncResult{SyncResultStatus::success, 2, 0, std::nullopt}));
        QStringList sentToA;
        for (const QJsonValue &operation : syncOperations(m_server))
            sentToA << operation[QStringLiteral("record_id")].toString();
        // Compares order as well as content: the entries have to arrive in the order they were
        // queued, the payment first.
        QCOMPARE(sentToA, madeAtA);
        QCOMPARE(finish(m_db->pendingCount()), 0);
    }
};

TALLYVANE_TEST_MAIN(TestQueueIntegrity)
#include "tst_queue_integrity.moc"
