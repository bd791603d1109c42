#pragma once

#include "data/models/invoice_model.h"
#include "features/settings/data/seller_profile.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QPageLayout>
#include <QString>

class QPagedPaintDevice;

// The invoice as a document: header, "Bill To:", the bordered items table, the totals, the
// notes and the closing line at the bottom of the content area. The table continues on further
// pages (its header row repeated) when the lines do not fit; totals, notes and closing line end
// the last page. Text is set in the application's Cairo fonts (Latin and Arabic), embedded as
// subsets; each text is shaped and ordered in its own direction. With a complete seller, the tax
// QR code (see TaxInvoiceQr) stands under the totals; without one the document has none.
namespace InvoiceDocument {

// A4 with 2 cm margins on each side.
QPageLayout a4Layout();
// "2026-01-05": the local calendar day of the instant (a day picked in the editor travels as
// local midnight in UTC, so its UTC day would be a day early east of UTC).
QString dayText(const QDateTime &dateTime);
// "Tax (15%): ", "Tax (7.5%): ": the invoice's own rate.
QString taxLabel(double taxRate);

// Paints the document on a PDF writer or a printer, as many pages as the lines need. Any thread
// (a paged device and its painter belong to the thread that paints). Returns false when the
// device cannot be painted on.
bool paint(QPagedPaintDevice *device, const InvoiceModel &invoice, const SellerProfile &seller = {});
// The PDF bytes, on the calling thread. Throws AppException when it cannot be rendered.
QByteArray render(const InvoiceModel &invoice, const QPageLayout &layout, const SellerProfile &seller = {});

// The PDF bytes, rendered on a worker thread from a copy of the invoice.
QCoro::Task<QByteArray> generatePdf(InvoiceModel invoice, QPageLayout layout, SellerProfile seller = {});
// Renders on a worker thread and writes "invoice_<number>.pdf" into `folder` (replacing);
// returns the file's path. Throws AppException with the reason.
QCoro::Task<QString> renderAndSave(InvoiceModel invoice, QPageLayout layout, QString folder,
                                   SellerProfile seller = {});
// The system print dialog for a job named `jobName`, starting from A4; when the user prints,
// the document is laid out for the format chosen there. Ends when the dialog has closed and the
// job is handed over. Throws AppException when printing is not possible.
QCoro::Task<> print(InvoiceModel invoice, QString jobName, SellerProfile seller = {});

} // namespace InvoiceDocument
