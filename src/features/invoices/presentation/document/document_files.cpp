#include "document_files.h"

#include "core/localization/app_localizations.h"
#include "core/utils/capture.h"
#include "core/utils/painting_thread.h"

#include <QApplication>
#include <QCoroFuture>
#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DocumentFiles {

namespace {
// Under the 255 bytes of a file name with the prefix, the id's suffix and a temporary ending,
// even when every character takes three bytes.
constexpr qsizetype kMaxNumberLength = 64;
constexpr qsizetype kIdSuffixLength = 8;

bool allowed(char32_t c) {
    return c == U'-' || c == U'_' || c == U'.' || QChar::isLetter(c) || QChar::isDigit(c);
}

[[noreturn]] void fail(const QString &key, const QString &path) {
    throw Failure(key, AppLocalizations::lookup(QStringLiteral("en"), key).value_or(key) +
                           QStringLiteral(": ") + path);
}

[[noreturn]] void failWith(int error, const QString &path) {
    fail(reasonKey(error), path);
}

// Makes the folder and its missing parents; 0 or the errno that stopped it.
int makeFolder(const QString &folder) {
    const QFileInfo info(folder);
    if (info.isDir())
        return 0;
    const QString parent = info.absolutePath();
    if (parent != info.absoluteFilePath())
        if (const int error = makeFolder(parent))
            return error;
    if (::mkdir(QFile::encodeName(folder).constData(), 0777) != 0 && errno != EEXIST)
        return errno;
    return QFileInfo(folder).isDir() ? 0 : ENOTDIR;
}

// The path of `fileName` directly inside the existing `folder`; throws when the name would
// leave it.
QString pathInside(const QString &folder, const QString &fileName) {
    const QFileInfo folderInfo(folder);
    if (folder.isEmpty() || !folderInfo.isDir())
        failWith(ENOENT, folder);
    const QDir dir(folderInfo.canonicalFilePath());
    const QString path = QDir::cleanPath(dir.absoluteFilePath(fileName));
    if (fileName.isEmpty() || fileName.contains(u'/') ||
        QFileInfo(path).absolutePath() != dir.absolutePath() || QFileInfo(path).fileName() != fileName)
        throw Failure(QStringLiteral("file_error_not_written"),
                      QStringLiteral("Invalid file name: ") + fileName);
    return path;
}

// Writes all of `bytes` to `fd` and makes them durable; 0 or the errno of the failure. Closes
// `fd` in every case.
int writeAllAndClose(int fd, const QByteArray &bytes) {
    int error = 0;
    for (qsizetype done = 0; done < bytes.size() && error == 0;) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno != EINTR)
            error = errno;
        else if (n > 0)
            done += n;
    }
    // Space a file system only reserves late shows as a failure here.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    return error;
}

// What a new file's permissions would be: 0666 less the process's umask (read without changing
// it, which other threads would see), 0600 when it cannot be read.
mode_t newFileMode() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(0666 & ~mask);
            }
    return 0600;
}
} // namespace

QString safeName(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (allowed(c))
            out += QString::fromUcs4(&c, 1);
        else
            out += u'_';
    }
    return out;
}

QString invoiceFileName(const QString &invoiceNumber, const QString &recordId, const QString &kind) {
    QString number = invoiceNumber.left(kMaxNumberLength);
    if (number.size() > 0 && number.back().isHighSurrogate())
        number.chop(1);
    number = safeName(number);
    if (number.startsWith(u'.'))
        number[0] = u'_';
    if (number != invoiceNumber && !recordId.isEmpty())
        number += u'_' + safeName(recordId.right(kIdSuffixLength));
    return kind + u'_' + number + QStringLiteral(".pdf");
}

QString writeInto(const QString &folder, const QString &fileName, const QByteArray &bytes) {
    if (const int error = folder.isEmpty() ? ENOENT : makeFolder(QDir::cleanPath(folder)))
        failWith(error, folder);
    const QString path = pathInside(folder, fileName);
    // A new file beside it, renamed over the old one when complete.
    QByteArray temporary =
        QFile::encodeName(QFileInfo(path).absolutePath() + QStringLiteral("/.") + fileName) +
        QByteArrayLiteral(".XXXXXX");
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        failWith(errno, path);
    struct stat earlier {};
    const bool replacing =
        ::lstat(QFile::encodeName(path).constData(), &earlier) == 0 && S_ISREG(earlier.st_mode);
    (void)::fchmod(fd, replacing ? (earlier.st_mode & 07777) : newFileMode());
    int error = writeAllAndClose(fd, bytes);
    if (error == 0 && ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.constData());
        failWith(error, path);
    }
    return path;
}

QString writePrivate(const QString &folder, const QString &fileName, const QByteArray &bytes) {
    const QString path = pathInside(folder, fileName);
    const QByteArray name = QFile::encodeName(path);
    // unlink() removes a link itself, never what it points to.
    if (::unlink(name.constData()) != 0 && errno != ENOENT)
        failWith(errno, path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        failWith(errno, path);
    if (const int error = writeAllAndClose(fd, bytes)) {
        ::unlink(name.constData());
        failWith(error, path);
    }
    return path;
}

QString reasonKey(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QStringLiteral("file_error_disk_full");
    case EROFS:
    case EACCES:
    case EPERM:
        return QStringLiteral("file_error_read_only");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("file_error_no_folder");
    case ENAMETOOLONG:
        return QStringLiteral("file_error_name_too_long");
    default:
        return QStringLiteral("file_error_not_written");
    }
}

QString reasonText(const std::exception_ptr &error) {
    QString text;
    if (failureIs<Failure>(
            error, [&text](const Failure &e) { text = AppLocalizations::instance()->translate(e.key()); }))
        return text;
    if (failureIs<AppException>(error, [&text](const AppException &e) { text = e.message(); }))
        return text;
    failureIs<std::exception>(error,
                              [&text](const std::exception &e) { text = QString::fromUtf8(e.what()); });
    return text;
}

namespace {

// The job painted on `printer` off the UI thread, the dialog's path and the direct one alike.
QCoro::Task<> paintOff(std::shared_ptr<QPrinter> printer, std::function<bool(QPagedPaintDevice *)> paint) {
    auto job = [printer, paint] { return paint(printer.get()); };
    QFuture<bool> future = QtConcurrent::run(PaintingThread::pool(), job);
    const bool painted = co_await future;
    if (!painted)
        throw AppException(QStringLiteral("The printer could not be started"));
}

} // namespace

QCoro::Task<bool> printWithDialog(QString jobName, QPageLayout layout,
                                  std::function<bool(QPagedPaintDevice *)> paint, bool keepLayout) {
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        throw AppException(QStringLiteral("Printing is not available"));
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    printer->setPageLayout(layout);
    QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get());
    dialog->setWindowTitle(jobName);
    // Right to left, the style pushes a button's text against the frame beside its icon, where it
    // is cut: the buttons go without icons (their texts say it all) and the text stays centred.
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        button->setIcon(QIcon());
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog)
        dialog->deleteLater();
    if (result != QDialog::Accepted)
        co_return false;
    // Laid out for the paper chosen in the dialog, or on the one asked for.
    if (keepLayout)
        printer->setPageLayout(layout);
    co_await paintOff(printer, std::move(paint));
    co_return true;
}

QCoro::Task<> printOn(QString printerName, QString jobName, QPageLayout layout,
                      std::function<bool(QPagedPaintDevice *)> paint) {
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setPrinterName(printerName);
    if (!printer->isValid() || printer->printerName() != printerName)
        throw AppException(QStringLiteral("The printer could not be started"));
    printer->setDocName(jobName);
    printer->setPageLayout(layout);
    co_await paintOff(printer, std::move(paint));
}

QCoro::Task<QString> chooseSavePath(QString title, QString suggestedPath, QString nameFilter,
                                    QString suffix) {
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        throw AppException(QStringLiteral("no dialog"));
    QPointer<QFileDialog> dialog = new QFileDialog(nullptr, title, suggestedPath);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(nameFilter);
    dialog->setDefaultSuffix(suffix);
    dialog->setLayoutDirection(AppLocalizations::instance()->layoutDirection());
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    QString path;
    if (dialog) {
        path = dialog->selectedFiles().value(0);
        dialog->deleteLater();
    }
    co_return result == QDialog::Accepted ? path : QString();
}

} // namespace DocumentFiles
