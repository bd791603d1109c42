// Kept rows in the window's lists, against the development back end over real sockets: a
// screen's first load shows the kept rows while page 1 is on its way and the back end's answer
// replaces them without an empty view between (the banner only when the back end cannot be
// reached, the error view on a refusal); a list shown offline carries the records made here at
// its head, and once they are sent it shows the back end's record once; the invoice and payment
// editors offer the kept customers and catalogue when the back end cannot be reached; an invoice
// made here and changed before it is sent changes only its queued create, which is sent with the
// change or, deleted, never reaches the back end.
#include "core/localization/app_localizations.h"
#include "data/services/database_service.h"
#include "data/services/sync_service.h"
#include "features/auth/data/auth_providers.h"
#include "features/auth/domain/usecases/login_usecase.h"
#include "features/invoices/presentation/state/invoice_cards_model.h"
#include "features/invoices/presentation/state/invoice_details.h"
#include "features/invoices/presentation/state/invoice_editor.h"
#include "features/invoices/presentation/state/invoices_list.h"
#include "features/mobile_point/presentation/state/customers_list_state.h"
#include "features/mobile_point/presentation/state/items_list_state.h"
#include "features/payments/presentation/state/payment_cards_model.h"
#include "features/payments/presentation/state/payment_editor.h"
#include "features/payments/presentation/state/payments_list.h"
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

// Every request outside the sign-in closed without an answer.
QJsonObject unreachable(const QString &path = QStringLiteral("/v1")) {
    return QJsonObject{{"path", path}, {"drop", true}};
}

QString marker() {
    return QStringLiteral("off-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
}

std::unique_ptr<ListScreenState> makeList(const QString &name) {
    if (name == "customers")
        return std::make_unique<CustomersListState>();
    if (name == "items")
        return std::make_unique<ItemsListState>();
    if (name == "invoices")
        return std::make_unique<InvoicesList>();
    return std::make_unique<PaymentsList>();
}

} // namespace

class TestOfflineLists : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    DevServerProcess m_server;
    int m_port = 0;
    std::unique_ptr<SignedInRegistry> m_signedIn;

    SyncService *sync() { return m_signedIn->registry->read(syncServiceProvider); }
    DatabaseService *database() { return m_signedIn->registry->read(databaseServiceProvider); }

    // Loads `list` in full and waits until its rows are kept; answers how many.
    int loadAndKeep(const QString &list) {
        std::unique_ptr<ListScreenState> state = makeList(list);
        TestSupport::finish(state->reloadAndWait(), 30000);
        TestSupport::finish(state->pagesSettled(), 30000);
        TestSupport::finish(state->keepingSettled());
        return state->phase() == ScreenState::Ready && !state->offline() ? state->loadedCount() : -1;
    }

    // The rows of `list` with `id` (IdRole of the invoice and payment cards).
    static QModelIndexList rowsWithId(ListScreenState &list, const QString &id) {
        return list.items()->match(list.items()->index(0, 0), Qt::UserRole + 1, id, -1, Qt::MatchExactly);
    }

    // Saves one invoice or payment through its editor; the back end is not running.
    QString saveOffline(bool invoice, const QString &mark) {
        const int before = int(TestSupport::finish(database()->getPendingCachedTransactions()).size());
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
        const QList<SyncQueueEntry> pending = TestSupport::finish(database()->getPendingCachedTransactions());
        return pending.size() == before + 1 ? pending.last().recordId : QString();
    }

    // The back end at the same address with the same records (the queue's books are kept per
    // address); a restart signs everyone out, so the session is made again.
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

private slots:
    void initTestCase() {
        AppLocalizations::instance()->setLanguage(QStringLiteral("en"));
        QVERIFY2(startServer(), qPrintable(m_server.errorString()));
        m_signedIn = std::make_unique<SignedInRegistry>(m_server.baseUrl());
        m_signedIn->registry->overrideWith(databaseServiceProvider,
                                           std::make_shared<DatabaseService>(m_dir.filePath("tallyvane.db")));
        sync()->setDelayForTesting(noWait);
        // Through the sign-in flow, which also keeps the account the kept rows are bound to.
        QVERIFY(TestSupport::finish(
                    m_signedIn->registry->read(loginUseCaseProvider)
                        ->call(AuthCredentials{QStringLiteral("demo"), QStringLiteral("demo1234")}),
                    30000)
                    .hasValue());
    }
    void cleanup() { QVERIFY(m_server.clearFaults()); }
    void cleanupTestCase() { m_signedIn.reset(); }

    // The first load shows the kept rows before page 1 answers, then what page 1 brings: the
    // back end's rows, the banner over the same rows, or the error view. Never an empty view
    // or the busy one once the rows are there.
    void keptRowsShownWhilePageOneIsOnItsWay_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("answer"); // "rows", "unreachable", "refusal"
        QTest::newRow("customers, rows") << "customers"
                                         << "rows";
        QTest::newRow("customers, unreachable") << "customers"
                                                << "unreachable";
        QTest::newRow("customers, refusal") << "customers"
                                            << "refusal";
        QTest::newRow("invoices, rows") << "invoices"
                                        << "rows";
        QTest::newRow("payments, unreachable") << "payments"
                                               << "unreachable";
    }
    void keptRowsShownWhilePageOneIsOnItsWay() {
        QFETCH(QString, list);
        QFETCH(QString, answer);
        const int kept = loadAndKeep(list);
        QVERIFY(kept > 0);
        const QString path =
            list == "customers" ? QStringLiteral("/v1/clients") : QStringLiteral("/v1/") + list;
        QJsonObject fault{{"path", path}, {"query", "page=1"}, {"delay_ms", 1500}};
        if (answer == "unreachable")
            fault.insert("drop", true);
        if (answer == "refusal")
            fault.insert("status", 503);
        QVERIFY(m_server.setFault(fault));

        std::unique_ptr<ListScreenState> state = makeList(list);
        QList<int> phases;
        connect(state.get(), &ScreenState::phaseChanged, this, [&] { phases.append(state->phase()); });
        QList<int> counts;
        connect(state->items(), &ListFilterModel::countChanged, this,
                [&] { counts.append(state->shownCount()); });
        state->reload();
        // Shown before the answer: Ready, still loading, without the banner.
        QTRY_COMPARE_WITH_TIMEOUT(state->loadedCount(), kept, 1200);
        QVERIFY(!phases.isEmpty());
        QCOMPARE(state->phase(), ScreenState::Ready);
        QVERIFY(state->refreshing());
        QVERIFY(!state->offline());

        QTRY_VERIFY_WITH_TIMEOUT(!state->busy(), 20000);
        if (answer == "refusal") {
            QCOMPARE(state->phase(), ScreenState::Error);
            QCOMPARE(state->loadedCount(), 0);
            QVERIFY(!state->offline());
            return;
        }
        TestSupport::finish(state->pagesSettled(), 30000);
        QCOMPARE(state->phase(), ScreenState::Ready);
        QCOMPARE(state->offline(), answer == "unreachable");
        QCOMPARE(state->loadedCount(), kept);
        QCOMPARE(phases.first(), int(ScreenState::Ready));
        QVERIFY2(!phases.contains(ScreenState::Loading) && !phases.contains(ScreenState::Empty),
                 qPrintable(QString::number(phases.size())));
        QVERIFY(!counts.contains(0));
    }

    // Made here while the back end cannot be reached: the kept list shown offline has it first,
    // tagged; after it is sent the list shows the back end's record and number once, and a kept
    // copy made before the sending does not come back as not sent.
    void unsentRecordsHeadTheKeptList_data() {
        QTest::addColumn<bool>("invoices");
        QTest::newRow("invoices") << true;
        QTest::newRow("payments") << false;
    }
    void unsentRecordsHeadTheKeptList() {
        QFETCH(bool, invoices);
        const QString name = invoices ? QStringLiteral("invoices") : QStringLiteral("payments");
        const int notSentRole =
            invoices ? int(InvoiceCardsModel::NotSentRole) : int(PaymentCardsModel::NotSentRole);
        const int numberRole =
            invoices ? int(InvoiceCardsModel::InvoiceNumberRole) : int(PaymentCardsModel::PaymentNumberRole);
        QVERIFY(TestSupport::finish(database()->getPendingCachedTransactions()).isEmpty());
        const int kept = loadAndKeep(name);
        QVERIFY(kept > 0);

        m_server.stop();
        const QString id = saveOffline(invoices, marker());
        QVERIFY(!id.isEmpty());
        {
            std::unique_ptr<ListScreenState> list = makeList(name);
            TestSupport::finish(list->reloadAndWait(), 30000);
            QVERIFY(list->offline());
            QCOMPARE(list->loadedCount(), kept + 1);
            const QModelIndex head = list->items()->index(0, 0);
            QCOMPARE(head.data(Qt::UserRole + 1).toString(), id);
            QVERIFY(head.data(notSentRole).toBool());
            QVERIFY(head.data(numberRole).toString().startsWith(QLatin1String("OFF-")));
            QCOMPARE(rowsWithId(*list, id).size(), 1);
        }

        // The back end answers before the sync run: the list loaded then is kept with the
        // record not sent yet.
        QVERIFY2(startServer(), qPrintable(m_server.errorString()));
        QCOMPARE(loadAndKeep(name), kept + 1);
        const SyncResult sent = TestSupport::finish(sync()->syncNow(), 20000);
        QCOMPARE(sent.syncedCount, 1);

        // Offline again: the kept copy of the record sent since is not shown as not sent.
        QVERIFY(m_server.setFault(unreachable()));
        {
            std::unique_ptr<ListScreenState> list = makeList(name);
            TestSupport::finish(list->reloadAndWait(), 30000);
            QVERIFY(list->offline());
            for (int row = 0; row < list->shownCount(); ++row)
                QVERIFY(!list->items()->index(row, 0).data(notSentRole).toBool());
        }
        QVERIFY(m_server.clearFaults());
        std::unique_ptr<ListScreenState> list = makeList(name);
        TestSupport::finish(list->reloadAndWait(), 30000);
        TestSupport::finish(list->pagesSettled(), 30000);
        QVERIFY(!list->offline());
        QCOMPARE(list->loadedCount(), kept + 1);
        const QModelIndexList rows = rowsWithId(*list, id);
        QCOMPARE(rows.size(), 1);
        QVERIFY(!rows.first().data(notSentRole).toBool());
        const QString number = rows.first().data(numberRole).toString();
        QVERIFY2(number.startsWith(invoices ? QLatin1String("INV-") : QLatin1String("PAY-")),
                 qPrintable(number));
    }

    // A draft made here, opened in the editor from its details screen and changed before the
    // back end returns: its one queued create carries the change under the same id and number.
    // Sent, the back end holds the changed invoice once; deleted, nothing of it is ever sent.
    void unsentInvoiceChangedHere_data() {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("then sent") << false;
        QTest::newRow("then deleted") << true;
    }
    void unsentInvoiceChangedHere() {
        QFETCH(bool, deleted);
        QVERIFY(TestSupport::finish(database()->getPendingCachedTransactions()).isEmpty());
        m_server.stop();
        const QString customer = marker();
        const QString id = saveOffline(true, customer);
        QVERIFY(!id.isEmpty());
        const QString number =
            QJsonDocument::fromJson(
                TestSupport::finish(database()->getPendingCachedTransactions()).first().data.toUtf8())
                .object()["invoice_number"]
                .toString();
        QVERIFY(number.startsWith(QLatin1String("OFF-")));

        InvoiceDetails details;
        details.setRecordId(id);
        TestSupport::finish(details.reloadAndWait(), 20000);
        QVERIFY(details.unsent());
        QVERIFY(details.record().value("editable").toBool());
        const QString notes = marker();
        {
            InvoiceEditor editor;
            editor.setEditId(id);
            TestSupport::finish(editor.reloadAndWait(), 30000);
            QCOMPARE(editor.customerName(), customer);
            editor.setNotes(notes);
            QSignalSpy finished(&editor, &InvoiceEditor::finished);
            TestSupport::finish(editor._saveInvoice(QStringLiteral("draft")), 20000);
            QCOMPARE(finished.size(), 1);
            QCOMPARE(finished.first().first().value<EditorState::Result>(), EditorState::Saved);
        }
        const QList<SyncQueueEntry> pending = TestSupport::finish(database()->getPendingCachedTransactions());
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending.first().operation, QStringLiteral("create"));
        QCOMPARE(pending.first().recordId, id);
        const QJsonObject data = QJsonDocument::fromJson(pending.first().data.toUtf8()).object();
        QCOMPARE(data["notes"].toString(), notes);
        QCOMPARE(data["customer_name"].toString(), customer);
        QCOMPARE(data["invoice_number"].toString(), number);
        QCOMPARE(data["id"].toString(), id);
        if (deleted) {
            TestSupport::finish(details.reloadAndWait(), 20000);
            QVERIFY(TestSupport::finish(details.removeRecordAndWait(), 20000));
            QVERIFY(TestSupport::finish(database()->getPendingCachedTransactions()).isEmpty());
        }

        QVERIFY2(startServer(), qPrintable(m_server.errorString()));
        QVERIFY(m_server.clearRequests());
        TestSupport::finish(sync()->syncNow(), 20000);
        QVERIFY(TestSupport::finish(database()->getPendingCachedTransactions()).isEmpty());
        int carried = 0;
        for (const QJsonValue &request : m_server.requests()) {
            const QString path = request["path"].toString();
            QVERIFY2(request["method"] == "GET" || path.startsWith("/v1/auth") || path == "/v1/sync",
                     qPrintable(request["method"].toString() + ' ' + path));
            if (QJsonDocument(request["body"].toObject()).toJson().contains(id.toUtf8()))
                ++carried;
        }
        QCOMPARE(carried, deleted ? 0 : 1);
        ApiService *api = m_signedIn->registry->read(apiServiceProvider);
        Captured<QJsonObject> held = TestSupport::finish(capture(api->getInvoice(id)), 20000);
        QCOMPARE(held.ok(), !deleted);
        if (!deleted) {
            QCOMPARE(held.value()["notes"].toString(), notes);
            QCOMPARE(held.value()["customer_name"].toString(), customer);
        }
    }

    // Sent while its editor was open: the change goes to the back end as an edit of the record
    // it now holds, not into a create the back end would take as already applied.
    void unsentInvoiceSentWhileEditing() {
        QVERIFY(TestSupport::finish(database()->getPendingCachedTransactions()).isEmpty());
        m_server.stop();
        const QString customer = marker();
        const QString id = saveOffline(true, customer);
        QVERIFY(!id.isEmpty());
        InvoiceEditor editor;
        editor.setEditId(id);
        TestSupport::finish(editor.reloadAndWait(), 30000);
        QCOMPARE(editor.customerName(), customer);

        QVERIFY2(startServer(), qPrintable(m_server.errorString()));
        QCOMPARE(TestSupport::finish(sync()->syncNow(), 20000).syncedCount, 1);
        const QString notes = marker();
        editor.setNotes(notes);
        QSignalSpy finished(&editor, &InvoiceEditor::finished);
        TestSupport::finish(editor._saveInvoice(QStringLiteral("draft")), 20000);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().value<EditorState::Result>(), EditorState::Saved);
        ApiService *api = m_signedIn->registry->read(apiServiceProvider);
        const QJsonObject held = TestSupport::finish(api->getInvoice(id), 20000);
        QCOMPARE(held["notes"].toString(), notes);
        QVERIFY(held["invoice_number"].toString().startsWith(QLatin1String("INV-")));
        TestSupport::finish(sync()->syncNow(), 20000);
        QVERIFY(TestSupport::finish(database()->getPendingCachedTransactions()).isEmpty());
    }

    // Offline, the editors offer what was kept; a refusal of the back end offers nothing.
    void editorsOfferKeptChoicesOffline_data() {
        QTest::addColumn<QString>("backEnd"); // "unreachable", "refuses"
        QTest::newRow("unreachable") << "unreachable";
        QTest::newRow("refuses") << "refuses";
    }
    void editorsOfferKeptChoicesOffline() {
        QFETCH(QString, backEnd);
        const int customers = loadAndKeep("customers");
        const int items = loadAndKeep("items");
        QVERIFY(customers > 0 && items > 0);
        QStringList keptNames;
        {
            CustomersListState list;
            TestSupport::finish(list.reloadAndWait(), 30000);
            TestSupport::finish(list.pagesSettled(), 30000);
            for (const CustomerModel &customer : list.customers()->customers())
                keptNames.append(customer.custName());
        }
        QVERIFY(m_server.setFault(backEnd == "unreachable" ? unreachable()
                                                           : QJsonObject{{"path", "/v1"}, {"status", 503}}));
        const bool offered = backEnd == "unreachable";

        InvoiceEditor invoice;
        TestSupport::finish(invoice.reloadAndWait(), 30000);
        QCOMPARE(invoice.phase(), ScreenState::Ready);
        QCOMPARE(invoice.customers().size(), offered ? customers : 0);
        QCOMPARE(invoice.catalogue().size(), offered ? items : 0);
        if (offered) {
            QStringList names;
            for (const QVariant &choice : invoice.customers())
                names.append(choice.toMap().value("name").toString());
            QCOMPARE(names, keptNames);
            QVERIFY(!invoice.catalogue().first().toMap().value("name").toString().isEmpty());
        }

        PaymentEditor payment;
        TestSupport::finish(payment.reloadAndWait(), 30000);
        QCOMPARE(payment.customers().size(), offered ? customers : 0);
    }
};

TALLYVANE_TEST_MAIN(TestOfflineLists)
#include "tst_offline_lists.moc"
