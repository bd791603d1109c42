#include "core/registry/provider_registry.h"
#include "platform_services.h"
#include "tallyvane_app.h"

#include <QApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TallyvanePlugin)

int main(int argc, char *argv[]) {
    // QApplication: the print dialog is a widgets dialog.
    QApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Tallyvane"));
    QGuiApplication::setApplicationName(QStringLiteral("Tallyvane"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tallyvane"));
    // The installed desktop entry and icon carry the application's id (see packaging/).
    QGuiApplication::setDesktopFileName(QStringLiteral(TALLYVANE_APP_ID));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/images/tallyvane_logo.png")));
    QQuickStyle::setStyle(QStringLiteral("Material"));

    registerPlatformServices(defaultPlatformServices());

    ProviderRegistry registry;
    TallyvaneApp root(registry);
    const auto engine = root.createWindow();
    if (engine->rootObjects().isEmpty())
        return 1;
    return QApplication::exec();
}
