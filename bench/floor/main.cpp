// The start-up floor: a Material ApplicationWindow with a title and nothing else, built like the
// client (same compiler flags, QML compiled ahead of time), to measure the client against. It
// writes the client's first-frame mark (core/utils/startup_probe.h) the same way.
#include "core/utils/startup_probe.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.load(QUrl(QStringLiteral("qrc:/TallyvaneFloor/Floor.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    if (auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        window && StartupProbe::enabled())
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window, [] { StartupProbe::mark("first frame"); },
            Qt::ConnectionType(Qt::DirectConnection | Qt::SingleShotConnection));
    return QGuiApplication::exec();
}
