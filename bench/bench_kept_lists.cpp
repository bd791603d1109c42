// Keeps a list of 10,000 customers the way the customers list keeps them after a complete load,
// then reads it back as a list does when the back end cannot be reached: the store's read (the
// round trip from the UI thread, an upper bound of the database thread's work) and the turning
// of the kept texts into customers (on the UI thread). Then the customers list itself, signed in
// and with its back end unreachable (a closed port), shows the kept rows while the event-loop
// probe watches the UI thread.
//
//   bench_kept_lists [COUNT] [ROUNDS]
#include "core/security/secure_storage_service.h"
#include "core/security/session_event_controller.h"
#include "data/models/customer_model.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/api_service.h"
#include "data/services/database_service.h"
#include "data/services/sync_service.h"
#include "event_loop_probe.h"
#include "features/mobile_point/presentation/state/customers_list_state.h"
#include "memory_secret_store.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace TestSupport;

namespace {

// Builds customer n as compact JSON, the form the reading loop in main parses back with fromJson.
// IDs start at 1000, so each generated customer has a positive ID, and main relies on that when it
// counts the customers made. For n = 2 the ID is 1002, the phone "05500002" and the balance 25.
QString customerText(int n) {
    CustomerModel::Fields f;
    f.custID = 1000 + n;
    f.custBarcode = QString::number(1000 + n);
    f.custName = QStringLiteral("شركة التقنية الحديثة %1").arg(n);
    f.custPhones = QStringLiteral("0550000%1").arg(n);
    f.custAddress = QStringLiteral("الرياض، حي النخيل، شارع %1").arg(n);
    f.custBalance = n * 12.5;
    f.custCreatedDateTime = QDateTime::currentDateTimeUtc();
    f.custModifiedDateTime = f.custCreatedDateTime;
    return QString::fromUtf8(QJsonDocument(CustomerModel(f).toJson()).toJson(QJsonDocument::Compact));
}

// Takes the vector by value, so sorting leaves the caller's samples in the order they were
// measured. It answers the element at size / 2: index 10 of 21 samples, the true middle, and for
// an even count the upper of the two middle ones. There must be at least one sample.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    // Must be at least 1, because the median, minimum and maximum below all read from the samples.
    const int rounds = argc > 2 ? QByteArray(argv[2]).toInt() : 21;
    QTemporaryDir tmp;
    // Shared, because the registry is given this same store further down and the customers list
    // then reads the rows kept through it. The temporary directory is declared first, so it is
    // removed last.
    const auto store = std::make_shared<DatabaseService>(tmp.filePath(QStringLiteral("kept.db")));
    DatabaseService &db = *store;
    // Finished before the clock starts, so this work is not counted in the keep time.
    finish(db.database());
    QStringList rows;
    rows.reserve(count);
    for (int n = 0; n < count; ++n)
        rows.append(customerText(n));
    // A hand-made owner for the store-only half. Keeping and reading must name the same owner and
    // list for the rows to be found again.
    const QueueOwner owner{QStringLiteral("https://books.example/v1"), QStringLiteral("7")};

    QElapsedTimer clock;
    clock.start();
    finish(db.keepList(owner, QStringLiteral("customers"), rows), 60000);
    const double keepMs = clock.nsecsElapsed() / 1e6;

    std::vector<double> reads, turns;
    for (int round = 0; round < rounds; ++round) {
        clock.restart();
        const std::optional<KeptList> kept = finish(db.keptList(owner, QStringLiteral("customers")), 60000);
        reads.push_back(clock.nsecsElapsed() / 1e6);
        // A missing list is reported as -1, which tells it apart from a list kept with 0 rows.
        // Either one ends the program, so no figures are printed for an incomplete read.
        if (!kept || kept->rows.size() != count)
            qFatal("read %lld kept rows, expected %d", kept ? qlonglong(kept->rows.size()) : -1LL, count);
        // Restarted here so that the store's read and the check above stay out of the conversion
        // time.
        clock.restart();
        int made = 0;
        for (const QString &text : kept->rows)
            made += CustomerModel::fromJson(QJsonDocument::fromJson(text.toUtf8()).object()).custID() > 0;
        // This time covers the UTF-8 conversion and the JSON parsing as well as making the
        // customer.
        turns.push_back(clock.nsecsElapsed() / 1e6);
        if (made != count)
            qFatal("made %d customers, expected %d", made, count);
    }
    std::printf("kept rows: %d\n", count);
    std::printf("keep (one transaction, committed): %.1f ms\n", keepMs);
    std::printf("read from the store, median of %d: %.2f ms (min %.2f, max %.2f)\n", rounds, median(reads),
                *std::min_element(reads.begin(), reads.end()), *std::max_element(reads.begin(), reads.end()));
    std::printf("texts to customers on the UI thread, median: %.2f ms\n", median(turns));

    // The customers list, signed in, its back end a port nobody listens on.
    quint16 closedPort = 0;
    {
        // Listening without naming a port makes the system pick a free one. The number has to be
        // read while the server is listening, and the end of this block closes it, so later
        // connections are refused.
        QTcpServer probePort;
        probePort.listen(QHostAddress::LocalHost);
        closedPort = probePort.serverPort();
    }
    ProviderRegistry registry;
    auto storage = std::make_shared<SecureStorageService>(std::make_unique<MemorySecretStore>());
    auto events = std::make_shared<SessionEventController>();
    registry.overrideWith(secureStorageProvider, storage);
    registry.overrideWith(sessionEventControllerProvider, events);
    // The service receives plain pointers, so main keeps its own shared pointers to the storage
    // and the events.
    registry.overrideWith(apiServiceProvider, std::make_shared<ApiService>(
                                                  storage.get(), events.get(),
                                                  QStringLiteral("http://127.0.0.1:%1").arg(closedPort)));
    registry.overrideWith(databaseServiceProvider, store);
    // The session is written by hand: a token, an expiry one hour ahead and a user. All three are
    // finished before the sync service is asked whose session it is.
    finish(storage->saveAccessToken(QStringLiteral("bench-token")));
    finish(storage->saveAccessTokenExpiry(QDateTime::currentDateTimeUtc().addSecs(3600)));
    finish(storage->saveUserData(QJsonObject{{"id", 7}, {"username", "demo"}}));
    // The rows are kept again under the owner that the sync service reports, because the list
    // state below is never told of the hand-made owner used above.
    const QueueOwner signedIn = finish(registry.read(syncServiceProvider)->currentOwner());
    finish(db.keepList(signedIn, QStringLiteral("customers"), rows), 60000);

    UiStallProbe probe;
    // Measured before any list is loaded, as the baseline printed beside the last round's figures.
    const double floor = probe.idleFloorMs();
    std::vector<double> shows, stalls;
    for (int round = 0; round < 5; ++round) {
        // A new state each round, so no rows are left over from the round before.
        CustomersListState list;
        probe.start();
        clock.restart();
        finish(list.reloadAndWait(), 60000);
        // Read before the probe is stopped, so stopping it adds nothing to the load time.
        shows.push_back(clock.nsecsElapsed() / 1e6);
        probe.stop();
        stalls.push_back(probe.longestStallMs());
        // Both conditions matter: the list must say that it is offline, and it must hold the
        // complete set of kept rows. Otherwise the times would describe some other path.
        if (!list.offline() || list.loadedCount() != count)
            qFatal("the list showed %d kept rows (offline: %d), expected %d", list.loadedCount(),
                   int(list.offline()), count);
        if (round == 4)
            probe.print("customers list showing 10,000 kept rows (last of 5)", floor);
    }
    std::printf("customers list, load to kept rows shown, median of 5: %.1f ms\n", median(shows));
    // The maximum shows the worst round and the median the usual one, so a single outlier can be
    // recognised.
    std::printf("UI thread, longest stall of the 5 rounds: %.1f ms (median %.1f, target <= %.0f ms)\n",
                *std::max_element(stalls.begin(), stalls.end()), median(stalls), UiStallProbe::kTargetMs);
    return 0;
}
