// The reports screen's work with 10,000 invoices (three lines each) and 10,000 payments over a
// year: the figures of a day, a month and the year on a worker thread; the UI thread's longest
// stall while the screen's state takes the records and switches periods (probe:
// event_loop_probe.h); and the chart's first frame after the figures reach it.
//
//   bench_reports [INVOICES] [PAYMENTS]     (defaults 10000 and 10000; QT_QPA_PLATFORM=offscreen)
#include "event_loop_probe.h"
#include "features/reports/domain/report_figures.h"
#include "features/reports/presentation/state/reports_state.h"
#include "tallyvane_app.h"
#include "test_support.h"

#include <QCoroFuture>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(TallyvanePlugin)

namespace {

const QStringList kStatuses = {"paid", "sent", "overdue", "draft", "cancelled", "paid", "sent"};
const QStringList kMethods = {"cash", "bank_transfer", "check", "credit_card"};
const double kRates[] = {15.0, 5.0, 0.0};

QList<Invoice> invoices(int count, const QDate &today) {
    QList<Invoice> list;
    list.reserve(count);
    for (int n = 0; n < count; ++n) {
        Invoice i;
        i.id = QStringLiteral("inv-%1").arg(n);
        i.invoiceNumber = QStringLiteral("INV-%1").arg(n, 5, 10, QLatin1Char('0'));
        // Spread over the year so far, at every hour; a tenth of them today.
        const int daysBack =
            n % 10 == 0 ? 0 : (n * 7919) % std::max(1, int(QDate(today.year(), 1, 1).daysTo(today)) + 1);
        i.date = QDateTime(today.addDays(-daysBack), QTime((n * 13) % 24, n % 60)).toUTC();
        i.status = kStatuses.at(n % kStatuses.size());
        i.taxRate = kRates[n % 3];
        for (int l = 0; l < 3; ++l) {
            const int item = (n * 31 + l * 17) % 400;
            const int quantity = 1 + (n + l) % 5;
            const double price = 5.0 + item % 50;
            i.items.append(
                {QString::number(l), QStringLiteral("صنف %1").arg(item), quantity, price, quantity * price});
            i.subtotal += quantity * price;
        }
        i.taxAmount = i.subtotal * i.taxRate / 100;
        i.discount = n % 5 == 1 ? 5.0 : 0.0;
        i.total = i.subtotal + i.taxAmount - i.discount;
        list.append(i);
    }
    return list;
}

QList<Payment> payments(int count, const QDate &today) {
    QList<Payment> list;
    list.reserve(count);
    for (int n = 0; n < count; ++n) {
        Payment p;
        p.id = QStringLiteral("pay-%1").arg(n);
        p.type = n % 3 == 2 ? QStringLiteral("issued") : QStringLiteral("received");
        p.paymentMethod = kMethods.at(n % 4);
        p.status = QStringLiteral("completed");
        p.amount = 100.0 + n % 900;
        const int daysBack =
            n % 10 == 0 ? 0 : (n * 104729) % std::max(1, int(QDate(today.year(), 1, 1).daysTo(today)) + 1);
        p.date = QDateTime(today.addDays(-daysBack), QTime((n * 7) % 24, 0)).toUTC();
        list.append(p);
    }
    return list;
}

// Runs the task to its end with the event loop turning.
template <typename T>
T wait(QCoro::Task<T> task) {
    return TestSupport::finish(std::move(task), 60000);
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    TestSupport::prepareApplication();
    const int invoiceCount = argc > 1 ? atoi(argv[1]) : 10000;
    const int paymentCount = argc > 2 ? atoi(argv[2]) : 10000;
    // A day late in the year, so "this year" has its 365 buckets whatever the date of the run.
    const QDate today(2026, 12, 30);
    const QList<Invoice> invoiceRecords = invoices(invoiceCount, today);
    const QList<Payment> paymentRecords = payments(paymentCount, today);
    const QTimeZone zone = QTimeZone::systemTimeZone();

    // The figures on a worker, as the screen computes them: the time inside the job.
    const struct {
        const char *name;
        ReportPeriod period;
    } periods[] = {{"today", ReportPeriod::of(ReportPeriod::Today, today)},
                   {"this month", ReportPeriod::of(ReportPeriod::ThisMonth, today)},
                   {"this year", ReportPeriod::of(ReportPeriod::ThisYear, today)}};
    for (const auto &p : periods) {
        std::vector<double> runs;
        for (int run = 0; run < 7; ++run) {
            const ReportPeriod period = p.period;
            auto job = [&invoiceRecords, &paymentRecords, period, zone] {
                QElapsedTimer t;
                t.start();
                const ReportFigures f = ReportFigures::compute(invoiceRecords, paymentRecords, period, zone);
                return std::make_pair(t.nsecsElapsed() / 1e6, f.invoiceCount);
            };
            const auto result = wait([](auto job) -> QCoro::Task<std::pair<double, int>> {
                QFuture<std::pair<double, int>> future = QtConcurrent::run(job);
                co_return co_await future;
            }(job));
            runs.push_back(result.first);
        }
        std::sort(runs.begin(), runs.end());
        std::printf("figures of %s (%d invoices, %d payments) on a worker: median %.2f ms, worst %.2f ms "
                    "(target <= 50)\n",
                    p.name, invoiceCount, paymentCount, runs[runs.size() / 2], runs.back());
    }

    // The screen's state taking the records and switching periods, while the probe ticks.
    ReportsState state;
    state.setAutoLoad(false);
    UiStallProbe probe;
    const double idleFloor = probe.idleFloorMs();
    probe.start();
    state.setRecords(invoiceRecords, paymentRecords);
    wait(state.settled());
    for (int kind : {ReportsState::ThisYear, ReportsState::ThisMonth, ReportsState::Yesterday,
                     ReportsState::Today, ReportsState::ThisYear}) {
        state.choose(ReportPeriod::of(ReportPeriod::Kind(kind), today));
        wait(state.settled());
    }
    probe.stop();
    probe.print("reports state: records taken, five periods computed", idleFloor);

    // The chart's first frame after the figures: the year's 300-odd buckets and the day's 24.
    TallyvaneApp::loadFonts();
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.loadData(R"(
import QtQuick
import QtQuick.Controls
import Tallyvane
ApplicationWindow {
    width: 960; height: 400; visible: true
    ReportChart { objectName: "chart"; anchors.fill: parent }
})",
                    QUrl(QStringLiteral("qrc:/BenchReports.qml")));
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return 1;
    QObject *chart = window->findChild<QObject *>(QStringLiteral("chart"));
    for (QElapsedTimer settle; !settle.isValid() || settle.elapsed() < 300;) {
        if (!settle.isValid())
            settle.start();
        QCoreApplication::processEvents();
    }
    for (int kind : {ReportsState::ThisYear, ReportsState::Today, ReportsState::ThisMonth}) {
        state.choose(ReportPeriod::of(ReportPeriod::Kind(kind), today));
        wait(state.settled());
        const QVariantMap report = state.report();
        bool swapped = false;
        const QMetaObject::Connection c =
            QObject::connect(window, &QQuickWindow::frameSwapped, [&] { swapped = true; });
        QElapsedTimer t;
        t.start();
        chart->setProperty("maxValue", report.value(QStringLiteral("chartMax")));
        chart->setProperty("buckets", report.value(QStringLiteral("chart")));
        window->requestUpdate();
        while (!swapped && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 1);
        const double ms = t.nsecsElapsed() / 1e6;
        QObject::disconnect(c);
        std::printf("chart of %lld buckets: first frame %.2f ms after the figures (target <= 16)\n",
                    static_cast<long long>(report.value(QStringLiteral("chart")).toList().size()), ms);
    }
    return 0;
}
