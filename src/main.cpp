#include "core/config/app_config.h"
#include "core/config/server_address.h"
#include "core/desktop/instance_channel.h"
#include "core/desktop/renderer_choice.h"
#include "core/logging/log_categories.h"
#include "core/registry/provider_registry.h"
#include "core/router/app_router.h"
#include "core/router/external_route.h"
#include "core/utils/process_memory.h"
#include "core/utils/startup_probe.h"
#include "platform_services.h"
#include "tallyvane_app.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>
#include <memory>
#include <optional>

#ifdef __GLIBC__
#include <malloc.h>
#endif

Q_IMPORT_QML_PLUGIN(TallyvanePlugin)

namespace {

constexpr int kUsageError = 2;

void setNames() {
    QCoreApplication::setOrganizationName(QStringLiteral("Tallyvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Tallyvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TALLYVANE_VERSION));
}

void printLine(FILE *stream, const QString &text) {
    std::fputs(qPrintable(text.trimmed() + QLatin1Char('\n')), stream);
    std::fflush(stream);
}

struct StartRequest {
    QString server;
    std::optional<QString> route;
};

// Reads the command line before any window exists, so --help, --version and refusals work
// without a display. Exits with status 0 (help, version) or 2 (a refused argument).
// No application object is made for this: destroying one runs Qt's clean-up routines, which
// empty the accessibility factories Qt Quick installed when it loaded, and the window would then
// show assistive technology no control at all.
std::optional<StartRequest> readCommandLine(int argc, char *argv[], const RendererChoice::Choice &renderer,
                                            int *exitCode) {
    setNames();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Tallyvane: invoices, payments and customer statements."));
    // Not addHelpOption(): its --help-all promises Qt's own options, which this command line
    // refuses (it is read before Qt's). Both print the same help and exit.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")},
                                  QStringLiteral("Displays this help."));
    const QCommandLineOption helpAll(QStringLiteral("help-all"), QStringLiteral("Displays this help too."));
    parser.addOption(help);
    parser.addOption(helpAll);
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption server(
        QStringLiteral("server"),
        QStringLiteral("Back end to use, before /v1 (https, or http to this computer only). Overrides the "
                       "environment variable TALLYVANE_SERVER and the build setting."),
        QStringLiteral("URL"));
    const QCommandLineOption open(
        QStringLiteral("open"),
        QStringLiteral("Open ROUTE (for example /journal-entries/add) once signed in."),
        QStringLiteral("ROUTE"));
    parser.addOption(server);
    parser.addOption(open);
    parser.addPositionalArgument(QStringLiteral("link"), QStringLiteral("A tallyvane: link to open."),
                                 QStringLiteral("[tallyvane:ROUTE]"));
    if (!parser.parse(arguments)) {
        printLine(stderr, QStringLiteral("tallyvane: ") + parser.errorText());
        *exitCode = kUsageError;
        return std::nullopt;
    }
    if (parser.isSet(help) || parser.isSet(helpAll)) {
        printLine(stdout, parser.helpText().replace(QStringLiteral("<executable_name>"),
                                                    arguments.value(0, QStringLiteral("tallyvane"))));
        *exitCode = 0;
        return std::nullopt;
    }
    if (parser.isSet(version)) {
        printLine(stdout, QStringLiteral("tallyvane ") + QCoreApplication::applicationVersion() +
                              QStringLiteral("\nrenderer: ") + renderer.description);
        *exitCode = 0;
        return std::nullopt;
    }

    const QByteArray environment = qgetenv(ServerAddress::kEnvironmentVariable);
    const ServerAddressChoice choice = ServerAddress::choose(
        parser.isSet(server) ? std::optional<QString>(parser.value(server)) : std::nullopt,
        environment.isNull() ? std::nullopt : std::optional<QString>(QString::fromLocal8Bit(environment)),
        AppConfig::buildApiBaseUrl());
    if (!choice.ok()) {
        printLine(stderr, choice.error);
        *exitCode = kUsageError;
        return std::nullopt;
    }

    StartRequest request{choice.address, std::nullopt};
    const QStringList links = parser.positionalArguments();
    if (links.size() > 1 || (parser.isSet(open) && !links.isEmpty())) {
        printLine(stderr, QStringLiteral("tallyvane: give one route, with --open or as a tallyvane: link"));
        *exitCode = kUsageError;
        return std::nullopt;
    }
    if (parser.isSet(open) || !links.isEmpty()) {
        const QString text = parser.isSet(open) ? parser.value(open) : links.constFirst();
        // A link must carry the scheme; --open takes a bare route too.
        const bool link = !parser.isSet(open);
        const std::optional<QString> route =
            link && !text.startsWith(QLatin1String("tallyvane:"), Qt::CaseInsensitive)
                ? std::nullopt
                : ExternalRoute::parse(text);
        if (!route) {
            printLine(stderr, QStringLiteral("tallyvane: the route is refused: expected a path such as "
                                             "/journal-entries/add or tallyvane:/client-details/1001"));
            *exitCode = kUsageError;
            return std::nullopt;
        }
        request.route = route;
    }
    return request;
}

void bringToFront(QQmlApplicationEngine *engine) {
    if (!engine || engine->rootObjects().isEmpty())
        return;
    if (auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().constFirst())) {
        window->show();
        window->raise();
        window->requestActivate();
    }
}

// Once the first screen of the main window is up, what start-up freed is given back to the system:
// glibc keeps freed heap pages for later, and the first screens leave several megabytes of them
// (the renderer's shader compilations among it, with a software OpenGL driver). Once only.
void giveBackStartupMemory(AppRouter *router) {
#ifdef __GLIBC__
    constexpr int kSettleMs = 1000;
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(router, &AppRouter::navigated, router, [router, connection] {
        if (!AppRouter::match(router->location()).inShell)
            return;
        QObject::disconnect(*connection);
        // Off the interface thread: walking the heaps takes milliseconds.
        QTimer::singleShot(kSettleMs, router,
                           [] { QThreadPool::globalInstance()->start([] { malloc_trim(0); }); });
    });
#else
    Q_UNUSED(router);
#endif
}

} // namespace

int main(int argc, char *argv[]) {
    ProcessMemory::limitArenas();
    // Before the application object: the renderer is fixed when the first window is made.
    const RendererChoice::Choice renderer = RendererChoice::apply();
    int exitCode = 0;
    const std::optional<StartRequest> request = readCommandLine(argc, argv, renderer, &exitCode);
    if (!request)
        return exitCode;

    // QApplication: the print dialog is a widgets dialog.
    QApplication app(argc, argv);
    // The fonts register while the window's services and root object are made (joined before
    // the window's QML is loaded).
    TallyvaneApp::startLoadingFonts();
    setNames();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tallyvane"));
    // The installed desktop entry and icon carry the application's id (see packaging/).
    QGuiApplication::setDesktopFileName(QStringLiteral(TALLYVANE_APP_ID));
    qCDebug(lcUi).noquote() << "renderer:" << renderer.description;

    // A window already runs in this session: it opens the route, this start ends.
    InstanceChannel channel;
    if (channel.claim() == InstanceChannel::Claim::Running) {
        QString error;
        if (InstanceChannel::handOver(request->route.value_or(QString()), &error))
            return 0;
        printLine(stderr, QStringLiteral("tallyvane: the running window did not answer: ") + error);
        return 1;
    }

    AppConfig::setRunApiBaseUrl(request->server);
    QQuickStyle::setStyle(QStringLiteral("Material"));

    registerPlatformServices(defaultPlatformServices());

    ProviderRegistry registry;
    TallyvaneApp root(registry);
    if (request->route)
        root.openExternalRoute(*request->route);
    giveBackStartupMemory(root.router());
    const auto engine = root.createWindow({.bindSessionToServer = true});
    if (engine->rootObjects().isEmpty())
        return 1;
    if (auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().constFirst())) {
        if (StartupProbe::enabled())
            QObject::connect(
                window, &QQuickWindow::frameSwapped, window, [] { StartupProbe::mark("first frame"); },
                Qt::ConnectionType(Qt::DirectConnection | Qt::SingleShotConnection));
        // The icon's 512-pixel image takes tens of milliseconds to decode: it is decoded on a pool
        // thread once the first frame is out, while the interface thread goes on with the start.
        // Window managers show it at 128 pixels at most, so that is what is kept (the whole image
        // would hold 1 MB for the window's life and send as much to the X server).
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [] {
                QThreadPool::globalInstance()->start([] {
                    QImageReader reader(QStringLiteral(":/assets/images/tallyvane_logo.png"));
                    reader.setScaledSize(QSize(128, 128));
                    const QImage image = reader.read();
                    QMetaObject::invokeMethod(
                        qApp, [image] { QGuiApplication::setWindowIcon(QIcon(QPixmap::fromImage(image))); },
                        Qt::QueuedConnection);
                });
            },
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    }
    QObject::connect(&channel, &InstanceChannel::openRequested, &root,
                     [&root, &engine](const QString &route) {
                         bringToFront(engine.get());
                         root.openExternalRoute(route);
                     });
    return QApplication::exec();
}
