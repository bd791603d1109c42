// The lists' filter rules over 10,000 rows each: the first search (every row's text folded and
// kept), then a one-letter change of the search, a status or type change and a day range, each
// the time the list state takes to filter its rows again (the proxy's reset included).
#include "features/invoices/presentation/state/invoices_list.h"
#include "features/mobile_point/presentation/state/customers_list_state.h"
#include "features/mobile_point/presentation/state/items_list_state.h"
#include "features/payments/presentation/state/payments_list.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <vector>

// Pulls the statically linked QML plugin into the executable. Nothing else here refers to it by
// name, so the linker could otherwise leave it out.
Q_IMPORT_QML_PLUGIN(TallyvanePlugin)

namespace {

constexpr int kRows = 10000;

// Mixes vowel marks, hamza and madda forms, presentation-form letters and Latin text, so that
// folding has real work to do. The searches below are typed without marks, such as "محمد" for the
// first name. Eight names over 10,000 rows give 1,250 rows each.
const QStringList kNames = {u"مُحَمَّد الأحمد"_qs,       u"شركة التقنية الحديثة"_qs, u"مؤسسة البناء المتطورة"_qs,
                            u"مصطفى إبراهيم"_qs,     u"Falcon Auto Parts"_qs,    u"آمنة للتجارة"_qs,
                            u"Crescent Printing"_qs, u"ﻣﻜﺘﺒﺔ الرياض"_qs};

// Times each call separately and answers the middle one: index 12 of the 25 runs used below. The
// callable may keep a counter between runs, and the callers use this to apply a different filter
// value each time. A run count of zero would leave nothing to pick.
template <typename F>
double medianMs(int runs, F f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// For work that cannot be repeated for a median: after the first search the folded texts are kept,
// so a second run would measure something else.
double onceMs(const std::function<void()> &f) {
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

// A list state whose rows are set directly and shown as after a load.
template <typename List>
struct Loaded : List {
    using List::finishLoad;
};

// The search typed one letter at a time (the list filters on each), then cleared.
void report(const char *list, ListScreenState &state, const QStringList &typed) {
    // The proxy filters when its rows are counted, as the list on screen does at once.
    const double first = onceMs([&] {
        state.setSearchText(typed.first());
        state.applySearchNow();
        (void)state.shownCount();
    });
    int step = 0;
    const double letter = medianMs(25, [&] {
        // Cycles through the entries after the first, so the list needs at least two. With six
        // texts the indexes run 1, 2, 3, 4, 5, 1 and so on, and the 25th run ends on index 5.
        state.setSearchText(typed.at(1 + step++ % (typed.size() - 1)));
        state.applySearchNow();
        (void)state.shownCount();
    });
    // The first search again with every row's text folded already: what the proxy takes.
    state.setSearchText({});
    // The emptied search is applied and counted outside the timer, so the next measurement starts
    // from this state and does not pay for the change.
    state.applySearchNow();
    (void)state.shownCount();
    // Uses the same text as the first measurement, so the difference between the two is roughly
    // the cost of folding.
    const double again = onceMs([&] {
        state.setSearchText(typed.first());
        state.applySearchNow();
        (void)state.shownCount();
    });
    // The shown count belongs to the first text, which is the search still in force here, not to
    // the last letter change.
    std::printf("%-10s first search (every row folded): %6.2f ms (%.2f ms once folded); one-letter change: "
                "%5.2f ms (%d shown of %d)\n",
                list, first, again, letter, state.shownCount(), state.loadedCount());
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    TestSupport::prepareApplication();

    QList<CustomerModel> customers;
    QList<ItemModel> items;
    QList<Invoice> invoices;
    QList<Payment> payments;
    // A fixed UTC start gives the same dates on every run, whatever the day or time zone.
    const QDateTime start(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC);
    const char *statuses[] = {"paid", "sent", "overdue", "draft", "cancelled"};
    for (int n = 0; n < kRows; ++n) {
        // The row number makes repeated names distinct: rows 0 and 8 share a name but end in 0 and
        // 8.
        const QString name = kNames.at(n % kNames.size()) + u' ' + QString::number(n);
        // Row 1234 gets the phone "050-234 1234". The dash and the space matter, because the phone
        // searches below are typed with Arabic-Indic digits or with a space.
        customers.append(
            CustomerModel({.custID = n,
                           .custBarcode = QString::number(n),
                           .custName = name,
                           .custPhones = QStringLiteral("050-%1 %2").arg(n % 1000, 3, 10, QChar('0')).arg(n),
                           .custAddress = u"الرياض، حي النخيل"_qs,
                           .custRemarks = u"يُتصل قبل الزيارة"_qs}));
        // Quantities run from 0 to 6, so every seventh row has none: 1,429 of the 10,000, which
        // gives the stock filter something to remove.
        items.append(ItemModel({.itmID = QStringLiteral("ITM-%1").arg(n, 5, 10, QChar('0')),
                                .itmBarcode = QStringLiteral("628%1").arg(n, 10, 10, QChar('0')),
                                .itmName = name,
                                .itmQty = double(n % 7)}));
        Invoice invoice;
        invoice.id = QString::number(n);
        invoice.invoiceNumber = QStringLiteral("INV-2026-%1").arg(n, 5, 10, QChar('0'));
        invoice.customerName = name;
        invoice.status = QString::fromLatin1(statuses[n % 5]);
        // Rows are 50 minutes apart, so 10,000 of them cover about 347 days from 1 January 2026.
        // The day range used below falls well inside that span.
        invoice.date = start.addSecs(qint64(n) * 3000);
        invoices.append(invoice);
        Payment payment;
        payment.id = QString::number(n);
        payment.paymentNumber = QStringLiteral("PAY-2026-%1").arg(n, 5, 10, QChar('0'));
        // One row in three is issued: rows 2, 5, 8 and so on, 3,333 in all against 6,667 received.
        payment.type = n % 3 == 2 ? QStringLiteral("issued") : QStringLiteral("received");
        payment.date = invoice.date;
        payments.append(payment);
    }

    Loaded<CustomersListState> customersList;
    customersList.customers()->setCustomers(customers);
    // Called once the rows are set, since it stands in for the end of a load. Loaded makes it
    // callable from here.
    customersList.finishLoad();
    report("customers", customersList, {u"م"_qs, u"مح"_qs, u"محم"_qs, u"محمد"_qs, u"مص"_qs, u"مصط"_qs});
    customersList.setSearchText({});
    report("phones", customersList, {u"٠"_qs, u"٠٥"_qs, u"٠٥٠"_qs, u"050 1"_qs, u"050 12"_qs});

    Loaded<ItemsListState> itemsList;
    itemsList.catalogue()->setItems(items);
    itemsList.finishLoad();
    report("items", itemsList, {u"i"_qs, u"it"_qs, u"itm"_qs, u"itm-"_qs, u"itm-0"_qs, u"itm-01"_qs});
    // Flips the filter on every run, so switching it on and switching it off both enter the
    // median. The search left by the report stays in force meanwhile.
    const double stock = medianMs(25, [&] {
        itemsList.setInStockOnly(!itemsList.inStockOnly());
        (void)itemsList.shownCount();
    });
    std::printf("items      in stock only on and off, with the search: %5.2f ms\n", stock);

    Loaded<InvoicesList> invoicesList;
    invoicesList.cards()->setInvoices(invoices);
    invoicesList.finishLoad();
    report("invoices", invoicesList, {u"0"_qs, u"00"_qs, u"001"_qs, u"0012"_qs, u"٠٠١٢٣"_qs});
    const QStringList choices{"", "draft", "sent", "paid", "overdue", "cancelled"};
    int choice = 0;
    const double status = medianMs(25, [&] {
        // Moves to the next choice on every run, wrapping after six, so consecutive runs never set
        // the same status.
        invoicesList.setStatusFilter(choices.at(choice++ % choices.size()));
        (void)invoicesList.shownCount();
    });
    std::printf("invoices   status change, with the search: %5.2f ms\n", status);
    invoicesList.setSearchText({});
    int day = 0;
    const double range = medianMs(25, [&] {
        // The first day moves through 1 to 20 February and then starts over, so each run changes
        // the range. The 25th run uses 24 % 20 = 4, which is 5 February, and the shown count
        // printed below is for that range.
        invoicesList.setFromDay(QDate(2026, 2, 1 + day++ % 20).startOfDay());
        // The same end on every run, so after the first run only the start of the range differs.
        invoicesList.setToDay(QDate(2026, 4, 1).startOfDay());
        (void)invoicesList.shownCount();
    });
    std::printf("invoices   day range change (two ends): %5.2f ms (%d shown)\n", range,
                invoicesList.shownCount());

    Loaded<PaymentsList> paymentsList;
    paymentsList.cards()->setPayments(payments);
    paymentsList.finishLoad();
    report("payments", paymentsList, {u"p"_qs, u"pa"_qs, u"pay"_qs, u"pay-"_qs, u"pay-2"_qs});
    const QStringList types{"", "received", "issued"};
    int type = 0;
    // Steps through the three types in turn, so each run after the first filters by a different
    // one than the run before.
    const double typeChange = medianMs(25, [&] {
        paymentsList.setTypeFilter(types.at(type++ % types.size()));
        (void)paymentsList.shownCount();
    });
    std::printf("payments   type change, with the search: %5.2f ms\n", typeChange);
    return 0;
}
