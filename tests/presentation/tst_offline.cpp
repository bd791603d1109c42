// Working through an outage, against the development back end over real sockets: a list loaded
// in full is kept; a start that cannot reach the back end shows the kept rows with the banner
// and they are searchable; a refusal with an answer still shows its error; sign-out erases
// the kept rows; an expired session whose renewal cannot reach the back end stays signed in
// with its tokens, and once the back end answers there is one refresh and a sync run; the
// header's chip follows the connection.
#include "core/localization/app_localizations.h"
#include "core/router/app_router.h"
#include "core/security/auth_service.h"
#include "data/services/connectivity_watch.h"
#include "data/services/database_service.h"
#include "features/auth/data/auth_providers.h"
#include "features/auth/domain/usecases/login_usecase.h"
#include "features/auth/presentation/sign_out.h"
#include "features/invoices/presentation/state/invoices_list.h"
#include "features/mobile_point/presentation/state/customers_list_state.h"
#include "features/mobile_point/presentation/state/items_list_state.h"
#include "features/payments/presentation/state/payments_list.h"
#include "presentation/splash_controller.h"
#include "presentation/sync_status.h"
#include "presentation/transient_messenger.h"
#include "signed_in_registry.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>

namespace {

using Key = SecureStorageService;

std::unique_ptr<ListScreenState> makeList(const QString &name) {
    if (name == "customers")
        return std::make_unique<CustomersListState>();
    if (name == "items")
        return std::make_unique<ItemsListState>();
    if (name == "invoices")
        return std::make_unique<InvoicesList>();
    return std::make_unique<PaymentsList>();
}

QString pathOf(const QString &list) {
    return list == "customers" ? QStringLiteral("/v1/clients") : QStringLiteral("/v1/") + list;
}

// A connection closed without an answer, for every request to `path`.
QJsonObject unreachable(const QString &path) {
    return QJsonObject{{"path", path}, {"drop", true}};
}

} // namespace

class TestOffline : public QObject {
    Q_OBJECT

    struct Context : SignedInRegistry {
        QTemporaryDir dir;
        explicit Context(const QString &baseUrl)
            : SignedInRegistry(baseUrl) {
            registry->overrideWith(databaseServiceProvider,
                                   std::make_shared<DatabaseService>(dir.filePath("tallyvane.db")));
        }
        // Signs in through the sign-in flow, which also keeps the account's user data.
        void login() {
            QVERIFY(TestSupport::finish(
                        registry->read(loginUseCaseProvider)
                            ->call(AuthCredentials{QStringLiteral("demo"), QStringLiteral("demo1234")}),
                        30000)
                        .hasValue());
        }
        DatabaseService *database() { return registry->read(databaseServiceProvider); }
        ConnectivityWatch *watch() { return registry->read(connectivityWatchProvider); }
        std::optional<KeptList> kept(const QString &list) {
            const QueueOwner owner = TestSupport::finish(registry->read(syncServiceProvider)->currentOwner());
            return TestSupport::finish(database()->keptList(owner, list));
        }
    };

    DevServerProcess m_server;
    std::unique_ptr<Context> m_c;

    // Loads `list` in full and waits until its rows are kept.
    void loadAndKeep(const QString &list) {
        std::unique_ptr<ListScreenState> state = makeList(list);
        TestSupport::finish(state->reloadAndWait(), 30000);
        TestSupport::finish(state->pagesSettled(), 30000);
        TestSupport::finish(state->keepingSettled());
        QCOMPARE(state->phase(), ScreenState::Ready);
        QVERIFY(!state->offline());
    }

private slots:
    void initTestCase() {
        AppLocalizations::instance()->setLanguage(QStringLiteral("en"));
        // Each case signs in afresh; the session before it gives way.
        QVERIFY2(m_server.start({QStringLiteral("--single-session-policy"), QStringLiteral("replace")}),
                 qPrintable(m_server.errorString()));
    }
    void init() {
        QVERIFY(m_server.clearFaults());
        m_c = std::make_unique<Context>(m_server.baseUrl());
        m_c->login();
        QVERIFY(m_server.clearRequests());
    }
    void cleanup() {
        m_server.clearFaults();
        m_c.reset();
    }

    // Each list loaded in full comes back from this computer, in order, when the back end
    // cannot be reached; a refusal with an answer shows its error; without kept rows the error
    // view stays.
    void keptRowsStandInForAnUnreachableBackEnd_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("backEnd"); // "unreachable", "refuses", "unreachable, nothing kept"
        for (const char *list : {"customers", "items", "invoices", "payments"})
            QTest::addRow("%s, unreachable", list) << list << "unreachable";
        QTest::newRow("customers, refuses") << "customers"
                                            << "refuses";
        QTest::newRow("customers, unreachable, nothing kept") << "customers"
                                                              << "unreachable, nothing kept";
    }
    void keptRowsStandInForAnUnreachableBackEnd() {
        QFETCH(QString, list);
        QFETCH(QString, backEnd);
        int loaded = 0;
        QStringList order;
        if (backEnd != "unreachable, nothing kept") {
            std::unique_ptr<ListScreenState> online = makeList(list);
            TestSupport::finish(online->reloadAndWait(), 30000);
            TestSupport::finish(online->pagesSettled(), 30000);
            TestSupport::finish(online->keepingSettled());
            loaded = online->loadedCount();
            QVERIFY(loaded > 0);
            for (int row = 0; row < loaded; ++row)
                order.append(online->items()->index(row, 0).data(Qt::UserRole + 1).toString());
            QVERIFY(!order.first().isEmpty());
            const std::optional<KeptList> kept = m_c->kept(list);
            QVERIFY(kept);
            QCOMPARE(kept->rows.size(), loaded);
            QVERIFY(qAbs(kept->loadedAt.secsTo(QDateTime::currentDateTimeUtc())) < 60);
        }
        if (backEnd == "refuses")
            QVERIFY(m_server.setFault(QJsonObject{{"path", pathOf(list)}, {"status", 503}}));
        else
            QVERIFY(m_server.setFault(unreachable(pathOf(list))));

        std::unique_ptr<ListScreenState> state = makeList(list);
        TestSupport::finish(state->reloadAndWait(), 30000);
        if (backEnd != "unreachable") {
            QCOMPARE(state->phase(), ScreenState::Error);
            QVERIFY(!state->offline());
            QCOMPARE(state->loadedCount(), 0);
            return;
        }
        QCOMPARE(state->phase(), ScreenState::Ready);
        QVERIFY(state->offline());
        QVERIFY(!state->keptAtText().isEmpty());
        QCOMPARE(state->loadedCount(), loaded);
        for (int row = 0; row < loaded; ++row)
            QCOMPARE(state->items()->index(row, 0).data(Qt::UserRole + 1).toString(), order.at(row));
        QVERIFY(!m_c->watch()->online());

        // The back end answers again: a load replaces the kept rows and the banner goes.
        QVERIFY(m_server.clearFaults());
        TestSupport::finish(state->reloadAndWait(), 30000);
        TestSupport::finish(state->pagesSettled(), 30000);
        QCOMPARE(state->phase(), ScreenState::Ready);
        QVERIFY(!state->offline());
        QCOMPARE(state->loadedCount(), loaded);
    }

    // The customers tab offline: the kept customers are searched like loaded ones.
    void keptCustomersAreSearchable() {
        loadAndKeep("customers");
        QVERIFY(m_server.setFault(unreachable("/v1/clients")));
        CustomersListState state;
        TestSupport::finish(state.reloadAndWait(), 30000);
        QVERIFY(state.offline());
        QCOMPARE(state.loadedCount(), 32);
        state.setSearchText(QStringLiteral("1017"));
        state.applySearchNow();
        QVERIFY(state.shownCount() >= 1);
        QCOMPARE(state.items()->index(0, 0).data(CustomerListModel::CustIdRole).toString(),
                 QStringLiteral("1017"));
        state.setSearchText(QStringLiteral("no customer is called this"));
        state.applySearchNow();
        QCOMPARE(state.phase(), ScreenState::NoResults);
    }

    // Sign-out erases the kept rows (the next start without the back end shows the error view)
    // and keeps unsent records for the same account, saying how many.
    void signOutErasesKeptRows() {
        loadAndKeep("customers");
        loadAndKeep("payments");
        QVERIFY(m_c->kept("customers"));
        // A record not sent yet: the sign-out says so and keeps it for the same account.
        SyncService *sync = m_c->registry->read(syncServiceProvider);
        TestSupport::finish(sync->enqueue(QStringLiteral("create"), QStringLiteral("payments"),
                                          QStringLiteral("pay-offline-1"), QStringLiteral("{}")));
        QSignalSpy told(TransientMessenger::instance(), &TransientMessenger::showRequested);
        std::unique_ptr<SignOut> signOut(SignOut::create(nullptr, nullptr));
        signOut->perform(nullptr);
        QTRY_VERIFY(!m_c->secrets->values.contains(Key::kAccessToken));
        QTRY_VERIFY(!m_c->kept("customers"));
        QCOMPARE(told.count(), 1);
        QCOMPARE(told.first().first().toString(),
                 AppLocalizations::instance()
                     ->translate(QStringLiteral("sign_out_unsent_warning"))
                     .replace(QStringLiteral("{count}"), QStringLiteral("1")));
        m_c->login();
        QCOMPARE(TestSupport::finish(sync->pendingCount()), 1);
        QVERIFY(!m_c->kept("customers"));
        QVERIFY(!m_c->kept("payments"));
        QVERIFY(m_server.setFault(unreachable("/v1/clients")));
        CustomersListState state;
        TestSupport::finish(state.reloadAndWait(), 30000);
        QCOMPARE(state.phase(), ScreenState::Error);
    }

    // An access token that expired while away and a back end that cannot be reached: the start
    // lands signed in, the tokens untouched; once the back end answers, one refresh and a sync.
    void expiredSessionStaysSignedInOffline() {
        m_c.reset();
        QVERIFY(m_server.setTokenLifetime(0));
        m_c = std::make_unique<Context>(m_server.baseUrl());
        m_c->login();
        QVERIFY(m_server.setTokenLifetime(3600));
        const QString access = m_c->secrets->values.value(Key::kAccessToken);
        const QString refresh = m_c->secrets->values.value(Key::kRefreshToken);
        QVERIFY(!refresh.isEmpty());
        QVERIFY(m_server.setFault(unreachable("/v1/auth/refresh")));

        AppRouter *router = m_c->registry->read(routerProvider);
        TestSupport::finish(router->navigate(QStringLiteral("/splash"), AppRouter::Mode::Go), 30000);
        SplashController splash;
        TestSupport::finish(splash.checkAuthAsync(), 30000);
        QTRY_VERIFY(!router->busy());
        QCOMPARE(router->location(), QString::fromLatin1(AppRouter::kSignedInLocation));
        QCOMPARE(m_c->secrets->values.value(Key::kAccessToken), access);
        QCOMPARE(m_c->secrets->values.value(Key::kRefreshToken), refresh);

        ConnectivityWatch *watch = m_c->watch();
        SyncService *sync = m_c->registry->read(syncServiceProvider);
        watch->noteUnreachable();
        QVERIFY(!watch->online());
        QCOMPARE(watch->probeDelay(), ConnectivityWatch::kFirstProbeDelay);
        // Still unreachable as far as the probe can tell: the wait doubles.
        QVERIFY(m_server.setFault(unreachable("/v1")));
        QSignalSpy probed(watch, &ConnectivityWatch::probed);
        watch->probeNow();
        QVERIFY(probed.wait(15000));
        QVERIFY(!watch->online());
        QCOMPARE(watch->probeDelay(), 2 * ConnectivityWatch::kFirstProbeDelay);

        // A payment made meanwhile waits in the queue.
        TestSupport::finish(sync->enqueue(QStringLiteral("create"), QStringLiteral("payments"),
                                          QStringLiteral("pay-offline-1"), QStringLiteral("{}")));
        QVERIFY(m_server.clearFaults());
        QVERIFY(m_server.clearRequests());
        QSignalSpy finished(sync, &SyncService::runFinished);
        watch->probeNow();
        QTRY_VERIFY_WITH_TIMEOUT(watch->online(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() == 1, 30000);
        const QStringList asked = m_server.requestLines();
        QCOMPARE(asked.count(QStringLiteral("POST /v1/auth/refresh")), 1);
        QCOMPARE(asked.count(QStringLiteral("POST /v1/sync")), 1);
        QVERIFY(m_c->secrets->values.value(Key::kAccessToken) != access);
        // Nothing went anywhere but the back end the session is bound to: the journal holds it all.
        for (const QString &line : asked)
            QVERIFY2(line.section(u' ', 1).startsWith(QStringLiteral("/v1")), qPrintable(line));
    }

    // The header's chip: online, offline with the count not sent, sending.
    void chipFollowsTheConnection() {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/")); // the module's QML files live under qrc:/Tallyvane
        SyncStatus *status = m_c->registry->read(syncStatusProvider);
        TestSupport::finish(status->settled());
        QQmlComponent component(&engine);
        component.setData("import Tallyvane\nConnectionChip {}", QUrl());
        std::unique_ptr<QObject> chip(component.create());
        QVERIFY2(chip, qPrintable(component.errorString()));
        const auto label = [&] { return chip->property("label").toString(); };
        QCOMPARE(label(), QStringLiteral("Online"));

        m_c->watch()->noteUnreachable();
        QCOMPARE(label(), QStringLiteral("Offline"));
        SyncService *sync = m_c->registry->read(syncServiceProvider);
        TestSupport::finish(sync->enqueue(QStringLiteral("create"), QStringLiteral("payments"),
                                          QStringLiteral("pay-offline-1"), QStringLiteral("{}")));
        TestSupport::finish(sync->enqueue(QStringLiteral("create"), QStringLiteral("payments"),
                                          QStringLiteral("pay-offline-2"), QStringLiteral("{}")));
        QTRY_COMPARE(label(), QStringLiteral("Offline \u00b7 2 not sent"));

        QVERIFY(m_server.setFault(
            QJsonObject{{"path", "/v1/sync"}, {"delay_ms", 1500}, {"status", 503}, {"times", 1}}));
        QSignalSpy finished(sync, &SyncService::runFinished);
        sync->syncInBackground();
        QTRY_COMPARE(label(), QStringLiteral("Sending\u2026"));
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() == 1, 30000);
        QCOMPARE(chip->property("stateKey").toString(), QStringLiteral("offline"));
        m_c->watch()->probeNow();
        QTRY_COMPARE_WITH_TIMEOUT(chip->property("stateKey").toString(), QStringLiteral("online"), 15000);
    }
};

TALLYVANE_TEST_MAIN(TestOffline)
#include "tst_offline.moc"
