// The remote half of the read path against the development back end over loopback: the
// back end's invoices read strictly, merged with queued ones, and each failure as a Failure.
#include "data/services/api_service.h"
#include "devserver_process.h"
#include "features/invoices/data/datasources/invoices_local_data_source.h"
#include "features/invoices/data/datasources/invoices_remote_data_source.h"
#include "features/invoices/data/datasources/queued_invoices.h"
#include "features/invoices/data/repositories/invoices_repository_impl.h"
#include "memory_secret_store.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>

namespace {

// Runs the invoice data source and the repository against a live back-end process, with the local
// queue replaced by rows that a test sets by hand. initTestCase starts the process, logs in and
// stores both tokens; later steps build on that shared session. The tests then call either the
// remote source alone or the repository on top of it, and cleanup lifts injected faults so that
// one test's failure does not reach the next. FixedQueue sends its rows through the real
// QueuedInvoices conversion, so the merge sees queue-shaped data and not ready-made models.
class FixedQueue : public InvoicesLocalDataSource {
public:
    QList<QJsonObject> rows;
    QCoro::Task<QList<InvoiceModel>> getPendingInvoices() override {
        co_return QueuedInvoices::fromRows(rows);
    }
};

} // namespace

class TestInvoicesRemote : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    // m_api is built from raw pointers to m_storage and m_events, so it is declared after them:
    // members are destroyed in reverse order and the service goes first.
    std::unique_ptr<SecureStorageService> m_storage;
    std::unique_ptr<SessionEventController> m_events;
    std::unique_ptr<ApiService> m_api;

private slots:
    void initTestCase() {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_storage = std::make_unique<SecureStorageService>(std::make_unique<MemorySecretStore>());
        m_events = std::make_unique<SessionEventController>();
        m_api = std::make_unique<ApiService>(m_storage.get(), m_events.get(), m_server.baseUrl());
        const QJsonObject answer = TestSupport::finish(m_api->login("demo", "demo1234"));
        // The test stores the tokens from the login answer itself. Without them in m_storage the
        // invoice requests that follow would have no session to draw on.
        TestSupport::finish(m_storage->saveAccessToken(answer.value("access_token").toString()));
        TestSupport::finish(m_storage->saveRefreshToken(answer.value("refresh_token").toString()));
    }
    void cleanup() { QVERIFY(m_server.clearFaults()); }

    void readsTheBackEndsPages() {
        InvoicesRemoteDataSourceImpl remote(m_api.get());
        QVERIFY(m_server.clearRequests());
        const QList<InvoiceModel> invoices = TestSupport::finish(remote.getInvoices(1));
        QCOMPARE(invoices.size(), 20);
        QSet<QString> statuses;
        for (const InvoiceModel &invoice : invoices) {
            QVERIFY(invoice.id.startsWith("inv-"));
            QVERIFY(invoice.date.isValid());
            statuses.insert(invoice.status);
        }
        // Comparing whole sets checks both directions: the first page must contain each of the
        // five statuses at least once, and no sixth spelling may appear.
        QCOMPARE(statuses, QSet<QString>({"draft", "sent", "paid", "overdue", "cancelled"}));
        QCOMPARE(m_server.requests().last()["target"].toString(), "/v1/invoices?page=1&limit=20");
        // The page asked for travels on, 20 per page: the seed's 45 end with 5 on page 3.
        QCOMPARE(TestSupport::finish(remote.getInvoices(3)).size(), 5);
        QCOMPARE(m_server.requests().last()["target"].toString(), "/v1/invoices?page=3&limit=20");
    }

    void repositoryMergesQueuedCopies() {
        InvoicesRemoteDataSourceImpl remote(m_api.get());
        FixedQueue queue;
        const QList<InvoiceModel> backEnd = TestSupport::finish(remote.getInvoices(1));
        // Starts from a row the back end really sent, so the queued update carries the same id and
        // a full set of fields.
        QJsonObject changed = backEnd.last().toJson();
        changed["invoice_number"] = "QUEUED";
        // The two dates are chosen to move the rows: 2099 lifts the former last invoice to the
        // top, and 2000 in the created row below sinks that one to the end.
        changed["date"] = "2099-01-01T00:00:00Z";
        queue.rows = {QJsonObject{{"table_name", "invoices"},
                                  {"operation", "update"},
                                  {"record_id", backEnd.last().id},
                                  {"data", QString::fromUtf8(QJsonDocument(changed).toJson())}},
                      QJsonObject{{"table_name", "invoices"},
                                  {"operation", "create"},
                                  {"record_id", "local-1"},
                                  {"data", R"({"customer_name":"New","date":"2000-01-01","total":"5"})"}}};
        InvoicesRepositoryImpl repository(&remote, &queue);
        const InvoicesResult result = TestSupport::finish(repository.getInvoices(1));
        QVERIFY(result.hasValue());
        const QList<Invoice> list = result.value();
        // 20 from the back end plus 1 created. The update replaces the row with its id; adding it
        // beside the old copy would give 22.
        QCOMPARE(list.size(), 21);
        QCOMPARE(list.first().invoiceNumber, "QUEUED");
        QCOMPARE(list.first().id, backEnd.last().id);
        QCOMPARE(list.last().id, "local-1");
        // The created row's data has neither id nor number: the id comes from record_id and the
        // number is built from it, "local-1" giving "INV-local-1". Its total is the text "5" and
        // is read as 5.0.
        QCOMPARE(list.last().invoiceNumber, "INV-local-1");
        QCOMPARE(list.last().total, 5.0);
        for (qsizetype i = 1; i < list.size(); ++i)
            QVERIFY(list[i - 1].date >= list[i].date);
    }

    void failuresBecomeFailureValues_data() {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QString>("kind");
        // An HTTP status of 500 means the back end was reached, so the kind is "unknown" and not
        // "network".
        QTest::newRow("server error") << QJsonObject{{"path", "/v1/invoices"}, {"status", 500}} << "unknown";
        // The line item's id is the number 1 where text is required. One such field fails the
        // whole read, even under status 200.
        QTest::newRow("element with a numeric line id")
            << QJsonObject{{"path", "/v1/invoices"},
                           {"status", 200},
                           {"content_type", "application/json"},
                           {"body",
                            R"({"data":[{"id":"x","invoice_number":"N","customer_name":"C","date":"2026-01-01",
                                        "due_date":"2026-01-01","items":[{"id":1,"description":"d","quantity":1,
                                        "unit_price":1,"total":1}],"subtotal":1,"tax_rate":1,"tax_amount":1,
                                        "discount":0,"total":1,"status":"sent"}]})"}}
            << "unknown";
        // The list's elements are numbers. They must fail the read and not be skipped, which would
        // look like an empty page.
        QTest::newRow("not a list of objects") << QJsonObject{{"path", "/v1/invoices"},
                                                              {"status", 200},
                                                              {"content_type", "application/json"},
                                                              {"body", R"({"data":[1,2]})"}}
                                               << "unknown";
        // The connection ends without a usable answer, which is what separates the "network" kind
        // from the rows above.
        QTest::newRow("dropped connection")
            << QJsonObject{{"path", "/v1/invoices"}, {"drop", true}} << "network";
    }
    void failuresBecomeFailureValues() {
        QFETCH(QJsonObject, fault);
        QFETCH(QString, kind);
        QVERIFY(m_server.setFault(fault));
        InvoicesRemoteDataSourceImpl remote(m_api.get());
        // The queue stays empty, so the outcome depends on the remote side alone.
        FixedQueue queue;
        InvoicesRepositoryImpl repository(&remote, &queue);
        const InvoicesResult result = TestSupport::finish(repository.getInvoices(1), 20000);
        QVERIFY(result.isFailure());
        QCOMPARE(result.failure().kindName(), kind);
    }

    void unreachableBackEndIsANetworkFailure() {
        // Listening without a port lets the system pick a free one. Closing the socket again
        // leaves an address where nothing answers, so the connection is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString address = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
        closed.close();
        // A second service with the signed-in storage but another address; m_server keeps running
        // and is not involved.
        ApiService api(m_storage.get(), m_events.get(), address);
        InvoicesRemoteDataSourceImpl remote(&api);
        FixedQueue queue;
        InvoicesRepositoryImpl repository(&remote, &queue);
        const InvoicesResult result = TestSupport::finish(repository.getInvoices(1));
        QVERIFY(result.isFailure());
        QCOMPARE(result.failure(), Failure::network());
    }
};

TALLYVANE_TEST_MAIN(TestInvoicesRemote)
#include "tst_invoices_remote.moc"
