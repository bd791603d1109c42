// The lists' filter rules over their states with rows in memory: the invoices' status and days,
// the payments' type and days, the items in stock, the customers' folded names, each combined with
// the folded search; rows added later and rows read back from this computer filter the same way;
// filters that hide every row are "no results", and clearing them shows all again.
#include "features/invoices/data/mappers/invoice_mappers.h"
#include "features/invoices/presentation/state/invoices_list.h"
#include "features/mobile_point/presentation/state/customers_list_state.h"
#include "features/mobile_point/presentation/state/items_list_state.h"
#include "features/payments/data/mappers/payment_mappers.h"
#include "features/payments/presentation/state/payments_list.h"
#include "test_support.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace {

// Local days (the zone is Asia/Riyadh): 21:30 UTC is already the next local day.
QDateTime utc(int month, int day, int hour = 9) {
    // The minutes are fixed at 30, so the default gives 09:30 UTC, which is 12:30 in Riyadh
    // (UTC+3) on the same date. Hour 21 gives 00:30 on the following local date, and hour 22 gives
    // 01:30.
    return QDateTime(QDate(2026, month, day), QTime(hour, 30), Qt::UTC);
}
// The start of the day is taken in the process's time zone, so this must run after initTestCase()
// has set TZ. The data functions and tests call it late enough; a namespace-level constant would
// not. The record lists below are built at start-up and therefore use utc() only.
QDateTime localDay(int month, int day) {
    return QDate(2026, month, day).startOfDay();
}

// Fills the fields the filters and the search are tested on. The customer name is the same for
// every invoice, so a search in these tests can tell rows apart by number only.
Invoice invoice(const QString &id, const QString &number, const QString &status, QDateTime date) {
    Invoice i;
    i.id = id;
    i.invoiceNumber = number;
    i.customerName = QStringLiteral("Acme");
    i.status = status;
    i.date = date;
    i.dueDate = date.addDays(30);
    return i;
}
// The order matters, since the expected lists are compared in row order. "c" and "f" share a day
// but differ in status, and "b" and "f" share a status but differ in day, so neither filter can
// pass its rows by standing in for the other.
const QList<Invoice> kInvoices = {
    invoice("a", "INV-2026-001", "draft", utc(1, 5)),
    invoice("b", "INV-2026-002", "sent", utc(1, 5, 21)), // 6 January locally
    invoice("c", "INV-2026-003", "paid", utc(1, 10)),
    invoice("d", "INV-2026-004", "overdue", utc(2, 1)),
    invoice("e", "INV-2026-005", "cancelled", utc(2, 2)),
    invoice("f", "OFF-7", "sent", utc(1, 10)), // made here, not sent yet
};

// Method and status are constant, which leaves number, type and date as the values that
// distinguish one payment from another.
Payment payment(const QString &id, const QString &number, const QString &type, QDateTime date) {
    Payment p;
    p.id = id;
    p.paymentNumber = number;
    p.type = type;
    p.date = date;
    p.paymentMethod = QStringLiteral("cash");
    p.status = QStringLiteral("completed");
    return p;
}
// "p4" carries two special cases at once: a type that is neither "received" nor "issued", and a
// number whose year is stored in Arabic digits.
const QList<Payment> kPayments = {
    payment("p1", "PAY-2026-001", "received", utc(3, 1)), payment("p2", "PAY-2026-002", "issued", utc(3, 2)),
    payment("p3", "PAY-2026-003", "received", utc(3, 3, 22)), // 4 March locally
    payment("p4", u"PAY-٢٠٢٦-004"_qs, "refund", utc(3, 4)),   // shown as issued
};

// A list state whose rows are set directly and whose phase follows them as after a load.
template <typename List>
struct Shown : List {
    using List::finishLoad;
};

// Reads the ids through the list's filtered model from the first row to the last, so a comparison
// with the result checks the order of the rows as well as which ones are left.
QStringList shownIds(ListScreenState &state, int role) {
    QStringList ids;
    for (int row = 0; row < state.items()->rowCount(); ++row)
        ids << state.items()->index(row, 0).data(role).toString();
    return ids;
}

} // namespace

// Each data-driven test puts fixed records into a list state, calls finishLoad() in place of a
// real load, sets filters and search, and compares the ids that remain. No server or database
// takes part. The two tests without a data function cover what a table of rows can't express: rows
// changing under a set search, and the two ends of the day range moving each other.
class TestListFilters : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The expected days hold only at UTC+3, so the zone is set here rather than taken from the
        // machine. tzset() makes the C library read the changed variable. Qt Test runs
        // initTestCase() before the first data function, hence before localDay() is first called.
        qputenv("TZ", "Asia/Riyadh");
        tzset();
    }

    void invoices_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        // A default-constructed QDateTime is invalid, which the list takes as "no limit" at that
        // end of the range.
        const QDateTime open;
        QTest::newRow("nothing set") << "" << open << open << "" << QStringList{"a", "b", "c", "d", "e", "f"};
        QTest::newRow("draft") << "draft" << open << open << "" << QStringList{"a"};
        QTest::newRow("sent, with the one not sent yet")
            << "sent" << open << open << "" << QStringList{"b", "f"};
        QTest::newRow("paid") << "paid" << open << open << "" << QStringList{"c"};
        QTest::newRow("overdue") << "overdue" << open << open << "" << QStringList{"d"};
        QTest::newRow("cancelled") << "cancelled" << open << open << "" << QStringList{"e"};
        // The same day at both ends selects that whole day: "a" at 12:30 local time on 5 January
        // is kept. "b" has the same UTC date but falls on 6 January locally, so it is left out.
        QTest::newRow("one local day") << "" << localDay(1, 5) << localDay(1, 5) << "" << QStringList{"a"};
        QTest::newRow("evening UTC is the next local day")
            << "" << localDay(1, 6) << localDay(1, 6) << "" << QStringList{"b"};
        QTest::newRow("from a day on, no day left out")
            << "" << localDay(1, 10) << open << "" << QStringList{"c", "d", "e", "f"};
        // The last day is included: "b" at 00:30 on 6 January is later than the start of the day
        // passed in and still shows.
        QTest::newRow("up to a day") << "" << open << localDay(1, 6) << "" << QStringList{"a", "b"};
        QTest::newRow("status and days")
            << "sent" << localDay(1, 7) << localDay(1, 31) << "" << QStringList{"f"};
        // The days alone would leave a, b, c and f. "OFF-7" does not contain the typed text, which
        // removes f, and the lower-case "inv-" has to match the upper-case numbers.
        QTest::newRow("days and search")
            << "" << localDay(1, 1) << localDay(1, 31) << "inv-" << QStringList{"a", "b", "c"};
        // The typed digits fold to "003", which is found in INV-2026-003.
        QTest::newRow("status, days and arabic digits")
            << "paid" << localDay(1, 1) << localDay(2, 28) << u"٠٠٣"_qs << QStringList{"c"};
        // "d" is the one overdue invoice and is dated 1 February, one day past the range.
        QTest::newRow("all three hide everything")
            << "overdue" << localDay(1, 1) << localDay(1, 31) << "" << QStringList{};
    }
    void invoices() {
        QFETCH(QString, status);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        Shown<InvoicesList> list;
        // The tester watches the filtered model through every change below and reports a broken
        // row signal or index as a test failure.
        QAbstractItemModelTester tester(list.items(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        list.cards()->setInvoices(kInvoices);
        list.finishLoad();
        // The spy starts after the load, so it counts only signals caused by the setters that
        // follow.
        QSignalSpy changed(&list, &ListScreenState::filtersChanged);
        list.setStatusFilter(status);
        list.setFromDay(from);
        list.setToDay(to);
        list.setSearchText(search);
        // Read straight after setSearchText(), with no applySearchNow() as in items(), so the
        // search must already have taken effect here.
        QCOMPARE(shownIds(list, InvoiceCardsModel::IdRole), expected);
        QCOMPARE(list.filtered(), !status.isEmpty() || from.isValid() || to.isValid());
        // Setting a filter to the value it already has must emit nothing: in the "nothing set" row
        // three setters run and the spy stays empty.
        QCOMPARE(changed.isEmpty(), !list.filtered());
        // Hidden by the filters is "no results", not "empty".
        QCOMPARE(list.phase(), expected.isEmpty() ? ScreenState::NoResults : ScreenState::Ready);

        // The same invoices as kept on this computer filter the same way.
        QStringList kept;
        // Each record goes through the mapper into compact JSON text, one string per record, which
        // is the form keptPage() reads back.
        for (const Invoice &record : kInvoices)
            kept << QString::fromUtf8(
                QJsonDocument(InvoiceModelMapper::toModel(record).toJson()).toJson(QJsonDocument::Compact));
        // The filters are still set while the rows are replaced, so the new rows must be filtered
        // without any setter being called again.
        list.cards()->setInvoices(InvoicesList::keptPage(kept).records<Invoice>());
        QCOMPARE(shownIds(list, InvoiceCardsModel::IdRole), expected);

        // Clearing the filters keeps the search.
        list.clearFilters();
        // With the filters gone the search still narrows the list: after "days and search", the
        // text "inv-" leaves five of the six invoices. Only emptying the search brings back all
        // six.
        QVERIFY(!list.filtered());
        QCOMPARE(list.statusFilter(), QString());
        QCOMPARE(list.fromDayText(), QString());
        QCOMPARE(list.appliedSearch(), search);
        QCOMPARE(list.phase(), list.shownCount() == 0 ? ScreenState::NoResults : ScreenState::Ready);
        list.setSearchText({});
        QCOMPARE(list.shownCount(), kInvoices.size());
    }

    void payments_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        const QDateTime open;
        QTest::newRow("both types") << "" << open << open << "" << QStringList{"p1", "p2", "p3", "p4"};
        QTest::newRow("received") << "received" << open << open << "" << QStringList{"p1", "p3"};
        // "issued" stands for whatever is not "received", so the refund "p4" belongs here and is
        // not lost from both choices.
        QTest::newRow("issued, any other type too")
            << "issued" << open << open << "" << QStringList{"p2", "p4"};
        QTest::newRow("the local day of a late payment")
            << "received" << localDay(3, 4) << localDay(3, 4) << "" << QStringList{"p3"};
        // "p3" has the UTC date 3 March but is at 01:30 on 4 March locally, so a range ending on 3
        // March leaves only "p2".
        QTest::newRow("days") << "" << localDay(3, 2) << localDay(3, 3) << "" << QStringList{"p2"};
        // Folding applies to the stored text too: the number of "p4" becomes "2026-004" after its
        // prefix and matches what was typed.
        QTest::newRow("arabic digits stored, western typed")
            << "issued" << open << open << "2026-004" << QStringList{"p4"};
        QTest::newRow("type, days and search")
            << "received" << localDay(3, 1) << localDay(3, 31) << "pay-2026-00" << QStringList{"p1", "p3"};
        // The only payment on 1 March is "p1", which is received.
        QTest::newRow("nothing") << "issued" << localDay(3, 1) << localDay(3, 1) << "" << QStringList{};
    }
    void payments() {
        QFETCH(QString, type);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        Shown<PaymentsList> list;
        QAbstractItemModelTester tester(list.items(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Rows arriving page after page are filtered as they come.
        list.setTypeFilter(type);
        // Filters and search are set while the list is still empty, the reverse of invoices(). The
        // first two rows then arrive by replacement and the other two by appending, so both ways
        // in must apply them.
        list.setFromDay(from);
        list.setToDay(to);
        list.setSearchText(search);
        list.cards()->setPayments(kPayments.mid(0, 2));
        list.cards()->appendPayments(kPayments.mid(2));
        list.finishLoad();
        QCOMPARE(shownIds(list, PaymentCardsModel::IdRole), expected);
        QCOMPARE(list.phase(), expected.isEmpty() ? ScreenState::NoResults : ScreenState::Ready);
        QCOMPARE(list.typeFilter(), type);
    }

    // The folded texts kept per row follow the rows: replaced, reordered or appended rows are
    // searched by their own texts.
    void keptKeysFollowTheRows() {
        // A folded text kept at its old row would show the wrong record. "c" moves from row 2 to
        // row 3 when the list is reversed, and row 2 then holds "d", so a stale text there would
        // make the search for "003" return "d".
        Shown<InvoicesList> list;
        list.cards()->setInvoices(kInvoices);
        list.finishLoad();
        list.setSearchText(QStringLiteral("003"));
        list.setFromDay(localDay(1, 1));
        QCOMPARE(shownIds(list, InvoiceCardsModel::IdRole), QStringList{"c"});
        QList<Invoice> reversed(kInvoices.rbegin(), kInvoices.rend());
        list.cards()->setInvoices(reversed);
        QCOMPARE(shownIds(list, InvoiceCardsModel::IdRole), QStringList{"c"});
        // The appended number is in Arabic digits, so "h" is found only if its own text was folded
        // on arrival. Its April date passes the range, which is open at the end.
        list.cards()->appendInvoices({invoice("h", u"INV-٠٠٣"_qs, "sent", utc(4, 1))});
        QCOMPARE(shownIds(list, InvoiceCardsModel::IdRole), (QStringList{"c", "h"}));
        // Neither remaining number contains "003". The following search for "00" then shows that
        // both rows have their own texts again.
        list.cards()->setInvoices(kInvoices.mid(0, 2));
        QCOMPARE(list.phase(), ScreenState::NoResults);
        list.setSearchText(QStringLiteral("00"));
        QCOMPARE(shownIds(list, InvoiceCardsModel::IdRole), (QStringList{"a", "b"}));
    }

    // A first day after the last moves the other end: the range never runs backwards.
    void dayRangeStaysForwards() {
        // No rows are needed, because the range belongs to the state. The end set last wins: a
        // first day of 5 March pulls the last day up from 2 March, and a last day of 1 March then
        // pulls the first day back.
        PaymentsList list;
        list.setToDay(localDay(3, 2));
        list.setFromDay(localDay(3, 5));
        QCOMPARE(list.fromDay(), localDay(3, 5));
        QCOMPARE(list.toDay(), localDay(3, 5));
        list.setToDay(localDay(3, 1));
        QCOMPARE(list.fromDay(), localDay(3, 1));
        QCOMPARE(list.toDay(), localDay(3, 1));
        QCOMPARE(list.toDayText(), QStringLiteral("1/3/2026"));
        // An invalid day opens its end.
        list.setFromDay({});
        // Only the first day is opened. The last day is still 1 March, so the list still counts as
        // filtered.
        QVERIFY(!list.fromDay().isValid());
        QVERIFY(list.filtered());
    }

    void items_data() {
        QTest::addColumn<bool>("inStockOnly");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all") << false << "" << QStringList{"I1", "I2", "I3", "I4"};
        // In stock means a quantity above zero: 12 and 0.5 stay, 0 and -2 go.
        QTest::newRow("in stock only") << true << "" << QStringList{"I1", "I4"};
        // The search ends in ha. It finds "I2", which is stored with vowel marks, and "I4", which
        // ends in ta marbuta, so marks are dropped and the two letters count as one.
        QTest::newRow("folded name") << false << u"مياه"_qs << QStringList{"I2", "I4"};
        QTest::newRow("in stock and folded name") << true << u"مياة"_qs << QStringList{"I4"};
        // The digits fold to "6281", the start of the bar code of "I1". The bar code of "I2"
        // starts with "6290" and does not match.
        QTest::newRow("arabic digits of a bar code") << true << u"٦٢٨١"_qs << QStringList{"I1"};
        QTest::newRow("in stock hides the match") << true << "I3" << QStringList{};
    }
    void items() {
        QFETCH(bool, inStockOnly);
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        const auto item = [](QString id, QString barcode, QString name, double quantity) {
            return ItemModel({.itmID = std::move(id),
                              .itmBarcode = std::move(barcode),
                              .itmName = std::move(name),
                              .itmQty = quantity});
        };
        Shown<ItemsListState> list;
        // The quantities cover both sides of the stock rule: positive, zero, negative and a
        // fraction below one.
        list.catalogue()->setItems(
            {item("I1", "6281000000011", "Green Tea", 12), item("I2", "6290000000028", u"مِيَاه معدنية"_qs, 0),
             item("I3", "999", "Paper", -2), item("I4", "777", u"مياة غازية"_qs, 0.5)});
        list.finishLoad();
        list.setInStockOnly(inStockOnly);
        list.setSearchText(search);
        // Applies the typed text at once, so that the comparison below does not depend on when the
        // list would apply it by itself.
        list.applySearchNow();
        QCOMPARE(shownIds(list, ItemListModel::ItmIdRole), expected);
        // The search does not count as a filter: with text typed and the stock switch off,
        // filtered() stays false.
        QCOMPARE(list.filtered(), inStockOnly);
        QCOMPARE(list.phase(), expected.isEmpty() ? ScreenState::NoResults : ScreenState::Ready);
    }

    void customers_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        // Customer 1 is stored without the hamza and customer 2 with it and with vowel marks; both
        // must be found.
        QTest::newRow("hamza typed") << u"أحمد"_qs << QStringList{"1", "2"};
        QTest::newRow("alef maqsura and ta marbuta") << u"مصطفي الطاهره"_qs << QStringList{"3"};
        // Finds customer 2 by number. Customer 1 has a 2 in the telephone number and must stay
        // hidden.
        QTest::newRow("number in arabic digits") << u"٢"_qs << QStringList{"2"};
        // Telephone numbers are not searched.
        QTest::newRow("telephone") << "050-123" << QStringList{};
        // The text is exactly as stored for customer 2, so the empty result comes from the field
        // being left out, not from a difference in digits.
        QTest::newRow("telephone in arabic digits") << u"٠٥٥٩٨٧"_qs << QStringList{};
        QTest::newRow("no match") << "0599" << QStringList{};
    }
    void customers() {
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        // The bar code repeats the id, so a search by number can match through either field.
        const auto customer = [](qint64 id, QString name, QString phones) {
            return CustomerModel({.custID = id,
                                  .custBarcode = QString::number(id),
                                  .custName = std::move(name),
                                  .custPhones = std::move(phones)});
        };
        Shown<CustomersListState> list;
        list.customers()->setCustomers({customer(1, u"احمد علي"_qs, "050-123-4567"),
                                        customer(2, u"أَحْمَد سالم"_qs, u"٠٥٥٩٨٧, 0112"_qs),
                                        customer(3, u"مصطفى الطاهرة"_qs, "")});
        list.finishLoad();
        list.setSearchText(search);
        list.applySearchNow();
        QCOMPARE(shownIds(list, CustomerListModel::CustIdRole), expected);
        // This list has no filter set, and a search alone must not make it report one.
        QVERIFY(!list.filtered());
    }
};

// The class with Q_OBJECT is declared in a source file, so the code moc generates for it has to be
// included after it.
TALLYVANE_TEST_MAIN(TestListFilters)
#include "tst_list_filters.moc"
