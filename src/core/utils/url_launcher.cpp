/*
 * Tells whether a link's scheme has a handler and opens links through Qt. canLaunch asks xdg-mime
 * first and turns to hasRegisteredHandler, on a pool thread, when the program is not found or does
 * not start in time. Once xdg-mime has started its outcome is final, even if it fails or runs too
 * long. launch does not consult canLaunch; asking first is up to the caller.
 */
#include "url_launcher.h"

#include <QCoroFuture>
#include <QCoroProcess>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// "key=value" lines of one group of a desktop-entry style file, by key.
QHash<QString, QString> readGroup(const QString &path, const QString &group) {
    // A file that cannot be opened gives the same empty result as one without the group, so
    // callers may pass paths that do not exist. When a key is repeated, the last line wins.
    QHash<QString, QString> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entries;
    QTextStream in(&file);
    bool inGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            inGroup = line == u'[' + group + u']';
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // Only the first "=" splits, so "Exec=app --mode=1" gives the value "app --mode=1". Lines
        // without "=" or with nothing before it are skipped.
        if (eq > 0)
            entries.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return entries;
}

// Lists usually end in a semicolon: "a.desktop;b.desktop;" gives two ids and no empty third.
QStringList listValue(const QString &value) {
    return value.split(u';', Qt::SkipEmptyParts);
}

} // namespace

bool DesktopUrlLauncher::hasRegisteredHandler(const QString &mimeType, const QStringList &configDirs,
                                              const QStringList &dataDirs, const QStringList &desktopNames) {
    QStringList applicationDirs;
    for (const QString &dir : dataDirs)
        applicationDirs.append(QDir(dir).filePath(QStringLiteral("applications")));

    // An association can outlive its application, so an id counts only if its desktop file exists.
    // Ids are bare file names; one holding a slash is refused.
    auto installed = [&](const QString &desktopId) {
        if (!desktopId.endsWith(QLatin1String(".desktop")) || desktopId.contains(u'/'))
            return false;
        for (const QString &dir : applicationDirs) {
            // "vendor-app.desktop" may also live at "vendor/app.desktop".
            QString nested = desktopId;
            // replace changes the string in place, which is why each directory starts from a new
            // copy of the id.
            if (QFile::exists(QDir(dir).filePath(desktopId)) ||
                QFile::exists(QDir(dir).filePath(nested.replace(u'-', u'/'))))
                return true;
        }
        return false;
    };

    // Candidate list files, desktop-specific ones first: for the desktop "GNOME",
    // "gnome-mimeapps.list" and then "mimeapps.list" in each directory. As one installed match
    // settles the answer, the order affects only how soon it is found.
    QStringList lists;
    for (const QStringList &dirs : {configDirs, applicationDirs}) {
        for (const QString &dir : dirs) {
            for (const QString &desktop : desktopNames)
                lists.append(QDir(dir).filePath(desktop.toLower() + QStringLiteral("-mimeapps.list")));
            lists.append(QDir(dir).filePath(QStringLiteral("mimeapps.list")));
        }
    }
    for (const QString &list : lists) {
        for (const char *group : {"Default Applications", "Added Associations"}) {
            const QHash<QString, QString> entries = readGroup(list, QLatin1String(group));
            for (const QString &id : listValue(entries.value(mimeType)))
                if (installed(id))
                    return true;
        }
    }

    // Reached when no list names an installed handler: an application may still declare the type
    // in its own desktop file.
    for (const QString &dir : applicationDirs) {
        const QFileInfoList files =
            QDir(dir).entryInfoList({QStringLiteral("*.desktop")}, QDir::Files | QDir::Readable);
        for (const QFileInfo &file : files) {
            const QHash<QString, QString> entry = readGroup(file.filePath(), QStringLiteral("Desktop Entry"));
            // In the desktop entry format, Hidden=true means the entry is to be treated as
            // deleted.
            if (entry.value(QStringLiteral("Hidden")) == QLatin1String("true"))
                continue;
            if (listValue(entry.value(QStringLiteral("MimeType"))).contains(mimeType))
                return true;
        }
    }
    return false;
}

QCoro::Task<bool> DesktopUrlLauncher::canLaunch(QUrl url) {
    // For example, "tel:123" is looked up as "x-scheme-handler/tel".
    const QString mimeType = QStringLiteral("x-scheme-handler/") + url.scheme().toLower();
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (!xdgMime.isEmpty()) {
        QProcess process;
        process.setProgram(xdgMime);
        process.setArguments({QStringLiteral("query"), QStringLiteral("default"), mimeType});
        // With no input to read, the child cannot wait on the application's own standard input.
        process.setStandardInputFile(QProcess::nullDevice());
        process.start();
        const std::chrono::milliseconds startLimit(5000);
        const std::chrono::milliseconds answerLimit(10000);
        const bool started = co_await qCoro(process).waitForStarted(startLimit);
        if (started) {
            const bool finished = co_await qCoro(process).waitForFinished(answerLimit);
            if (!finished)
                process.kill();
            // The tests run left to right, so the exit status and output count only for a process
            // that finished; one killed after its time limit gives false. Empty output means no
            // handler, even with exit code 0.
            co_return finished &&process.exitStatus() == QProcess::NormalExit &&process.exitCode() == 0 &&
                !process.readAllStandardOutput().trimmed().isEmpty();
        }
    }
    const QStringList configDirs = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    const QStringList dataDirs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    const QStringList desktopNames =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
    // The lambda holds copies of everything it needs, and the lookup is static, so the worker uses
    // neither this object nor the coroutine's locals.
    QFuture<bool> lookup = QtConcurrent::run([mimeType, configDirs, dataDirs, desktopNames] {
        return hasRegisteredHandler(mimeType, configDirs, dataDirs, desktopNames);
    });
    const bool found = co_await lookup;
    co_return found;
}

// Nothing is awaited here, so openUrl runs on the calling thread. True means the request was
// handed over, not that the application managed to show the link.
QCoro::Task<bool> DesktopUrlLauncher::launch(QUrl url) {
    co_return QDesktopServices::openUrl(url);
}
