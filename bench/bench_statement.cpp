// Opening the statement of a customer with 10,000 lines: time from the push of
// "/customer-statement/1001" to the first frame swapped with the lines on screen, and how many row
// delegates the table creates (at that frame and after scrolling through every line). Runs the
// whole application window against the development back end, signed in as demo; the statement
// file is generated and handed to the screen through statementJournalPathProvider. The UI
// thread's longest stall from the push to that frame, beside the idle loop's floor (probe:
// event_loop_probe.h).
//
//   xvfb-run -a -s "-screen 0 1280x800x24" build/bench/bench_statement [LINES] [OPENS]
//   (or QT_QPA_PLATFORM=offscreen; defaults 10000 lines, 5 opens; TALLYVANE_DEVSERVER names the
//   back end, as for the tests)
#include "core/router/app_router.h"
#include "event_loop_probe.h"
#include "features/mobile_point/data/mobile_point_providers.h"
#include "signed_in_registry.h"
#include "tallyvane_app.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(TallyvanePlugin)

namespace {

// Header plus `lines` lines of customer 1001, with a few lines of other customers in between.
QByteArray journal(int lines) {
    QByteArray out =
        "JourRowID,JourDate,JourAmt,JourCurrency,JoursCustID,JourKind,JourBranch,JourDesc,JourDoc,"
        "JourUser\r\n";
    out.reserve(lines * 120);
    int row = 0;
    for (int i = 1; i <= lines; ++i) {
        const double amount = ((i * 7919) % 1200000) / 100.0 * (i % 3 == 0 ? -1 : 1);
        const QString desc = i % 2 ? QStringLiteral("فاتورة مبيعات رقم INV-%1").arg(10000 + i)
                                   : QStringLiteral("\"Sales invoice INV-%1, delivered\"").arg(10000 + i);
        ++row;
        const int customer = row % 10 == 0 ? 1002 : 1001;
        if (customer != 1001)
            --i; // still `lines` lines for 1001
        out += QStringLiteral("%1,%2/%3/%4,%5,SAR,%6,INV,RUH-01,%7,INV-%8,cashier1\r\n")
                   .arg(row)
                   .arg(2023 + row % 3)
                   .arg(1 + row % 12, 2, 10, QChar('0'))
                   .arg(1 + row % 28, 2, 10, QChar('0'))
                   .arg(amount, 0, 'f', 2)
                   .arg(customer)
                   .arg(desc)
                   .arg(10000 + row)
                   .toUtf8();
    }
    return out;
}

QQuickItem *findItem(QQuickItem *root, const QString &objectName, bool visibleOnly = true) {
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == objectName && (child->isVisible() || !visibleOnly))
            return child;
        if (QQuickItem *found = findItem(child, objectName, visibleOnly))
            return found;
    }
    return nullptr;
}

QQuickItem *findVisible(QQuickItem *root, const QString &objectName) {
    return findItem(root, objectName);
}

// The row delegates of a list: the children of its content item that carry a line.
QList<QQuickItem *> delegatesOf(QQuickItem *list) {
    QList<QQuickItem *> rows;
    auto *content = list->property("contentItem").value<QQuickItem *>();
    for (QQuickItem *child : content ? content->childItems() : QList<QQuickItem *>()) {
        if (child->property("jourDesc").isValid())
            rows << child;
    }
    return rows;
}

void spinFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
}

template <typename Done>
bool spinUntil(Done done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    return done();
}

struct Open {
    double pageMs = -1;   // the page is in the scene (still loading)
    double loadedMs = -1; // the lines are in the model
    double firstFrameMs = -1;
    int delegatesAtFirstFrame = 0;
    int lineCount = 0;
    double stallMs = -1; // the UI thread's longest stall from the push to that frame
    double pushMs = -1;  // of which: the push itself (the page made, in one turn of the loop)
    double busyMs = -1;  // the most processor time of the UI thread between two turns
};

// Pushes the statement and waits for the first swapped frame whose scene held visible rows.
Open openStatement(QQuickWindow *window, AppRouter *router, UiStallProbe &probe) {
    std::atomic<bool> rowsSynced{false};
    std::atomic<qint64> swappedAt{-1};
    std::atomic<int> delegates{0};
    std::atomic<qint64> pageAt{-1};
    std::atomic<int> lineCount{0};
    std::atomic<qint64> loadedAt{-1};
    QElapsedTimer clock;
    // The scene is checked while it is handed to the renderer (the UI thread waits then), and the
    // clock stops when that frame is on screen.
    const auto synced = QObject::connect(
        window, &QQuickWindow::afterSynchronizing, window,
        [&] {
            if (rowsSynced)
                return;
            QQuickItem *list = findItem(window->contentItem(), QStringLiteral("statementLines"), false);
            if (list && pageAt < 0)
                pageAt = clock.nsecsElapsed();
            if (!list || list->property("count").toInt() == 0)
                return;
            if (loadedAt < 0)
                loadedAt = clock.nsecsElapsed();
            lineCount = list->property("count").toInt();
            if (!list->isVisible())
                return;
            const QList<QQuickItem *> rows = delegatesOf(list);
            if (std::none_of(rows.begin(), rows.end(), [](QQuickItem *r) { return r->isVisible(); }))
                return;
            delegates = int(rows.size());
            rowsSynced = true;
        },
        Qt::DirectConnection);
    const auto swapped = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            if (rowsSynced && swappedAt < 0)
                swappedAt = clock.nsecsElapsed();
        },
        Qt::DirectConnection);
    probe.start();
    clock.start();
    router->push(QStringLiteral("/customer-statement/1001"));
    const double pushMs = clock.nsecsElapsed() / 1e6;
    const bool shown = spinUntil([&] { return swappedAt >= 0; }, 20000);
    probe.stop();
    QObject::disconnect(synced);
    QObject::disconnect(swapped);
    Open result;
    if (!shown)
        return result;
    result.firstFrameMs = swappedAt / 1e6;
    result.pageMs = pageAt / 1e6;
    result.loadedMs = loadedAt / 1e6;
    result.delegatesAtFirstFrame = delegates;
    result.lineCount = lineCount;
    result.stallMs = probe.longestStallMs();
    result.pushMs = pushMs;
    result.busyMs = probe.longestBusyMs();
    return result;
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    TestSupport::prepareApplication();
    const int lines = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    const int opens = argc > 2 ? QByteArray(argv[2]).toInt() : 5;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Journal.csv"));
    {
        QFile file(path);
        const QByteArray bytes = journal(lines);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
    }

    DevServerProcess server;
    if (!server.start({}, false))
        qFatal("development back end: %s", qPrintable(server.errorString()));
    SignedInRegistry backend(server.baseUrl());
    backend.registry->overrideWith(statementJournalPathProvider, std::make_shared<QString>(path));
    backend.signIn();
    TallyvaneApp tallyvane(*backend.registry);
    const auto engine = tallyvane.createWindow();
    auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().value(0));
    if (!window)
        qFatal("no window");
    AppRouter *router = tallyvane.router();
    if (!spinUntil([&] { return router->location() == QLatin1String("/clients"); }, 20000))
        qFatal("the customers list did not open");
    spinFor(1500);

    UiStallProbe probe;
    const double idleFloor = probe.idleFloorMs();
    std::vector<double> times;
    std::vector<double> stalls;
    std::vector<double> busy;
    Open first;
    for (int n = 0; n < opens; ++n) {
        const Open open = openStatement(window, router, probe);
        if (open.firstFrameMs < 0)
            qFatal("the statement never showed its lines");
        if (n == 0) {
            first = open;
        } else {
            times.push_back(open.firstFrameMs);
            stalls.push_back(open.stallMs);
            busy.push_back(open.busyMs);
        }
        std::printf("open %d: page in scene %.1f ms, lines in the model %.1f ms, first frame with rows "
                    "%.1f ms (%d lines, %d row delegates); longest UI-thread stall %.1f ms (the push alone "
                    "%.1f ms)\n",
                    n + 1, open.pageMs, open.loadedMs, open.firstFrameMs, open.lineCount,
                    open.delegatesAtFirstFrame, open.stallMs, open.pushMs);
        if (n + 1 == opens)
            break;
        spinFor(800);
        router->go(QStringLiteral("/clients"));
        spinFor(1200);
    }

    // Scroll through every line, a screen at a time, and count every delegate ever made.
    spinFor(800);
    QQuickItem *list = findVisible(window->contentItem(), QStringLiteral("statementLines"));
    QSet<QQuickItem *> made;
    int inView = 0;
    if (list) {
        for (QQuickItem *row : delegatesOf(list))
            made.insert(row);
        inView = int(made.size());
        const double step = list->height();
        for (double y = 0;; y += step) {
            list->setProperty("contentY", y);
            spinFor(0);
            window->grabWindow(); // lay out and render this position
            for (QQuickItem *row : delegatesOf(list))
                made.insert(row);
            if (list->property("atYEnd").toBool())
                break;
        }
    }
    std::sort(times.begin(), times.end());
    std::sort(stalls.begin(), stalls.end());
    std::sort(busy.begin(), busy.end());
    std::printf("statement of customer 1001: %d lines; window %dx%d (%s)\n", first.lineCount, window->width(),
                window->height(), qPrintable(QGuiApplication::platformName()));
    std::printf("first open (cold, page compiled): %.1f ms; later opens: median %.1f ms, worst %.1f ms\n",
                first.firstFrameMs, times.empty() ? first.firstFrameMs : times[times.size() / 2],
                times.empty() ? first.firstFrameMs : times.back());
    std::printf("row delegates: %d at the first frame, %d in view before scrolling, %d ever made while "
                "scrolling through all %d lines\n",
                first.delegatesAtFirstFrame, inView, int(made.size()), first.lineCount);
    UiStallProbe::print("opening the statement, first open (page compiled)", first.stallMs, idleFloor,
                        first.busyMs);
    if (!stalls.empty()) {
        UiStallProbe::print(
            qPrintable(
                QStringLiteral("opening the statement, later opens (median of %1)").arg(stalls.size())),
            stalls[stalls.size() / 2], idleFloor, busy[busy.size() / 2]);
        std::printf("later opens, worst longest stall: %.1f ms, worst busy stretch %.1f ms\n", stalls.back(),
                    busy.back());
    }
    return 0;
}
