// The details screens' states over one base, against the development back end: each kind of
// record loads, fails to load (not found, unreachable, then a retry), and is deleted, refused or
// left mid-deletion, with the record's queue entry settled only when the back end accepted it.
#include "core/localization/app_localizations.h"
#include "data/services/database_service.h"
#include "data/services/sync_service.h"
#include "devserver_process.h"
#include "features/clients/presentation/state/client_details_state.h"
#include "features/invoices/presentation/state/invoice_details.h"
#include "features/journal_entries/presentation/state/journal_entry_details_state.h"
#include "features/payments/presentation/state/payment_details.h"
#include "presentation/transient_messenger.h"
#include "signed_in_registry.h"
#include "test_support.h"

#include <QCborMap>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace TestSupport;

namespace {

// What differs between the kinds of record.
struct Kind {
    QString name;
    QString path;      // the record's resource, without the id
    QString table;     // its queue's table; empty: not deleted from its screen
    QString numberKey; // a field every loaded record shows
    QString doneKey;   // the message of a deletion
};

// The names are the ones screens_data() uses, and stateFor() branches on the same ones. A name
// missing here falls through to the client, so a new kind needs a branch in both functions.
Kind kind(const QString &name) {
    if (name == QLatin1String("invoice"))
        return {name, "/v1/invoices/", "invoices", "invoiceNumber", "invoice_deleted"};
    if (name == QLatin1String("payment"))
        return {name, "/v1/payments/", "payments", "paymentNumber", "payment_deleted"};
    if (name == QLatin1String("journal entry"))
        return {name, "/v1/journal-entries/", "journal_entries", "entryNumber", "journal_entry_deleted"};
    // The empty table is what marks a client as not deletable: screens() derives `deletable` from
    // it, and no deletion message is needed.
    return {name, "/v1/clients/", QString(), "name", QString()};
}

std::unique_ptr<RecordScreenState> stateFor(const QString &name) {
    std::unique_ptr<RecordScreenState> state;
    if (name == QLatin1String("invoice"))
        state = std::make_unique<InvoiceDetails>();
    else if (name == QLatin1String("payment"))
        state = std::make_unique<PaymentDetails>();
    else if (name == QLatin1String("journal entry"))
        state = std::make_unique<JournalEntryDetailsState>();
    else
        state = std::make_unique<ClientDetailsState>();
    // With automatic loading off, the load that loaded() starts and waits for is the only one, and
    // no second load can change the phase under the checks.
    state->setAutoLoad(false);
    return state;
}

QString l10n(const QString &key) {
    return AppLocalizations::instance()->translate(key);
}

} // namespace

// The server, the signed-in registry and the queue's database are shared by all rows. Rows stay
// apart because each one that needs an invoice, payment or journal entry makes a new one and
// counts queue entries and requests by that record's id. Only the client rows share a record.
class TestRecordScreenStates : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    // Declared before m_signedIn and so destroyed after it: the folder with the queue's database
    // outlives the registry that uses it.
    QTemporaryDir m_dir;
    // Held by pointer because it needs the server's address, which is known only once the server
    // has started.
    std::unique_ptr<SignedInRegistry> m_signedIn;

    SyncService *sync() { return m_signedIn->registry->read(syncServiceProvider); }

    // A record of the kind at the back end, queued the way its editor leaves it.
    QString create(const Kind &k) {
        ApiService *api = m_signedIn->registry->read(apiServiceProvider);
        // Each kind is sent with just a few fields and no number of its own. The journal entry's
        // lines balance, 5 debit against 5 credit, and match its totals.
        QJsonObject made;
        if (k.name == QLatin1String("invoice"))
            made = finish(api->createInvoice(QJsonObject{
                {"customer_name", "Table Co"},
                {"date", "2026-01-05T09:00:00.000Z"},
                {"items", QJsonArray{QJsonObject{
                              {"description", "Box"}, {"quantity", 1}, {"unit_price", 5}, {"total", 5}}}}}));
        else if (k.name == QLatin1String("payment"))
            made = finish(
                api->createPayment(QCborMap::fromJsonObject(QJsonObject{{"type", "received"},
                                                                        {"amount", 10},
                                                                        {"date", "2026-01-05T09:00:00.000Z"},
                                                                        {"payment_method", "cash"}})));
        else if (k.name == QLatin1String("journal entry"))
            made = finish(api->createJournalEntry(QCborMap::fromJsonObject(QJsonObject{
                {"description", "Table Co"},
                {"date", "2026-01-05T00:00:00"},
                {"total_debit", 5},
                {"total_credit", 5},
                {"lines",
                 QJsonArray{
                     QJsonObject{{"account_code", "a"}, {"account_name", "a"}, {"debit", 5}, {"credit", 0}},
                     QJsonObject{
                         {"account_code", "b"}, {"account_name", "b"}, {"debit", 0}, {"credit", 5}}}}})));
        else
            return QStringLiteral("1001"); // the clients are the back end's own
        const QString id = made.value("id").toString();
        // The payload can be an empty object, since the tests only count the entry and do not read
        // it. The id comes from the back end's answer, so the entry and the record share it.
        finish(sync()->enqueue(QStringLiteral("create"), k.table, id, QStringLiteral("{}")));
        return id;
    }
    // Counts by record id alone, whatever the table or operation. After create() it gives 1 for a
    // deletable kind; once a deletion is settled it must give 0.
    int pending(const QString &id) {
        const QList<SyncQueueEntry> entries = finish(sync()->pendingEntries());
        return int(std::count_if(entries.cbegin(), entries.cend(),
                                 [&](const SyncQueueEntry &e) { return e.recordId == id; }));
    }
    // Reads the server's own request log, so it tells what was really sent and not what the state
    // reports. The log runs on between rows, which is why the scenarios clear it before they
    // delete.
    int deletes(const QString &path) {
        return int(m_server.requestLines().count(QStringLiteral("DELETE ") + path));
    }
    // The id is set before the load, which needs it. It returns once the load has ended, well or
    // badly, so the caller checks the phase.
    std::unique_ptr<RecordScreenState> loaded(const QString &name, const QString &id) {
        auto state = stateFor(name);
        state->setRecordId(id);
        finish(state->reloadAndWait(), 20000);
        return state;
    }

private slots:
    void initTestCase() {
        AppLocalizations::instance()->setLanguage(QStringLiteral("en"));
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_signedIn = std::make_unique<SignedInRegistry>(m_server.baseUrl());
        // The override comes before sign-in and before the sync service is first read, so that the
        // queue is kept in the temporary folder from the start.
        m_signedIn->registry->overrideWith(
            databaseServiceProvider,
            std::make_shared<DatabaseService>(m_dir.filePath(QStringLiteral("queue.db"))));
        m_signedIn->signIn();
    }
    // The server is shared, so a fault must not outlive its row, even when a failed check ended
    // that row early.
    void cleanup() { QVERIFY(m_server.clearFaults()); }
    void cleanupTestCase() { m_signedIn.reset(); }

    void screens_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("scenario");
        // Four kinds with six scenarios make 24 rows; the two skipped for the client leave 22.
        for (const char *name : {"invoice", "payment", "journal entry", "client"}) {
            for (const char *scenario : {"loaded", "not found", "unreachable", "delete accepted",
                                         "delete refused", "closed mid-delete"}) {
                // A client's screen asks no deletion of the back end: one row tells it.
                const bool refusedOrLeft = QLatin1String(scenario) == QLatin1String("delete refused") ||
                                           QLatin1String(scenario) == QLatin1String("closed mid-delete");
                // The client keeps its "delete accepted" row, which screens() turns into the check
                // that no deletion is sent.
                if (QLatin1String(name) == QLatin1String("client") && refusedOrLeft)
                    continue;
                const QByteArray tag = QByteArray(name) + ' ' + QByteArray(scenario);
                QTest::newRow(tag.constData()) << QString::fromLatin1(name) << QString::fromLatin1(scenario);
            }
        }
    }
    void screens() {
        QFETCH(QString, name);
        QFETCH(QString, scenario);
        const Kind k = kind(name);
        const bool deletable = !k.table.isEmpty();
        // The messenger is one for the whole process; a spy made inside the row counts only the
        // messages of this row.
        QSignalSpy shown(TransientMessenger::instance(), &TransientMessenger::showRequested);

        if (scenario == QLatin1String("not found") || scenario == QLatin1String("unreachable")) {
            // The unreachable case needs a record that exists, because its retry must succeed
            // later. The other id was never created, so the back end itself answers that there is
            // none.
            const QString id =
                scenario == QLatin1String("not found") ? QStringLiteral("missing-1") : create(k);
            // The fault is set only after create() has run and names only this record's path, so
            // making the record is not disturbed.
            if (scenario == QLatin1String("unreachable"))
                QVERIFY(m_server.setFault({{"path", k.path + id}, {"drop", true}}));
            auto state = loaded(name, id);
            QCOMPARE(state->phase(), ScreenState::Error);
            QVERIFY(!state->errorMessage().isEmpty());
            QVERIFY(!state->hasRecord());
            QVERIFY(state->record().isEmpty());
            // Nothing to delete: no request, no message.
            QVERIFY(m_server.clearRequests());
            // False is also what a refused deletion gives, so the request and message counts below
            // are needed to tell that nothing was tried.
            QVERIFY(!finish(state->removeRecordAndWait()));
            QCOMPARE(deletes(k.path + id), 0);
            QCOMPARE(shown.count(), 0);
            if (scenario == QLatin1String("unreachable")) {
                QVERIFY(m_server.clearFaults());
                // The same state object is loaded again, as a retry on the screen would do, so it
                // must get out of Error without being rebuilt.
                finish(state->reloadAndWait(), 20000);
                QCOMPARE(state->phase(), ScreenState::Ready);
                QVERIFY(state->hasRecord());
            }
            return;
        }

        const QString id = create(k);
        auto state = loaded(name, id);
        QCOMPARE(state->phase(), ScreenState::Ready);
        QVERIFY(state->hasRecord());
        QCOMPARE(state->recordId(), id);
        // For the kinds with a number, create() sent none, so a value here can only come from the
        // loaded record. For the client this is its name.
        QVERIFY(!state->record().value(k.numberKey).toString().isEmpty());
        if (scenario == QLatin1String("loaded"))
            return;

        // Connected after the load, so the counts cover the deletion alone.
        QSignalSpy deleted(state.get(), &RecordScreenState::deleted);
        QSignalSpy refused(state.get(), &RecordScreenState::deleteFailed);
        QVERIFY(m_server.clearRequests());
        if (!deletable) {
            // A client is not deleted from its screen.
            QVERIFY(!finish(state->removeRecordAndWait()));
            QCOMPARE(deletes(k.path + id), 0);
            QCOMPARE(deleted.count(), 0);
            QCOMPARE(shown.count(), 0);
            return;
        }
        // The starting point for the counts below: without one entry here, a later 0 would not
        // show that the deletion settled anything.
        QCOMPARE(pending(id), 1);

        if (scenario == QLatin1String("delete refused")) {
            // Limited to DELETE, so that only the deletion is refused and any other request for
            // the record would still be answered.
            QVERIFY(m_server.setFault({{"path", k.path + id}, {"method", "DELETE"}, {"status", 500}}));
            QVERIFY(!finish(state->removeRecordAndWait(), 20000));
            QCOMPARE(deleted.count(), 0);
            QCOMPARE(refused.count(), 1);
            // Both parts of the message are checked, its text first and then its kind, so an error
            // text shown as a success would fail.
            QCOMPARE(shown.last().at(0).toString(), l10n("error_occurred"));
            QCOMPARE(shown.last().at(1).toInt(), int(TransientMessenger::Failure));
            // The screen, its record and the record's entry stay.
            QCOMPARE(state->phase(), ScreenState::Ready);
            QVERIFY(state->hasRecord());
            QVERIFY(!state->deleting());
            // The record still exists at the back end, so dropping its entry here would lose a
            // change that was never settled.
            QCOMPARE(pending(id), 1);
            return;
        }

        if (scenario == QLatin1String("closed mid-delete")) {
            // The delay of 300 ms keeps the deletion unanswered long enough for the state to be
            // destroyed in between.
            QVERIFY(m_server.setFault({{"path", k.path + id}, {"method", "DELETE"}, {"delay_ms", 300}}));
            // A QCoro task starts running when it is called and returns at its first wait, so
            // deleting() is already true on the next line. The task is held here because it has to
            // outlive the state.
            QCoro::Task<bool> removal = state->removeRecordAndWait();
            QVERIFY(state->deleting());
            // Destroys the state while its own coroutine is waiting. What runs after the answer
            // must therefore not touch the state, yet it still has to settle the queue and return
            // true.
            state.reset();
            // The back end's answer still settles the entry; nothing is shown.
            QVERIFY(finish(std::move(removal), 20000));
            QCOMPARE(shown.count(), 0);
            QCOMPARE(deletes(k.path + id), 1);
            QCOMPARE(pending(id), 0);
            return;
        }

        // Accepted: the entry is settled, the success message shows and the screen leaves.
        QSignalSpy deletingChanges(state.get(), &RecordScreenState::deletingChanged);
        QVERIFY(finish(state->removeRecordAndWait(), 20000));
        // One change when the deletion starts and one when it ends, which leaves deleting() false
        // again.
        QCOMPARE(deletingChanges.count(), 2);
        QCOMPARE(deleted.count(), 1);
        QCOMPARE(refused.count(), 0);
        QCOMPARE(shown.last().at(0).toString(), l10n(k.doneKey));
        QCOMPARE(shown.last().at(1).toInt(), int(TransientMessenger::Success));
        QCOMPARE(deletes(k.path + id), 1);
        // The entry counted above was the record's "create"; with the record gone from the back
        // end, nothing of it may stay queued.
        QCOMPARE(pending(id), 0);
        QVERIFY(!state->deleting());
    }
};

TALLYVANE_TEST_MAIN(TestRecordScreenStates)
#include "tst_record_screen_states.moc"
