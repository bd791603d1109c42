// loadCustomers and loadItems against the development back end: the real seed over every page,
// odd answers injected as faults, and the failure texts.
#include "core/errors/app_exception.h"
#include "data/loaders/test_data_loader.h"
#include "signed_in_registry.h"

#include <QJsonDocument>
#include <QUrlQuery>

// Runs the loader's network calls against a development server process that is started once for
// the whole class. A signed-in registry is set up against that server, and the tests then call the
// loader's static functions, which take no connection argument. Odd answers and failures are
// injected as faults, and the server's request log shows what was asked. Faults and log are
// cleared before each test, so a test sees just its own requests and must set its faults before it
// loads.
class TestTestDataLoaderBackend : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    // Held by pointer because it needs the server's address, which is there only after the start
    // in initTestCase.
    std::unique_ptr<SignedInRegistry> m_registry;

    // The body `json` as the answer to the next `path` requests.
    void answer(const char *path, const QByteArray &json, int status = 200) {
        // A failed QVERIFY leaves this helper but not its caller: the test is marked as failed and
        // still runs on without the fault.
        QVERIFY(m_server.setFault(QJsonObject{{"path", QString::fromLatin1(path)},
                                              {"exact", true},
                                              {"status", status},
                                              {"content_type", "application/json"},
                                              {"body", QString::fromUtf8(json)}}));
    }

    // Gives the text of the AppException that the task ends with. A load that succeeds gives an
    // empty text, so a comparison with an expected message then fails. Exceptions of other types
    // are not caught here. It is a template because the customer and item loads return different
    // types.
    template <typename T>
    static QString failureText(QCoro::Task<T> task) {
        try {
            TestSupport::finish(std::move(task));
        } catch (const AppException &e) {
            return e.toString();
        }
        return {};
    }

private slots:
    // The order matters: the server must be up before the registry gets its address, and signing
    // in comes before the first load.
    void initTestCase() {
        QVERIFY2(m_server.start({QStringLiteral("--single-session-policy"), QStringLiteral("replace")}),
                 qPrintable(m_server.errorString()));
        m_registry = std::make_unique<SignedInRegistry>(m_server.baseUrl());
        m_registry->signIn();
    }
    // Also removes the requests made by signing in, so that the counts in the tests start from
    // zero.
    void init() {
        QVERIFY(m_server.clearFaults());
        QVERIFY(m_server.clearRequests());
    }
    // Lets go of the registry while the server object still exists.
    void cleanupTestCase() { m_registry.reset(); }

    // Every page, one after the other, each customer once and in order.
    void seedCustomersEveryPage() {
        const QDateTime before = QDateTime::currentDateTime();
        const QList<CustomerModel> customers = TestSupport::finish(TestDataLoader::loadCustomers());
        // At 20 to a page this takes two requests, 20 customers and then 12, which the request log
        // below confirms.
        QCOMPARE(customers.size(), 32);
        for (int i = 0; i < customers.size(); ++i)
            QCOMPARE(customers.at(i).custID(), 1001 + i);
        QCOMPARE(customers.first().custBarcode(), QString::number(customers.first().custID()));
        for (const CustomerModel &c : customers) {
            QVERIFY(c.custID() >= 1001 && c.custID() <= 1032);
            // Both stamps of a customer are equal and are taken during the load, not read from the
            // server's data.
            QCOMPARE(c.custModifiedDateTime(), c.custCreatedDateTime());
            QVERIFY(c.custCreatedDateTime() >= before);
        }
        const QJsonArray seen = m_server.requests();
        QCOMPARE(seen.size(), 2);
        // The log is in the order of the requests, and pages count from 1, so entry 0 must have
        // asked for page 1.
        for (int i = 0; i < seen.size(); ++i) {
            QCOMPARE(seen[i]["path"].toString(), QStringLiteral("/v1/clients"));
            const QUrlQuery query(QUrl(seen[i]["target"].toString()).query());
            QCOMPARE(query.queryItemValue("page"), QString::number(i + 1));
            QCOMPARE(query.queryItemValue("limit"), QStringLiteral("20"));
            // The log gives the header as a text starting with sha256:, so this shows that each
            // page request carried one, not which token it was.
            QVERIFY(seen[i]["authorization"].toString().startsWith("sha256:"));
        }
    }

    // A page that fails fails the whole load; a back end that ignores "page" ends the walk at
    // the repeated page instead of asking forever.
    void pagesFailOrRepeat() {
        // Only the second page fails. The first one is answered normally, yet its items must not
        // come back as a partial result.
        QVERIFY(m_server.setFault(QJsonObject{{"path", "/v1/items"}, {"query", "page=2"}, {"status", 500}}));
        QCOMPARE(failureText(TestDataLoader::loadItems()),
                 QStringLiteral("Exception: Failed to load items from cloud"));
        QVERIFY(m_server.clearFaults());
        QVERIFY(m_server.setFault(QJsonObject{{"path", "/v1/clients"}, {"ignore_page", true}}));
        // The item load above has been logged too and would spoil the count below.
        QVERIFY(m_server.clearRequests());
        // Each request now gets the first page. The second answer is recognised as a repeat and
        // adds nothing, so there are 20 customers and not 40.
        QCOMPARE(TestSupport::finish(TestDataLoader::loadCustomers()).size(), 20);
        QCOMPARE(m_server.requests().size(), 2);
    }

    void oddClientsMapped() {
        answer("/v1/clients", R"({"data":[
            {"id":"c-17","name":"Odd","outstanding_balance":"-450.50","notes":"   "},
            42, "text", null, [1],
            {"id":1005,"phone_number":"+966 50","address":"Riyadh","outstanding_balance":null,"notes":" vip "}
        ]})");
        const QList<CustomerModel> customers = TestSupport::finish(TestDataLoader::loadCustomers());
        // Four of the six entries are not objects and are skipped. The same body would answer a
        // further page request too, and its customers must not be counted twice.
        QCOMPARE(customers.size(), 2);
        QCOMPARE(customers[0].custID(), 0);
        QCOMPARE(customers[0].custBarcode(), QStringLiteral("c-17"));
        QCOMPARE(customers[0].custName(), QStringLiteral("Odd"));
        QCOMPARE(customers[0].custBalance(), -450.5);
        QCOMPARE(customers[0].custRemarks(), std::nullopt);
        // A number as id gives both the customer number and, as text, the bar code.
        QCOMPARE(customers[1].custID(), 1005);
        QCOMPARE(customers[1].custBarcode(), QStringLiteral("1005"));
        QCOMPARE(customers[1].custName(), QString());
        QCOMPARE(customers[1].custPhones(), QStringLiteral("+966 50"));
        QCOMPARE(customers[1].custBalance(), 0.0);
        QCOMPARE(customers[1].custRemarks(), std::optional<QString>(QStringLiteral("vip")));
        // One load uses one time for all its customers, so the stamps are equal and not merely
        // close.
        QCOMPARE(customers[0].custCreatedDateTime(), customers[1].custCreatedDateTime());
    }

    void seedItemsReadStrictly() {
        const QList<ItemModel> items = TestSupport::finish(TestDataLoader::loadItems());
        QCOMPARE(items.size(), 45); // three pages
        QCOMPARE(items.first().itmID(), QStringLiteral("ITM-001"));
        QCOMPARE(items.last().itmID(), QStringLiteral("ITM-045"));
        int withAttachment = 0;
        // Looks at the first page only: the first 20 of the 45 items.
        for (const ItemModel &item : items.first(20))
            withAttachment += item.hasAttachments() ? 1 : 0;
        QCOMPARE(withAttachment, 5); // on the first page six carry a file name, one of them empty
    }

    void oddItemsStrictOrLenient() {
        answer("/v1/items", R"({"data":[
            {"ItmID":12,"barcode":"B-12","ItmPrice":"9.5","ItmVATPctg":"  ","ItmRemarks":" r "},
            {"id":"x-1","barcode":"b-1","name":"Other keys"},
            7, "item",
            {"ItmID":"ITM-9","ItmVATPctg":"15","ItmAttFileName":"a.pdf"}
        ]})");
        const QList<ItemModel> items = TestSupport::finish(TestDataLoader::loadItems());
        // The bare number and the bare text are skipped; the three objects remain in order.
        QCOMPARE(items.size(), 3);
        // A number in ItmID: the lenient mapping.
        QCOMPARE(items[0].itmID(), QStringLiteral("12"));
        QCOMPARE(items[0].itmBarcode(), QStringLiteral("B-12"));
        QCOMPARE(items[0].itmPrice(), 9.5);
        QCOMPARE(items[0].itmVATPctg(), std::nullopt);
        QCOMPARE(items[0].itmRemarks(), std::optional<QString>(QStringLiteral("r")));
        QCOMPARE(items[0].itmAttFileName(), std::nullopt);
        // No Itm* key at all: read strictly, empty texts.
        QCOMPARE(items[1].itmID(), QString());
        QCOMPARE(items[1].itmBarcode(), QString());
        QCOMPARE(items[1].itmName(), QString());
        // Numeric text is accepted for the VAT rate by the strict read, so this item does not fall
        // back and keeps its attachment, which the lenient mapping would drop.
        QCOMPARE(items[2].itmVATPctg(), std::optional<double>(15));
        QVERIFY(items[2].hasAttachments());
    }

    // Covers two kinds of failure for both loads: an error status, and a status of 200 whose body
    // is not JSON. The server's own words, such as boom, must not reach the message.
    void failuresReworded_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("customers");
        QTest::newRow("clients 500") << "/v1/clients" << 500 << QByteArray(R"({"error":"boom"})") << true;
        QTest::newRow("clients not JSON") << "/v1/clients" << 200 << QByteArray("<html>") << true;
        QTest::newRow("items 503") << "/v1/items" << 503 << QByteArray(R"({"error":"down"})") << false;
        QTest::newRow("items not JSON") << "/v1/items" << 200 << QByteArray("<html>") << false;
    }
    void failuresReworded() {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, customers);
        // The pointer from qPrintable lives until the end of this statement, which is long enough
        // because answer copies the path into the fault.
        answer(qPrintable(path), body, status);
        if (customers)
            QCOMPARE(failureText(TestDataLoader::loadCustomers()),
                     QStringLiteral("Exception: Failed to load customers from cloud"));
        else
            QCOMPARE(failureText(TestDataLoader::loadItems()),
                     QStringLiteral("Exception: Failed to load items from cloud"));
    }

    // No connection can be made, so there is neither a status nor a body, and the message must
    // still be the same as for a failed answer.
    void unreachableBackEnd() {
        // Uses a loopback port where normally nothing listens. The faults are cleared before the
        // test, so loads that still reached the development server would succeed and give an empty
        // failure text.
        SignedInRegistry closed(QStringLiteral("http://127.0.0.1:1"));
        QCOMPARE(failureText(TestDataLoader::loadCustomers()),
                 QStringLiteral("Exception: Failed to load customers from cloud"));
        QCOMPARE(failureText(TestDataLoader::loadItems()),
                 QStringLiteral("Exception: Failed to load items from cloud"));
    }
};

TALLYVANE_TEST_MAIN(TestTestDataLoaderBackend)
#include "tst_test_data_loader_backend.moc"
