#include "private_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivatePaths {

namespace {
void narrow(const QByteArray &name, mode_t keep) {
    struct stat info {};
    if (::stat(name.constData(), &info) == 0 && (info.st_mode & 0077) != 0)
        ::chmod(name.constData(), info.st_mode & keep);
}
} // namespace

bool makeFolder(const QString &path) {
    const QFileInfo folder(path);
    if (!folder.exists()) {
        const QString parent = folder.absolutePath();
        if (!QFileInfo(parent).isDir() && !QDir().mkpath(parent))
            return false;
        // mkdir gives the mode at once (less the umask, which only takes bits away).
        ::mkdir(QFile::encodeName(folder.absoluteFilePath()).constData(), 0700);
    }
    narrow(QFile::encodeName(folder.absoluteFilePath()), 0700);
    return QFileInfo(path).isDir();
}

bool makeFile(const QString &path) {
    const QFileInfo file(path);
    const QByteArray name = QFile::encodeName(file.absoluteFilePath());
    if (!QFileInfo(file.absolutePath()).isDir() && !QDir().mkpath(file.absolutePath()))
        return false;
    // O_NOFOLLOW: a link planted in its place is not followed.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    ::fchmod(fd, 0600);
    ::close(fd);
    return true;
}

} // namespace PrivatePaths
