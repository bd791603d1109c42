/*
 * Turns an invoice number into a file name and writes bytes under a given name into an existing
 * folder. The two are independent: writeInto checks the name it gets by itself and reports each
 * refusal or write error as an AppException.
 */
#include "document_files.h"

#include "core/errors/app_exception.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace DocumentFiles {

namespace {
// Well under the 255 bytes of a file name, even in a multi-byte encoding.
constexpr qsizetype kMaxNumberLength = 80;

bool unsafe(QChar c) {
    return c == u'/' || c == u'\\' || c.category() == QChar::Other_Control ||
           c.category() == QChar::Other_Format || c.category() == QChar::Separator_Line ||
           c.category() == QChar::Separator_Paragraph;
}
} // namespace

QString invoiceFileName(const QString &invoiceNumber) {
    QString number = invoiceNumber.left(kMaxNumberLength);
    // The cut counts UTF-16 units and can split a surrogate pair; the half left at the end would
    // not be a valid character.
    if (number.size() > 0 && number.back().isHighSurrogate())
        number.chop(1);
    for (QChar &c : number)
        if (unsafe(c))
            c = u'_';
    if (number.startsWith(u'.'))
        number[0] = u'_';
    return QStringLiteral("invoice_") + number + QStringLiteral(".pdf");
}

QString writeInto(const QString &folder, const QString &fileName, const QByteArray &bytes) {
    const QFileInfo folderInfo(folder);
    if (folder.isEmpty() || !folderInfo.isDir())
        throw AppException(QStringLiteral("Folder not found: ") + folder);
    // The folder's links are resolved first, and cleanPath folds "..", so the comparison below
    // sees where the file would really land.
    const QDir dir(folderInfo.canonicalFilePath());
    const QString path = QDir::cleanPath(dir.absoluteFilePath(fileName));
    // The name must name a file directly inside the folder.
    if (fileName.isEmpty() || fileName.contains(u'/') ||
        QFileInfo(path).absolutePath() != dir.absolutePath() || QFileInfo(path).fileName() != fileName)
        throw AppException(QStringLiteral("Invalid file name: ") + fileName);
    QSaveFile file(path);
    // Without a temporary file beside the target, open fails instead of writing straight over the
    // old file.
    file.setDirectWriteFallback(false);
    // Until commit succeeds the old file stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppException(file.errorString() + QStringLiteral(": ") + path);
    return path;
}

} // namespace DocumentFiles
