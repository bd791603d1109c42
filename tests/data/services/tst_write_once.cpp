// No record is made twice: against the development back end, a create whose connection closes
// after the back end committed it reaches the back end once, and the editors then close with a
// message saying what may have happened instead of offering a second save.
#include "core/localization/app_localizations.h"
#include "data/services/database_service.h"
#include "features/invoices/presentation/state/invoice_editor.h"
#include "features/journal_entries/presentation/state/journal_entry_editor.h"
#include "features/payments/presentation/state/payment_editor.h"
#include "presentation/transient_messenger.h"
#include "signed_in_registry.h"

#include <QCborMap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>

namespace {

using Outcome = ApiService::WriteOutcome;

QString text(const char *key) {
    return AppLocalizations::instance()->translate(QString::fromLatin1(key));
}

// The saved_not_kept_locally text up to where the reason goes.
QString savedNotKeptPrefix() {
    // If the text had no {error}, indexOf would give -1 and left(-1) the whole text, so the
    // comparison would then ask for the full message.
    const QString full = text("saved_not_kept_locally");
    return full.left(full.indexOf(QLatin1String("{error}")));
}

// Gives each record a name of its own, such as once-1a2b3c4d, so marked() can tell it from the
// seed data and from the records of other rows.
QString marker() {
    return QStringLiteral("once-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
}

// Limited to POST on this very path, so other requests, such as reading the list, are not meant to
// meet the fault.
QJsonObject commitThenDrop(const QString &path) {
    return {{"path", path}, {"exact", true}, {"method", "POST"}, {"commit_then_drop", true}};
}

// A fault that makes the back end give a fixed plain-text answer. The shape adds further fault
// settings, such as where the body is cut.
QJsonObject answered(const QString &path, int status, const QString &body, QJsonObject shape = {}) {
    QJsonObject fault{{"path", path},
                      {"exact", true},
                      {"method", "POST"},
                      {"status", status},
                      {"content_type", "text/plain"},
                      {"body", body}};
    // Inserted last, so a key in shape would replace the default of the same name.
    for (auto it = shape.begin(); it != shape.end(); ++it)
        fault.insert(it.key(), it.value());
    return fault;
}

} // namespace

// All tests share one back end, one signed-in registry and one local database. init() empties the
// request log, so posts() counts the current row alone, and cleanup() lifts the faults so that the
// next row starts with normal answers. Records and queue entries are not reset between rows, which
// is why the tests look for a fresh marker or compare the queue with its earlier size.
class TestWriteOnce : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    // Declared before the database, so it is destroyed after this class lets go of its share of
    // the file inside it.
    QTemporaryDir m_dir;
    // Made in initTestCase() because it needs the base URL of a running server, and released in
    // cleanupTestCase() while the server object still exists.
    std::unique_ptr<SignedInRegistry> m_signedIn;
    // Shared with the registry, so queued() looks at the same database that the editors would
    // queue into.
    std::shared_ptr<DatabaseService> m_database;

    ApiService *api() { return m_signedIn->registry->read(apiServiceProvider); }
    qsizetype queued() { return TestSupport::finish(m_database->getPendingCachedTransactions()).size(); }

    // Counts the requests logged since the last clearRequests(); each comparison adds 0 or 1.
    int posts(const QString &path) {
        int n = 0;
        for (const QJsonValue &r : m_server.requests())
            n += r["method"] == "POST" && r["path"] == path;
        return n;
    }

    // How many records of the list at `path` carry `mark` in `key`, over every page.
    int marked(const QString &path, const char *key, const QString &mark) {
        // Reads page after page until one is shorter than kPageLimit. When the records fill their
        // pages exactly, one more empty page is read to find the end. The bound of 99 pages keeps
        // the loop finite. Any path other than the invoices one is read as payments.
        int n = 0;
        for (int page = 1; page < 100; ++page) {
            const QJsonArray records = TestSupport::finish(
                path == QLatin1String("/v1/invoices") ? api()->getInvoices(page) : api()->getPayments(page));
            for (const QJsonValue &record : records)
                n += record[QLatin1String(key)] == mark;
            if (records.size() < ApiService::kPageLimit)
                break;
        }
        return n;
    }

    // The mark goes into customer_name for an invoice and into reference for a payment, the same
    // keys that the data rows hand to marked(). Any path but the invoices one makes a payment.
    QCoro::Task<QJsonObject> create(const QString &path, const QString &mark) {
        if (path == QLatin1String("/v1/invoices"))
            return api()->createInvoiceInOrder(QCborMap{{QStringLiteral("customer_name"), mark},
                                                        {QStringLiteral("date"), "2026-01-05T10:00:00Z"},
                                                        {QStringLiteral("due_date"), "2026-02-04T10:00:00Z"},
                                                        {QStringLiteral("items"), QCborArray()},
                                                        {QStringLiteral("subtotal"), 0.0},
                                                        {QStringLiteral("tax_rate"), 15.0},
                                                        {QStringLiteral("tax_amount"), 0.0},
                                                        {QStringLiteral("discount"), 0.0},
                                                        {QStringLiteral("total"), 0.0},
                                                        {QStringLiteral("status"), "draft"}});
        return api()->createPayment(QCborMap{{QStringLiteral("type"), "received"},
                                             {QStringLiteral("amount"), 5.0},
                                             {QStringLiteral("date"), "2026-01-05T10:00:00Z"},
                                             {QStringLiteral("payment_method"), "cash"},
                                             {QStringLiteral("status"), "completed"},
                                             {QStringLiteral("reference"), mark}});
    }

    // Waits up to 20 seconds and hands back the exception itself, so writeOutcomeOf() can judge
    // it. A create that succeeds gives an empty pointer, which the callers' QVERIFY(failure) turns
    // into a test failure.
    std::exception_ptr failureOf(QCoro::Task<QJsonObject> task) {
        try {
            TestSupport::finish(std::move(task), 20000);
        } catch (...) {
            return std::current_exception();
        }
        return {};
    }

private slots:
    void initTestCase() {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_signedIn = std::make_unique<SignedInRegistry>(m_server.baseUrl());
        m_database = std::make_shared<DatabaseService>(m_dir.filePath("tallyvane.db"));
        // Put in place before signing in, so that work started by the sign-in finds this temporary
        // database too.
        m_signedIn->registry->overrideWith(databaseServiceProvider, m_database);
        m_signedIn->signIn();
        AppLocalizations::instance()->setLanguage(QStringLiteral("en"));
    }
    void init() { QVERIFY(m_server.clearRequests()); }
    void cleanup() { QVERIFY(m_server.clearFaults()); }
    void cleanupTestCase() { m_signedIn.reset(); }

    // The back end commits, then closes the connection: one POST, one record, outcome unknown.
    // The fault stays for every POST, so a resend would make a second record.
    void committedThenDroppedIsSentOnce_data() {
        // The list to post to, and the field of its records that carries the marker.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("key");
        QTest::newRow("invoice") << "/v1/invoices" << QByteArray("customer_name");
        QTest::newRow("payment") << "/v1/payments" << QByteArray("reference");
    }
    void committedThenDroppedIsSentOnce() {
        QFETCH(QString, path);
        QFETCH(QByteArray, key);
        // A connection kept alive from an earlier request.
        TestSupport::finish(api()->getClients(1));
        QVERIFY(m_server.setFault(commitThenDrop(path)));
        const QString mark = marker();
        const std::exception_ptr failure = failureOf(create(path, mark));
        QVERIFY(failure);
        // The connection closed without an answer, so the client can claim neither that the record
        // was made nor that it was not.
        QCOMPARE(ApiService::writeOutcomeOf(failure), Outcome::unknown);
        QCOMPARE(posts(path), 1);
        QVERIFY(m_server.clearFaults());
        // One record with the marker shows both halves: the back end did commit before it closed
        // the connection, and nothing sent the create again.
        QCOMPARE(marked(path, key.constData(), mark), 1);
    }

    void outcomeOfAFailedCreate_data() {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<Outcome>("outcome");
        const QString path = QStringLiteral("/v1/invoices");
        // A 422 is a definite answer that the record was refused, so the outcome is known although
        // the create failed.
        QTest::newRow("refused") << answered(path, 422, R"({"error":"validation_error"})")
                                 << Outcome::notApplied;
        // The 201 status alone settles that the record was accepted; the body that cannot be read
        // as an object makes the call fail but not the outcome doubtful.
        QTest::newRow("accepted, answer not an object") << answered(path, 201, "created") << Outcome::applied;
        QTest::newRow("accepted, answer cut short")
            << answered(path, 201, R"({"id":"inv-x"})", {{"pad_bytes", 64}, {"truncate_at", 4}})
            << Outcome::applied;
        QTest::newRow("closed after the commit") << commitThenDrop(path) << Outcome::unknown;
    }
    void outcomeOfAFailedCreate() {
        QFETCH(QJsonObject, fault);
        QFETCH(Outcome, outcome);
        QVERIFY(m_server.setFault(fault));
        const std::exception_ptr failure = failureOf(create(QStringLiteral("/v1/invoices"), marker()));
        QVERIFY(failure);
        QCOMPARE(ApiService::writeOutcomeOf(failure), outcome);
        // Holds for every kind of failure in the table, the refused one included: a create is not
        // repeated by itself.
        QCOMPARE(posts(QStringLiteral("/v1/invoices")), 1);
    }

    void unreachableIsNotApplied() {
        // A separate service with the storage and events of the signed-in one, but with an address
        // where no server is expected to listen. The request cannot have reached a back end, so
        // the outcome is notApplied and not unknown.
        ApiService closed(m_signedIn->storage.get(), m_signedIn->events.get(),
                          QStringLiteral("http://127.0.0.1:9"));
        const std::exception_ptr failure =
            failureOf(closed.createPayment(QCborMap{{QStringLiteral("amount"), 1.0}}));
        QVERIFY(failure);
        QCOMPARE(ApiService::writeOutcomeOf(failure), Outcome::notApplied);
    }

    // Each editor, when the record exists or may exist without an answer: a message saying so,
    // the screen closes (its list reloads), nothing is queued, one POST.
    void editorsCloseWhenTheRecordMayExist_data() {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("dropped");
        // The first name also picks the branch in the test; a name that is neither invoice nor
        // payment runs the journal entry editor. Three editors with two faults each make six rows.
        const QList<std::pair<QString, QString>> editors{{"invoice", "/v1/invoices"},
                                                         {"payment", "/v1/payments"},
                                                         {"journal entry", "/v1/journal-entries"}};
        for (const auto &[editor, path] : editors) {
            QTest::addRow("%s, closed after the commit", qPrintable(editor)) << editor << path << true;
            QTest::addRow("%s, answer not an object", qPrintable(editor)) << editor << path << false;
        }
    }
    void editorsCloseWhenTheRecordMayExist() {
        QFETCH(QString, editor);
        QFETCH(QString, path);
        QFETCH(bool, dropped);
        // The two faults stand for the two cases: a dropped connection leaves the outcome unknown,
        // while a 201 with an unreadable body means the record was made.
        QVERIFY(m_server.setFault(dropped ? commitThenDrop(path) : answered(path, 201, "created")));
        // The database is shared by all rows, so the check at the end compares sizes instead of
        // expecting an empty queue.
        const qsizetype before = queued();
        // Listens before any editor exists, so the count of one covers messages from the setup as
        // well as from the save.
        QSignalSpy messages(TransientMessenger::instance(), &TransientMessenger::showRequested);
        QString shown;
        if (editor == QLatin1String("invoice")) {
            InvoiceEditor e;
            // The customer and the item are given by hand just below, so the editor must not load
            // choices of its own.
            e.setAutoLoad(false);
            e.setChoices({CustomerModel({.custID = 7, .custName = marker()})},
                         {ItemModel({.itmID = "chair", .itmName = "Chair", .itmPrice = 50})});
            e.chooseCustomer(0);
            e.chooseCatalogItem(0, 0);
            QSignalSpy finished(&e, &InvoiceEditor::finished);
            TestSupport::finish(e._saveInvoice(QStringLiteral("draft")), 20000);
            QCOMPARE(finished.size(), 1);
            // The editor closes as it would after a save, but with a result that tells this case
            // apart from a plain success.
            QCOMPARE(finished.first().first().value<EditorState::Result>(), EditorState::ClosedWithWarning);
            QVERIFY(!e.saving());
            QCOMPARE(messages.size(), 1);
            shown = messages.first().first().toString();
        } else if (editor == QLatin1String("payment")) {
            PaymentEditor e;
            e.setProperty("amountText", "5");
            QSignalSpy finished(&e, &PaymentEditor::finished);
            // The answer is false although the record may exist: without a usable answer from the
            // back end the save does not count as done.
            QVERIFY(!TestSupport::finish(e.saveAndWait(), 20000));
            QCOMPARE(finished.size(), 1);
            QCOMPARE(finished.first().first().value<EditorState::Result>(), EditorState::ClosedWithWarning);
            QVERIFY(!e.saving());
            QCOMPARE(messages.size(), 1);
            shown = messages.first().first().toString();
        } else {
            JournalEntryEditor e;
            TestSupport::finish(e.reloadAndWait()); // two empty lines
            e.setDescription(marker());
            e.setAccount(0, QStringLiteral("1000"));
            e.setDebitText(0, QStringLiteral("10"));
            e.setAccount(1, QStringLiteral("2000"));
            e.setCreditText(1, QStringLiteral("10"));
            QSignalSpy finished(&e, &JournalEntryEditor::finished);
            TestSupport::finish(e.saveAndWait(), 20000);
            QCOMPARE(finished.size(), 1);
            // The saving state must end after a failure too.
            QVERIFY(!e.saving());
            QCOMPARE(messages.size(), 1);
            shown = messages.first().first().toString();
        }
        // The unknown outcome has one fixed message. The other text has a reason filled in at
        // {error}, so only the part before it can be compared.
        if (dropped)
            QCOMPARE(shown, text("may_have_been_saved"));
        else
            QVERIFY2(shown.startsWith(savedNotKeptPrefix()), qPrintable(shown));
        // A create left in the queue would be sent by a later sync and could make the record a
        // second time.
        QCOMPARE(queued(), before);
        QCOMPARE(posts(path), 1);
    }
};

TALLYVANE_TEST_MAIN(TestWriteOnce)
#include "tst_write_once.moc"
