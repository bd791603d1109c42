// A scripted operator day in the real window against the development back end, for memory growth:
// round after round it goes through the lists, makes an invoice in the editor, saves its PDF from
// the details screen, pays it, queues three payments and runs a sync, then comes back to the
// clients tab. After each round it prints the resident memory and the heap in use; at the end the
// growth from the end of the first round (which fills the process-wide caches) to the last.
//
//   bench_operator_day [MINUTES] [DWELL_MS]    (default 60 minutes, 300 ms on each screen)
//   bench_operator_day short                   (three rounds: a smoke check)
//
// Run it inside Xvfb, alone or under heaptrack (see docs/performance.md). Nothing is trimmed or
// collected between rounds: the figures are what the program holds as it runs; the last line is
// after a garbage collection and `malloc_trim`, for comparison. With TALLYVANE_DAY_STOP_HERE set,
// the program ends right after that line, without tearing the window down (for heaptrack).
#include "core/desktop/renderer_choice.h"
#include "core/router/app_router.h"
#include "core/utils/process_memory.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/database_service.h"
#include "data/services/sync_service.h"
#include "features/invoices/data/invoices_providers.h"
#include "features/invoices/presentation/state/invoice_details.h"
#include "features/invoices/presentation/state/invoice_editor.h"
#include "features/invoices/presentation/state/invoices_list.h"
#include "features/payments/data/payments_providers.h"
#include "features/payments/presentation/state/payment_editor.h"
#include "features/payments/presentation/state/payments_list.h"
#include "memory_preference_store.h"
#include "quick_items.h"
#include "signed_in_registry.h"
#include "tallyvane_app.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>

Q_IMPORT_QML_PLUGIN(TallyvanePlugin)

namespace {

void spinFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
}

template <typename Condition>
bool waitFor(Condition condition, int timeoutMs = 20000) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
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

double heapMb() {
    return double(mallinfo2().uordblks) / (1024 * 1024);
}

struct Day {
    QQuickWindow *window = nullptr;
    AppRouter *router = nullptr;
    ProviderRegistry *registry = nullptr;
    QString downloads;
    int dwellMs = 300;
    int round = 0;

    bool fail(const char *step) const {
        std::fprintf(stderr, "round %d stopped at: %s (at %s)\n", round, step,
                     qPrintable(router->location()));
        return false;
    }

    bool visit(const QString &location) {
        router->go(location);
        if (!waitFor([&] { return !router->busy() && router->location() == location; }))
            return fail("a navigation");
        spinFor(dwellMs);
        return true;
    }

    template <typename State>
    State *state() const {
        return TestSupport::stateIn<State>(window->contentItem());
    }

    InvoicesList *invoices() const { return registry->read(invoicesListProvider)->list(); }
    // Rows the two lists hold now (what the back end's growing books put in memory).
    QString held() const {
        InvoicesList *i = invoices();
        PaymentsList *p = registry->read(paymentsListProvider)->list();
        QQuickItem *messages = TestSupport::findItem(window->contentItem(), QStringLiteral("transientHost"));
        return QStringLiteral("invoices %1, payments %2, messages waiting %3")
            .arg(i ? i->invoices().size() : 0)
            .arg(p ? p->payments().size() : 0)
            .arg(messages ? messages->property("pendingCount").toInt() : -1);
    }

    // One invoice through the editor: a customer and a catalogue item chosen in turn, quantity 2,
    // sent. Returns its id, read from the head of the invoices list it leads.
    QString makeInvoice() {
        if (!visit(QStringLiteral("/invoices")))
            return {};
        router->push(QStringLiteral("/add-invoice"));
        InvoiceEditor *editor = nullptr;
        if (!waitFor([&] {
                editor = state<InvoiceEditor>();
                return editor && editor->phase() == ScreenState::Ready && !editor->customers().isEmpty() &&
                       !editor->catalogue().isEmpty() && editor->lines()->count() > 0;
            }))
            return fail("the invoice editor"), QString();
        editor->chooseCustomer(round % int(editor->customers().size()));
        editor->chooseCatalogItem(0, round % int(editor->catalogue().size()));
        editor->setQuantityText(0, QStringLiteral("2"));
        editor->saveInvoice(QStringLiteral("sent"));
        if (!waitFor([&] {
                InvoicesList *list = invoices();
                return router->location() == QLatin1String("/invoices") && !router->busy() && list &&
                       list->phase() == ScreenState::Ready && !list->refreshing() &&
                       !list->invoices().isEmpty();
            }))
            return fail("saving the invoice"), QString();
        spinFor(dwellMs);
        return invoices()->invoices().first().id;
    }

    // Its PDF from the details screen's download action, removed once written.
    bool savePdf(const QString &id) {
        router->push(QStringLiteral("/invoice-details/") + id);
        InvoiceDetails *details = nullptr;
        if (!waitFor([&] {
                details = state<InvoiceDetails>();
                return details && !router->busy() && details->phase() == ScreenState::Ready;
            }))
            return fail("the invoice details");
        details->setDownloadFolderForTesting(downloads);
        details->download();
        if (!waitFor(
                [&] { return state<InvoiceDetails>() == details && !details->lastWrittenFile().isEmpty(); }))
            return fail("the PDF");
        QFile::remove(details->lastWrittenFile());
        spinFor(dwellMs);
        return true;
    }

    // A payment of what is left on it, from the invoice's payment screen.
    bool pay(const QString &id) {
        const QString location = QStringLiteral("/invoice-payment/") + id;
        router->push(location);
        PaymentEditor *editor = nullptr;
        if (!waitFor([&] {
                editor = state<PaymentEditor>();
                return editor && !router->busy() && editor->phase() == ScreenState::Ready &&
                       !editor->invoiceNumber().isEmpty() &&
                       !editor->property("amountText").toString().isEmpty();
            }))
            return fail("the payment editor");
        editor->save();
        if (!waitFor([&] { return router->location() != location && !router->busy(); }))
            return fail("saving the payment");
        spinFor(dwellMs);
        return true;
    }

    // Three payments queued as an offline sale queues them, then a sync run sends them.
    bool sync() {
        DatabaseService *db = registry->read(databaseServiceProvider);
        SyncService *service = registry->read(syncServiceProvider);
        const QueueOwner owner = TestSupport::finish(service->currentOwner());
        for (int n = 0; n < 3; ++n)
            TestSupport::finish(db->addToSyncQueue(
                QStringLiteral("create"), QStringLiteral("payments"),
                QStringLiteral("day-%1-%2").arg(round).arg(n),
                QStringLiteral(R"({"type":"received","amount":%1.5,"date":"2026-01-15T10:00:00.000Z",)"
                               R"("payment_method":"cash","customer_name":"عميل رقم %2"})")
                    .arg(100 + n)
                    .arg(round),
                owner));
        // A run may already be under way (enqueueing can start one): all three must leave the queue.
        const SyncResult result = TestSupport::finish(service->syncNow(), 60000);
        if (result.status != SyncResultStatus::success ||
            !waitFor([&] { return TestSupport::finish(db->getPendingCachedTransactions()).isEmpty(); })) {
            std::fprintf(stderr, "sync: %s\n", qPrintable(result.toString()));
            for (const SyncQueueEntry &e : TestSupport::finish(db->getPendingCachedTransactions()))
                std::fprintf(stderr, "  left: %s\n", qPrintable(e.toString()));
            return fail("the sync run");
        }
        return true;
    }

    bool once() {
        static const QStringList lists = {QStringLiteral("/clients"),        QStringLiteral("/invoices"),
                                          QStringLiteral("/payments"),       QStringLiteral("/items-list"),
                                          QStringLiteral("/customers-list"), QStringLiteral("/clients")};
        for (const QString &list : lists)
            if (!visit(list))
                return false;
        const QString id = makeInvoice();
        if (id.isEmpty() || !savePdf(id) || !pay(id) || !sync())
            return false;
        return visit(QStringLiteral("/payments")) && visit(QStringLiteral("/clients"));
    }
};

} // namespace

int main(int argc, char *argv[]) {
    // As the program starts: its malloc arenas and the renderer it would choose.
    ProcessMemory::limitArenas();
    RendererChoice::apply();
    QApplication app(argc, argv);
    TestSupport::prepareApplication();
    const bool smoke = argc > 1 && QByteArray(argv[1]) == "short";
    const double minutes = smoke ? 0 : argc > 1 ? QByteArray(argv[1]).toDouble() : 60.0;
    const int dwellMs = argc > 2 ? QByteArray(argv[2]).toInt() : 300;

    DevServerProcess server;
    // Tokens that lapse several times in an hour: the day goes through refreshes too.
    if (!server.start({QStringLiteral("--token-lifetime"), QStringLiteral("900")})) {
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
    QDir(dir.path()).mkpath(QStringLiteral("downloads"));
    int status = 0;
    {
        TallyvaneApp root(registry);
        const auto engine = root.createWindow();
        Day day;
        day.window = qobject_cast<QQuickWindow *>(engine->rootObjects().value(0));
        day.router = root.router();
        day.registry = &registry;
        day.downloads = dir.filePath(QStringLiteral("downloads"));
        day.dwellMs = dwellMs;
        spinFor(2000);
        std::printf("clients tab after start: VmRSS %.1f MB, heap in use %.1f MB (at %s)\n", rssKb() / 1024.0,
                    heapMb(), qPrintable(day.router->location()));
        QElapsedTimer clock;
        clock.start();
        double firstRss = 0, firstHeap = 0, peakRss = 0, lastRss = 0, lastHeap = 0;
        for (day.round = 1;; ++day.round) {
            if (!day.once()) {
                status = 1;
                break;
            }
            lastRss = rssKb() / 1024.0;
            lastHeap = heapMb();
            if (day.round == 1) {
                firstRss = lastRss;
                firstHeap = lastHeap;
            }
            peakRss = std::max(peakRss, lastRss);
            std::printf(
                "round %4d at %6.1f min: VmRSS %.1f MB (%+.1f), heap in use %.1f MB (%+.1f); rows held: %s\n",
                day.round, clock.elapsed() / 60000.0, lastRss, lastRss - firstRss, lastHeap,
                lastHeap - firstHeap, qPrintable(day.held()));
            std::fflush(stdout);
            if (smoke ? day.round >= 3 : clock.elapsed() >= minutes * 60000)
                break;
        }
        engine->collectGarbage();
        spinFor(dwellMs);
        malloc_trim(0);
        std::printf(
            "%d rounds in %.1f min; growth from round 1 to the last: VmRSS %+.1f MB, heap in use %+.1f MB; "
            "highest VmRSS %.1f MB\n",
            day.round, clock.elapsed() / 60000.0, lastRss - firstRss, lastHeap - firstHeap, peakRss);
        std::printf("after a collection and malloc_trim: VmRSS %.1f MB, heap in use %.1f MB\n",
                    rssKb() / 1024.0, heapMb());
        std::fflush(stdout);
        // For a heap profiler: what it reports as not freed is then what was held at this point,
        // on the clients tab, rather than what the window's teardown leaves.
        if (qEnvironmentVariableIsSet("TALLYVANE_DAY_STOP_HERE")) {
            server.stop();
            std::_Exit(status);
        }
    }
    return status;
}
