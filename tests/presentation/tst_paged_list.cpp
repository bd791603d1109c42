// The paged-list base with a list that gives only the call for one page and how its records
// become rows: page 1 shows at once, the walk goes to the end, a failed page keeps what was
// loaded until its retry, a failed first page is the error view, the walk stops at its cap, a
// retry from the error view keeps it or shows Loading as the list chose, and only the newest
// load (or stale mark) reports.
#include "core/errors/app_exception.h"
#include "presentation/list_screen_state.h"
#include "test_support.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QStringListModel>

namespace {

// A back end in memory: records "1".."total" in pages of 20, or any page full of new records.
class NumberList : public ListScreenState {
    Q_OBJECT

public:
    int total = 0;
    bool endless = false;
    bool ignoresPage = false;
    // The page that fails once, and how: "failure" (a Failure answered) or "thrown".
    int failingPage = 0;
    QString failingHow;
    // While set, every call waits for `open()`.
    bool gated = false;
    QList<int> asked;
    int firstShown = -1;

    explicit NumberList(bool loadingOnRetry = false) {
        setSourceModel(&m_rows);
        setLoadingOnRetry(loadingOnRetry);
        connect(this, &ScreenState::phaseChanged, this, [this] {
            if (firstShown < 0 && phase() == Ready)
                firstShown = loadedCount();
        });
    }
    QStringList rows() const { return m_rows.stringList(); }
    void open() { emit opened(); }

signals:
    void opened();

protected:
    QCoro::Task<Result<ListPage>> fetch(int page) override {
        asked.append(page);
        const int total_ = total;
        if (gated)
            co_await qCoro(this, &NumberList::opened);
        if (page == failingPage) {
            failingPage = 0;
            if (failingHow == QLatin1String("thrown"))
                throw AppException(QStringLiteral("down"));
            co_return Failure::server(QStringLiteral("Server error"), 503);
        }
        const int from = ((ignoresPage ? 1 : page) - 1) * PageWalk::kPageLimit + 1;
        const int to =
            endless ? from + PageWalk::kPageLimit - 1 : std::min(total_, from + PageWalk::kPageLimit - 1);
        QStringList records;
        for (int n = from; n <= to; ++n)
            records.append(QString::number(n));
        co_return ListPage(records, records);
    }
    void showPage(int page, const ListPage &fetched, const QList<bool> &fresh) override {
        const QStringList kept = PageWalk::keep(fetched.records<QString>(), fresh);
        m_rows.setStringList(page == 1 ? kept : m_rows.stringList() + kept);
    }
    void clearRows() override { m_rows.setStringList({}); }

private:
    QStringListModel m_rows;
};

QList<int> range(int from, int to) {
    QList<int> out;
    for (int n = from; n <= to; ++n)
        out.append(n);
    return out;
}

} // namespace

class TestPagedList : public QObject {
    Q_OBJECT

private slots:
    void walk_data() {
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("backEnd");    // "pages", "ignores page", "endless"
        QTest::addColumn<int>("failingPage");    // 0: none
        QTest::addColumn<QString>("failingHow"); // "failure", "thrown"
        QTest::addColumn<QList<int>>("asked");
        QTest::addColumn<int>("loaded");
        QTest::addColumn<int>("phase");
        QTest::addColumn<QString>("error");  // the error view's text, or the footer's
        QTest::addColumn<int>("afterRetry"); // loaded after retryMore (-1: no retry)

        const QString failure = QStringLiteral("Failure.server(message: Server error, statusCode: 503)");
        QTest::newRow("one short page")
            << 5 << "pages" << 0 << "" << range(1, 1) << 5 << int(ScreenState::Ready) << "" << -1;
        QTest::newRow("nothing") << 0 << "pages" << 0 << "" << range(1, 1) << 0 << int(ScreenState::Empty)
                                 << "" << -1;
        QTest::newRow("to the end") << 45 << "pages" << 0 << "" << range(1, 3) << 45
                                    << int(ScreenState::Ready) << "" << -1;
        QTest::newRow("full last page")
            << 40 << "pages" << 0 << "" << range(1, 3) << 40 << int(ScreenState::Ready) << "" << -1;
        QTest::newRow("ignores page")
            << 45 << "ignores page" << 0 << "" << range(1, 2) << 20 << int(ScreenState::Ready) << "" << -1;
        QTest::newRow("later page answers a failure")
            << 45 << "pages" << 3 << "failure" << range(1, 3) << 40 << int(ScreenState::Ready)
            << "Exception: " + failure << 45;
        QTest::newRow("later page throws") << 45 << "pages" << 2 << "thrown" << range(1, 2) << 20
                                           << int(ScreenState::Ready) << "Exception: down" << 45;
        QTest::newRow("first page answers a failure") << 45 << "pages" << 1 << "failure" << range(1, 1) << 0
                                                      << int(ScreenState::Error) << failure << -1;
        QTest::newRow("first page throws") << 45 << "pages" << 1 << "thrown" << range(1, 1) << 0
                                           << int(ScreenState::Error) << "Exception: down" << -1;
        QTest::newRow("endless pages stop at the cap")
            << 0 << "endless" << 0 << "" << range(1, PageWalk::kMaxPages) << PageWalk::kMaxRecords
            << int(ScreenState::Ready) << "" << -1;
    }
    void walk() {
        QFETCH(int, total);
        QFETCH(QString, backEnd);
        QFETCH(int, failingPage);
        QFETCH(QString, failingHow);
        QFETCH(QList<int>, asked);
        QFETCH(int, loaded);
        QFETCH(int, phase);
        QFETCH(QString, error);
        QFETCH(int, afterRetry);

        NumberList list;
        list.total = total;
        list.endless = backEnd == "endless";
        list.ignoresPage = backEnd == "ignores page";
        list.failingPage = failingPage;
        list.failingHow = failingHow;
        TestSupport::finish(list.reloadAndWait());
        TestSupport::finish(list.pagesSettled(), 20000);

        QCOMPARE(list.asked, asked);
        QCOMPARE(list.loadedCount(), loaded);
        QCOMPARE(int(list.phase()), phase);
        QVERIFY(!list.loadingMore());
        QCOMPARE(list.capped(), backEnd == "endless");
        QCOMPARE(list.pageWalk().stoppedAtRepeat(), backEnd == "ignores page");
        if (phase == ScreenState::Error) {
            QCOMPARE(list.errorMessage(), error);
            QCOMPARE(list.moreError(), QString());
            QCOMPARE(list.failure().has_value(), failingHow == "failure");
            return;
        }
        QVERIFY(!list.failure());
        QCOMPARE(list.errorMessage(), QString());
        // Page 1 shows before the next is asked.
        const int firstPage =
            backEnd == "endless" ? PageWalk::kPageLimit : std::min(total, PageWalk::kPageLimit);
        QCOMPARE(list.firstShown, firstPage == 0 ? -1 : firstPage);
        QCOMPARE(list.moreError(), error);
        if (afterRetry < 0) {
            list.retryMore(); // nothing failed: nothing to ask again
            QVERIFY(!list.loadingMore());
            QCOMPARE(list.asked, asked);
            return;
        }
        list.asked.clear();
        list.gated = true;
        list.retryMore();
        QVERIFY(list.loadingMore());
        QCOMPARE(list.moreError(), QString());
        list.gated = false;
        list.open();
        TestSupport::finish(list.pagesSettled());
        QCOMPARE(list.asked, range(failingPage, (total + 19) / 20));
        QCOMPARE(list.loadedCount(), afterRetry);
        QCOMPARE(list.moreError(), QString());
        QCOMPARE(list.rows().last(), QString::number(total));
    }

    // A retry from the error view keeps that view (its own busy look) or shows Loading.
    void retryFromTheErrorView_data() {
        QTest::addColumn<bool>("loadingOnRetry");
        QTest::newRow("keeps the error view") << false;
        QTest::newRow("shows loading") << true;
    }
    void retryFromTheErrorView() {
        QFETCH(bool, loadingOnRetry);
        NumberList list(loadingOnRetry);
        list.total = 5;
        list.failingPage = 1;
        list.failingHow = "thrown";
        TestSupport::finish(list.reloadAndWait());
        QCOMPARE(list.phase(), ScreenState::Error);
        list.gated = true;
        list.reload();
        QVERIFY(list.busy());
        QCOMPARE(list.phase(), loadingOnRetry ? ScreenState::Loading : ScreenState::Error);
        list.gated = false;
        list.open();
        QTRY_VERIFY(!list.busy());
        QCOMPARE(list.phase(), ScreenState::Ready);
        QCOMPARE(list.loadedCount(), 5);
    }

    // Of two overlapping loads the newer reports; a stale mark drops the walk in progress too.
    void onlyTheNewestLoadReports() {
        NumberList list;
        list.total = 45;
        list.gated = true;
        list.reload();
        list.total = 10;
        list.reload();
        list.open(); // both answer, the older first
        QTRY_VERIFY(!list.busy());
        TestSupport::finish(list.pagesSettled());
        QCOMPARE(list.asked, QList<int>({1, 1}));
        QCOMPARE(list.rows(), QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));

        list.asked.clear();
        list.total = 45;
        list.reload();
        list.open(); // page 1 shows; page 2 waits at the gate
        QTRY_VERIFY(list.loadingMore());
        QCOMPARE(list.loadedCount(), 20);
        list.total = 3;
        list.markStale();
        QCOMPARE(list.phase(), ScreenState::Loading);
        QCOMPARE(list.loadedCount(), 0);
        QVERIFY(!list.loadingMore());
        list.open(); // the old page 2 and the new page 1 answer
        QTRY_VERIFY(!list.busy());
        QCOMPARE(list.asked, QList<int>({1, 2, 1}));
        QCOMPARE(list.rows(), QStringList({"1", "2", "3"}));
        QCOMPARE(list.phase(), ScreenState::Ready);
        QVERIFY(!list.loadingMore());
    }
};

QTEST_GUILESS_MAIN(TestPagedList)
#include "tst_paged_list.moc"
