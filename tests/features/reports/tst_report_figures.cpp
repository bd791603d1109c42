// The report's figures as a table: a hand-made set of invoices and payments across two days in a
// zone ahead of UTC (Asia/Riyadh, UTC+3), with cancelled, draft and overdue invoices, part
// payments, several VAT rates and a method outside the four known ones. Each record carries the
// local day (and hour) it falls on, written by hand, and the expected sums are added up here from
// those, not through the code under test.
#include "features/reports/domain/report_figures.h"
#include "test_support.h"

#include <QTimeZone>

namespace {

// Two neighbouring days that most records fall on, with the day before and the day after them
// below. The outer two show that a period lets nothing in from either side.
const QDate kDayA(2026, 3, 1);
const QDate kDayB(2026, 3, 2);
const QDate kFeb28(2026, 2, 28);
const QDate kMar3(2026, 3, 3);

// One item of an invoice. The unit price is worked out as total / quantity when the real invoice
// is built, so the quantity must not be 0.
struct Line {
    const char *description;
    int quantity;
    double total;
};
// One instant with the day and hour it has in Riyadh and the day it has in UTC. The tests trust
// these columns, so changing the time means working them out again by hand. The amounts obey
// subtotal + tax - discount = total, as in 200 + 30 - 10 = 220.
struct HandInvoice {
    const char *utc;
    QDate riyadhDay;
    int riyadhHour;
    QDate utcDay;
    const char *status;
    double rate, subtotal, tax, discount, total;
    QList<Line> lines;
};
// The same idea for payments: an instant, its local day and hour, and its day in UTC. The received
// flag becomes the type, received or issued.
struct HandPayment {
    const char *utc;
    QDate riyadhDay;
    int riyadhHour;
    QDate utcDay;
    bool received;
    const char *method;
    const char *status;
    double amount;
};

const QList<HandInvoice> &handInvoices() {
    // Riyadh's midnight is 21:00 UTC, so the rows at 20:59 and 21:00 on 1 March are a minute apart
    // but on different local days. Day one therefore totals 115 + 220 = 335 in Riyadh and 335 + 84
    // = 419 in UTC. The padded name " Water " has to come out as Water.
    static const QList<HandInvoice> invoices = {
        {"2026-03-01T06:00:00Z",
         kDayA,
         9,
         kDayA,
         "paid",
         15,
         100,
         15,
         0,
         115,
         {{"Coffee", 2, 60}, {"Tea", 4, 40}}},
        {"2026-03-01T20:59:00Z",
         kDayA,
         23,
         kDayA,
         "sent",
         15,
         200,
         30,
         10,
         220,
         {{"Coffee", 1, 30}, {"Cake", 5, 170}}},
        // Midnight in Riyadh: the next local day, still the first one in UTC.
        {"2026-03-01T21:00:00Z", kDayB, 0, kDayA, "overdue", 5, 80, 4, 0, 84, {{"Tea", 8, 80}}},
        {"2026-03-02T10:15:00Z", kDayB, 13, kDayB, "cancelled", 15, 500, 75, 0, 575, {{"Cake", 10, 500}}},
        {"2026-03-02T11:00:00Z", kDayB, 14, kDayB, "draft", 0, 50, 0, 0, 50, {{"Water", 50, 50}}},
        {"2026-03-02T20:00:00Z", kDayB, 23, kDayB, "paid", 0, 40, 0, 0, 40, {{" Water ", 40, 40}}},
        {"2026-02-28T20:59:00Z", kFeb28, 23, kFeb28, "paid", 15, 1000, 150, 0, 1150, {{"Cake", 20, 1000}}},
        {"2026-03-02T21:00:00Z", kMar3, 0, kDayB, "paid", 15, 60, 9, 0, 69, {{"Coffee", 2, 60}}},
    };
    return invoices;
}

const QList<HandPayment> &handPayments() {
    // On the second Riyadh day 100 + 120 + 10 = 230 is received and 300 issued, so the net is -70
    // and a negative result is covered as well. The cancelled 50 is left out, while the pending
    // 33.25 counts on its own day.
    static const QList<HandPayment> payments = {
        {"2026-03-01T07:00:00Z", kDayA, 10, kDayA, true, "cash", "completed", 115},
        // The second invoice paid in two parts, the first one after local midnight.
        {"2026-03-01T21:30:00Z", kDayB, 0, kDayA, true, "bank_transfer", "completed", 100},
        {"2026-03-02T12:00:00Z", kDayB, 15, kDayB, true, "bank_transfer", "completed", 120},
        {"2026-03-02T08:00:00Z", kDayB, 11, kDayB, false, "check", "completed", 300},
        {"2026-03-02T20:30:00Z", kDayB, 23, kDayB, true, "credit_card", "cancelled", 50},
        {"2026-03-01T09:00:00Z", kDayA, 12, kDayA, false, "cash", "completed", 25.5},
        {"2026-03-02T13:00:00Z", kDayB, 16, kDayB, true, "voucher", "completed", 10},
        {"2026-02-28T20:00:00Z", kFeb28, 23, kFeb28, true, "cash", "completed", 999},
        {"2026-03-02T21:10:00Z", kMar3, 0, kDayB, true, "credit_card", "pending", 33.25},
    };
    return payments;
}

// Turns the hand list into the records that compute() takes. The local day and hour columns are
// not passed on, so compute() has to find them from the instant and the zone.
QList<Invoice> invoices() {
    QList<Invoice> list;
    int n = 0;
    for (const HandInvoice &h : handInvoices()) {
        Invoice invoice;
        // The counter goes up here and is only read on the next line, so the id and the number of
        // an invoice agree: inv-1 and INV-1.
        invoice.id = QStringLiteral("inv-%1").arg(++n);
        invoice.invoiceNumber = QStringLiteral("INV-%1").arg(n);
        // The trailing Z makes this a UTC time, so placing it on a local day is left to the code
        // under test.
        invoice.date = QDateTime::fromString(QString::fromLatin1(h.utc), Qt::ISODate);
        invoice.dueDate = invoice.date.addDays(30);
        invoice.status = QString::fromLatin1(h.status);
        invoice.taxRate = h.rate;
        invoice.subtotal = h.subtotal;
        invoice.taxAmount = h.tax;
        invoice.discount = h.discount;
        invoice.total = h.total;
        // The unit price follows from the line: five cakes for 170 give 34 each.
        for (const Line &l : h.lines)
            invoice.items.append(
                {QString(), QString::fromLatin1(l.description), l.quantity, l.total / l.quantity, l.total});
        list.append(invoice);
    }
    return list;
}

// Does for payments what invoices() does for invoices, again leaving out the hand-written days and
// hours.
QList<Payment> payments() {
    QList<Payment> list;
    int n = 0;
    for (const HandPayment &h : handPayments()) {
        Payment payment;
        payment.id = QStringLiteral("pay-%1").arg(++n);
        payment.paymentNumber = QStringLiteral("PAY-%1").arg(n);
        payment.type = h.received ? QStringLiteral("received") : QStringLiteral("issued");
        payment.amount = h.amount;
        payment.date = QDateTime::fromString(QString::fromLatin1(h.utc), Qt::ISODate);
        payment.paymentMethod = QString::fromLatin1(h.method);
        payment.status = QString::fromLatin1(h.status);
        list.append(payment);
    }
    return list;
}

// Both ends belong to the period, so a range with the same first and last day holds that day.
bool inDays(QDate day, QDate first, QDate last) {
    return day >= first && day <= last;
}
// Whether an invoice counts as a sale: sent, paid and overdue do, draft and cancelled do not.
// Payments follow another rule, where only cancelled ones are left out.
bool sold(const char *status) {
    return qstrcmp(status, "draft") != 0 && qstrcmp(status, "cancelled") != 0;
}
// Sums of doubles differ in their last bits depending on the order of adding, so both sides are
// rounded to whole cents first: 0.1 + 0.2 and 0.3 both become 30. This also works when the
// expected sum is 0, where a relative comparison is of no use.
bool cents(double a, double b) {
    return qRound64(a * 100) == qRound64(b * 100);
}

} // namespace

// The tests for sums and chart add up the hand lists themselves and compare the results with
// compute(). The one for the top ten brings its own invoices, and the one for periods needs no
// records.
class TestReportFigures : public QObject {
    Q_OBJECT

private slots:
    void periods_data();
    void periods();
    void figures_data();
    void figures();
    void chart();
    void topTen();
    void nothingInPeriod();
};

void TestReportFigures::periods_data() {
    // The kind travels through the table as an int and is cast back in the test.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    // Today is passed in and not read from the clock, so the rows give the same result on any
    // date.
    const QDate today(2026, 3, 2);
    QTest::newRow("today") << int(ReportPeriod::Today) << today << today << today;
    QTest::newRow("yesterday") << int(ReportPeriod::Yesterday) << today << kDayA << kDayA;
    QTest::newRow("yesterday over the year")
        << int(ReportPeriod::Yesterday) << QDate(2026, 1, 1) << QDate(2025, 12, 31) << QDate(2025, 12, 31);
    // Month and year run from their first day up to today and not to their last day, hence 1 to 2
    // March here.
    QTest::newRow("this month") << int(ReportPeriod::ThisMonth) << today << kDayA << today;
    QTest::newRow("this year") << int(ReportPeriod::ThisYear) << today << QDate(2026, 1, 1) << today;
}

void TestReportFigures::periods() {
    QFETCH(int, kind);
    QFETCH(QDate, today);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    const ReportPeriod period = ReportPeriod::of(ReportPeriod::Kind(kind), today);
    QCOMPARE(period.first, first);
    QCOMPARE(period.last, last);
    QCOMPARE(period.kind, ReportPeriod::Kind(kind));
    // A range given backwards is the same days.
    const ReportPeriod range = ReportPeriod::range(kDayB, kDayA);
    QCOMPARE(range.first, kDayA);
    QCOMPARE(range.last, kDayB);
    // Both ends count, so 1 and 2 March make two days and not one.
    QCOMPARE(range.dayCount(), 2);
    QCOMPARE(range.text(), QStringLiteral("1/3/2026 - 2/3/2026"));
}

void TestReportFigures::figures_data() {
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::newRow("first day, Riyadh") << QByteArray("Asia/Riyadh") << kDayA << kDayA;
    QTest::newRow("second day, Riyadh") << QByteArray("Asia/Riyadh") << kDayB << kDayB;
    QTest::newRow("both days, Riyadh") << QByteArray("Asia/Riyadh") << kDayA << kDayB;
    // From 28 February to 31 March, wide enough to take in every record of both hand lists.
    QTest::newRow("the month, Riyadh") << QByteArray("Asia/Riyadh") << kFeb28 << QDate(2026, 3, 31);
    // The same dates as the Riyadh rows but with other records in them, so a compute() that
    // ignored the zone would fail on one side or the other.
    QTest::newRow("first day, UTC") << QByteArray("UTC") << kDayA << kDayA;
    QTest::newRow("second day, UTC") << QByteArray("UTC") << kDayB << kDayB;
}

void TestReportFigures::figures() {
    QFETCH(QByteArray, zone);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    const QTimeZone tz(zone);
    // Without the system's zone data the zone would be invalid; stopping here names that cause
    // instead of reporting wrong sums.
    QVERIFY(tz.isValid());
    // Picks which hand-written day column is used for both invoices and payments below.
    const bool riyadh = zone == "Asia/Riyadh";
    const ReportFigures f =
        ReportFigures::compute(invoices(), payments(), ReportPeriod::range(first, last), tz);

    // The sums, from the hand-written days.
    int count = 0;
    double subtotal = 0, tax = 0, discount = 0, total = 0;
    QMap<QString, QPair<int, double>> statuses;
    // A sorted map, so its keys come in rising order, the order the VAT lines are expected in. A
    // double works as the key because the rates are copied as they are and never calculated.
    QMap<double, QPair<double, double>> rates;
    QMap<QString, QPair<qint64, double>> items;
    for (const HandInvoice &h : handInvoices()) {
        if (!inDays(riyadh ? h.riyadhDay : h.utcDay, first, last))
            continue;
        // Counted before the sold() check: drafts and cancelled invoices appear in the list by
        // status although they add nothing to the totals.
        statuses[QString::fromLatin1(h.status)].first += 1;
        statuses[QString::fromLatin1(h.status)].second += h.total;
        if (!sold(h.status))
            continue;
        ++count;
        subtotal += h.subtotal;
        tax += h.tax;
        discount += h.discount;
        total += h.total;
        // The taxable amount is the subtotal before the discount: 100 + 200 = 300 for the first
        // Riyadh day, not 290.
        rates[h.rate].first += h.subtotal;
        rates[h.rate].second += h.tax;
        for (const Line &l : h.lines) {
            // Trimmed, as the report is expected to take names that differ only in outer spaces as
            // one item.
            items[QString::fromLatin1(l.description).trimmed()].first += l.quantity;
            items[QString::fromLatin1(l.description).trimmed()].second += l.total;
        }
    }
    QMap<QString, double> received, issued;
    double receivedTotal = 0, issuedTotal = 0;
    for (const HandPayment &h : handPayments()) {
        if (!inDays(riyadh ? h.riyadhDay : h.utcDay, first, last) || qstrcmp(h.status, "cancelled") == 0)
            continue;
        QString method = QString::fromLatin1(h.method);
        // The one method outside the four known ones is expected under other.
        if (method == QLatin1String("voucher"))
            method = QStringLiteral("other");
        (h.received ? received : issued)[method] += h.amount;
        (h.received ? receivedTotal : issuedTotal) += h.amount;
    }

    QCOMPARE(f.invoiceCount, count);
    QVERIFY2(cents(f.subtotal, subtotal), qPrintable(QString::number(f.subtotal)));
    QVERIFY(cents(f.vat, tax));
    QVERIFY(cents(f.discount, discount));
    QVERIFY(cents(f.total, total));

    // Every known status is listed, in order, with what the period holds of it.
    QCOMPARE(f.byStatus.size(), 5);
    for (const ReportFigures::StatusLine &line : f.byStatus) {
        // A status without invoices is missing from the map, and value() then gives 0 for both
        // count and total, which is what the report must show.
        QCOMPARE(line.count, statuses.value(line.status).first);
        QVERIFY(cents(line.total, statuses.value(line.status).second));
    }

    // Unlike the statuses, only rates in use get a line. A rate of 0 is a rate of its own: the
    // second Riyadh day has lines for 0 (taxable 40) and 5 (taxable 80).
    QCOMPARE(f.vatByRate.size(), rates.size());
    double taxable = 0;
    for (qsizetype i = 0; i < f.vatByRate.size(); ++i) {
        const double rate = rates.keys().at(i);
        QCOMPARE(f.vatByRate.at(i).rate, rate);
        QVERIFY(cents(f.vatByRate.at(i).taxable, rates.value(rate).first));
        QVERIFY(cents(f.vatByRate.at(i).vat, rates.value(rate).second));
        taxable += rates.value(rate).first;
    }
    QVERIFY(cents(f.taxableTotal, taxable));

    for (const auto *lines : {&f.received, &f.issued}) {
        // Comparing addresses tells which of the two lists this round looks at, and so which
        // expected map goes with it.
        const QMap<QString, double> &expected = lines == &f.received ? received : issued;
        // The four known methods are listed even with nothing paid. A fifth line, other, comes
        // only when a payment needs it, which the last check of this loop ties to the expected
        // map: the voucher gives received five lines while issued keeps four.
        QVERIFY(lines->size() == 4 || lines->size() == 5);
        for (const ReportFigures::MethodLine &line : *lines)
            QVERIFY2(cents(line.amount, expected.value(line.method)), qPrintable(line.method));
        QCOMPARE(lines->size() == 5, expected.contains(QStringLiteral("other")));
    }
    QVERIFY(cents(f.receivedTotal, receivedTotal));
    QVERIFY(cents(f.issuedTotal, issuedTotal));
    QVERIFY(cents(f.net, receivedTotal - issuedTotal));

    // Every item of the period is among the top ten here (fewer than ten of them).
    QCOMPARE(f.topByAmount.size(), items.size());
    QCOMPARE(f.topByQuantity.size(), items.size());
    for (qsizetype i = 0; i < f.topByAmount.size(); ++i) {
        const ReportFigures::ItemLine &line = f.topByAmount.at(i);
        QCOMPARE(line.quantity, items.value(line.description).first);
        QVERIFY(cents(line.amount, items.value(line.description).second));
        // Neighbours may be equal, so this checks only that the order does not rise; how ties are
        // settled is tested in topTen().
        if (i > 0)
            QVERIFY(f.topByAmount.at(i - 1).amount >= line.amount);
        if (i > 0)
            QVERIFY(f.topByQuantity.at(i - 1).quantity >= f.topByQuantity.at(i).quantity);
    }
}

void TestReportFigures::chart() {
    const QTimeZone riyadh("Asia/Riyadh");
    // One day: 24 hours, the invoices' totals and the payments received by local hour.
    const ReportFigures day =
        ReportFigures::compute(invoices(), payments(), ReportPeriod::range(kDayB, kDayB), riyadh);
    // Hours without sales or payments keep their place, so the index in the list is the hour.
    QCOMPARE(day.chart.size(), 24);
    // Filled from the hand-written hours, under the same rules as the totals: drafts, cancelled
    // records and issued payments stay out.
    QList<double> sales(24, 0.0), received(24, 0.0);
    for (const HandInvoice &h : handInvoices())
        if (h.riyadhDay == kDayB && sold(h.status))
            sales[h.riyadhHour] += h.total;
    for (const HandPayment &h : handPayments())
        if (h.riyadhDay == kDayB && h.received && qstrcmp(h.status, "cancelled") != 0)
            received[h.riyadhHour] += h.amount;
    for (int hour = 0; hour < 24; ++hour) {
        QCOMPARE(day.chart.at(hour).hour, hour);
        QVERIFY2(cents(day.chart.at(hour).sales, sales.at(hour)), qPrintable(QString::number(hour)));
        QVERIFY2(cents(day.chart.at(hour).received, received.at(hour)), qPrintable(QString::number(hour)));
    }
    // Two fixed values beside the added-up ones: the invoice at 21:00 UTC is in the hour after
    // midnight, and the payment at 12:00 UTC in hour 15.
    QCOMPARE(day.chart.at(0).sales, 84.0);
    QCOMPARE(day.chart.at(15).received, 120.0);

    // Longer: one bar per day, the first day first.
    const ReportFigures days =
        ReportFigures::compute(invoices(), payments(), ReportPeriod::range(kFeb28, kMar3), riyadh);
    // 28 February to 3 March, both included. The expected sales per day are 1150, 335, 124 and 69.
    QCOMPARE(days.chart.size(), 4);
    const QList<QDate> order = {kFeb28, kDayA, kDayB, kMar3};
    for (qsizetype i = 0; i < order.size(); ++i) {
        double daySales = 0, dayReceived = 0;
        for (const HandInvoice &h : handInvoices())
            if (h.riyadhDay == order.at(i) && sold(h.status))
                daySales += h.total;
        for (const HandPayment &h : handPayments())
            if (h.riyadhDay == order.at(i) && h.received && qstrcmp(h.status, "cancelled") != 0)
                dayReceived += h.amount;
        QCOMPARE(days.chart.at(i).day, order.at(i));
        // -1 marks a bar that stands for a whole day, as 0 is a real hour.
        QCOMPARE(days.chart.at(i).hour, -1);
        QVERIFY(cents(days.chart.at(i).sales, daySales));
        QVERIFY(cents(days.chart.at(i).received, dayReceived));
    }
}

void TestReportFigures::topTen() {
    // Twelve items on one invoice: item k sold k times at (13 - k) each, so the order by quantity
    // is the reverse of the order by amount for most of them.
    Invoice invoice;
    invoice.date = QDateTime(kDayA, QTime(12, 0), QTimeZone("Asia/Riyadh"));
    invoice.status = QStringLiteral("paid");
    // Amounts come in pairs, since k and 13 - k give the same product: 6 x 7 = 7 x 6 = 42. That
    // provides the ties needed below. The number is padded to two digits, so the names are item 01
    // to item 12.
    for (int k = 1; k <= 12; ++k)
        invoice.items.append({QString(), QStringLiteral("item %1").arg(k, 2, 10, QLatin1Char('0')), k,
                              double(13 - k), double(k * (13 - k))});
    // One line more of item 01 on another invoice adds to the same item.
    Invoice second = invoice;
    // The copy keeps the date and status, so it falls in the same period and counts as sold; only
    // its lines are replaced. Item 01 grows from 1 sold for 12 to 101 sold for 112.
    second.items = {{QString(), QStringLiteral("item 01"), 100, 1.0, 100.0}};
    const ReportFigures f = ReportFigures::compute({invoice, second}, {}, ReportPeriod::range(kDayA, kDayA),
                                                   QTimeZone("Asia/Riyadh"));
    // Twelve different items were sold, so both lists have to be cut to the limit.
    QCOMPARE(f.topByAmount.size(), ReportFigures::kTopItems);
    QCOMPARE(f.topByQuantity.size(), ReportFigures::kTopItems);
    // By amount: 01 (12 + 100), then 06 and 07 (42 each: 07 sold more), 05 and 08 (40) ...
    QCOMPARE(f.topByAmount.at(0).description, QStringLiteral("item 01"));
    QCOMPARE(f.topByAmount.at(0).quantity, 101);
    QCOMPARE(f.topByAmount.at(0).amount, 112.0);
    // Both have 42, and the larger quantity goes first: 7 sold before 6.
    QCOMPARE(f.topByAmount.at(1).description, QStringLiteral("item 07"));
    QCOMPARE(f.topByAmount.at(2).description, QStringLiteral("item 06"));
    // By quantity: 01 (101), then 12, 11, ... 04; 02 and 03 are left out.
    QCOMPARE(f.topByQuantity.at(0).description, QStringLiteral("item 01"));
    QCOMPARE(f.topByQuantity.at(1).description, QStringLiteral("item 12"));
    // Item 01 takes the first place and 12 down to 04 the other nine, which fills the ten.
    QCOMPARE(f.topByQuantity.last().description, QStringLiteral("item 04"));
}

// An empty period keeps the fixed parts of the report, with five statuses, four methods and 24
// hours, while the lists made from the records, such as rates and items, are empty. Code that
// displays the figures can rely on the first and must cope with the second.
void TestReportFigures::nothingInPeriod() {
    const ReportFigures f = ReportFigures::compute(invoices(), payments(),
                                                   ReportPeriod::range(QDate(2025, 1, 1), QDate(2025, 1, 1)),
                                                   QTimeZone("Asia/Riyadh"));
    QCOMPARE(f.invoiceCount, 0);
    QCOMPARE(f.total, 0.0);
    QCOMPARE(f.byStatus.size(), 5);
    QCOMPARE(f.received.size(), 4);
    QCOMPARE(f.vatByRate.size(), 0);
    QCOMPARE(f.topByAmount.size(), 0);
    QCOMPARE(f.chart.size(), 24);
}

// The .moc include below belongs to the Q_OBJECT class in this .cpp file and has to come after it.
TALLYVANE_TEST_MAIN(TestReportFigures)
#include "tst_report_figures.moc"
