// Every list reads the back end's pages one after the other against the development back end:
// the first page shows at once, later pages are appended and searched, a back end that ignores
// "page" is asked once more and no further, a failed page keeps what was loaded until its
// retry brings the rest, a back end whose pages never end is read up to the cap and no further,
// and a page longer than asked for is the last.
#include "core/localization/app_localizations.h"
#include "data/services/database_service.h"
#include "features/invoices/presentation/state/invoices_list.h"
#include "features/mobile_point/presentation/state/customers_list_state.h"
#include "features/mobile_point/presentation/state/items_list_state.h"
#include "features/payments/presentation/state/payments_list.h"
#include "signed_in_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <functional>

namespace {

// One row of the table behind pagesThrough: a list under test, and what is needed to fault it,
// count its requests and search it.
struct ListCase {
    QString path;      // the list's address at the back end
    // Read through toVariant().toString(), so the member may hold a number as well as a string.
    QString searchKey; // the member of a record that the list's search finds it by
    // Builds a fresh state for each row, so nothing loaded, searched or failed in one row carries
    // over to the next.
    std::function<std::unique_ptr<ListScreenState>()> make;
};

// Keyed by the name that pagesThrough_data puts in its rows. A list added here gets its rows
// without further changes, but everything() needs a branch for its path too, as its last branch
// takes any other name for payments.
const QMap<QString, ListCase> &listCases() {
    static const QMap<QString, ListCase> cases{
        {"customers", {"/v1/clients", "id", [] { return std::make_unique<CustomersListState>(); }}},
        {"items", {"/v1/items", "ItmID", [] { return std::make_unique<ItemsListState>(); }}},
        {"invoices", {"/v1/invoices", "invoice_number", [] { return std::make_unique<InvoicesList>(); }}},
        {"payments", {"/v1/payments", "payment_number", [] { return std::make_unique<PaymentsList>(); }}},
    };
    return cases;
}

// The "page" of every list request to `path` the server received, in order; each must carry
// "limit" 20.
QStringList pagesAsked(DevServerProcess &server, const QString &path, QString *firstTarget = nullptr) {
    QStringList pages;
    for (const QJsonValue &r : server.requests()) {
        const QJsonObject request = r.toObject();
        if (request.value("method") != "GET" || request.value("path") != path)
            continue;
        const QString target = request.value("target").toString();
        // Each matching request appends exactly one entry below, so an empty list means that this
        // is the first one.
        if (firstTarget && pages.isEmpty())
            *firstTarget = target;
        // A wrong limit goes into the result as text, such as "limit 50", in place of the page
        // number. The caller's comparison with numbers() then fails and shows the limit that was
        // sent.
        const QUrlQuery query(QUrl(target).query());
        if (query.queryItemValue("limit") != QLatin1String("20"))
            pages.append(QStringLiteral("limit ") + query.queryItemValue("limit"));
        else
            pages.append(query.queryItemValue("page"));
    }
    return pages;
}

// Both ends are included: numbers(1, 3) gives "1", "2", "3", the form in which pagesAsked returns
// the pages.
QStringList numbers(int from, int to) {
    QStringList out;
    for (int n = from; n <= to; ++n)
        out.append(QString::number(n));
    return out;
}

} // namespace

class TestListPaging : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    // Holds the database file of this run; QTemporaryDir removes the directory when the test
    // object goes.
    QTemporaryDir m_dir;
    std::unique_ptr<SignedInRegistry> m_signedIn;

    ApiService *api() { return m_signedIn->registry->read(apiServiceProvider); }

    // Everything the back end lists at `path`, read with pages of 100.
    QJsonArray everything(const QString &path) {
        // The part after the second slash: "/v1/clients" gives "clients".
        const QString name = path.section('/', 2);
        QJsonArray all;
        for (int page = 1;; ++page) {
            QJsonArray batch;
            if (name == "clients")
                batch = TestSupport::finish(api()->getClients(page));
            else if (name == "items")
                batch = TestSupport::finish(api()->getItems(page));
            else if (name == "invoices")
                batch = TestSupport::finish(api()->getInvoices(page));
            else
                batch = TestSupport::finish(api()->getPayments(page));
            for (const QJsonValue &v : batch)
                all.append(v);
            // A short page is the last one. When the total is an exact multiple of the limit, one
            // more request brings an empty page and ends the loop.
            if (batch.size() < ApiService::kPageLimit)
                return all;
        }
    }

private slots:
    void initTestCase() {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_signedIn = std::make_unique<SignedInRegistry>(m_server.baseUrl());
        m_signedIn->registry->overrideWith(databaseServiceProvider,
                                           std::make_shared<DatabaseService>(m_dir.filePath("tallyvane.db")));
        m_signedIn->signIn();
        AppLocalizations::instance()->setLanguage(QStringLiteral("en"));
        // The seed has 10 payments: 35 older ones make three pages of them too.
        for (int n = 1; n <= 35; ++n) {
            const QJsonObject payment{
                {"type", n % 3 == 0 ? "issued" : "received"},
                {"amount", 10.0 * n},
                {"date",
                 QDateTime(QDate(2021, 1, 1).addDays(-n), QTime(9, 0), Qt::UTC).toString(Qt::ISODateWithMs)},
                {"customer_name", QStringLiteral("Paging customer %1").arg(n)},
                {"supplier_name", QStringLiteral("Paging supplier %1").arg(n)},
                {"payment_method", "cash"},
                {"status", "completed"},
            };
            TestSupport::finish(api()->createPayment(QCborMap::fromJsonObject(payment)));
        }
    }
    void init() {
        QVERIFY(m_server.clearFaults());
        QVERIFY(m_server.clearRequests());
    }
    void cleanupTestCase() { m_signedIn.reset(); }

    void pagesThrough_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("backEnd"); // "pages", "ignores page", "fails last page"
        for (const QString &list : listCases().keys()) {
            for (const char *backEnd : {"pages", "ignores page", "fails last page"})
                QTest::addRow("%s, %s", qPrintable(list), backEnd) << list << QString::fromLatin1(backEnd);
        }
    }
    void pagesThrough() {
        QFETCH(QString, list);
        QFETCH(QString, backEnd);
        const ListCase &c = listCases()[list];
        // Read before a fault is set and without the list state, so the expected records don't
        // depend on the paging being tested.
        const QJsonArray all = everything(c.path);
        const int total = int(all.size());
        // Rounds up to whole pages of 20: 45 records give 64 / 20 = 3, and 40 give 59 / 20 = 2.
        const int lastPage = (total + 19) / 20;
        QVERIFY2(total > 20, "the seed spans more than one page");
        // everything() has just asked the same path with another limit; its requests must not
        // count as the list's.
        QVERIFY(m_server.clearRequests());

        if (backEnd == "ignores page")
            QVERIFY(m_server.setFault(QJsonObject{{"path", c.path}, {"exact", true}, {"ignore_page", true}}));
        // The fault answers once only, so the retry further down gets the page.
        if (backEnd == "fails last page")
            QVERIFY(m_server.setFault(QJsonObject{{"path", c.path},
                                                  {"exact", true},
                                                  {"query", QStringLiteral("page=%1").arg(lastPage)},
                                                  {"status", 503},
                                                  {"times", 1}}));

        std::unique_ptr<ListScreenState> state = c.make();
        // Stays -1 if the list never becomes ready. The count has to be taken in the signal, since
        // later pages have raised it by the time the waits below return.
        int shownAtFirst = -1;
        connect(state.get(), &ScreenState::phaseChanged, state.get(), [&] {
            if (shownAtFirst < 0 && state->phase() == ScreenState::Ready)
                shownAtFirst = state->loadedCount();
        });
        TestSupport::finish(state->reloadAndWait());
        // reloadAndWait() can finish with later pages still on their way, so the walk needs a wait
        // of its own.
        TestSupport::finish(state->pagesSettled());
        QCOMPARE(shownAtFirst, 20);
        QCOMPARE(state->phase(), ScreenState::Ready);
        QVERIFY(!state->loadingMore());

        QString firstTarget;
        const QStringList asked = pagesAsked(m_server, c.path, &firstTarget);
        // The first request is the one the list always made.
        QCOMPARE(firstTarget, c.path + "?page=1&limit=20");

        // Returns early, because the checks on the full total and the last record can't hold with
        // one page loaded.
        if (backEnd == "ignores page") {
            // Page 2 repeats page 1: nothing added, nothing more asked, no error.
            QCOMPARE(asked, numbers(1, 2));
            QCOMPARE(state->loadedCount(), 20);
            QVERIFY(state->pageWalk().stoppedAtRepeat());
            QCOMPARE(state->moreError(), QString());
            return;
        }
        if (backEnd == "fails last page") {
            QCOMPARE(asked, numbers(1, lastPage));
            // With 45 records the third page fails and 40 stay loaded.
            QCOMPARE(state->loadedCount(), (lastPage - 1) * 20);
            QVERIFY(!state->moreError().isEmpty());
            // Leaves only the retry's requests in the log, to show that it asks for the failed
            // page alone and not from page 1 again.
            QVERIFY(m_server.clearRequests());
            state->retryMore();
            QVERIFY(state->loadingMore());
            TestSupport::finish(state->pagesSettled());
            QCOMPARE(pagesAsked(m_server, c.path), QStringList{QString::number(lastPage)});
            QCOMPARE(state->moreError(), QString());
        } else {
            QCOMPARE(asked, numbers(1, lastPage));
        }
        QCOMPARE(state->loadedCount(), total);
        QVERIFY(!state->pageWalk().stoppedAtRepeat());

        // The search reaches the last record of the last page.
        const QString wanted = all.last().toObject().value(c.searchKey).toVariant().toString();
        QVERIFY(!wanted.isEmpty());
        state->setSearchText(wanted);
        state->applySearchNow();
        QVERIFY(state->shownCount() >= 1);
        bool found = false;
        // The search may match several records, so every shown row is mapped back to its place in
        // the unfiltered list, where the last record stands at total - 1.
        for (int row = 0; row < state->shownCount(); ++row)
            found = found || state->items()->sourceRow(row) == total - 1;
        QVERIFY2(found, qPrintable(wanted));
    }

    // A reload while pages are on their way starts over: the old walk adds nothing.
    void reloadDropsTheWalkInProgress() {
        // The delay keeps page 2 of the first walk open while the second reload starts; it applies
        // once, so the second walk isn't held up.
        QVERIFY(m_server.setFault(QJsonObject{{"path", "/v1/invoices"},
                                              {"exact", true},
                                              {"query", "page=2"},
                                              {"delay_ms", 300},
                                              {"times", 1}}));
        auto state = std::make_unique<InvoicesList>();
        TestSupport::finish(state->reloadAndWait());
        // Makes sure that the first walk is still running; otherwise the second reload would have
        // nothing to drop.
        QVERIFY(state->loadingMore());
        TestSupport::finish(state->reloadAndWait());
        TestSupport::finish(state->pagesSettled());
        QCOMPARE(state->loadedCount(), int(everything("/v1/invoices").size()));
        // The set drops repeated ids, so a record added by both walks would leave it smaller than
        // the loaded count.
        QSet<QString> ids;
        for (const Invoice &invoice : state->invoices())
            ids.insert(invoice.id);
        QCOMPARE(ids.size(), state->loadedCount());
    }

    // Full pages of new records without end: the walk stops at the cap and says so. (The walk
    // is the same for every list; the two quickest to fill stand for all.)
    void endlessPagesStopAtTheCap_data() {
        QTest::addColumn<QString>("list");
        for (const char *list : {"customers", "items"})
            QTest::newRow(list) << QString::fromLatin1(list);
    }
    void endlessPagesStopAtTheCap() {
        QFETCH(QString, list);
        const ListCase &c = listCases()[list];
        QVERIFY(m_server.setFault(QJsonObject{{"path", c.path}, {"exact", true}, {"endless_pages", true}}));
        std::unique_ptr<ListScreenState> state = c.make();
        QSignalSpy paging(state.get(), &ListScreenState::pagingChanged);
        TestSupport::finish(state->reloadAndWait());
        QVERIFY(!state->capped());
        TestSupport::finish(state->pagesSettled(), 20000);
        QCOMPARE(pagesAsked(m_server, c.path), numbers(1, PageWalk::kMaxPages));
        QCOMPARE(state->loadedCount(), PageWalk::kMaxRecords);
        QVERIFY(state->capped());
        QCOMPARE(state->moreError(), QString());
        QVERIFY(!paging.isEmpty());

        // A reload starts a walk of its own, no longer capped once a page comes back short.
        QVERIFY(m_server.clearFaults());
        TestSupport::finish(state->reloadAndWait());
        TestSupport::finish(state->pagesSettled());
        QVERIFY(!state->capped());
        QCOMPARE(state->loadedCount(), int(everything(c.path).size()));
    }

    // A first page longer than the limit is the last one: nothing more is asked.
    void overlongPageIsTheLast() {
        const QJsonArray all = everything("/v1/clients");
        QVERIFY(all.size() > PageWalk::kPageLimit);
        QVERIFY(m_server.clearRequests());
        const QJsonObject body{{"data", all},
                               {"meta", QJsonObject{{"page", 1}, {"limit", 20}, {"total", all.size()}}}};
        QVERIFY(m_server.setFault(QJsonObject{{"path", "/v1/clients"},
                                              {"exact", true},
                                              {"status", 200},
                                              {"body", QString::fromUtf8(QJsonDocument(body).toJson())}}));
        CustomersListState state;
        TestSupport::finish(state.reloadAndWait());
        TestSupport::finish(state.pagesSettled());
        QCOMPARE(pagesAsked(m_server, "/v1/clients"), QStringList{"1"});
        QCOMPARE(state.loadedCount(), int(all.size()));
        QVERIFY(!state.capped());
    }
};

TALLYVANE_TEST_MAIN(TestListPaging)
#include "tst_list_paging.moc"
