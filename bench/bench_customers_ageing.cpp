// What the customers table's figures cost: every customer's ageing (Receivables::ageingByCustomer)
// of 10,000 invoices and 10,000 payments over 500 customers, on a worker as CustomersListState
// computes it, and the UI thread's longest stall meanwhile (probe: event_loop_probe.h).
//
//   bench_customers_ageing [INVOICES] [PAYMENTS] [CUSTOMERS]   (defaults 10000, 10000, 500)
#include "event_loop_probe.h"
#include "features/invoices/domain/receivables.h"
#include "test_support.h"

#include <QCoroFuture>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cstdio>

namespace {

// Picked by n % 7, so "sent" falls on three invoices in seven and each other status on one.
const QStringList kStatuses = {"paid", "sent", "overdue", "draft", "cancelled", "sent", "sent"};

// Everything but the dates follows from n alone, and those hang on `today`, so two runs on one day
// build equal lists. `customers` must be at least 1, as it is a divisor; main clamps it.
QList<Invoice> invoices(int count, int customers, const QDate &today) {
    QList<Invoice> list;
    list.reserve(count);
    for (int n = 0; n < count; ++n) {
        Invoice i;
        i.id = QStringLiteral("inv-%1").arg(n);
        i.invoiceNumber = QStringLiteral("INV-%1").arg(n, 5, 10, QLatin1Char('0'));
        i.customerName = QStringLiteral("شركة العميل %1").arg(n % customers);
        // Due dates spread from 30 days ahead to 169 days past: n = 0 gives +30, n = 1 gives 30 -
        // 119 = -89.
        i.dueDate = QDateTime(today.addDays(30 - (n * 7919) % 200), QTime(0, 0)).toUTC();
        i.date = i.dueDate.addDays(-30);
        i.status = kStatuses.at(n % kStatuses.size());
        i.total = 100.0 + n % 900;
        list.append(i);
    }
    return list;
}

// `invoices` is the number of invoices the ids may point at. Every third payment is "issued", the
// others "received".
QList<Payment> payments(int count, int invoices) {
    QList<Payment> list;
    list.reserve(count);
    for (int n = 0; n < count; ++n) {
        Payment p;
        p.id = QStringLiteral("pay-%1").arg(n);
        p.type = n % 3 == 2 ? QStringLiteral("issued") : QStringLiteral("received");
        p.status = QStringLiteral("completed");
        p.amount = 50.0 + n % 400;
        // The ids match those made by invoices(). With 10000 of each, the step of 31 shares no
        // factor with the count, so each invoice gets exactly one payment (n = 323 gives 10013 %
        // 10000 = inv-13). The max keeps a count of 0 from dividing by zero.
        p.invoiceId = QStringLiteral("inv-%1").arg((n * 31) % std::max(1, invoices));
        list.append(p);
    }
    return list;
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    TestSupport::prepareApplication();
    const int invoiceCount = argc > 1 ? atoi(argv[1]) : 10000;
    const int paymentCount = argc > 2 ? atoi(argv[2]) : 10000;
    const int customerCount = argc > 3 ? std::max(1, atoi(argv[3])) : 500;
    const QDate today = QDate::currentDate();
    const QList<Invoice> invoiceRecords = invoices(invoiceCount, customerCount, today);
    const QList<Payment> paymentRecords = payments(paymentCount, invoiceCount);

    UiStallProbe probe;
    const double idleFloor = probe.idleFloorMs();
    std::vector<double> runs;
    int owing = 0;
    probe.start();
    for (int run = 0; run < 7; ++run) {
        // The lists are captured by value, which shares their data instead of copying the records.
        auto job = [invoiceRecords, paymentRecords, today] {
            // Timed inside the job, so the wait for a pool thread and the way back are not
            // counted.
            QElapsedTimer t;
            t.start();
            QHash<QString, Receivables::Ageing> aged =
                Receivables::ageingByCustomer(invoiceRecords, paymentRecords, today);
            return std::make_pair(t.nsecsElapsed() / 1e6, std::move(aged));
        };
        // The job is a parameter, so the coroutine frame holds its own copy across the co_await.
        const auto result = TestSupport::finish(
            [](auto job) -> QCoro::Task<std::pair<double, QHash<QString, Receivables::Ageing>>> {
                QFuture<std::pair<double, QHash<QString, Receivables::Ageing>>> future =
                    QtConcurrent::run(job);
                co_return co_await future;
            }(job),
            60000);
        runs.push_back(result.first);
        owing = int(result.second.size());
    }
    probe.stop();
    // Sorted so that index 3 of the seven is the median and the last the worst.
    std::sort(runs.begin(), runs.end());
    std::printf("every customer's ageing (%d invoices, %d payments, %d customers named) on a worker: "
                "median %.2f ms, worst %.2f ms\n",
                invoiceCount, paymentCount, owing, runs[runs.size() / 2], runs.back());
    probe.print("UI thread while the worker ages them (seven runs)", idleFloor);
    return 0;
}
