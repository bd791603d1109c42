// What a customer owes: open invoices, what is left of each after the payments that name it, and
// their ageing by due date around today. Runs in UTC and in Riyadh (UTC+3).
#include "features/invoices/domain/receivables.h"

#include <QTest>

namespace {

using Receivables::Bucket;

// Local midnight of `day`, as the editor sends a picked day (UTC).
QDateTime localMidnight(const QDate &day) {
    // Built without a zone, the date-time is local; in Riyadh midnight of 10 March turns into 9
    // March 21:00 UTC, so anything that takes the day from the UTC value is a day early.
    return QDateTime(day, QTime(0, 0)).toUTC();
}

Invoice invoice(const QString &id, const QString &customer, double total, const QDateTime &due,
                const QString &status = QStringLiteral("sent")) {
    Invoice i;
    i.id = id;
    i.invoiceNumber = QStringLiteral("INV-") + id;
    i.customerName = customer;
    i.date = due.addDays(-30);
    i.dueDate = due;
    i.total = total;
    i.status = status;
    return i;
}

// The defaults describe money that counts: received and completed. The id is built from invoice
// and amount, so two payments of different amounts towards one invoice stay distinct, while equal
// ones would share an id.
Payment payment(const QString &invoiceId, double amount, const QString &status = QStringLiteral("completed"),
                const QString &type = QStringLiteral("received")) {
    Payment p;
    p.id = QStringLiteral("pay-") + invoiceId + QString::number(amount);
    p.type = type;
    p.amount = amount;
    p.status = status;
    // An empty id stands for a payment that names no invoice, which is stored as no value rather
    // than as an empty string.
    p.invoiceId = invoiceId.isEmpty() ? std::nullopt : std::optional<QString>(invoiceId);
    return p;
}

} // namespace

class TestReceivables : public QObject {
    Q_OBJECT

private slots:
    void bucketsByDueDayAroundToday_data() {
        QTest::addColumn<int>("dueInDays");
        QTest::addColumn<int>("daysPastDue");
        QTest::addColumn<int>("bucket");
        // The two day columns are mirror images: 10 days ahead is -10 days past due. The rows sit
        // on both sides of every bucket edge, and each upper edge is inclusive: day 30 is still
        // Days1To30 and day 31 opens Days31To60.
        QTest::newRow("due in 10 days") << 10 << -10 << int(Bucket::NotDue);
        QTest::newRow("due tomorrow") << 1 << -1 << int(Bucket::NotDue);
        QTest::newRow("due today") << 0 << 0 << int(Bucket::NotDue);
        QTest::newRow("1 day past") << -1 << 1 << int(Bucket::Days1To30);
        QTest::newRow("30 days past") << -30 << 30 << int(Bucket::Days1To30);
        QTest::newRow("31 days past") << -31 << 31 << int(Bucket::Days31To60);
        QTest::newRow("60 days past") << -60 << 60 << int(Bucket::Days31To60);
        QTest::newRow("61 days past") << -61 << 61 << int(Bucket::Days61To90);
        QTest::newRow("90 days past") << -90 << 90 << int(Bucket::Days61To90);
        QTest::newRow("91 days past") << -91 << 91 << int(Bucket::Over90);
        QTest::newRow("400 days past") << -400 << 400 << int(Bucket::Over90);
    }
    void bucketsByDueDayAroundToday() {
        QFETCH(int, dueInDays);
        QFETCH(int, daysPastDue);
        QFETCH(int, bucket);
        const QDate today = QDate::currentDate();
        // The due day at local midnight (east of UTC: the UTC evening before), and late that day.
        for (const QDateTime &due : {localMidnight(today.addDays(dueInDays)),
                                     QDateTime(today.addDays(dueInDays), QTime(23, 30)).toUTC()}) {
            // In Riyadh the two values fall on different UTC dates, 21:00 the day before and 20:30
            // the day itself, yet both must count the same number of days.
            QCOMPARE(Receivables::daysPastDue(due, today), daysPastDue);
            const Receivables::Ageing ageing =
                Receivables::ageing(QStringLiteral("Acme"), {invoice("1", "Acme", 100, due)}, {}, today);
            // An invoice not yet due is open too, so every row expects one entry.
            QCOMPARE(ageing.invoices.size(), 1);
            QCOMPARE(int(ageing.invoices.first().bucket), bucket);
            QCOMPARE(ageing.count[size_t(bucket)], 1);
            QCOMPARE(ageing.outstanding[size_t(bucket)], 100.0);
        }
    }

    void whatIsLeftOfAnInvoice_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QList<Payment>>("payments");
        QTest::addColumn<double>("outstanding"); // -1: not open
        const QString id = QStringLiteral("inv-7");
        QTest::newRow("no payment") << "sent" << QList<Payment>{} << 1150.0;
        QTest::newRow("overdue, part paid") << "overdue" << QList<Payment>{payment(id, 400)} << 750.0;
        QTest::newRow("two parts") << "sent" << QList<Payment>{payment(id, 400), payment(id, 0.5)} << 749.5;
        QTest::newRow("paid in full") << "sent" << QList<Payment>{payment(id, 1150)} << -1.0;
        // The remainder here is 0.005, which counts as settled; the next row leaves 0.01 and the
        // invoice stays open.
        QTest::newRow("within half a cent") << "sent" << QList<Payment>{payment(id, 1149.995)} << -1.0;
        QTest::newRow("a cent short") << "sent" << QList<Payment>{payment(id, 1149.99)} << 0.01;
        QTest::newRow("paid beyond") << "sent" << QList<Payment>{payment(id, 1200)} << -1.0;
        QTest::newRow("pending payment") << "sent" << QList<Payment>{payment(id, 400, "pending")} << 1150.0;
        QTest::newRow("issued payment")
            << "sent" << QList<Payment>{payment(id, 400, "completed", "issued")} << 1150.0;
        QTest::newRow("another invoice's payment")
            << "sent" << QList<Payment>{payment("inv-8", 400)} << 1150.0;
        QTest::newRow("payment naming none") << "sent" << QList<Payment>{payment(QString(), 400)} << 1150.0;
        QTest::newRow("draft") << "draft" << QList<Payment>{} << -1.0;
        QTest::newRow("cancelled") << "cancelled" << QList<Payment>{} << -1.0;
        QTest::newRow("marked paid") << "paid" << QList<Payment>{} << -1.0;
    }
    void whatIsLeftOfAnInvoice() {
        QFETCH(QString, status);
        QFETCH(QList<Payment>, payments);
        QFETCH(double, outstanding);
        const QDate today = QDate::currentDate();
        const Invoice i = invoice("inv-7", "Acme", 1150, localMidnight(today.addDays(-5)), status);
        const Receivables::Ageing ageing = Receivables::ageing(QStringLiteral("Acme"), {i}, payments, today);
        // A negative expectation marks an invoice that must not be listed. Returning here also
        // keeps the -1 out of the subtraction from 1150 further down.
        if (outstanding < 0) {
            QVERIFY(ageing.invoices.isEmpty());
            QCOMPARE(ageing.total, 0.0);
            return;
        }
        QCOMPARE(ageing.invoices.size(), 1);
        // 1150 - 1149.99 is not exactly 0.01 in binary, and QCOMPARE's relative tolerance for
        // doubles can be too tight for so small a remainder, hence the absolute bound.
        QVERIFY(qAbs(ageing.invoices.first().outstanding - outstanding) < 1e-9);
        QVERIFY(qAbs(ageing.outstanding[size_t(Bucket::Days1To30)] - outstanding) < 1e-9);
        QVERIFY(qAbs(Receivables::paidTowards(QStringLiteral("inv-7"), payments) - (1150 - outstanding)) <
                1e-9);
    }

    // Invoices belong to the customer by the name they carry; payments reach invoices by id,
    // whatever name they carry.
    void oneCustomersInvoicesSummedAndOrdered() {
        const QDate today = QDate::currentDate();
        const QList<Invoice> invoices{
            invoice("a", "Acme  Trading", 100, localMidnight(today.addDays(-45))),
            invoice("b", " acme trading", 200, localMidnight(today.addDays(5))),
            invoice("c", "ACME TRADING", 300, localMidnight(today.addDays(-100)), "overdue"),
            invoice("d", "Acme Trading", 50, localMidnight(today.addDays(-40))),
            invoice("e", "Other Co", 999, localMidnight(today.addDays(-45))),
            invoice("f", "شركة التقنية", 70, localMidnight(today.addDays(-2))),
        };
        // The payer's name differs from the invoice's, and the 20 still comes off: d has 50 - 20 =
        // 30 left, which with a's 100 makes the 130 checked below.
        Payment named = payment("d", 20);
        named.customerName = QStringLiteral("Someone else");
        const Receivables::Ageing ageing =
            Receivables::ageing(QStringLiteral("Acme Trading"), invoices, {named, payment("e", 999)}, today);
        // Due dates run 100, 45 and 40 days back, then 5 days ahead, which gives c, a, d, b; the
        // order in the input list is different.
        QStringList ids;
        for (const Receivables::OpenInvoice &open : ageing.invoices)
            ids << open.id;
        // Oldest due first.
        QCOMPARE(ids, (QStringList{"c", "a", "d", "b"}));
        QCOMPARE(ageing.outstanding[size_t(Bucket::Over90)], 300.0);
        QCOMPARE(ageing.outstanding[size_t(Bucket::Days31To60)], 130.0);
        QCOMPARE(ageing.count[size_t(Bucket::Days31To60)], 2);
        QCOMPARE(ageing.outstanding[size_t(Bucket::NotDue)], 200.0);
        QCOMPARE(ageing.outstanding[size_t(Bucket::Days1To30)], 0.0);
        // 300 + 130 + 200: the total includes what is not due yet, and nothing of e or f.
        QCOMPARE(ageing.total, 630.0);
        QCOMPARE(ageing.inBucket(Bucket::Days31To60).size(), 2);
        // An Arabic name matches as written; an empty name matches nothing.
        QCOMPARE(Receivables::ageing(QStringLiteral("شركة التقنية"), invoices, {}, today).total, 70.0);
        // The invoice's own name is empty too, so two blanks must not be taken for a match.
        QVERIFY(
            Receivables::ageing(QStringLiteral("  "), {invoice("g", "", 10, localMidnight(today))}, {}, today)
                .invoices.isEmpty());
    }

    // Every customer at once gives what one customer's ageing gives, however the name is written.
    void everyCustomerAtOnceAsEachAlone() {
        const QDate today = QDate::currentDate();
        QList<Invoice> invoices;
        const QStringList names{"Acme Trading", " acme  TRADING ", "Other Co", "شركة التقنية", "", "  "};
        // Each name gets ten invoices. Due days go from 40 ahead down to 137 back in steps of
        // three, which reaches all the buckets used above, and every ninth invoice from the first
        // is a draft that must stay out.
        for (int n = 0; n < 60; ++n)
            invoices.append(invoice(QString::number(n), names.at(n % names.size()), 10 + n,
                                    localMidnight(today.addDays(40 - 3 * n)), n % 9 == 0 ? "draft" : "sent"));
        // Invoice 1 totals 11 and is settled in full, invoice 2 keeps 12 - 5 = 7, and the pending
        // payment leaves invoice 7 untouched at 17.
        const QList<Payment> payments{payment("1", 11), payment("2", 5), payment("7", 3, "pending")};
        const QHash<QString, Receivables::Ageing> all =
            Receivables::ageingByCustomer(invoices, payments, today);
        for (const QString &name : names) {
            const Receivables::Ageing alone = Receivables::ageing(name, invoices, payments, today);
            // For the two blank names the hash has no entry and value() gives a default Ageing,
            // which must equal the empty result of asking for a blank customer.
            const Receivables::Ageing together = all.value(Receivables::customerKey(name));
            QCOMPARE(together.invoices, alone.invoices);
            QCOMPARE(together.total, alone.total);
            QVERIFY(together.outstanding == alone.outstanding && together.count == alone.count);
        }
        // A blank name names no customer.
        QVERIFY(!all.contains(QString()));
        // Of the six names two are blank and two are spellings of Acme Trading, which leaves three
        // customers.
        QCOMPARE(all.size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestReceivables)
#include "tst_receivables.moc"
