// The same look under both renderers: every screen, and the sheets, dialogs, menus and date
// picker opened from them, in Arabic and English, light and dark, pictured by this program once
// under Qt Quick's software renderer and once under OpenGL (one process each: the renderer is
// fixed per process), then compared picture by picture. Anti-aliased edges, text drawn by each
// renderer's own rasteriser and soft shadows may differ a little; a control drawn under one and
// missing under the other differs over a whole area and fails. The pictures and the differences
// are kept with the test artifacts.
#include "core/router/app_router.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/database_service.h"
#include "memory_preference_store.h"
#include "quick_items.h"
#include "signed_in_registry.h"
#include "tallyvane_app.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <algorithm>

using TestSupport::findVisibleItem;

namespace {

// Set in the picturing processes: the folder their pictures go to.
constexpr auto kPicturesVariable = "TALLYVANE_LOOK_PICTURES";

struct Screen {
    const char *name;
    const char *location;
    // A popup (objectName) opened on the screen, or a button (objectName) clicked to open one.
    const char *popup = nullptr;
    const char *button = nullptr;
};

const Screen kScreens[] = {
    {"clients", "/clients"},
    {"clients-menu", "/clients", nullptr, "mainMenuButton"},
    {"invoices", "/invoices"},
    {"payments", "/payments"},
    {"items", "/items-list"},
    {"customers", "/customers-list"},
    {"settings", "/user-settings"},
    {"settings-sheet", "/user-settings", "themeModeSheet"},
    {"settings-dialog", "/user-settings", "logoutDialog"},
    {"statement", "/customer-statement/1001"},
    {"client-details", "/client-details/1001"},
    {"invoice-details", "/invoice-details/1"},
    {"payment-details", "/payment-details/1"},
    {"journal-entry", "/journal-entries/1"},
    {"add-invoice", "/add-invoice"},
    {"add-invoice-date", "/add-invoice", "invoiceDatePicker"},
    {"add-payment", "/add-payment"},
    {"add-journal-entry", "/journal-entries/add"},
};

// A running busy indicator anywhere in what is shown.
bool stillLoading(QQuickItem *item) {
    if (!item->isVisible())
        return false;
    if (QByteArray(item->metaObject()->className()).contains("BusyIndicator") &&
        item->property("running").toBool())
        return true;
    const auto childItems = item->childItems();
    return std::any_of(childItems.begin(), childItems.end(), stillLoading);
}

// True once two pictures taken one poll apart are the same: transitions and list delegates done.
bool steady(QQuickWindow *window, QImage *last) {
    const QImage now = window->grabWindow();
    const bool same = now == *last;
    *last = now;
    return same;
}

// Where two pictures differ beyond anti-aliasing: in tiles of 8 by 8 pixels, those where at least
// half of the pixels differ by more than a quarter of the range in some channel. An edge drawn a
// pixel apart, or a glyph rasterised differently, touches a few pixels of a tile; a control or
// its background drawn by one renderer only covers whole tiles. Marks them in `difference`.
constexpr int kTile = 8;
constexpr int kChannelTolerance = 64;

QRect differingArea(const QImage &a, const QImage &b, QImage *difference) {
    QRect area;
    *difference = a.convertToFormat(QImage::Format_RGB32);
    for (int ty = 0; ty + kTile <= a.height(); ty += kTile)
        for (int tx = 0; tx + kTile <= a.width(); tx += kTile) {
            int differing = 0;
            for (int y = ty; y < ty + kTile; ++y) {
                const auto *la = reinterpret_cast<const QRgb *>(a.constScanLine(y));
                const auto *lb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
                for (int x = tx; x < tx + kTile; ++x) {
                    const int d = std::max({std::abs(qRed(la[x]) - qRed(lb[x])),
                                            std::abs(qGreen(la[x]) - qGreen(lb[x])),
                                            std::abs(qBlue(la[x]) - qBlue(lb[x]))});
                    differing += d > kChannelTolerance ? 1 : 0;
                }
            }
            if (differing * 2 >= kTile * kTile) {
                const QRect tile(tx, ty, kTile, kTile);
                area |= tile;
                for (int y = ty; y < ty + kTile; ++y)
                    for (int x = tx; x < tx + kTile; ++x)
                        difference->setPixel(x, y, qRgb(255, 0, 255));
            }
        }
    return area;
}

} // namespace

class TestRendererLook : public QObject {
    Q_OBJECT

private slots:
    // Run by compare() in a process of its own per renderer.
    void takePictures() {
        const QString folder = qEnvironmentVariable(kPicturesVariable);
        if (folder.isEmpty())
            QSKIP("run by compare()");
        QVERIFY(QDir().mkpath(folder));

        DevServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        QTemporaryDir data;
        SignedInRegistry backend(server.baseUrl());
        backend.signIn();
        backend.registry->overrideWith(
            databaseServiceProvider,
            std::make_shared<DatabaseService>(data.filePath(QStringLiteral("tallyvane.db"))));
        backend.registry->overrideWith(
            preferenceStoreProvider, std::shared_ptr<PreferenceStore>(std::make_shared<MemoryPreferenceStore>()));
        auto app = std::make_unique<TallyvaneApp>(*backend.registry);
        auto engine = app->createWindow();
        auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().value(0));
        QVERIFY(window);
        // The phone layout: bottom bar and floating buttons.
        window->resize(600, 780);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QByteArray expected = qgetenv("TALLYVANE_LOOK_RENDERER");
        const QSGRendererInterface::GraphicsApi api = window->rendererInterface()->graphicsApi();
        QCOMPARE(api == QSGRendererInterface::Software ? QByteArray("software") : QByteArray("opengl"), expected);
        AppRouter *router = app->router();
        QTRY_COMPARE_WITH_TIMEOUT(router->location(), QStringLiteral("/clients"), 10000);

        for (const char *language : {"ar", "en"})
            for (bool dark : {false, true}) {
                TestSupport::setLook(QString::fromLatin1(language), dark);
                for (const Screen &screen : kScreens) {
                    const QString location = QString::fromLatin1(screen.location);
                    if (router->location() != location) {
                        router->go(location);
                        QTRY_COMPARE_WITH_TIMEOUT(router->location(), location, 10000);
                    }
                    QQuickItem *stack = findVisibleItem(window->contentItem(), QStringLiteral("rootStack"));
                    QVERIFY(stack);
                    QTRY_VERIFY_WITH_TIMEOUT(!router->busy() && !stack->property("busy").toBool(), 10000);
                    QTRY_VERIFY_WITH_TIMEOUT(!stillLoading(window->contentItem()), 10000);
                    QObject *popup = nullptr;
                    if (screen.popup) {
                        popup = window->findChild<QObject *>(QString::fromLatin1(screen.popup));
                        QVERIFY2(popup, screen.popup);
                        QVERIFY(QMetaObject::invokeMethod(popup, "open"));
                    } else if (screen.button) {
                        QQuickItem *button =
                            findVisibleItem(window->contentItem(), QString::fromLatin1(screen.button));
                        QVERIFY2(button, screen.button);
                        QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
                        QTRY_VERIFY(popup = window->findChild<QObject *>(QStringLiteral("mainMenu")));
                    }
                    if (popup)
                        QTRY_VERIFY(popup->property("opened").toBool());
                    QImage picture;
                    QTRY_VERIFY_WITH_TIMEOUT(steady(window, &picture), 5000);
                    const QString file = QStringLiteral("%1-%2-%3.png")
                                             .arg(QLatin1String(screen.name), QLatin1String(language),
                                                  dark ? "dark" : "light");
                    QVERIFY(picture.save(QDir(folder).filePath(file)));
                    if (popup) {
                        QVERIFY(QMetaObject::invokeMethod(popup, "close"));
                        QTRY_VERIFY(!popup->property("visible").toBool());
                    }
                }
            }
        TestSupport::setLook(QStringLiteral("ar"), false);
        QTRY_VERIFY_WITH_TIMEOUT(!router->busy(), 5000);
    }

    void compare() {
        if (qEnvironmentVariableIsSet(kPicturesVariable))
            QSKIP("a picturing process");
        QString artifacts = qEnvironmentVariable("TALLYVANE_ARTIFACTS");
        if (artifacts.isEmpty())
            artifacts = QDir::temp().filePath(QStringLiteral("tallyvane-artifacts"));
        const QDir root(QDir(artifacts).filePath(QStringLiteral("renderer-look")));
        QVERIFY(QDir(root.path()).removeRecursively() || !root.exists());

        // Both at once: two processes on their own back ends.
        const QStringList renderers = {QStringLiteral("software"), QStringLiteral("opengl")};
        std::vector<std::unique_ptr<QProcess>> processes;
        for (const QString &renderer : renderers) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.remove(QStringLiteral("QT_QUICK_BACKEND"));
            env.remove(QStringLiteral("QSG_RHI_BACKEND"));
            if (renderer == QLatin1String("software"))
                env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
            else
                env.insert(QStringLiteral("QSG_RHI_BACKEND"), QStringLiteral("opengl"));
            env.insert(QStringLiteral("TALLYVANE_LOOK_RENDERER"), renderer);
            env.insert(QString::fromLatin1(kPicturesVariable), root.filePath(renderer));
            auto process = std::make_unique<QProcess>();
            process->setProcessEnvironment(env);
            process->setProcessChannelMode(QProcess::MergedChannels);
            process->start(QCoreApplication::applicationFilePath(), {QStringLiteral("takePictures")});
            QVERIFY(process->waitForStarted());
            processes.push_back(std::move(process));
        }
        for (std::size_t i = 0; i < processes.size(); ++i) {
            QProcess *process = processes[i].get();
            QTRY_VERIFY_WITH_TIMEOUT(process->state() == QProcess::NotRunning, 240000);
            QVERIFY2(process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0,
                     qPrintable(renderers[i] + QStringLiteral(":\n") + QString::fromLocal8Bit(process->readAll())));
        }

        const QDir software(root.filePath(renderers[0]));
        const QDir opengl(root.filePath(renderers[1]));
        const QStringList pictures = software.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
        QCOMPARE(pictures.size(), int(std::size(kScreens)) * 4);
        QStringList differing;
        for (const QString &name : pictures) {
            const QImage a = QImage(software.filePath(name)).convertToFormat(QImage::Format_RGB32);
            const QImage b = QImage(opengl.filePath(name)).convertToFormat(QImage::Format_RGB32);
            QVERIFY2(!b.isNull(), qPrintable(name));
            QCOMPARE(a.size(), b.size());
            QImage difference;
            const QRect area = differingArea(a, b, &difference);
            if (area.isEmpty())
                continue;
            difference.save(root.filePath(QStringLiteral("difference-") + name));
            differing << QStringLiteral("%1 (%2,%3 %4x%5)")
                             .arg(name)
                             .arg(area.x())
                             .arg(area.y())
                             .arg(area.width())
                             .arg(area.height());
        }
        QVERIFY2(differing.isEmpty(),
                 qPrintable(QStringLiteral("drawn differently (see %1): ").arg(root.path()) + differing.join(u", ")));
    }
};

TALLYVANE_TEST_MAIN(TestRendererLook)
#include "tst_renderer_look.moc"
