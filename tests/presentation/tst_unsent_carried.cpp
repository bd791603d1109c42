// A record made here whose create a sync carried, the answer lost after the back end committed
// it, against the development back end over real sockets: changed or deleted while the back end
// cannot be reached, the editor and the details screen refuse with a message, keeping the form,
// the record and its queue entry as they were. Once the connection returns and a run has the
// create acknowledged, the back end holds the original, and the same edit or deletion then goes
// to the back end as a normal one.
#include "core/localization/app_localizations.h"
#include "data/services/database_service.h"
#include "data/services/sync_service.h"
#include "features/auth/data/auth_providers.h"
#include "features/auth/domain/usecases/login_usecase.h"
#include "features/invoices/presentation/state/invoice_details.h"
#include "features/invoices/presentation/state/invoice_editor.h"
#include "features/payments/presentation/state/payment_details.h"
#include "features/payments/presentation/state/payment_editor.h"
#include "presentation/transient_messenger.h"
#include "signed_in_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>

namespace {

QCoro::Task<> noWait(std::chrono::milliseconds) {
    co_return;
}

QString marker() {
    return QStringLiteral("off-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
}

// Stands in for the wait between two attempts of a batch: the entry is replaced meanwhile.
QCoro::Task<> replaceEntry(DatabaseService *database, SyncQueueEntry entry, QueueOwner owner) {
    co_await database->addToSyncQueue(entry.operation, entry.tableName, entry.recordId, entry.data, owner);
}

QString text(const char *key) {
    return AppLocalizations::instance()->translate(QLatin1StringView(key));
}

} // namespace

class TestUnsentCarried : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    DevServerProcess m_server;
    int m_port = 0;
    std::unique_ptr<SignedInRegistry> m_signedIn;

    SyncService *sync() { return m_signedIn->registry->read(syncServiceProvider); }
    ApiService *api() { return m_signedIn->registry->read(apiServiceProvider); }
    QList<SyncQueueEntry> pending() { return TestSupport::finish(sync()->pendingEntries()); }

    // The back end at the same address with the same records; a restart signs everyone out.
    bool startServer() {
        QStringList args{"--db", m_dir.filePath("server.db")};
        if (m_port != 0)
            args << "--port" << QString::number(m_port);
        if (!m_server.start(args))
            return false;
        m_port = m_server.port();
        if (m_signedIn)
            m_signedIn->signIn();
        return true;
    }

    // Saves one invoice or payment through its editor while the back end is not running.
    QString saveOffline(bool invoice, const QString &mark) {
        if (invoice) {
            InvoiceEditor editor;
            editor.setAutoLoad(false);
            editor.setChoices({CustomerModel({.custID = 7, .custName = mark})},
                              {ItemModel({.itmID = "chair", .itmName = "Chair", .itmPrice = 50})});
            editor.chooseCustomer(0);
            editor.chooseCatalogItem(0, 0);
            TestSupport::finish(editor._saveInvoice(QStringLiteral("draft")), 20000);
        } else {
            PaymentEditor editor;
            editor.setAutoLoad(false);
            editor.setProperty("amountText", "5");
            editor.setProperty("reference", mark);
            TestSupport::finish(editor.saveAndWait(), 20000);
        }
        const QList<SyncQueueEntry> entries = pending();
        return entries.size() == 1 ? entries.first().recordId : QString();
    }

    std::unique_ptr<RecordScreenState> details(bool invoice, const QString &id) {
        std::unique_ptr<RecordScreenState> state;
        if (invoice)
            state = std::make_unique<InvoiceDetails>();
        else
            state = std::make_unique<PaymentDetails>();
        state->setRecordId(id);
        TestSupport::finish(state->reloadAndWait(), 20000);
        return state;
    }

    Captured<QJsonObject> held(bool invoice, const QString &id) {
        QCoro::Task<QJsonObject> reading = invoice ? api()->getInvoice(id) : api()->getPayment(id);
        return TestSupport::finish(capture(std::move(reading)), 20000);
    }

private slots:
    void initTestCase() {
        AppLocalizations::instance()->setLanguage(QStringLiteral("en"));
        QVERIFY2(startServer(), qPrintable(m_server.errorString()));
        m_signedIn = std::make_unique<SignedInRegistry>(m_server.baseUrl());
        m_signedIn->registry->overrideWith(databaseServiceProvider,
                                           std::make_shared<DatabaseService>(m_dir.filePath("tallyvane.db")));
        sync()->setDelayForTesting(noWait);
        QVERIFY(TestSupport::finish(
                    m_signedIn->registry->read(loginUseCaseProvider)
                        ->call(AuthCredentials{QStringLiteral("demo"), QStringLiteral("demo1234")}),
                    30000)
                    .hasValue());
    }
    void cleanup() {
        if (m_server.port() == 0)
            QVERIFY2(startServer(), qPrintable(m_server.errorString()));
        QVERIFY(m_server.clearFaults());
    }
    void cleanupTestCase() { m_signedIn.reset(); }

    // An entry replaced after the run read the queue is not sent in its old state: the batch goes
    // without it, and the replacement, still counted as carried, goes with the next run.
    void entryReplacedDuringARunIsNotSentOld() {
        QVERIFY(pending().isEmpty());
        m_server.stop();
        const QString first = saveOffline(false, marker());
        QVERIFY(!first.isEmpty());
        QVERIFY2(startServer(), qPrintable(m_server.errorString()));
        m_server.stop();
        PaymentEditor editor;
        editor.setAutoLoad(false);
        editor.setProperty("amountText", "6");
        editor.setProperty("reference", marker());
        TestSupport::finish(editor.saveAndWait(), 20000);
        const QList<SyncQueueEntry> queued = pending();
        QCOMPARE(queued.size(), 2);
        SyncQueueEntry replacement = queued.last();
        QJsonObject data = QJsonDocument::fromJson(replacement.data.toUtf8()).object();
        const QString reference = marker();
        data["reference"] = reference;
        replacement.data = QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact));

        QVERIFY2(startServer(), qPrintable(m_server.errorString()));
        QVERIFY(m_server.clearRequests());
        QVERIFY(m_server.setFault(
            QJsonObject{{"path", "/v1/sync"}, {"exact", true}, {"drop", true}, {"times", 1}}));
        DatabaseService *database = m_signedIn->registry->read(databaseServiceProvider);
        const QueueOwner owner = TestSupport::finish(sync()->currentOwner());
        sync()->setDelayForTesting([database, replacement, owner](std::chrono::milliseconds) {
            return replaceEntry(database, replacement, owner);
        });
        const SyncResult result = TestSupport::finish(sync()->syncNow(), 30000);
        sync()->setDelayForTesting(noWait);
        QCOMPARE(result.syncedCount, 1);
        QList<QJsonArray> bodies;
        for (const QJsonValue &request : m_server.requests())
            if (request["path"] == "/v1/sync")
                bodies.append(request["body"].toObject()["operations"].toArray());
        QCOMPARE(bodies.size(), 2);
        QCOMPARE(bodies[0].size(), 2);
        QCOMPARE(bodies[1].size(), 1);
        QCOMPARE(bodies[1].at(0).toObject().value("record_id").toString(), first);
        const QList<SyncQueueEntry> left = pending();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().recordId, replacement.recordId);
        QCOMPARE(left.first().data, replacement.data);
        QVERIFY(left.first().carried);

        QCOMPARE(TestSupport::finish(sync()->syncNow(), 20000).syncedCount, 1);
        const Captured<QJsonObject> sent = held(false, replacement.recordId);
        QVERIFY(sent.ok());
        QCOMPARE(sent.value()["reference"].toString(), reference);
    }

    void carriedRecordChangesOnlyAtTheBackEnd_data() {
        QTest::addColumn<bool>("invoice");
        QTest::newRow("invoice: edit and delete") << true;
        QTest::newRow("payment: delete") << false;
    }
    void carriedRecordChangesOnlyAtTheBackEnd() {
        QFETCH(bool, invoice);
        QVERIFY(pending().isEmpty());
        m_server.stop();
        const QString mark = marker();
        const QString id = saveOffline(invoice, mark);
        QVERIFY(!id.isEmpty());

        // A run carries it; the back end commits every attempt and the answers are lost.
        QVERIFY2(startServer(), qPrintable(m_server.errorString()));
        QVERIFY(m_server.setFault(
            QJsonObject{{"path", "/v1/sync"}, {"exact", true}, {"commit_then_drop", true}}));
        QCOMPARE(TestSupport::finish(sync()->syncNow(), 30000).status, SyncResultStatus::failed);
        const QList<SyncQueueEntry> carried = pending();
        QCOMPARE(carried.size(), 1);
        QCOMPARE(carried.first().recordId, id);
        QVERIFY(carried.first().carried);
        QVERIFY(m_server.clearFaults());

        // Offline again: opened from the queue, then changed and deleted; both refused.
        m_server.stop();
        std::unique_ptr<RecordScreenState> shown = details(invoice, id);
        QVERIFY(shown->hasRecord());
        QVERIFY(invoice ? static_cast<InvoiceDetails *>(shown.get())->unsent()
                        : static_cast<PaymentDetails *>(shown.get())->unsent());
        QSignalSpy messages(TransientMessenger::instance(), &TransientMessenger::showRequested);
        std::unique_ptr<InvoiceEditor> editor;
        const QString notes = marker();
        if (invoice) {
            editor = std::make_unique<InvoiceEditor>();
            editor->setEditId(id);
            TestSupport::finish(editor->reloadAndWait(), 30000);
            QCOMPARE(editor->customerName(), mark);
            editor->setNotes(notes);
            QSignalSpy finished(editor.get(), &InvoiceEditor::finished);
            TestSupport::finish(editor->_saveInvoice(QStringLiteral("draft")), 20000);
            QCOMPARE(finished.size(), 0);
            QVERIFY(!editor->saving());
            QCOMPARE(editor->notes(), notes);
            QCOMPARE(messages.last().at(0).toString(), text("unsent_may_be_held"));
            QCOMPARE(messages.last().at(1).toInt(), int(TransientMessenger::Failure));
            QCOMPARE(pending(), carried);
        }
        QSignalSpy deleteFailed(shown.get(), &RecordScreenState::deleteFailed);
        QVERIFY(!TestSupport::finish(shown->removeRecordAndWait(), 20000));
        QCOMPARE(deleteFailed.size(), 1);
        QVERIFY(shown->hasRecord());
        QCOMPARE(messages.last().at(0).toString(), text("unsent_may_be_held"));
        QCOMPARE(messages.last().at(1).toInt(), int(TransientMessenger::Failure));
        QCOMPARE(pending(), carried);

        // The connection returns: the create is acknowledged and the back end holds the original.
        QVERIFY2(startServer(), qPrintable(m_server.errorString()));
        QCOMPARE(TestSupport::finish(sync()->syncNow(), 20000).syncedCount, 1);
        QVERIFY(pending().isEmpty());
        const Captured<QJsonObject> original = held(invoice, id);
        QVERIFY(original.ok());
        QCOMPARE(original.value()[invoice ? "customer_name" : "reference"].toString(), mark);
        if (invoice)
            QVERIFY(original.value()["notes"].toString() != notes);

        // Tried again, the edit and the deletion go to the back end as normal ones.
        if (invoice) {
            QSignalSpy finished(editor.get(), &InvoiceEditor::finished);
            TestSupport::finish(editor->_saveInvoice(QStringLiteral("draft")), 20000);
            QCOMPARE(finished.size(), 1);
            QCOMPARE(finished.first().first().value<EditorState::Result>(), EditorState::Saved);
            const Captured<QJsonObject> edited = held(true, id);
            QVERIFY(edited.ok());
            QCOMPARE(edited.value()["notes"].toString(), notes);
            QCOMPARE(edited.value()["customer_name"].toString(), mark);
        }
        QVERIFY(TestSupport::finish(shown->removeRecordAndWait(), 20000));
        QVERIFY(!held(invoice, id).ok());
        TestSupport::finish(sync()->syncNow(), 20000);
        QVERIFY(pending().isEmpty());
    }
};

TALLYVANE_TEST_MAIN(TestUnsentCarried)
#include "tst_unsent_carried.moc"
