// Start-up checks (not timed): every QML file of the module comes compiled ahead of time, and the
// first frame (the splash screen) waits for no secret store and no back end.
#include "core/router/app_router.h"
#include "core/security/secure_storage_service.h"
#include "core/security/session_event_controller.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/api_service.h"
#include "data/services/database_service.h"
#include "memory_preference_store.h"
#include "quick_items.h"
#include "tallyvane_app.h"
#include "test_support.h"

#include <QDirIterator>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTemporaryDir>
#include <coroutine>

namespace {

// A secret store that never answers: every operation stays suspended for good.
class SilentSecretStore final : public SecretStore {
public:
    struct Never {
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        void await_resume() const noexcept {}
    };

    QCoro::Task<std::optional<QString>> read(QString) override {
        ++asked;
        co_await Never{};
        co_return std::nullopt;
    }
    QCoro::Task<> write(QString, QString) override {
        ++asked;
        co_await Never{};
    }
    QCoro::Task<> remove(QString) override {
        ++asked;
        co_await Never{};
    }

    int asked = 0;
};

// The compiled units the engine writes for files it had to compile itself.
QStringList cacheFiles(const QString &dir) {
    QStringList files;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

// Loads `url` as a component (every type it uses is loaded too) and says which new compiled units
// appeared in the engine's disk cache meanwhile.
QStringList compiledAtRunTime(QQmlEngine &engine, const QUrl &url, const QString &cacheDir, QString *error) {
    const QStringList before = cacheFiles(cacheDir);
    QQmlComponent component(&engine, url);
    if (component.isError())
        *error = component.errorString();
    QStringList added;
    for (const QString &file : cacheFiles(cacheDir))
        if (!before.contains(file))
            added << file;
    return added;
}

} // namespace

class TestStartupChecks : public QObject {
    Q_OBJECT

    QTemporaryDir m_cache;

private slots:
    void initTestCase() {
        QVERIFY(m_cache.isValid());
        // Files compiled at run time leave their compiled unit here; files compiled ahead of time
        // are found in the program and leave nothing.
        qunsetenv("QML_DISABLE_DISK_CACHE");
        qputenv("QML_DISK_CACHE_PATH", QFile::encodeName(m_cache.path()));
    }

    // The check sees a file compiled at run time: a QML file bundled without the compiler.
    void aFileCompiledAtRunTimeIsSeen() {
        QQmlEngine engine;
        QString error;
        const QStringList added = compiledAtRunTime(
            engine, QUrl(QStringLiteral("qrc:/perf/UncachedProbe.qml")), m_cache.path(), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(added.size(), 1);
    }

    void everyQmlFileOfTheModuleIsCompiledAheadOfTime() {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QStringList files;
        QDirIterator it(QStringLiteral(":/Tallyvane"), {QStringLiteral("*.qml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        // Every screen, the shared views and the window.
        QVERIFY2(files.size() > 60, qPrintable(QString::number(files.size())));
        QVERIFY(files.contains(QStringLiteral(":/Tallyvane/Main.qml")));
        QVERIFY(files.contains(QStringLiteral(":/Tallyvane/presentation/SplashPage.qml")));
        QStringList compiled;
        for (const QString &file : files) {
            QString error;
            const QStringList added =
                compiledAtRunTime(engine, QUrl(QStringLiteral("qrc") + file), m_cache.path(), &error);
            QVERIFY2(error.isEmpty(), qPrintable(file + QStringLiteral(": ") + error));
            if (!added.isEmpty())
                compiled << file;
        }
        QVERIFY2(compiled.isEmpty(),
                 qPrintable(QStringLiteral("compiled at run time: ") + compiled.join(", ")));
    }

    void theSplashDrawsWithoutKeychainOrNetwork_data() {
        QTest::addColumn<bool>("bindSessionToServer");
        QTest::newRow("as the program starts") << true;
        QTest::newRow("as the tests start") << false;
    }

    void theSplashDrawsWithoutKeychainOrNetwork() {
        QFETCH(bool, bindSessionToServer);
        // A back end that accepts connections and never answers.
        QTcpServer silentServer;
        QVERIFY(silentServer.listen(QHostAddress::LocalHost));
        silentServer.pauseAccepting();
        const QString address = QStringLiteral("http://127.0.0.1:%1").arg(silentServer.serverPort());

        QTemporaryDir dir;
        auto *store = new SilentSecretStore;
        auto storage = std::make_shared<SecureStorageService>(std::unique_ptr<SecretStore>(store));
        auto events = std::make_shared<SessionEventController>();
        auto api = std::make_shared<ApiService>(storage.get(), events.get(), address);
        // Suspended calls may touch these until the process ends.
        TestSupport::keepForTheRun(storage);
        TestSupport::keepForTheRun(events);
        TestSupport::keepForTheRun(api);
        // Left alive with the application: suspended start-up work holds on to both.
        ProviderRegistry &registry = *new ProviderRegistry;
        registry.overrideWith(secureStorageProvider, storage);
        registry.overrideWith(sessionEventControllerProvider, events);
        registry.overrideWith(apiServiceProvider, api);
        registry.overrideWith(preferenceStoreProvider,
                              std::shared_ptr<PreferenceStore>(std::make_shared<MemoryPreferenceStore>()));
        registry.overrideWith(databaseServiceProvider, std::make_shared<DatabaseService>(
                                                           dir.filePath(QStringLiteral("tallyvane.db"))));
        auto *app = new TallyvaneApp(registry);
        std::unique_ptr<QQmlApplicationEngine> engine =
            app->createWindow({.bindSessionToServer = bindSessionToServer});
        auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().value(0));
        QVERIFY(window);
        int frames = 0;
        // Counted only while this test runs: the window stays up after it.
        QObject counting;
        connect(window, &QQuickWindow::frameSwapped, &counting, [&frames] { ++frames; });

        QVERIFY(QTest::qWaitForWindowExposed(window));
        QQuickItem *stack = TestSupport::findItem(window->contentItem(), QStringLiteral("rootStack"));
        QVERIFY(stack);
        const auto splashShown = [stack] {
            auto *page = stack->property("currentItem").value<QQuickItem *>();
            return page && page->isVisible() && page->opacity() > 0 &&
                   QLatin1String(page->metaObject()->className()).startsWith(QLatin1String("SplashPage"));
        };
        QTRY_VERIFY(splashShown());
        const int before = frames;
        QTRY_VERIFY(frames > before);
        QCOMPARE(app->router()->location(), QStringLiteral("/splash"));
        // The store was asked and has not answered: the splash drew all the same.
        QVERIFY(store->asked > 0);
        TestSupport::saveScreenshot(window, QStringLiteral("startup-splash-without-answers"));
        engine.release()->deleteLater();
    }
};

TALLYVANE_TEST_MAIN(TestStartupChecks)
#include "tst_startup_checks.moc"
