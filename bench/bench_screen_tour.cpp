// Memory after touring every screen: signs in against the development back end, opens every
// screen once and returns to the clients tab, then repeats the tour ten times, printing the
// resident memory and the heap in use on the clients tab after each tour. Run it under heaptrack
// or valgrind's massif for where the memory goes (see docs/performance.md).
#include "core/desktop/renderer_choice.h"
#include "core/router/app_router.h"
#include "core/utils/process_memory.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/database_service.h"
#include "memory_preference_store.h"
#include "signed_in_registry.h"
#include "tallyvane_app.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QTemporaryDir>
#include <cstdio>
#include <malloc.h>

Q_IMPORT_QML_PLUGIN(TallyvanePlugin)

namespace {

void spinFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
}

long rssKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Large blocks (images, for one) are mapped apart from the heap's arenas.
double mappedMb() {
    return double(mallinfo2().hblkhd) / (1024 * 1024);
}

double heapMb() {
    return double(mallinfo2().uordblks) / (1024 * 1024);
}

const QStringList kScreens = {
    QStringLiteral("/invoices"),
    QStringLiteral("/payments"),
    QStringLiteral("/items-list"),
    QStringLiteral("/user-settings"),
    QStringLiteral("/customers-list"),
    QStringLiteral("/customer-statement/1001"),
    QStringLiteral("/client-details/1001"),
    QStringLiteral("/invoice-details/1"),
    QStringLiteral("/payment-details/1"),
    QStringLiteral("/add-invoice"),
    QStringLiteral("/add-payment"),
    QStringLiteral("/journal-entries/add"),
    QStringLiteral("/journal-entries/1"),
};

} // namespace

int main(int argc, char *argv[]) {
    // As the program starts: its malloc arenas and the renderer it would choose (QT_QUICK_BACKEND
    // or QSG_RHI_BACKEND pick one).
    ProcessMemory::limitArenas();
    RendererChoice::apply();
    QApplication app(argc, argv);
    TestSupport::prepareApplication();
    const int dwellMs = argc > 1 ? QByteArray(argv[1]).toInt() : 400;

    DevServerProcess server;
    if (!server.start()) {
        std::fprintf(stderr, "the development back end did not start: %s\n",
                     qPrintable(server.errorString()));
        return 1;
    }
    QTemporaryDir dir;
    SignedInRegistry signedIn(server.baseUrl());
    signedIn.signIn();
    ProviderRegistry &registry = *signedIn.registry;
    registry.overrideWith(databaseServiceProvider,
                          std::make_shared<DatabaseService>(dir.filePath(QStringLiteral("tallyvane.db"))));
    registry.overrideWith(preferenceStoreProvider,
                          std::shared_ptr<PreferenceStore>(std::make_shared<MemoryPreferenceStore>()));
    {
        TallyvaneApp root(registry);
        const auto engine = root.createWindow();
        AppRouter *router = root.router();
        const auto visit = [&](const QString &location) {
            router->go(location);
            spinFor(dwellMs);
        };
        spinFor(2000);
        std::printf("clients tab after start: VmRSS %.1f MB, heap in use %.1f MB (at %s)\n", rssKb() / 1024.0,
                    heapMb(), qPrintable(router->location()));
        double firstRss = 0;
        double firstHeap = 0;
        for (int tour = 0; tour <= 10; ++tour) {
            for (const QString &screen : kScreens) {
                visit(screen);
                visit(QStringLiteral("/clients"));
            }
            // What is still held after the JavaScript heap is collected and free heap pages are
            // given back is what the tour kept.
            engine->collectGarbage();
            spinFor(dwellMs);
            malloc_trim(0);
            const double rss = rssKb() / 1024.0;
            const double heap = heapMb();
            if (tour == 0) {
                firstRss = rss;
                firstHeap = heap;
            }
            std::printf("after tour %2d: VmRSS %.1f MB (%+.1f), heap in use %.1f MB (%+.1f), large blocks "
                        "mapped apart %.1f MB\n",
                        tour, rss, rss - firstRss, heap, heap - firstHeap, mappedMb());
            std::fflush(stdout);
        }
    }
    return 0;
}
