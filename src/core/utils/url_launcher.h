#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>

// Hands links ("tel:", ...) to the desktop. Screens take it from the registry
// (urlLauncherProvider) so tests can watch what would be opened.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // Whether the desktop has a handler registered for the link's scheme.
    virtual QCoro::Task<bool> canLaunch(QUrl url) = 0;
    // Opens the link with that handler; false when the desktop refused it.
    virtual QCoro::Task<bool> launch(QUrl url) = 0;
};

// The desktop's own: asks `xdg-mime query default x-scheme-handler/<scheme>` (arguments passed
// as a list, never through a shell); where xdg-mime is not installed, reads the same answer from
// the mimeapps.list files and the installed desktop files, off the UI thread. Opening goes
// through QDesktopServices.
class DesktopUrlLauncher : public UrlLauncher {
public:
    QCoro::Task<bool> canLaunch(QUrl url) override;
    QCoro::Task<bool> launch(QUrl url) override;

    // The lookup without xdg-mime: an association of `mimeType` ("x-scheme-handler/tel") in a
    // mimeapps.list of `configDirs` or of `dataDirs`/applications ([Default Applications] or
    // [Added Associations]) naming an installed desktop file, or an installed desktop file of
    // `dataDirs`/applications whose MimeType lists it. Reads files: call it off the UI thread.
    static bool hasRegisteredHandler(const QString &mimeType, const QStringList &configDirs,
                                     const QStringList &dataDirs, const QStringList &desktopNames);
};
