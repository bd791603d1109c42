// A create sent again under its key makes no second record: against the development back end, a
// POST whose answer was lost after the commit, then sent again (or carried by the sync exchange)
// with the same key, leaves exactly one record.
#include "devserver_process.h"
#include "signed_in_registry.h"

#include <QCborArray>
#include <QCborMap>
#include <QJsonArray>
#include <QUuid>

namespace {

QString marker() {
    return QStringLiteral("key-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
}

QCborMap invoiceBody(const QString &mark) {
    return QCborMap{{QStringLiteral("customer_name"), mark},
                    {QStringLiteral("date"), "2026-01-05T10:00:00Z"},
                    {QStringLiteral("due_date"), "2026-02-04T10:00:00Z"},
                    {QStringLiteral("items"), QCborArray()},
                    {QStringLiteral("subtotal"), 0.0},
                    {QStringLiteral("tax_rate"), 15.0},
                    {QStringLiteral("tax_amount"), 0.0},
                    {QStringLiteral("discount"), 0.0},
                    {QStringLiteral("total"), 0.0},
                    {QStringLiteral("status"), "draft"}};
}

QCborMap paymentBody(const QString &mark) {
    return QCborMap{{QStringLiteral("type"), "received"},
                    {QStringLiteral("amount"), 5.0},
                    {QStringLiteral("date"), "2026-01-05T10:00:00Z"},
                    {QStringLiteral("payment_method"), "cash"},
                    {QStringLiteral("status"), "completed"},
                    {QStringLiteral("reference"), mark}};
}

} // namespace

class TestIdempotencyKey : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    std::unique_ptr<SignedInRegistry> m_signedIn;

    ApiService *api() { return m_signedIn->registry->read(apiServiceProvider); }
    bool invoices(const QString &path) { return path == QLatin1String("/v1/invoices"); }

    QCoro::Task<QJsonObject> create(const QString &path, const QString &mark, const QString &key) {
        if (invoices(path))
            return api()->createInvoiceInOrder(invoiceBody(mark), key);
        return api()->createPayment(paymentBody(mark), key);
    }

    // The keys the POSTs to `path` carried, in order.
    QStringList postedKeys(const QString &path) {
        QStringList keys;
        for (const QJsonValue &r : m_server.requests()) {
            if (r["method"] == "POST" && r["path"] == path)
                keys << r["idempotency_key"].toString();
        }
        return keys;
    }

    // The ids of the records of the list at `path` carrying `mark` in `member`, over every page.
    QStringList marked(const QString &path, const QString &member, const QString &mark) {
        QStringList ids;
        for (int page = 1; page < 100; ++page) {
            const QJsonArray records =
                TestSupport::finish(invoices(path) ? api()->getInvoices(page) : api()->getPayments(page));
            for (const QJsonValue &record : records) {
                if (record[member] == mark)
                    ids << record["id"].toString();
            }
            if (records.size() < ApiService::kPageLimit)
                break;
        }
        return ids;
    }

    // A create whose answer is lost after the back end committed it; true when it failed so.
    bool lostAnswer(const QString &path, const QString &mark, const QString &key) {
        m_server.setFault(QJsonObject{
            {"path", path}, {"exact", true}, {"method", "POST"}, {"commit_then_drop", true}, {"times", 1}});
        try {
            TestSupport::finish(create(path, mark, key), 20000);
        } catch (...) {
            return ApiService::writeOutcomeOf(std::current_exception()) == ApiService::WriteOutcome::unknown;
        }
        return false;
    }

private slots:
    void initTestCase() {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_signedIn = std::make_unique<SignedInRegistry>(m_server.baseUrl());
        m_signedIn->signIn();
    }
    void init() { QVERIFY(m_server.clearRequests()); }
    void cleanup() { QVERIFY(m_server.clearFaults()); }
    void cleanupTestCase() { m_signedIn.reset(); }

    void kinds_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("table");
        QTest::newRow("invoice") << "/v1/invoices"
                                 << "customer_name"
                                 << "invoices";
        QTest::newRow("payment") << "/v1/payments"
                                 << "reference"
                                 << "payments";
    }

    // Sent again under the same key: the first record comes back, 2xx, and no other is made.
    void repeatedKeyMakesOneRecord_data() { kinds_data(); }
    void repeatedKeyMakesOneRecord() {
        QFETCH(QString, path);
        QFETCH(QString, member);
        const QString mark = marker();
        const QString key = ApiService::newCreateKey();
        QVERIFY(lostAnswer(path, mark, key));
        const QJsonObject again = TestSupport::finish(create(path, mark, key), 20000);
        QCOMPARE(marked(path, member, mark), QStringList{again["id"].toString()});
        QCOMPARE(postedKeys(path), QStringList({key, key}));
    }

    // The sync exchange carrying a create under the key as its record id (the record kept here
    // after the lost answer) acknowledges it and makes nothing.
    void syncCreateUnderTheKeyMakesNothing_data() { kinds_data(); }
    void syncCreateUnderTheKeyMakesNothing() {
        QFETCH(QString, path);
        QFETCH(QString, member);
        QFETCH(QString, table);
        const QString mark = marker();
        const QString key = ApiService::newCreateKey();
        QVERIFY(lostAnswer(path, mark, key));
        const QJsonObject data = (invoices(path) ? invoiceBody(mark) : paymentBody(mark)).toJsonObject();
        const QJsonArray operations{QJsonObject{
            {"id", 7001}, {"operation", "create"}, {"table", table}, {"record_id", key}, {"data", data}}};
        const QJsonObject answer = TestSupport::finish(api()->syncData(std::nullopt, operations), 20000);
        QCOMPARE(answer["synced_ids"].toArray(), QJsonArray{7001});
        QCOMPARE(marked(path, member, mark).size(), 1);
    }

    // A key the back end cannot take is refused, and so is a key made for another kind of
    // record; neither makes anything.
    void unusableKeysAreRefused_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("reason"); // in the back end's message
        QTest::newRow("blank inside") << "a key"
                                      << "must be 1 to 200 printable";
        QTest::newRow("too long") << QString(201, QLatin1Char('k')) << "must be 1 to 200 printable";
        QTest::newRow("made for an invoice") << ""
                                             << "another kind of record";
    }
    void unusableKeysAreRefused() {
        QFETCH(QString, key);
        QFETCH(QString, reason);
        if (key.isEmpty()) {
            key = ApiService::newCreateKey();
            TestSupport::finish(create(QStringLiteral("/v1/invoices"), marker(), key), 20000);
        }
        const QString mark = marker();
        QString shown;
        try {
            TestSupport::finish(create(QStringLiteral("/v1/payments"), mark, key), 20000);
        } catch (...) {
            QCOMPARE(ApiService::writeOutcomeOf(std::current_exception()),
                     ApiService::WriteOutcome::notApplied);
            shown = ApiService::messageFromError(std::current_exception());
        }
        QVERIFY2(shown.contains(reason), qPrintable(shown));
        const QJsonArray journal = m_server.requests();
        QCOMPARE(journal.last()["path"].toString(), QStringLiteral("/v1/payments"));
        QCOMPARE(marked(QStringLiteral("/v1/payments"), QStringLiteral("reference"), mark).size(), 0);
    }

    // A create the caller gave no key to goes out with a new one of its own.
    void createsWithoutAKeyGetANewOne() {
        TestSupport::finish(create(QStringLiteral("/v1/payments"), marker(), QString()), 20000);
        TestSupport::finish(create(QStringLiteral("/v1/payments"), marker(), QString()), 20000);
        const QStringList keys = postedKeys(QStringLiteral("/v1/payments"));
        QCOMPARE(keys.size(), 2);
        QVERIFY(!keys[0].isEmpty());
        QVERIFY(keys[0] != keys[1]);
    }
};

TALLYVANE_TEST_MAIN(TestIdempotencyKey)
#include "tst_idempotency_key.moc"
