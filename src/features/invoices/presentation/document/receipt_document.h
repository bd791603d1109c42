#pragma once

#include "data/models/invoice_model.h"
#include "features/settings/data/receipt_paper.h"
#include "features/settings/data/seller_profile.h"

#include <QByteArray>
#include <QCoroTask>
#include <QPageLayout>
#include <QString>

class QPagedPaintDevice;

// The invoice as a till receipt on receipt paper (NarrowSlip): the seller's name and VAT number
// when set, the number (marked provisional for one made on this computer), the date and time, each
// line's name over its quantity × price and amount, subtotal, tax, discount, total, the tax QR code
// with a complete seller (InvoiceDocument::taxCode) and the closing thanks. `language` is the
// interface's: "ar" right to left with Arabic labels, anything else English.
namespace ReceiptDocument {

// The receipt's paper: `paper`'s width, as long as its lines.
QPageLayout layout(const InvoiceModel &invoice, const SellerProfile &seller, const QString &language,
                   ReceiptPaper paper);
// Paints the receipt on the device's page as it is set (a PDF writer or a printer); any thread.
// False when the device cannot be painted on; throws as InvoiceDocument::taxCode() does.
bool paint(QPagedPaintDevice *device, const InvoiceModel &invoice, const SellerProfile &seller,
           const QString &language);
// The PDF bytes, on the calling thread.
QByteArray render(const InvoiceModel &invoice, const SellerProfile &seller, const QString &language,
                  ReceiptPaper paper);

// "receipt_<number>.pdf" (DocumentFiles::invoiceFileName()).
QString fileName(const InvoiceModel &invoice);

// Renders on a worker thread and writes the file at `path` (its folder made when missing, an
// earlier file replaced at once); the path. Throws DocumentFiles::Failure or AppException.
QCoro::Task<QString> save(InvoiceModel invoice, SellerProfile seller, QString language, ReceiptPaper paper,
                          QString path);
// The system print dialog, starting from the receipt's paper; true when printed, false when
// cancelled. Throws AppException when printing is not possible.
QCoro::Task<bool> print(InvoiceModel invoice, SellerProfile seller, QString language, ReceiptPaper paper,
                        QString jobName);
// Straight to the printer named `printerName` on the receipt's paper, painted as print() does.
QCoro::Task<> printOn(QString printerName, InvoiceModel invoice, SellerProfile seller, QString language,
                      ReceiptPaper paper, QString jobName);

} // namespace ReceiptDocument
