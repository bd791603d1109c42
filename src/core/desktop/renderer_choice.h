#pragma once

#include <QString>
#include <functional>
#include <optional>

// Which Qt Quick renderer a start uses. Without a GPU render node (no /dev/dri/renderD*), OpenGL
// means Mesa's llvmpipe: about 100 MB more resident memory than Qt Quick's own software renderer,
// and no faster start. There the software renderer is used; elsewhere the hardware path stays.
// A user's QT_QUICK_BACKEND or QSG_RHI_BACKEND is left to Qt as it is.
namespace RendererChoice {

enum class Renderer {
    Hardware,  // Qt's default path (OpenGL on a GPU)
    Software,  // Qt Quick's software renderer
    UserChosen // QT_QUICK_BACKEND or QSG_RHI_BACKEND decides
};

// The two variables that choose a renderer, as the environment holds them (unset or empty: none).
struct Environment {
    std::optional<QString> quickBackend; // QT_QUICK_BACKEND
    std::optional<QString> rhiBackend;   // QSG_RHI_BACKEND
};

struct Choice {
    Renderer renderer = Renderer::Hardware;
    // One line for --version and the log, for example "software (no GPU render node)".
    QString description;
};

// The decision alone; `renderNodePresent` is asked only when the user chose nothing.
Choice choose(const Environment &environment, const std::function<bool()> &renderNodePresent);

Environment readEnvironment();
// True when `folder` holds a render node (renderD*), the device a GPU renders through.
bool renderNodePresent(const QString &folder = QStringLiteral("/dev/dri"));

// True when this process's windows render with the software renderer: chosen here, or named in
// QT_QUICK_BACKEND (which QQuickWindow::graphicsApi() does not reflect).
bool softwareInUse();

// Chooses for this machine and tells Qt Quick. Call before the application object and the first
// window exist.
Choice apply();

} // namespace RendererChoice
