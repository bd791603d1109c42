#pragma once

#include <QByteArray>
#include <QString>

// Where the invoice's document is written: a file name made from the invoice number that stays
// inside its folder whatever the number holds.
namespace DocumentFiles {

// "invoice_<number>.pdf" with path separators, control characters and a leading dot of the
// number replaced by "_" ("INV/2026/001" gives "invoice_INV_2026_001.pdf"), the number cut to a
// length every file system takes.
QString invoiceFileName(const QString &invoiceNumber);

// Writes `bytes` as `fileName` inside `folder`, replacing a file of that name at once (never a
// half-written file), and returns the file's path. Throws AppException when the folder is
// missing, the name would leave the folder or the file cannot be written.
QString writeInto(const QString &folder, const QString &fileName, const QByteArray &bytes);

} // namespace DocumentFiles
