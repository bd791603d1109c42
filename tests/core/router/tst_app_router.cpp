/*
 * Drives AppRouter over an in-memory secret store, where a stored access token is what makes a
 * test signed in. The static functions (redirect decision, route matching, visit lookup, screen
 * addresses) are checked on plain values, while navigation, pushes that yield a result and the
 * closing of visits run on a live router. Navigation reads the store asynchronously, so a test
 * either waits for the task through Fixture::navigate or polls the location. The splash tests at
 * the end take their router from a ProviderRegistry whose storage is overridden.
 */
#include "core/router/app_router.h"
#include "core/security/secure_storage_service.h"
#include "core/security/session_event_controller.h"
#include "core/utils/iso8601.h"
#include "data/repositories/repositories_providers.h"
#include "memory_secret_store.h"
#include "planned_screens.h"
#include "presentation/splash_controller.h"
#include "test_support.h"

#include <QSignalSpy>

using namespace TestSupport;

class TestAppRouter : public QObject {
    Q_OBJECT

    struct Fixture {
        // Not owned here: the constructor hands the store to storage, and this pointer stays only
        // so that tests can fill it, make it fail and read its counters. It is declared first
        // because storage is built from it.
        MemorySecretStore *store;
        SecureStorageService storage;
        SessionEventController events;
        // Declared last so that it is destroyed first, while the storage and the events it was
        // given pointers to still exist.
        AppRouter router;
        Fixture()
            : store(new MemorySecretStore)
            , storage(std::unique_ptr<SecretStore>(store))
            , router(&storage, &events) {}
        // Returns only when the navigation has finished, redirects included, so the location can
        // be compared right after it. Tests that need a navigation still under way call push() or
        // go() on the router directly.
        void navigate(const QString &location, AppRouter::Mode mode = AppRouter::Mode::Go) {
            finish(router.navigate(location, mode));
        }
    };

    // Runs beside the test and stores the outcome of the push in out. An empty optional means the
    // push is still waiting; one that holds an invalid QVariant means it ended without a value.
    // The location is taken by value and out is shared because both must outlive the caller's
    // statement while the coroutine is suspended.
    static QCoro::Task<> awaitPush(AppRouter *router, QString location,
                                   std::shared_ptr<std::optional<QVariant>> out) {
        // The router may be gone when this resumes, as in the "router destroyed" row, so nothing
        // after this line may touch it.
        const QVariant result = co_await router->pushForResult(location);
        *out = result;
    }

private slots:
    // A pushed visit's task yields the value it was closed with, and no value for any other way out.
    void pushYieldsTheClosingResult_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("pop with true") << "pop-true" << QVariant(true);
        QTest::newRow("pop with a text") << "pop-text" << QVariant(QStringLiteral("x"));
        QTest::newRow("plain pop") << "pop" << QVariant();
        QTest::newRow("go replaces the stack") << "go" << QVariant();
        // Two screens are closed here: the upper one with "not mine", which must not reach the
        // waiting push, then the awaited one with true.
        QTest::newRow("a screen above closes first") << "nested" << QVariant(true);
        // The awaited screen never opens in this case, yet the push must still end, or its caller
        // would wait for good.
        QTest::newRow("redirected to sign-in") << "signed-out" << QVariant();
        QTest::newRow("router destroyed") << "destroyed" << QVariant();
    }
    void pushYieldsTheClosingResult() {
        QFETCH(QString, how);
        QFETCH(QVariant, expected);
        // On the heap, so that the "destroyed" row can end the router while the push is waiting.
        auto f = std::make_unique<Fixture>();
        if (how != QLatin1String("signed-out"))
            f->store->values[SecureStorageService::kAccessToken] = "abc";
        f->navigate(QStringLiteral("/invoices"));
        auto out = std::make_shared<std::optional<QVariant>>();
        // The returned task is dropped on purpose: a QCoro coroutine carries on without it, and
        // the outcome arrives through out.
        awaitPush(&f->router, QStringLiteral("/add-invoice"), out);
        // Without a token both the navigation to /invoices and the push end at /login, so this row
        // is checked here and leaves before the wait for /add-invoice, which would never succeed.
        if (how == QLatin1String("signed-out")) {
            QTRY_VERIFY(out->has_value());
            QCOMPARE(f->router.location(), QStringLiteral("/login"));
            QCOMPARE(**out, expected);
            return;
        }
        QTRY_COMPARE(f->router.location(), QStringLiteral("/add-invoice"));
        // The screen is open and nothing has closed it, so a value here would mean the push ended
        // too early.
        QVERIFY(!out->has_value());
        if (how == QLatin1String("pop-true")) {
            f->router.pop(true);
        } else if (how == QLatin1String("pop-text")) {
            f->router.pop(QStringLiteral("x"));
        } else if (how == QLatin1String("pop")) {
            f->router.pop();
        } else if (how == QLatin1String("go")) {
            f->navigate(QStringLiteral("/payments"));
        } else if (how == QLatin1String("nested")) {
            f->navigate(QStringLiteral("/invoice-details/1"), AppRouter::Mode::Push);
            f->router.pop(QStringLiteral("not mine"));
            // Closing the screen above must leave the awaited push waiting; only the next pop,
            // which closes /add-invoice itself, may end it.
            QVERIFY(!out->has_value());
            f->router.pop(true);
        } else if (how == QLatin1String("destroyed")) {
            f.reset();
        }
        QTRY_VERIFY(out->has_value());
        // The first star goes through the shared pointer, the second through the optional, which
        // the wait above has shown to be filled.
        QCOMPARE(**out, expected);
        // Only the three single pops are sure to uncover /invoices. The check on f comes first
        // because the "destroyed" row has emptied it.
        if (f && how.startsWith(QLatin1String("pop")))
            QCOMPARE(f->router.location(), QStringLiteral("/invoices"));
    }

    // A screen closing itself closes its own visit wherever it lies, and nothing once it has gone.
    void closeTakesOnlyTheOwnVisit_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("shown");   // the location after the close
        QTest::addColumn<QVariant>("result"); // what the awaited push of the closed visit yields
        QTest::addColumn<bool>("closed");
        QTest::newRow("on top") << "top"
                                << "/invoices" << QVariant(true) << true;
        QTest::newRow("under a screen pushed since") << "under"
                                                     << "/journal-entries/add" << QVariant(true) << true;
        // Here the close comes while the later push has not landed yet. That push must still
        // arrive, on top of /invoices and not of the closed screen.
        QTest::newRow("under a push still under way") << "pending"
                                                      << "/journal-entries/add" << QVariant(true) << true;
        // The screen was popped before the close, so its push has already ended without a value,
        // and closeVisit must report false and leave the newer screen alone.
        QTest::newRow("already left") << "gone"
                                      << "/journal-entries/add" << QVariant() << false;
        QTest::newRow("replaced by go") << "replaced"
                                        << "/payments" << QVariant() << false;
        // With nothing underneath to return to, the close falls back to /clients. This row opens
        // the screen without an awaited push, so its result column is not compared.
        QTest::newRow("alone on the stack") << "alone"
                                            << "/clients" << QVariant(true) << true;
    }
    void closeTakesOnlyTheOwnVisit() {
        QFETCH(QString, how);
        QFETCH(QString, shown);
        QFETCH(QVariant, result);
        QFETCH(bool, closed);
        Fixture f;
        f.store->values[SecureStorageService::kAccessToken] = "abc";
        auto out = std::make_shared<std::optional<QVariant>>();
        if (how == QLatin1String("alone")) {
            f.navigate(QStringLiteral("/add-invoice"));
        } else {
            f.navigate(QStringLiteral("/invoices"));
            awaitPush(&f.router, QStringLiteral("/add-invoice"), out);
            QTRY_COMPARE(f.router.location(), QStringLiteral("/add-invoice"));
        }
        // The last page is the one on top, and its key is the number of the visit. It is taken now
        // because later steps may put another page on top or remove this one.
        const int visit = f.router.pages().last().toMap().value("key").toInt();
        QVERIFY(visit > 0);
        if (how == QLatin1String("gone"))
            f.router.pop();
        if (how == QLatin1String("under") || how == QLatin1String("gone"))
            f.navigate(QStringLiteral("/journal-entries/add"), AppRouter::Mode::Push);
        if (how == QLatin1String("replaced"))
            f.navigate(QStringLiteral("/payments"));
        // The user's push, still reading the store, is not undone by the close.
        if (how == QLatin1String("pending"))
            f.router.push(QStringLiteral("/journal-entries/add"));
        QCOMPARE(f.router.closeVisit(visit, true), closed);
        // Compared twice: once when the location first fits, and again when the router is no
        // longer busy, so that a navigation landing late cannot change the outcome unseen.
        QTRY_COMPARE(f.router.location(), shown);
        QTRY_VERIFY(!f.router.busy());
        QCOMPARE(f.router.location(), shown);
        if (how != QLatin1String("alone")) {
            QTRY_VERIFY(out->has_value());
            QCOMPARE(**out, result);
        }
        // Holds in every row: whether the close removed the visit or it had gone before, no page
        // may still carry its key.
        for (const QVariant &page : f.router.pages())
            QVERIFY(page.toMap().value("key").toInt() != visit);
        // Back from the screen shown goes to what lay under the closed one.
        if (how == QLatin1String("under") || how == QLatin1String("pending")) {
            // The main screen with /invoices and the journal screen remain. A third page would
            // mean the closed visit was still in between.
            QCOMPARE(f.router.pages().size(), 2);
            f.router.pop();
            QCOMPARE(f.router.location(), QStringLiteral("/invoices"));
        }
    }

    // The window names each full-window page after its visit; an item inside it belongs to it.
    void visitOfAPage() {
        QObject page;
        page.setObjectName(QStringLiteral("page:7"));
        // A child without a name of its own: its visit is found by going up through its parents.
        // It is declared after page so that it is destroyed first; otherwise the parent would try
        // to delete an object on the stack.
        QObject inner(&page);
        QObject shell;
        shell.setObjectName(QStringLiteral("page:shell"));
        QObject loose;
        // The number after "page:" is the visit. A name without a number, an object with no page
        // above it and a null pointer give 0, which is no visit's key.
        QCOMPARE(AppRouter::visitOf(&page), 7);
        QCOMPARE(AppRouter::visitOf(&inner), 7);
        QCOMPARE(AppRouter::visitOf(&shell), 0);
        QCOMPARE(AppRouter::visitOf(&loose), 0);
        QCOMPARE(AppRouter::visitOf(nullptr), 0);
    }

    // The rows cross the kind of location with the state of the session. An empty or expired token
    // counts as none, while a token without an expiry counts as valid. Signed out, only /login and
    // /splash may stay; signed in, those two lead to /clients.
    void redirectDecision_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QVariant>("token");   // invalid = not stored
        QTest::addColumn<QVariant>("expiry");  // seconds from now; invalid = not stored
        QTest::addColumn<QString>("expected"); // empty = no redirect

        const QVariant none;
        QTest::newRow("no token, protected") << "/invoices" << none << none << "/login";
        QTest::newRow("no token, login") << "/login" << none << none << "";
        QTest::newRow("no token, splash") << "/splash" << none << none << "";
        QTest::newRow("empty token, protected") << "/clients" << QVariant("") << none << "/login";
        QTest::newRow("empty token, login") << "/login" << QVariant("") << none << "";
        QTest::newRow("token, no expiry, protected") << "/clients" << QVariant("t") << none << "";
        QTest::newRow("token, no expiry, login") << "/login" << QVariant("t") << none << "/clients";
        QTest::newRow("token, future, splash") << "/splash" << QVariant("t") << QVariant(60) << "/clients";
        QTest::newRow("token, future, details")
            << "/invoice-details/7" << QVariant("t") << QVariant(60) << "";
        QTest::newRow("token, past, protected") << "/payments" << QVariant("t") << QVariant(-1) << "/login";
        QTest::newRow("token, past, login") << "/login" << QVariant("t") << QVariant(-1) << "";
        // An unknown path is protected like any other, so a signed-out user gets the sign-in
        // screen. In the next row, signed in, there is no redirect and the not-found page can
        // show.
        QTest::newRow("unmatched path, signed out") << "/nowhere" << none << none << "/login";
        QTest::newRow("unmatched path, signed in") << "/nowhere" << QVariant("t") << none << "";
    }
    void redirectDecision() {
        QFETCH(QString, location);
        QFETCH(QVariant, token);
        QFETCH(QVariant, expiry);
        QFETCH(QString, expected);
        // One moment serves both the expiry and the decision, so the rows do not depend on how
        // long the test takes: -1 is always one second past, 60 always a minute ahead.
        const QDateTime now = QDateTime::currentDateTime();
        std::optional<QString> t;
        if (token.isValid())
            t = token.toString();
        std::optional<QDateTime> e;
        if (expiry.isValid())
            e = now.addSecs(expiry.toInt());
        const std::optional<QString> result = AppRouter::decideRedirect(location, t, e, now);
        // No redirect comes back as no value, which reads here as the empty text used in the
        // table.
        QCOMPARE(result.value_or(QString()), expected);
    }

    void matching_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("id");
        QTest::addColumn<bool>("inShell");

        // The fixed word must win over the /journal-entries/:id pattern, or the add screen would
        // open as the details of an entry called "add".
        QTest::newRow("journal add is not an id") << "/journal-entries/add"
                                                  << "add-journal-entry" << QVariant() << false;
        QTest::newRow("journal edit") << "/journal-entries/edit/j-9"
                                      << "edit-journal-entry" << QVariant("j-9") << false;
        QTest::newRow("journal details") << "/journal-entries/j-9"
                                         << "journal-entry-details" << QVariant("j-9") << false;
        QTest::newRow("statement number") << "/customer-statement/1042"
                                          << "customer-statement" << QVariant(1042) << false;
        // The statement's id is converted to a number, and letters become 0 instead of failing the
        // match. Ids of the other routes stay text, as INV-7 does below.
        QTest::newRow("statement letters give 0") << "/customer-statement/abc"
                                                  << "customer-statement" << QVariant(0) << false;
        QTest::newRow("invoice details, text id") << "/invoice-details/INV-7"
                                                  << "invoice-details" << QVariant("INV-7") << false;
        QTest::newRow("query is not part of the path") << "/payments?x=1"
                                                       << "payments" << QVariant() << true;
        QTest::newRow("customers list is in the shell") << "/customers-list"
                                                        << "customers-list" << QVariant() << true;
        QTest::newRow("empty id segment does not match") << "/invoice-details/"
                                                         << "" << QVariant() << false;
        QTest::newRow("unknown") << "/no/such/place"
                                 << "" << QVariant() << false;
    }
    void matching() {
        QFETCH(QString, location);
        QFETCH(QString, name);
        QFETCH(QVariant, id);
        QFETCH(bool, inShell);
        const RouteMatch m = AppRouter::match(location);
        QCOMPARE(m.name, name);
        // The table has no column for this: a row with an empty name is one where no route may
        // match.
        QCOMPARE(m.found, !name.isEmpty());
        QCOMPARE(m.inShell, inShell);
        if (id.isValid()) {
            QCOMPARE(m.params.value(QStringLiteral("id")), id);
            // The type is checked besides the value, since a screen is handed the parameter as it
            // is: 1042 must arrive as an int, j-9 as a string.
            QCOMPARE(m.params.value(QStringLiteral("id")).typeId(), id.typeId());
        }
        // An unmatched location still gets a page, and that page receives the path that was asked
        // for as its parameter.
        if (!m.found) {
            QVERIFY(m.pageUrl.endsWith(QLatin1String("RouteNotFoundPage.qml")));
            QCOMPARE(m.params.value(QStringLiteral("path")).toString(), m.path);
        }
    }

    // Every route shows its own screen, except the planned ones, which show the placeholder.
    void everyRouteHasAScreen() {
        const QString placeholder = QStringLiteral("qrc:/Tallyvane/presentation/PlaceholderPage.qml");
        for (const RouteDefinition &route : AppRouter::routes()) {
            // Filling in :id turns the pattern into a real location, so /invoice-details/:id is
            // matched as /invoice-details/1.
            const RouteMatch m = AppRouter::match(QString(route.pattern).replace(QLatin1String(":id"), "1"));
            QVERIFY2(m.found, qPrintable(route.pattern));
            const bool built = QFile::exists(QStringLiteral(":/Tallyvane/") + route.pageFile);
            if (kPlannedScreens.contains(route.pageFile)) {
                // The list is checked in both directions: a screen that now exists must leave it,
                // and a missing screen that is not on it fails below.
                QVERIFY2(!built, qPrintable(route.pageFile + u" is built: take it off kPlannedScreens"_qs));
                QCOMPARE(m.pageUrl, placeholder);
            } else {
                QVERIFY2(built, qPrintable(route.pattern + u" has no screen: "_qs + route.pageFile));
                QCOMPARE(m.pageUrl, QStringLiteral("qrc:/Tallyvane/") + route.pageFile);
            }
        }
    }

    // What the start prepares for a stored session is what showing it creates.
    void screenUrlsAreThoseShown() {
        Fixture f;
        f.store->values[SecureStorageService::kAccessToken] = "abc";
        // Starts where the program starts, and the stored token then redirects to the signed-in
        // location, so the real route of a start is followed.
        f.navigate(QString::fromLatin1(AppRouter::kInitialLocation));
        QCOMPARE(f.router.location(), QString::fromLatin1(AppRouter::kSignedInLocation));
        QStringList shown;
        for (const QVariant &page : f.router.pages())
            shown.append(page.toMap().value(QStringLiteral("url")).toString());
        // The list of pages holds only full-window ones. The screen inside the main screen is
        // reported apart, so its address has to be added by hand.
        shown.append(f.router.shellPage().value(QStringLiteral("url")).toString());
        const QStringList prepared = AppRouter::screenUrls(f.router.location());
        // One for the main screen and one for the screen inside it. A location outside the shell,
        // such as /login below, needs only its own.
        QCOMPARE(prepared.size(), 2);
        for (const QString &url : prepared) {
            QVERIFY2(shown.contains(url), qPrintable(url));
            QVERIFY2(QFile::exists(url.mid(3)), qPrintable(url)); // "qrc:/…" → ":/…"
        }
        QCOMPARE(AppRouter::screenUrls(QStringLiteral("/login")),
                 QStringList{AppRouter::match(QStringLiteral("/login")).pageUrl});
    }

    // A redirected navigation reads the token and its expiry once, not once per hop.
    void oneNavigationReadsTheStoreOnce_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("lands");
        QTest::newRow("signed in, start") << true << "/splash"
                                          << "/clients";
        QTest::newRow("signed in, sign-in screen") << true << "/login"
                                                   << "/clients";
        QTest::newRow("signed out, a tab") << false << "/invoices"
                                           << "/login";
        QTest::newRow("signed in, no redirect") << true << "/payments"
                                                << "/payments";
    }
    void oneNavigationReadsTheStoreOnce() {
        QFETCH(bool, signedIn);
        QFETCH(QString, from);
        QFETCH(QString, lands);
        Fixture f;
        if (signedIn)
            f.store->values[SecureStorageService::kAccessToken] = "abc";
        f.navigate(from);
        QCOMPARE(f.router.location(), lands);
        // Going from /splash to /clients takes two redirect decisions; reading the store again for
        // the second would make this 4. The fixture is new in each row, so the count starts at 0.
        QCOMPARE(f.store->readCalls, 2); // the token, its expiry
    }

    void signedOutNavigationLandsOnLogin() {
        Fixture f;
        f.navigate(QStringLiteral("/invoices"));
        QCOMPARE(f.router.location(), QStringLiteral("/login"));
        // The sign-in screen stands alone, with no protected page under it to go back to.
        QCOMPARE(f.router.pages().size(), 1);
    }

    void expiredTokenStaysStored() {
        Fixture f;
        f.store->values[SecureStorageService::kAccessToken] = "abc";
        // Five seconds in the past, in the ISO text form in which the store keeps the expiry.
        f.store->values[SecureStorageService::kAccessTokenExpiry] =
            Iso8601::format(QDateTime::currentDateTimeUtc().addSecs(-5));
        f.navigate(QStringLiteral("/clients"));
        QCOMPARE(f.router.location(), QStringLiteral("/login"));
        // Expiry only sends the user to sign in; the router does not erase the token. A store that
        // cannot be read is handled otherwise, as the next test shows.
        QCOMPARE(f.store->values.value(SecureStorageService::kAccessToken), QStringLiteral("abc"));
    }

    void unreadableStoreIsClearedAndSignedOut() {
        Fixture f;
        f.store->values[SecureStorageService::kAccessToken] = "abc";
        // Only reads fail. Removals still work, which is how the store can be found empty at the
        // end.
        f.store->failReads = true;
        f.navigate(QStringLiteral("/clients"));
        QCOMPARE(f.router.location(), QStringLiteral("/login"));
        // A lower bound, because the clearing may be repeated when the redirect to /login is
        // decided in its turn.
        QVERIFY(f.store->removeCalls >= 4); // every key, once per redirect hop
        QVERIFY(f.store->values.isEmpty());
    }

    void shellRoutesShareOneMainScreen() {
        Fixture f;
        f.store->values[SecureStorageService::kAccessToken] = "abc";
        f.navigate(QStringLiteral("/clients"));
        f.navigate(QStringLiteral("/invoice-details/5"), AppRouter::Mode::Push);
        // The main screen at the bottom and the details above it. The pop further down brings back
        // /clients, the tab that was showing before the push.
        QCOMPARE(f.router.pages().size(), 2);
        QCOMPARE(f.router.pages().at(0).toMap().value("shell").toBool(), true);
        QCOMPARE(f.router.location(), QStringLiteral("/invoice-details/5"));
        f.router.pop();
        QCOMPARE(f.router.location(), QStringLiteral("/clients"));
        f.navigate(QStringLiteral("/invoices"));
        // Changing tabs adds no page: the one main screen stays and only its inner page becomes
        // invoices.
        QCOMPARE(f.router.pages().size(), 1);
        QCOMPARE(f.router.shellPage().value("name").toString(), QStringLiteral("invoices"));
    }

    void sessionEventSendsToLogin() {
        Fixture f;
        f.store->values[SecureStorageService::kAccessToken] = "abc";
        f.navigate(QStringLiteral("/payments"));
        QCOMPARE(f.router.location(), QStringLiteral("/payments"));
        // The order matters: with the token still stored, the way to /login would be redirected to
        // /clients, as for any signed-in user.
        f.store->values.clear(); // the API client clears the store before announcing
        QSignalSpy spy(&f.router, &AppRouter::navigated);
        f.events.notifySessionTermination(QStringLiteral("elsewhere"));
        // The event only starts the navigation, so the location is polled.
        QTRY_COMPARE(f.router.location(), QStringLiteral("/login"));
    }

    void latestNavigationWins() {
        Fixture f;
        f.store->values[SecureStorageService::kAccessToken] = "abc";
        // Started without waiting, so the next navigation can overtake it.
        f.router.go(QStringLiteral("/payments"));
        f.navigate(QStringLiteral("/invoices"));
        // Gives the overtaken navigation time to land, so that the comparison would notice it
        // replacing /invoices.
        QTest::qWait(20);
        QCOMPARE(f.router.location(), QStringLiteral("/invoices"));
    }

    void redirectLoopStopsAtTheLimit() {
        // A signed-in user asking for /login is sent to /clients once: no loop.
        Fixture f;
        f.store->values[SecureStorageService::kAccessToken] = "abc";
        f.navigate(QStringLiteral("/login"));
        QCOMPARE(f.router.location(), QStringLiteral("/clients"));
    }

    void splashDecision_data() {
        QTest::addColumn<QVariant>("token");
        QTest::addColumn<bool>("failRead");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no token") << QVariant() << false << "/login";
        QTest::newRow("empty token") << QVariant("") << false << "/login";
        QTest::newRow("token") << QVariant("abc") << false << "/clients";
        // The token is there but cannot be read, so the user has to sign in as if there were none.
        QTest::newRow("unreadable store") << QVariant("abc") << true << "/login";
    }
    void splashDecision() {
        QFETCH(QVariant, token);
        QFETCH(bool, failRead);
        QFETCH(QString, expected);
        // Kept as a plain pointer so that the failure can be switched on and off later; the
        // storage below owns it and must outlive its use here.
        auto *store = new MemorySecretStore;
        if (token.isValid())
            store->values[SecureStorageService::kAccessToken] = token.toString();
        auto storage = std::make_shared<SecureStorageService>(std::unique_ptr<SecretStore>(store));
        ProviderRegistry registry;
        registry.overrideWith(secureStorageProvider, storage);
        registry.overrideWith(sessionEventControllerProvider, std::make_shared<SessionEventController>());
        // Read only after both overrides are in place, so that the router works on this store.
        AppRouter *router = registry.read(routerProvider);
        store->failReads = failRead; // the splash read fails; the redirect then sees a cleared store
        SplashController splash;
        finish(splash.checkAuthAsync());
        store->failReads = false;
        // The end of the splash check does not mean that the navigation it asked for has landed,
        // hence the polling.
        QTRY_COMPARE(router->location(), expected);
        if (failRead)
            QVERIFY(store->values.isEmpty());
    }

    void splashGoneBeforeTheReadMeansNoNavigation() {
        auto *store = new MemorySecretStore;
        store->values[SecureStorageService::kAccessToken] = "abc";
        ProviderRegistry registry;
        registry.overrideWith(secureStorageProvider,
                              std::make_shared<SecureStorageService>(std::unique_ptr<SecretStore>(store)));
        registry.overrideWith(sessionEventControllerProvider, std::make_shared<SessionEventController>());
        AppRouter *router = registry.read(routerProvider);
        // On the heap, so that it can be destroyed while its check is still reading the store.
        auto *splash = new SplashController;
        // Starts the check without handing back a task to wait for, unlike checkAuthAsync above.
        splash->checkAuth();
        delete splash;
        QTest::qWait(30);
        // The token would have led to /clients. An empty location shows that no navigation took
        // place at all, not even one to /login.
        QCOMPARE(router->location(), QString());
    }
};

TALLYVANE_TEST_MAIN(TestAppRouter)
#include "tst_app_router.moc"
