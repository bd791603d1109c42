#include "renderer_choice.h"

#include <QDir>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace RendererChoice {

namespace {

std::optional<QString> variable(const char *name) {
    const QString value = qEnvironmentVariable(name).trimmed();
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

} // namespace

Choice choose(const Environment &environment, const std::function<bool()> &renderNodePresent) {
    if (environment.quickBackend)
        return {Renderer::UserChosen, QStringLiteral("QT_QUICK_BACKEND=") + *environment.quickBackend};
    if (environment.rhiBackend)
        return {Renderer::UserChosen, QStringLiteral("QSG_RHI_BACKEND=") + *environment.rhiBackend};
    if (renderNodePresent())
        return {Renderer::Hardware, QStringLiteral("hardware (GPU render node found)")};
    return {Renderer::Software, QStringLiteral("software (no GPU render node)")};
}

Environment readEnvironment() {
    return {variable("QT_QUICK_BACKEND"), variable("QSG_RHI_BACKEND")};
}

bool renderNodePresent(const QString &folder) {
    return !QDir(folder).entryList({QStringLiteral("renderD*")}, QDir::System | QDir::Files).isEmpty();
}

bool softwareInUse() {
    if (QQuickWindow::graphicsApi() == QSGRendererInterface::Software)
        return true;
    const std::optional<QString> backend = readEnvironment().quickBackend;
    return backend == QLatin1String("software") || backend == QLatin1String("softwarecontext");
}

Choice apply() {
    // The scene graph's texture atlas is sized to the screen (2048 x 1024 here: 8 MB, held in
    // system memory by a software OpenGL driver) while the window's small images fill a fraction
    // of 512 x 512; larger images get textures of their own either way. A user's sizes stay.
    if (!qEnvironmentVariableIsSet("QSG_ATLAS_WIDTH") && !qEnvironmentVariableIsSet("QSG_ATLAS_HEIGHT")) {
        qputenv("QSG_ATLAS_WIDTH", "512");
        qputenv("QSG_ATLAS_HEIGHT", "512");
    }
    const Choice choice = choose(readEnvironment(), [] { return renderNodePresent(); });
    if (choice.renderer == Renderer::Software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return choice;
}

} // namespace RendererChoice
