// The rules of the customers list, the statement and the items list: search filters, the
// debounce, stock colours, VAT price, statement totals and number texts.
#include "data/loaders/test_data_loader.h"
#include "features/mobile_point/data/mobile_point_providers.h"
#include "features/mobile_point/presentation/state/customer_statement_state.h"
#include "features/mobile_point/presentation/state/customers_list_state.h"
#include "features/mobile_point/presentation/state/items_list_state.h"
#include "features/mobile_point/presentation/state/point_clock.h"
#include "test_support.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace {
// The bar code defaults to the id as text, so a digit query such as "12" can match a customer
// through either field. Remarks are optional, which lets a row have none at all rather than an
// empty text.
CustomerModel customer(qint64 id, QString name, QString address = {}, std::optional<QString> remarks = {},
                       QString phones = {}) {
    return CustomerModel({.custID = id,
                          .custBarcode = QString::number(id),
                          .custName = std::move(name),
                          .custPhones = std::move(phones),
                          .custAddress = std::move(address),
                          .custRemarks = std::move(remarks)});
}
ItemModel item(QString id, QString barcode, QString name, std::optional<QString> remarks = {}) {
    return ItemModel({.itmID = std::move(id),
                      .itmBarcode = std::move(barcode),
                      .itmName = std::move(name),
                      .itmRemarks = std::move(remarks)});
}
// Only the amount is set, since the balance and the amount texts are what the statement tests look
// at.
JournalModel line(double amount) {
    return JournalModel({.jourAmt = amount});
}

// The order of the list is kept, so comparing two results checks the sequence of rows as well as
// which rows are there.
QStringList ids(const QList<CustomerModel> &customers) {
    QStringList out;
    for (const CustomerModel &c : customers)
        out << QString::number(c.custID());
    return out;
}
QStringList ids(const QList<ItemModel> &items) {
    QStringList out;
    for (const ItemModel &i : items)
        out << i.itmID();
    return out;
}

// Each row gives the query "12" a different way in: 12, 112 and 120 through the number, 7 through
// the address, 3 through the remarks and 4 through the telephone. Customer 5 holds no digits but
// its own 5 and must stay out.
const QList<CustomerModel> kCustomers = {
    customer(12, "Twelve"),
    customer(7, "Gulf Star", "Street 12"),
    customer(112, u"مؤسسة البناء"_qs),
    customer(120, "North", "Riyadh"),
    customer(3, "Remarked", "Jeddah", "Call before 12"),
    customer(4, "Phone only", "Dammam", std::nullopt, "0512"),
    customer(5, " Lead", "Taif"),
};
// The two long bar codes differ only in their last two digits, so a query has to reach the end of
// the code to tell them apart. "REPORT" is in capitals so that a lower-case query tests case
// folding in the remarks.
const QList<ItemModel> kItems = {
    item("ITM-001", "6281000000011", "Green Tea"),
    item("ITM-002", "6281000000028", u"تدقيق حسابات"_qs, "Includes REPORT"),
    item("X-9", "999", "Paper A4"),
};
} // namespace

// Qt Test runs each slot once per row of the slot with the same name plus "_data". The states and
// models are built inside the tests and filled by hand, so no test depends on another or on a
// server. The filters are checked twice, as static functions and through the rows a state shows.
class TestMobilePointState : public QObject {
    Q_OBJECT

private slots:
    void customerFilter_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        // An empty query filters nothing and does not sort either: the ids come back in the order
        // of kCustomers, not in numeric order.
        QTest::newRow("empty: all, loaded order")
            << "" << QStringList{"12", "7", "112", "120", "3", "4", "5"};
        QTest::newRow("digits 12: numbers, texts and telephones")
            << "12" << QStringList{"12", "7", "112", "120", "3", "4"};
        QTest::newRow("phone digits") << "0512" << QStringList{"4"};
        QTest::newRow("case-insensitive name") << "gULF" << QStringList{"7"};
        QTest::newRow("address") << "riyadh" << QStringList{"120"};
        QTest::newRow("remarks") << "call" << QStringList{"3"};
        QTest::newRow("arabic") << u"البناء"_qs << QStringList{"112"};
        // Customer 5 would match "lead" without the blank too. The row after this one shows that
        // nothing is trimmed: " 12" finds "Street 12" and "before 12" but loses 12, 112 and 120,
        // whose numbers have no blank in front.
        QTest::newRow("leading space is part of the query") << " lead" << QStringList{"5"};
        // Telephones ignore blanks, so the blank only narrows the texts.
        QTest::newRow("leading space before a number") << " 12" << QStringList{"7", "3", "4"};
        QTest::newRow("no match") << "zzz" << QStringList{};
    }
    // The static filter is checked first, so when only the second comparison fails the cause lies
    // in how the state applies the query or fills its rows.
    void customerFilter() {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        QCOMPARE(ids(CustomersListState::filter(kCustomers, query)), expected);
        // The screen's rows go through the same rule.
        CustomersListState state;
        // customers() takes the loaded list and items() gives the rows left after the search.
        // Filling the first directly stands for a finished load.
        state.customers()->setCustomers(kCustomers);
        state.setSearchText(query);
        // Applies the query without waiting for the debounce timer; without this call the rows
        // below would be read before the search had run.
        state.applySearchNow();
        QStringList shown;
        for (int row = 0; row < state.items()->rowCount(); ++row)
            shown << state.items()->index(row, 0).data(CustomerListModel::CustIdRole).toString();
        QCOMPARE(shown, expected);
    }

    // These queries cover the four searched fields: code, bar code, name and remarks. Expected ids
    // stand in the order of kItems.
    void itemFilter_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty") << "" << QStringList{"ITM-001", "ITM-002", "X-9"};
        QTest::newRow("part of a bar code") << "00028" << QStringList{"ITM-002"};
        QTest::newRow("code, any case") << "itm-00" << QStringList{"ITM-001", "ITM-002"};
        QTest::newRow("name") << "TEA" << QStringList{"ITM-001"};
        QTest::newRow("remarks") << "report" << QStringList{"ITM-002"};
        QTest::newRow("arabic name") << u"تدقيق"_qs << QStringList{"ITM-002"};
        // The blank in "Green Tea" comes before "Tea", so " tea" matches and "tea " in the next
        // row does not. A trimmed query would find ITM-001 in both.
        QTest::newRow("not trimmed") << " tea" << QStringList{"ITM-001"};
        QTest::newRow("trailing space") << "tea " << QStringList{};
    }
    // Same two steps as for the customers, except that the loaded list is reached through
    // catalogue() here.
    void itemFilter() {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        QCOMPARE(ids(ItemsListState::filter(kItems, query)), expected);
        ItemsListState state;
        state.catalogue()->setItems(kItems);
        state.setSearchText(query);
        state.applySearchNow();
        QStringList shown;
        for (int row = 0; row < state.items()->rowCount(); ++row)
            shown << state.items()->index(row, 0).data(ItemListModel::ItmIdRole).toString();
        QCOMPARE(shown, expected);
    }

    // Typing quickly applies the search once, after the last keystroke; clearing applies at once.
    void debounce() {
        CustomersListState state;
        // The spy counts how often a search is really applied, which the final text alone would
        // not show.
        QSignalSpy applied(&state, &ListScreenState::appliedSearchChanged);
        state.setSearchText("1");
        state.setSearchText("12");
        state.setSearchText("120");
        // A new text is only noted at first; the applied search stays empty until the event loop
        // runs and the timer fires.
        QCOMPARE(state.appliedSearch(), QString());
        QElapsedTimer clock;
        clock.start();
        QVERIFY(applied.wait(2000));
        // The clock starts just after the last setSearchText() has started the timer, so the
        // measured time can fall a little short of the interval. The 5 ms allow for that and for
        // timer rounding.
        QVERIFY(clock.elapsed() >= CustomersListState::kDebounceMs - 5);
        QCOMPARE(state.appliedSearch(), "120");
        // Waits longer than one interval, so that timers left over from "1" or "12" would have
        // fired by now and raised the count above 1.
        QTest::qWait(CustomersListState::kDebounceMs + 50);
        QCOMPARE(applied.count(), 1);

        // "1205" leaves a timer pending, then the text is cleared. The applied search must go from
        // "120" straight to empty, which is one more signal; applying "1205" in between would make
        // it two.
        state.setSearchText("1205");
        state.setSearchText("");
        state.applySearchNow();
        QCOMPARE(state.appliedSearch(), QString());
        QCOMPARE(applied.count(), 2);
        QTest::qWait(CustomersListState::kDebounceMs + 50);
        QCOMPARE(applied.count(), 2); // the cancelled timer never fires
    }

    // Zero and below is "error", above zero up to and including 10 is "warning", and more than 10
    // is "success". The fractions show that the quantity is not cut to a whole number: 0.25 would
    // become 0 and "error", 10.5 would become 10 and "warning".
    void stockLevel_data() {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("level");
        QTest::newRow("negative") << -2.0 << "error";
        QTest::newRow("zero") << 0.0 << "error";
        QTest::newRow("a quarter") << 0.25 << "warning";
        QTest::newRow("ten") << 10.0 << "warning";
        QTest::newRow("ten and a half") << 10.5 << "success";
        QTest::newRow("eleven") << 11.0 << "success";
    }
    void stockLevel() {
        QFETCH(double, quantity);
        QFETCH(QString, level);
        QCOMPARE(ItemsListState::stockLevel(quantity), level);
    }

    void itemRoles_data() {
        QTest::addColumn<double>("price");
        // Optional, because an item without a VAT rate and an item with a rate of 0 are different
        // inputs, although neither shows a price with VAT.
        QTest::addColumn<std::optional<double>>("vat");
        QTest::addColumn<double>("qty");
        QTest::addColumn<QString>("priceText");
        QTest::addColumn<QString>("vatPriceText"); // empty: not shown
        QTest::addColumn<QString>("stockText");
        // 100.00 plus 15 percent gives 115.00. The stock text has one decimal and ends in " *".
        QTest::newRow("VAT 15") << 100.0 << std::optional<double>(15) << 10.0 << "100.00"
                                << "115.00"
                                << "10.0 *";
        QTest::newRow("VAT 0") << 100.0 << std::optional<double>(0) << 10.5 << "100.00"
                               << ""
                               << "10.5 *";
        QTest::newRow("no VAT") << 100.0 << std::optional<double>() << 0.0 << "100.00"
                                << ""
                                << "0.0 *";
        // A negative rate shows no second price, rather than a reduced one of 95.00. Negative
        // stock is still printed, with its sign.
        QTest::newRow("negative VAT") << 100.0 << std::optional<double>(-5) << -2.0 << "100.00"
                                      << ""
                                      << "-2.0 *";
        // 18.25 times 1.15 is 20.9875, shown as 20.99. A double holds 1250.25 exactly, so one
        // decimal is a true tie.
        QTest::newRow("fraction") << 18.25 << std::optional<double>(15) << 1250.25 << "18.25"
                                  << "20.99"
                                  << "1250.3 *"; // exact halves round up
    }
    void itemRoles() {
        QFETCH(double, price);
        QFETCH(std::optional<double>, vat);
        QFETCH(double, qty);
        QFETCH(QString, priceText);
        QFETCH(QString, vatPriceText);
        QFETCH(QString, stockText);
        ItemListModel model;
        // The tester checks the model's structure and signals while it lives, and reports a breach
        // as a test failure. It is created before setItems() so that it also watches that change.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setItems({ItemModel({.itmPrice = price, .itmQty = qty, .itmVATPctg = vat})});
        const QModelIndex index = model.index(0);
        QCOMPARE(index.data(ItemListModel::PriceTextRole).toString(), priceText);
        // The flag and the text must agree: an empty expected text means that the flag is false.
        QCOMPARE(index.data(ItemListModel::HasVatPriceRole).toBool(), !vatPriceText.isEmpty());
        QCOMPARE(index.data(ItemListModel::VatPriceTextRole).toString(), vatPriceText);
        QCOMPARE(index.data(ItemListModel::StockTextRole).toString(), stockText);
        QCOMPARE(index.data(ItemListModel::HasAttachmentsRole).toBool(), false);
    }

    void statementTotals_data() {
        QTest::addColumn<QList<double>>("amounts");
        QTest::addColumn<QString>("total");
        QTest::newRow("none") << QList<double>{} << "0.00";
        QTest::newRow("mixed") << QList<double>{100, -5, 0, 12.25} << "107.25";
        // A sum that cancels out must read "0.00", without a minus sign.
        QTest::newRow("cancelling") << QList<double>{-0.1, 0.1} << "0.00";
        QTest::newRow("negative") << QList<double>{-1200, 0.5} << "-1199.50";
    }
    void statementTotals() {
        QFETCH(QList<double>, amounts);
        QFETCH(QString, total);
        QList<JournalModel> lines;
        double expected = 0;
        // Sums from the last amount to the first. The order can change the last bits of a sum of
        // doubles, and the comparison below is relative, so near zero it leaves hardly any
        // tolerance.
        for (auto it = amounts.crbegin(); it != amounts.crend(); ++it)
            expected += *it;
        for (double a : amounts)
            lines << line(a);
        QCOMPARE(CustomerStatementState::runningBalance(lines), expected);
        JournalLinesModel model;
        model.setLines(lines);
        double shown = 0;
        for (int i = 0; i < model.rowCount(); ++i)
            shown += model.index(i).data(JournalLinesModel::AmountTextRole).toString().toDouble();
        QVERIFY(qAbs(shown - expected) < 0.01 * (amounts.size() + 1));
        // Minus zero also equals 0, so this choice turns it into plain 0.0, which would otherwise
        // print as "-0.00".
        QCOMPARE(QString::number(expected == 0 ? 0.0 : expected, 'f', 2), total);
    }

    // A line always carries a sign, and zero counts as positive: "+0.00". There is no thousands
    // separator, so 1234.5 becomes "+1234.50".
    void lineAmountTexts_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("negative");
        QTest::newRow("zero") << 0.0 << "+0.00" << false;
        QTest::newRow("minus five") << -5.0 << "-5.00" << true;
        QTest::newRow("positive") << 1234.5 << "+1234.50" << false;
    }
    void lineAmountTexts() {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QFETCH(bool, negative);
        JournalLinesModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setLines({line(amount)});
        QCOMPARE(model.index(0).data(JournalLinesModel::AmountTextRole).toString(), text);
        QCOMPARE(model.index(0).data(JournalLinesModel::AmountNegativeRole).toBool(), negative);
    }

    void findCustomer() {
        // The ids and bar codes overlap on purpose: two customers have the id 0 and two have the
        // bar code "77".
        const QList<CustomerModel> customers = {
            CustomerModel({.custID = 0, .custBarcode = "c-1"}),
            CustomerModel({.custID = 0, .custBarcode = "77", .custName = "by code"}),
            CustomerModel({.custID = 77, .custBarcode = "77", .custName = "second"}),
            CustomerModel({.custID = 5, .custBarcode = "5", .custName = "five"}),
        };
        // The second entry wins although its id is 0: its bar code "77" matches, and it stands
        // before the customer whose id is 77. So either field counts and the first match in list
        // order is returned.
        QCOMPARE(CustomerStatementState::find(customers, 77)->custName(), "by code");
        QCOMPARE(CustomerStatementState::find(customers, 5)->custName(), "five");
        QVERIFY(!CustomerStatementState::find(customers, 9));
        // Here the match is by id, because the bar code "c-1" has nothing in common with 0.
        QCOMPARE(CustomerStatementState::find(customers, 0)->custBarcode(), "c-1");
    }

    void customerRoles() {
        CustomerListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setCustomers({CustomerModel({.custID = 1001, .custBalance = 0}),
                            CustomerModel({.custID = 1004, .custBalance = -450.5, .custRemarks = "r"})});
        // A balance of zero has no sign, unlike the "+0.00" of a statement line.
        QCOMPARE(model.index(0).data(CustomerListModel::BalanceTextRole).toString(), "0.00");
        QCOMPARE(model.index(0).data(CustomerListModel::BalanceNegativeRole).toBool(), false);
        QCOMPARE(model.index(0).data(CustomerListModel::HasRemarksRole).toBool(), false);
        QCOMPARE(model.index(1).data(CustomerListModel::BalanceTextRole).toString(), "-450.50");
        QCOMPARE(model.index(1).data(CustomerListModel::BalanceNegativeRole).toBool(), true);
        QCOMPARE(model.index(1).data(CustomerListModel::CustIdRole).toString(), "1004");
    }

    // The statement file comes from the registry, so a benchmark can hand the screen its own.
    void journalPathFromRegistry() {
        {
            // The inner block ends this registry's life before the next one is created, so the
            // default path and the replaced one are read under separate registries.
            ProviderRegistry registry;
            QCOMPARE(CustomerStatementState().journalPath(), TestDataLoader::kJournalAsset);
        }
        ProviderRegistry registry;
        // The override has to be in place before the state is built, since the state is given no
        // path and no registry of its own.
        registry.overrideWith(statementJournalPathProvider, std::make_shared<QString>(u"/tmp/other.csv"_qs));
        QCOMPARE(CustomerStatementState().journalPath(), u"/tmp/other.csv"_qs);
    }

    void clockText() {
        // Day and month are both below 13 and differ, so a swapped order would show: 4 March reads
        // 04/03. Single digits are padded, and the next case pins the 24-hour clock.
        QCOMPARE(pointClockText(QDateTime(QDate(2025, 3, 4), QTime(7, 5))), "04/03/2025 07:05");
        QCOMPARE(pointClockText(QDateTime(QDate(2025, 12, 31), QTime(23, 59))), "31/12/2025 23:59");
    }
};

// The class with Q_OBJECT is declared in this source file, so its moc output is included below,
// after the declaration. Qt Test finds the slots through that meta-object.
TALLYVANE_TEST_MAIN(TestMobilePointState)
#include "tst_mobile_point_state.moc"
