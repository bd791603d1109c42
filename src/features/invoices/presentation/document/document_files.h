#pragma once

#include "core/errors/app_exception.h"

#include <QByteArray>
#include <QCoroTask>
#include <QPageLayout>
#include <QString>
#include <exception>
#include <functional>

class QPagedPaintDevice;

// Where the invoice's document is written: file names from a safe set of characters, whatever the
// invoice number holds, and writes that report why they failed.
namespace DocumentFiles {

// A document that could not be made or written: `key` is the localization key of the reason
// (worded for the user), the message its English wording.
class Failure : public AppException {
public:
    Failure(QString key, QString message)
        : AppException(std::move(message))
        , m_key(std::move(key)) {}
    const QString &key() const { return m_key; }

private:
    QString m_key;
};

// The text with every character outside letters, digits, "-", "_" and "." made "_" (quotes,
// commas, "=", "$", blanks, slashes and their look-alikes, marks and direction controls): a name
// no mail hand-over or shell splits.
QString safeName(const QString &text);

// "invoice_<number>.pdf" from safeName() of the number, cut to a length every file system takes,
// a leading dot made "_". When the number had to be changed, "_" and the last characters of the
// record's id follow it, so two numbers that map to one name keep their own files. `kind` takes
// the place of "invoice" ("receipt_<number>.pdf").
QString invoiceFileName(const QString &invoiceNumber, const QString &recordId = {},
                        const QString &kind = QStringLiteral("invoice"));

// Writes `bytes` as `fileName` inside `folder` (made when missing), replacing a file of that name
// at once (never a half-written file; the earlier one stays when the write fails), and returns
// the file's path. Throws Failure when the name would leave the folder or the file cannot be
// written.
QString writeInto(const QString &folder, const QString &fileName, const QByteArray &bytes);

// Writes `bytes` as `fileName` inside `folder`, which must exist, as a new file only the user can
// read (0600): whatever stands at the name is removed first without being followed (a planted
// link or a second link to another file stays untouched where it points), and the file is
// created exclusively, never through a link. Throws Failure as writeInto() does.
QString writePrivate(const QString &folder, const QString &fileName, const QByteArray &bytes);

// The localization key that words an operating-system error (errno) of writing a file.
QString reasonKey(int error);

// Why a document action failed, worded for the user: a Failure's reason in the interface's
// language, else the error's own message.
QString reasonText(const std::exception_ptr &error);

// Prints through the platform's print dialog (opened, never run modally), starting on `layout`:
// once accepted, `paint` draws on the printer chosen there, off the UI thread, on the paper chosen
// there too unless `keepLayout` (receipt paper, which the dialog's list of sizes does not hold).
// False when the dialog was cancelled; raises when printing is not available or the printer does
// not start.
QCoro::Task<bool> printWithDialog(QString jobName, QPageLayout layout,
                                  std::function<bool(QPagedPaintDevice *)> paint, bool keepLayout = false);
// Prints on the printer named `printerName` without a dialog, on `layout`, `paint` drawing off
// the UI thread as after the dialog. Ends once the job is handed over; raises as printWithDialog().
QCoro::Task<> printOn(QString printerName, QString jobName, QPageLayout layout,
                      std::function<bool(QPagedPaintDevice *)> paint);

// Asks where to save a file through the platform's save dialog (opened, never run modally),
// starting at `suggestedPath`: the chosen path, or nothing when cancelled. Raises when no dialog
// can be shown (no widgets application).
QCoro::Task<QString> chooseSavePath(QString title, QString suggestedPath, QString nameFilter, QString suffix);

} // namespace DocumentFiles
