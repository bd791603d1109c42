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
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTemporaryDir>
#include <algorithm>

using TestSupport::findVisibleItem;

namespace {

// Set in the picturing processes: the folder their pictures go to.
constexpr auto kPicturesVariable = "TALLYVANE_LOOK_PICTURES";

struct Screen {
    const char *name;
    const char *location;
    // A popup (objectName) opened on the screen, or a button (objectName) clicked to open one, or
    // a button held down (its ripple).
    const char *popup = nullptr;
    const char *button = nullptr;
    const char *held = nullptr;
};

// Signed out, then signed in.
const Screen kSignInScreen = {"sign-in", "/login"};
const Screen kScreens[] = {
    {"clients", "/clients"},
    {"invoices-held", "/invoices", nullptr, nullptr, "addInvoiceButton"},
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

// The window's picture once two of them, a tenth of a second and a frame of the window's own
// apart, are the same: transitions, colour animations and list delegates done (two pictures a
// moment apart can catch a colour animation barely moved). The frame is asked for, so that the
// render loop advances the animations (a picture alone does not); a window with nothing to draw
// may not send it. A null picture when the window does not come to rest in time.
QImage steadyPicture(QQuickWindow *window, int timeoutMs = 10000) {
    QElapsedTimer clock;
    clock.start();
    QImage last;
    while (clock.elapsed() < timeoutMs) {
        QTest::qWait(100);
        QSignalSpy frame(window, &QQuickWindow::frameSwapped);
        window->update();
        frame.wait(200);
        QImage now = window->grabWindow();
        if (!now.isNull() && now == last)
            return now;
        last = std::move(now);
    }
    return {};
}

// Where two pictures differ beyond anti-aliasing. Both are averaged over cells of 4 by 4 pixels,
// which evens out an edge drawn a pixel apart or a glyph rasterised another way; a cell differs
// when some channel of its averages differs by more than kCellTolerance. A lone differing cell
// or two is such an edge; a control, a text or a background drawn by one renderer only makes a
// cluster of at least kClusterCells touching cells. Returns the largest cluster's bounds (in
// pixels; empty when there is none that large) and marks every differing cell in `difference`.
constexpr int kCell = 4;
constexpr int kCellTolerance = 40;
constexpr int kClusterCells = 8;

struct Difference {
    QRect area;    // of the largest cluster
    int cells = 0; // in it
};

Difference differingArea(const QImage &a, const QImage &b, QImage *difference) {
    const QSize cells = a.size() / kCell;
    const QImage sa = a.scaled(cells, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage sb = b.scaled(cells, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    std::vector<char> differs(std::size_t(cells.width() * cells.height()), 0);
    for (int y = 0; y < cells.height(); ++y)
        for (int x = 0; x < cells.width(); ++x) {
            const QRgb pa = sa.pixel(x, y);
            const QRgb pb = sb.pixel(x, y);
            const int d = std::max({std::abs(qRed(pa) - qRed(pb)), std::abs(qGreen(pa) - qGreen(pb)),
                                    std::abs(qBlue(pa) - qBlue(pb))});
            differs[std::size_t(y * cells.width() + x)] = d > kCellTolerance ? 1 : 0;
        }
    *difference = a.convertToFormat(QImage::Format_RGB32);
    Difference largest;
    std::vector<QPoint> pending;
    for (int y = 0; y < cells.height(); ++y)
        for (int x = 0; x < cells.width(); ++x) {
            if (differs[std::size_t(y * cells.width() + x)] != 1)
                continue;
            // One cluster, cells touching at a side or a corner.
            Difference cluster;
            pending.push_back({x, y});
            differs[std::size_t(y * cells.width() + x)] = 2;
            while (!pending.empty()) {
                const QPoint c = pending.back();
                pending.pop_back();
                ++cluster.cells;
                cluster.area |= QRect(c * kCell, QSize(kCell, kCell));
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const QPoint n(c.x() + dx, c.y() + dy);
                        if (n.x() < 0 || n.y() < 0 || n.x() >= cells.width() || n.y() >= cells.height())
                            continue;
                        char &mark = differs[std::size_t(n.y() * cells.width() + n.x())];
                        if (mark == 1) {
                            mark = 2;
                            pending.push_back(n);
                        }
                    }
            }
            if (cluster.cells > largest.cells)
                largest = cluster;
        }
    for (int y = 0; y < cells.height(); ++y)
        for (int x = 0; x < cells.width(); ++x)
            if (differs[std::size_t(y * cells.width() + x)])
                for (int py = y * kCell; py < (y + 1) * kCell; ++py)
                    for (int px = x * kCell; px < (x + 1) * kCell; ++px)
                        difference->setPixel(px, py, qRgb(255, 0, 255));
    return largest;
}

} // namespace

class TestRendererLook : public QObject {
    Q_OBJECT

    // The invoices screen with a control, then a text, left out: the comparison must see both.
    static void takeDoctoredPictures(QQuickWindow *window, const QString &folder) {
        const std::pair<const char *, QQuickItem *> left[] = {
            {"missing-button", findVisibleItem(window->contentItem(), QStringLiteral("addInvoiceButton"))},
            {"missing-text", TestSupport::findByText(window->contentItem(), QStringLiteral("INV-2027-001"))}};
        for (const auto &[name, item] : left) {
            QVERIFY2(item, name);
            item->setVisible(false);
            const QImage picture = steadyPicture(window);
            QVERIFY2(!picture.isNull(), name);
            QVERIFY(picture.save(QDir(folder).filePath(QLatin1String(name) + QStringLiteral(".png"))));
            item->setVisible(true);
        }
    }

    static void takePicture(QQuickWindow *window, AppRouter *router, const Screen &screen,
                            const QString &folder, const char *language, bool dark) {
        const QString location = QString::fromLatin1(screen.location);
        if (router->location() != location)
            router->go(location);
        QTRY_COMPARE_WITH_TIMEOUT(router->location(), location, 10000);
        QQuickItem *stack = findVisibleItem(window->contentItem(), QStringLiteral("rootStack"));
        QVERIFY(stack);
        QTRY_VERIFY_WITH_TIMEOUT(!router->busy() && !stack->property("busy").toBool(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!stillLoading(window->contentItem()), 10000);
        QObject *popup = nullptr;
        QPoint held;
        if (screen.popup) {
            popup = window->findChild<QObject *>(QString::fromLatin1(screen.popup));
            QVERIFY2(popup, screen.popup);
            QVERIFY(QMetaObject::invokeMethod(popup, "open"));
        } else if (screen.button) {
            QQuickItem *button = findVisibleItem(window->contentItem(), QString::fromLatin1(screen.button));
            QVERIFY2(button, screen.button);
            QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
            QTRY_VERIFY(popup = window->findChild<QObject *>(QStringLiteral("mainMenu")));
        } else if (screen.held) {
            QQuickItem *button = findVisibleItem(window->contentItem(), QString::fromLatin1(screen.held));
            QVERIFY2(button, screen.held);
            held = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
            QTest::mousePress(window, Qt::LeftButton, {}, held);
            QTRY_VERIFY(button->property("pressed").toBool());
        }
        if (popup)
            QTRY_VERIFY(popup->property("opened").toBool());
        const QImage picture = steadyPicture(window);
        QVERIFY2(!picture.isNull(), screen.name);
        const QString file =
            QStringLiteral("%1-%2-%3.png")
                .arg(QLatin1String(screen.name), QLatin1String(language), dark ? "dark" : "light");
        QVERIFY(picture.save(QDir(folder).filePath(file)));
        if (popup) {
            QVERIFY(QMetaObject::invokeMethod(popup, "close"));
            QTRY_VERIFY(!popup->property("visible").toBool());
        }
        if (screen.held) {
            // Let go away from the button (no click), over the title, where hovering shows nothing.
            const QPoint away(window->width() / 2, 4);
            QTest::mouseMove(window, away);
            QTest::mouseRelease(window, Qt::LeftButton, {}, away);
        }
        if (file == QLatin1String("invoices-ar-light.png"))
            takeDoctoredPictures(window, folder);
    }

    // The sign-in screen's header picture with its rounded corners (no picture is configured in
    // tests, so it is shown in a window of its own).
    static void takeHeaderPicture(QQmlEngine *engine, const QString &folder) {
        QQmlComponent component(engine);
        component.setData(
            "import QtQuick\n"
            "import Tallyvane\n"
            "Window {\n"
            "    width: 240; height: 160; visible: true; color: AppTheme.background\n"
            "    property bool ready: picture.status === Image.Ready\n"
            "    Image { id: picture; anchors.fill: parent; visible: false; fillMode: Image.Stretch\n"
            "            source: 'qrc:/assets/images/tallyvane_logo.png' }\n"
            "    LoginHeaderMask { anchors.fill: parent; anchors.margins: 20; picture: picture }\n"
            "}\n",
            QUrl(QStringLiteral("qrc:/Tallyvane/features/auth/presentation/pages/HeaderProbe.qml")));
        std::unique_ptr<QObject> object(component.create());
        auto *window = qobject_cast<QQuickWindow *>(object.get());
        QVERIFY2(window, qPrintable(component.errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(window->property("ready").toBool());
        const QImage picture = steadyPicture(window);
        QVERIFY(!picture.isNull());
        QVERIFY(picture.save(QDir(folder).filePath(QStringLiteral("header.png"))));
    }

private slots:
    // Run by compare() in a process of its own per renderer.
    void takePictures() {
        const QString folder = qEnvironmentVariable(kPicturesVariable);
        if (folder.isEmpty())
            QSKIP("run by compare()");
        QVERIFY(QDir().mkpath(folder));
        // A blinking text cursor would keep a picture from coming to rest, and the two processes
        // would catch it in different phases.
        QGuiApplication::styleHints()->setCursorFlashTime(0);

        DevServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        QTemporaryDir data;
        SignedInRegistry backend(server.baseUrl());
        backend.registry->overrideWith(
            databaseServiceProvider,
            std::make_shared<DatabaseService>(data.filePath(QStringLiteral("tallyvane.db"))));
        backend.registry->overrideWith(
            preferenceStoreProvider,
            std::shared_ptr<PreferenceStore>(std::make_shared<MemoryPreferenceStore>()));
        auto app = std::make_unique<TallyvaneApp>(*backend.registry);
        auto engine = app->createWindow();
        auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().value(0));
        QVERIFY(window);
        // The phone layout: bottom bar and floating buttons.
        window->resize(600, 780);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QByteArray expected = qgetenv("TALLYVANE_LOOK_RENDERER");
        const QSGRendererInterface::GraphicsApi api = window->rendererInterface()->graphicsApi();
        QCOMPARE(api == QSGRendererInterface::Software ? QByteArray("software") : QByteArray("opengl"),
                 expected);
        AppRouter *router = app->router();

        for (const char *language : {"ar", "en"})
            for (bool dark : {false, true}) {
                TestSupport::setLook(QString::fromLatin1(language), dark);
                takePicture(window, router, kSignInScreen, folder, language, dark);
                if (QTest::currentTestFailed())
                    return;
            }
        backend.signIn();
        router->go(QStringLiteral("/clients"));
        for (const char *language : {"ar", "en"})
            for (bool dark : {false, true}) {
                TestSupport::setLook(QString::fromLatin1(language), dark);
                for (const Screen &screen : kScreens) {
                    takePicture(window, router, screen, folder, language, dark);
                    if (QTest::currentTestFailed())
                        return;
                }
            }
        takeHeaderPicture(engine.get(), folder);
        TestSupport::setLook(QStringLiteral("ar"), false);
        QTRY_VERIFY_WITH_TIMEOUT(!router->busy(), 5000);
        engine.reset();
        app.reset();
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
                     qPrintable(renderers[i] + QStringLiteral(":\n") +
                                QString::fromLocal8Bit(process->readAll())));
        }

        const QDir software(root.filePath(renderers[0]));
        const QDir opengl(root.filePath(renderers[1]));
        const auto read = [](const QDir &folder, const QString &name) {
            return QImage(folder.filePath(name)).convertToFormat(QImage::Format_RGB32);
        };
        // The header picture, and that it was drawn at all (its middle is not the background).
        {
            QImage picture;
            const QImage header = read(software, QStringLiteral("header.png"));
            QVERIFY(!header.isNull());
            QCOMPARE(differingArea(header, read(opengl, QStringLiteral("header.png")), &picture).cells <
                         kClusterCells,
                     true);
            QVERIFY(header.pixel(header.width() / 2, header.height() / 2) != header.pixel(2, 2));
        }
        // The comparison sees a missing control and a missing text.
        for (const QString &name :
             {QStringLiteral("missing-button.png"), QStringLiteral("missing-text.png")}) {
            QImage picture;
            const Difference difference = differingArea(
                read(software, name), read(opengl, QStringLiteral("invoices-ar-light.png")), &picture);
            QVERIFY2(difference.cells >= kClusterCells, qPrintable(name));
        }

        const QStringList pictures =
            software.entryList({QStringLiteral("*-*-*.png")}, QDir::Files, QDir::Name);
        QCOMPARE(pictures.size(), int(std::size(kScreens) + 1) * 4);
        QStringList differing;
        for (const QString &name : pictures) {
            const QImage a = read(software, name);
            const QImage b = read(opengl, name);
            QVERIFY2(!b.isNull(), qPrintable(name));
            QCOMPARE(a.size(), b.size());
            QImage picture;
            const Difference difference = differingArea(a, b, &picture);
            if (difference.cells < kClusterCells)
                continue;
            const QRect &area = difference.area;
            picture.save(root.filePath(QStringLiteral("difference-") + name));
            differing << QStringLiteral("%1 (%2 cells at %3,%4 %5x%6)")
                             .arg(name)
                             .arg(difference.cells)
                             .arg(area.x())
                             .arg(area.y())
                             .arg(area.width())
                             .arg(area.height());
        }
        QVERIFY2(differing.isEmpty(),
                 qPrintable(QStringLiteral("drawn differently (see %1): ").arg(root.path()) +
                            differing.join(u", ")));
    }
};

TALLYVANE_TEST_MAIN(TestRendererLook)
#include "tst_renderer_look.moc"
