// The lists as tables in a wide window (Xvfb) over the development back end: every column sorts
// both ways by a header click (numbers and days as numbers), the keyboard moves the current row
// and Enter opens it, right to left the columns mirror, rows and header cells are named for
// assistive technology, and the export writes the shown rows as a CSV that Python reads back
// with the Arabic intact. Pictures of the four lists in both languages and themes.
#include "app_window.h"
#include "core/localization/app_localizations.h"
#include "core/utils/csv_writer.h"
#include "data/services/connectivity_watch.h"
#include "devserver_process.h"
#include "presentation/list_screen_state.h"

#include <QAccessible>
#include <QCollator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

using TestSupport::Running;

namespace {

// Each entry drives one list in the sorting test: the columns number is the loop bound for
// generated data rows, and name only labels them.
struct ListRoute {
    const char *name;
    const char *location;
    // Must not exceed what the table shows: the data function makes a case for every index below
    // it, and a case with no matching header cell fails. A smaller number silently leaves the last
    // columns untested.
    int columns;
};

// 5 + 6 + 6 + 6 gives 23 columns, and with two directions each the sorting test runs 46 times. A
// column added to a list needs its number raised here.
const ListRoute kLists[] = {
    {"customers", "/clients", 5},
    {"items", "/items-list", 6},
    {"invoices", "/invoices", 6},
    {"payments", "/payments", 6},
};

// An item without an accessible interface yields an empty string, so a comparison with an expected
// name fails instead of crashing.
QString accessibleName(QQuickItem *item) {
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
    return iface ? iface->text(QAccessible::Name) : QString();
}

} // namespace

// All tests share one back end process and one running app, started in initTestCase. Each test
// therefore ends by putting back what it changed: English light look, 1280x800, no search text, no
// sort column. Sorting by header click counts on starting unsorted, and header indexes count on
// left to right unless a test says otherwise.
class TestListTables : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    // Declared after the server, and also reset in cleanupTestCase, so the app goes away while the
    // back end it talks to still exists.
    std::unique_ptr<Running> m_run;

    // Looked up afresh on every call, not stored, because the item comes and goes with the route
    // and the window width. Null when the window shows cards.
    QQuickItem *table() const { return findVisibleItem(m_run->window()->contentItem(), "listTable"); }
    // Reads the state object from the table item's own property, so the tests check the very
    // object the table is bound to. Null for a null table or a property of another type.
    ListScreenState *stateOf(QQuickItem *table) const {
        return table ? qobject_cast<ListScreenState *>(table->property("listState").value<QObject *>())
                     : nullptr;
    }
    // Opens the list and waits for every page of it.
    ListScreenState *open(const QString &location) {
        // Skipping the navigation when already there means the list keeps its loaded rows, sort
        // and search from the test before.
        if (m_run->location() != location) {
            m_run->app->router()->go(location);
            // The QTRY and QVERIFY macros return without a value on failure, which would not
            // compile in a function that returns a pointer; the void lambda gives them something
            // to return from. A failure is recorded but only leaves the lambda, so this function
            // carries on and callers check the result themselves.
            [&] { QTRY_COMPARE_WITH_TIMEOUT(m_run->location(), location, 10000); }();
        }
        ListScreenState *state = nullptr;
        // Captures state by reference and finds the table again on every poll, so a table that
        // appears late is picked up, and the pointer from the last poll is what gets returned.
        const auto ready = [&] {
            state = stateOf(table());
            return state && state->phase() == ScreenState::Ready && !state->loadingMore();
        };
        [&] { QTRY_VERIFY_WITH_TIMEOUT(ready(), 15000); }();
        [&] { QVERIFY(TestSupport::waitUntilSettled(m_run->window())); }();
        return state;
    }
    // Takes the view column, counted from the left, not the declared one. The two agree only left
    // to right.
    QQuickItem *header(int viewColumn) const {
        return findVisibleItem(table(), QStringLiteral("tableHeader_%1").arg(viewColumn));
    }

private slots:
    // The order matters: the server must run before its base URL can be handed to the app, and the
    // look is set before the app is built. The window is exposed and activated last, as the
    // keyboard test needs a window that can hold active focus.
    void initTestCase() {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        TestSupport::setLook(QStringLiteral("en"), false);
        m_run = std::make_unique<Running>(m_server.baseUrl(), QStringLiteral("demo"));
        QTRY_COMPARE_WITH_TIMEOUT(m_run->location(), QStringLiteral("/clients"), 15000);
        QVERIFY(QTest::qWaitForWindowExposed(m_run->window()));
        m_run->window()->resize(1280, 800);
        m_run->window()->requestActivate();
        (void)QTest::qWaitForWindowActive(m_run->window(), 5000);
    }
    void cleanupTestCase() {
        m_run.reset();
        TestSupport::setLook(QStringLiteral("ar"), false);
    }

    // Below the table width the cards stay.
    void narrowWindowKeepsCards() {
        // Resized before navigating, so the invoices page is laid out narrow. Going back to 1280
        // later, on the same page, checks that cards and table swap live in a window that is
        // already open.
        m_run->window()->resize(990, 760);
        m_run->app->router()->go(QStringLiteral("/invoices"));
        QTRY_VERIFY_WITH_TIMEOUT(findVisibleItem(m_run->window()->contentItem(), "invoiceCard"), 15000);
        // Checked once without waiting, which works because the line before has already waited for
        // a card to be visible.
        QVERIFY(!table());
        m_run->window()->resize(1280, 800);
        QTRY_VERIFY(table());
        QVERIFY(!findVisibleItem(m_run->window()->contentItem(), "invoiceCard"));
    }

    // Gives every column of every list two cases, named like "items-3-descending", so a failure
    // points at one column and one direction.
    void sortsByEveryColumnBothWays_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("descending");
        for (const ListRoute &list : kLists)
            for (int column = 0; column < list.columns; ++column)
                for (const bool descending : {false, true})
                    QTest::addRow("%s-%d-%s", list.name, column, descending ? "descending" : "ascending")
                        << QString::fromLatin1(list.location) << column << descending;
    }
    void sortsByEveryColumnBothWays() {
        QFETCH(QString, location);
        QFETCH(int, column);
        QFETCH(bool, descending);
        ListScreenState *state = open(location);
        QVERIFY(state);
        ListTableModel *model = state->table();
        // With only a few rows nearly any order would pass, so the check insists on at least ten.
        QVERIFY(model->count() >= 10);
        // Column -1 clears the sort, so that the first click on the header gives ascending and the
        // second descending, whatever ran before.
        model->sortByDeclared(-1, Qt::AscendingOrder);
        QVERIFY(header(column)); // left to right: view order is declared order
        m_run->clickCentre(header(column));
        if (descending) {
            // The first click must have taken effect before the second, which is meant to flip a
            // sort already in place.
            QTRY_COMPARE(model->sortColumn(), column);
            m_run->clickCentre(header(column));
        }
        const Qt::SortOrder order = descending ? Qt::DescendingOrder : Qt::AscendingOrder;
        QTRY_VERIFY(model->sortColumn() == column && model->sortOrder() == order);
        const QString title = model->viewColumns().at(column).toMap().value("title").toString();
        const QString key = descending ? "sorted_descending" : "sorted_ascending";
        // Polled, since the header's accessible name may follow the model a moment later. The
        // translated sentence has a {column} placeholder that takes the column title.
        QTRY_COMPARE(accessibleName(header(column)),
                     AppLocalizations::instance()->translate(key).replace("{column}", title));

        // From here the order is worked out again from the source data. Shown rows are mapped to
        // source rows first, because the number and text functions of a column take a source row.
        const ListColumn &declared = model->declaredColumns().at(column);
        // Must agree with the ordering the table uses: the app's locale, case ignored, and digits
        // compared by value, so "item 2" comes before "item 10".
        QCollator collator(AppLocalizations::instance()->locale());
        collator.setNumericMode(true);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        int changes = 0;
        for (int row = 1; row < model->count(); ++row) {
            const int a = state->items()->sourceRow(row - 1);
            const int b = state->items()->sourceRow(row);
            int cmp = 0;
            if (declared.number) {
                // A missing number counts as minus infinity, so empty values are expected first
                // when ascending and last when descending; two of them compare as equal.
                const double x = declared.number(a).value_or(-qInf());
                const double y = declared.number(b).value_or(-qInf());
                cmp = x < y ? -1 : x > y ? 1 : 0;
            } else {
                cmp = collator.compare(declared.text(a), declared.text(b));
            }
            // Flipping the sign lets one check serve both directions. Descending 12 then 9
            // compares as 1, becomes -1 and passes; 9 then 12 becomes 1 and fails. Equal
            // neighbours pass either way.
            if (descending)
                cmp = -cmp;
            QVERIFY2(cmp <= 0, qPrintable(QStringLiteral("row %1: %2 after %3")
                                              .arg(row)
                                              .arg(model->text(row, column), model->text(row - 1, column))));
            changes += cmp != 0;
        }
        Q_UNUSED(changes);
        model->sortByDeclared(-1, Qt::AscendingOrder);
    }

    void keyboardMovesRowsAndEnterOpens() {
        ListScreenState *state = open(QStringLiteral("/invoices"));
        QVERIFY(state);
        QQuickItem *t = table();
        QQuickItem *view = findVisibleItem(t, "tableView");
        QVERIFY(view);
        // The keys are sent to the window, so they reach the table only once its view has active
        // focus.
        view->forceActiveFocus(Qt::TabFocusReason);
        QTRY_VERIFY(view->hasActiveFocus());
        QCOMPARE(t->property("currentRow").toInt(), 0);
        const int count = state->table()->count();
        const int page = t->property("pageRows").toInt();
        // The margin keeps paging clear of both ends. With a page of 15 and 50 rows, PageDown from
        // row 1 lands on 16 and PageUp from 49 on 34, neither cut short.
        QVERIFY(page > 1 && count > page + 3);
        struct Step {
            Qt::Key key;
            int row;
        };
        // Each step starts from the row the one before left, so the order is part of the test.
        // Down on the last row and Up on the first must stay put, not wrap round. The last Down
        // leaves row 1 current for the checks below.
        const Step steps[] = {{Qt::Key_Down, 1},
                              {Qt::Key_Down, 2},
                              {Qt::Key_Up, 1},
                              {Qt::Key_PageDown, 1 + page},
                              {Qt::Key_End, count - 1},
                              {Qt::Key_Down, count - 1},
                              {Qt::Key_PageUp, count - 1 - page},
                              {Qt::Key_Home, 0},
                              {Qt::Key_Up, 0},
                              {Qt::Key_Down, 1}};
        for (const Step &step : steps) {
            QTest::keyClick(m_run->window(), step.key);
            QTRY_COMPARE(t->property("currentRow").toInt(), step.row);
        }
        // The current row is highlighted and named by its key columns.
        QQuickItem *row = findItem(t, "tableRow_1");
        QVERIFY(row);
        QVERIFY(row->property("current").toBool());
        QVERIFY(!findItem(t, "tableRow_0")->property("current").toBool());
        // The expected name joins declared columns 0, 2 and 4 with commas, and the accessible name
        // of the row item must be the same text.
        const QString name = state->table()->rowName(1);
        QCOMPARE(name, QStringList({state->table()->text(1, 0), state->table()->text(1, 2),
                                    state->table()->text(1, 4)})
                           .join(", "));
        QCOMPARE(accessibleName(row), name);
        const QStringList unnamed = TestSupport::unnamedControls(t);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
        // Only the rows in view are made.
        QVERIFY(count > 40);
        // Counts the row items that exist at all, visible or not. With over 40 rows loaded, fewer
        // than 30 items shows that rows are created for the viewport and not for the whole list.
        int made = 0;
        for (int i = 0; i < count; ++i)
            made += findItem(t, QStringLiteral("tableRow_%1").arg(i)) != nullptr;
        QVERIFY2(made < 30, qPrintable(QString::number(made)));

        // Read before Enter is pressed, while the list is still the page in front; the details
        // route must end in this id.
        const QString id = state->table()->recordId(1);
        QVERIFY(!id.isEmpty());
        QTest::keyClick(m_run->window(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(m_run->location(), "/invoice-details/" + id, 10000);
        m_run->app->router()->go(QStringLiteral("/invoices"));
        QTRY_COMPARE(m_run->location(), QStringLiteral("/invoices"));
    }

    void columnsMirrorRightToLeft_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("ar") << "ar";
        QTest::newRow("en") << "en";
    }
    void columnsMirrorRightToLeft() {
        QFETCH(QString, language);
        TestSupport::setLook(language, false);
        ListScreenState *state = open(QStringLiteral("/payments"));
        QVERIFY(state);
        const bool rtl = language == "ar";
        const int n = state->table()->columnCount();
        // Declared column c stands at view column c, or n - 1 - c right to left.
        QList<qreal> xs;
        for (int c = 0; c < n; ++c) {
            // With six columns right to left, declared column 0 is looked for at view column 5 and
            // declared column 5 at view column 0.
            QQuickItem *cell = header(rtl ? n - 1 - c : c);
            QVERIFY(cell);
            QCOMPARE(
                cell->property("text").toString(),
                AppLocalizations::instance()->translate(state->table()->declaredColumns().at(c).titleKey));
            // Scene x grows to the right in both languages, so the positions can be compared
            // directly: falling for Arabic, rising for English.
            xs.append(cell->mapToScene({0, 0}).x());
        }
        for (int c = 1; c < n; ++c)
            QVERIFY2(rtl ? xs[c] < xs[c - 1] : xs[c] > xs[c - 1], qPrintable(QString::number(c)));
        // The row's naming cell is the first column's, on the start side.
        QQuickItem *row = findItem(table(), "tableRow_0");
        QVERIFY(row);
        QCOMPARE(row->mapToScene({0, 0}).x(), header(rtl ? n - 1 : 0)->mapToScene({0, 0}).x());
        TestSupport::setLook(QStringLiteral("en"), false);
    }

    // The shown rows (after the search) as CSV, read back by Python's csv module.
    void exportsShownRowsAsCsv() {
        ListScreenState *state = open(QStringLiteral("/clients"));
        QVERIFY(state);
        QTemporaryDir dir;
        // Sends the export to a temporary folder that is deleted when the test ends.
        state->setExportFolderForTesting(dir.path());
        state->setSearchText(QStringLiteral("102"));
        state->applySearchNow();
        // The search must leave some rows but not all, otherwise an export of the whole list could
        // not be told from an export of the shown rows.
        QTRY_VERIFY(state->shownCount() > 0 && state->shownCount() < state->loadedCount());
        const QString path = dir.filePath(state->exportFileName());
        m_run->clickCentre(findVisibleItem(table(), "exportCsvButton"));
        // The file can exist before it is fully written, so the test also waits for the export to
        // report that it is done.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path) && !state->exporting(), 10000);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file must open with the UTF-8 byte order mark. Python's utf-8-sig codec strips it
        // again, so it does not end up in the first title.
        QVERIFY(file.read(3) == QByteArray("\xEF\xBB\xBF"));

        QProcess python;
        // An empty newline argument leaves line breaks inside quoted fields to the csv reader.
        // json.dumps escapes non-ASCII by default, so the Arabic survives whatever encoding
        // Python's output has.
        python.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import csv, json, sys\n"
                                     "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                                     "    print(json.dumps(list(csv.reader(f))))\n"),
                      path});
        QVERIFY(python.waitForFinished(10000));
        QCOMPARE(python.exitCode(), 0);
        const QJsonArray rows = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
        ListTableModel *model = state->table();
        // One row more than the model has, for the titles.
        QCOMPARE(rows.size(), model->count() + 1);
        QStringList header;
        for (const ListColumn &column : model->declaredColumns())
            header.append(AppLocalizations::instance()->translate(column.titleKey));
        QCOMPARE(rows.at(0).toVariant().toStringList(), header);
        bool arabic = false;
        for (int row = 0; row < model->count(); ++row) {
            const QStringList cells = rows.at(row + 1).toVariant().toStringList();
            QCOMPARE(cells.size(), model->columnCount());
            for (int column = 0; column < cells.size(); ++column) {
                const QString shown = model->text(row, column);
                // Amounts are plain numbers; texts as shown (a formula-like one prefixed).
                const bool formula = !shown.isEmpty() && QStringLiteral("=+-@").contains(shown.front());
                // The apostrophe is expected only where decimals is negative, meaning the column
                // is not an amount: "+966500" in a text column becomes "'+966500", while "-12.50"
                // in an amount column stays a number.
                QCOMPARE(cells.at(column),
                         formula && model->declaredColumns().at(column).decimals < 0 ? u'\'' + shown : shown);
                // One character from the Arabic block, U+0600 to U+06FF, in any cell is enough;
                // without one the test would prove nothing about the encoding.
                for (const QChar ch : cells.at(column))
                    arabic = arabic || (ch.unicode() >= 0x0600 && ch.unicode() <= 0x06FF);
            }
        }
        QVERIFY(arabic);
        state->setSearchText(QString());
        state->applySearchNow();
    }

    // The back end unreachable: the table shows the kept rows under the offline banner, sorts
    // them, and gives way to the back end's once it answers.
    void keptRowsInTable() {
        ListScreenState *state = open(QStringLiteral("/payments"));
        QVERIFY(state);
        // The rows must be stored before the connection is cut, or the offline table could have
        // fewer of them than were loaded.
        TestSupport::finish(state->keepingSettled());
        const int loaded = state->table()->count();
        // The back end process keeps running and drops requests instead, so it can be brought back
        // without a restart.
        QVERIFY(m_server.setFault(QJsonObject{{"path", "/v1"}, {"drop", true}}));
        state->reload();
        QTRY_VERIFY_WITH_TIMEOUT(state->offline(), 15000);
        QTRY_VERIFY(findVisibleItem(m_run->window()->contentItem(), "offlineBanner"));
        QVERIFY(table());
        QCOMPARE(state->table()->count(), loaded);
        // The table is unsorted here, so one click gives ascending. The loop compares the optional
        // values directly, and an empty one orders before any number, as in the sorting test.
        m_run->clickCentre(header(5));
        QTRY_COMPARE(state->table()->sortColumn(), 5);
        for (int row = 1; row < loaded; ++row)
            QVERIFY(state->table()->declaredColumns().at(5).number(state->items()->sourceRow(row - 1)) <=
                    state->table()->declaredColumns().at(5).number(state->items()->sourceRow(row)));
        QVERIFY(m_server.clearFaults());
        // Probing comes after the faults are cleared, so it can succeed and bring the app back
        // online. The list must then return to Ready without another reload call from the test.
        ConnectivityWatch *watch = m_run->registry->read(connectivityWatchProvider);
        watch->probeNow();
        QTRY_VERIFY_WITH_TIMEOUT(watch->online(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!state->offline() && state->phase() == ScreenState::Ready, 15000);
        QCOMPARE(state->table()->count(), loaded);
        state->table()->sortByDeclared(-1, Qt::AscendingOrder);
    }

    // fromRecords marks text that came from stored data: only then does a leading =, +, - or @ get
    // an apostrophe. The last row passes false, and its minus sign stays.
    void csvFields_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fromRecords");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << "Ahmed" << true << "Ahmed";
        QTest::newRow("arabic") << "أحمد" << true << "أحمد";
        QTest::newRow("comma") << "a,b" << true << "\"a,b\"";
        QTest::newRow("quote") << "say \"hi\"" << true << "\"say \"\"hi\"\"\"";
        QTest::newRow("line break") << "a\nb" << true << "\"a\nb\"";
        QTest::newRow("formula") << "=SUM(A1)" << true << "'=SUM(A1)";
        QTest::newRow("plus") << "+966500" << true << "'+966500";
        QTest::newRow("minus") << "-1" << true << "'-1";
        QTest::newRow("at") << "@cmd" << true << "'@cmd";
        // Shows the order of the two steps: the apostrophe goes on first, then the comma causes
        // quoting, so it ends up inside the quotes.
        QTest::newRow("formula with comma") << "=A1,B1" << true << "\"'=A1,B1\"";
        QTest::newRow("our negative amount") << "-12.50" << false << "-12.50";
    }
    void csvFields() {
        QFETCH(QString, text);
        QFETCH(bool, fromRecords);
        QFETCH(QString, written);
        QCOMPARE(CsvWriter::field(text, fromRecords), written);
    }

    // Makes 24 cases: four lists in two languages and two themes at 1280 wide is 16, and two lists
    // at 1920 adds 8.
    void pictures_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QSize>("size");
        for (const QSize size : {QSize(1280, 800), QSize(1920, 1080)})
            for (const char *location : {"/invoices", "/clients", "/items-list", "/payments"})
                for (const QString language : {"ar", "en"})
                    for (const bool dark : {false, true}) {
                        // Every list once in each look at 1280 px; the two busiest at 1920 px.
                        const bool busy =
                            QByteArray(location) == "/invoices" || QByteArray(location) == "/items-list";
                        if (size.width() > 1280 && !busy)
                            continue;
                        // Adding 1 to the location skips its leading slash, giving names such as
                        // "invoices-ar-dark-1280x800".
                        QTest::addRow("%s-%s-%s-%dx%d", location + 1, qPrintable(language),
                                      dark ? "dark" : "light", size.width(), size.height())
                            << QString::fromLatin1(location) << language << dark << size;
                    }
    }
    void pictures() {
        QFETCH(QString, location);
        QFETCH(QString, language);
        QFETCH(bool, dark);
        QFETCH(QSize, size);
        TestSupport::setLook(language, dark);
        m_run->window()->resize(size);
        ListScreenState *state = open(location);
        QVERIFY(state);
        QTRY_COMPARE(m_run->window()->size(), size);
        // Sorted by the second column, newest first: the header shows the order.
        state->table()->sortByDeclared(1, Qt::DescendingOrder);
        // Waits again after the sort, since open() settled the window before the rows were
        // reordered.
        QVERIFY(TestSupport::waitUntilSettled(m_run->window()));
        // All four data values are in the name, so no picture overwrites another.
        const QString name = QStringLiteral("list_table_%1_%2_%3_%4x%5")
                                 .arg(location.mid(1), language, dark ? "dark" : "light")
                                 .arg(size.width())
                                 .arg(size.height());
        QVERIFY(!TestSupport::saveScreenshot(m_run->window(), name).isEmpty());
        state->table()->sortByDeclared(-1, Qt::AscendingOrder);
        TestSupport::setLook(QStringLiteral("en"), false);
        m_run->window()->resize(1280, 800);
    }
};

TALLYVANE_TEST_MAIN(TestListTables)
#include "tst_list_tables.moc"
