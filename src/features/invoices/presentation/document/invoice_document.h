#pragma once

#include "data/models/invoice_model.h"
#include "features/settings/data/document_language.h"
#include "features/settings/data/seller_profile.h"
#include "tax_invoice_qr.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QPageLayout>
#include <QString>

class QPagedPaintDevice;

// The invoice as a document: header, "Bill To:", the bordered items table, the totals, the
// notes and the closing line at the bottom of the content area. The table continues on further
// pages (its header row repeated) when the lines do not fit; totals, notes (line by line, onto
// further pages when long) and the closing line end the document, the closing line at the foot
// of the last page's content area. Text is set in the application's Cairo fonts (Latin and
// Arabic), embedded as subsets; each text is shaped and ordered in its own direction. With a
// complete seller, the document is a simplified tax invoice: the title in both languages, the
// seller's name and VAT number in place of the sample letterhead, and the tax QR code (see
// TaxInvoiceQr) beside the totals; without one the document has none of them.
//
// The labels are in the document's language (DocumentLanguage): English; Arabic, the page laid
// out right to left (the letterhead at the right, the table's columns from the right, the totals
// at the left) with amounts, numbers and dates kept left to right; or both, each label in English
// and Arabic side by side on the English page. A paid invoice carries a bordered "PAID" mark
// under its total.
namespace InvoiceDocument {

// The tax QR code of the invoice: null without a complete seller. Throws DocumentFiles::Failure
// ("tax_code_too_long") when the seller's record cannot be built (a value over 255 bytes):
// every action stops rather than leave the code out.
TaxInvoiceQr::Symbol taxCode(const InvoiceModel &invoice, const SellerProfile &seller);

// A4 with 2 cm margins on each side.
QPageLayout a4Layout();
// "2026-01-05": the local calendar day of the instant (a day picked in the editor travels as
// local midnight in UTC, so its UTC day would be a day early east of UTC).
QString dayText(const QDateTime &dateTime);
// "Tax (15%): ", "Tax (7.5%): ": the invoice's own rate, in the document's language.
QString taxLabel(double taxRate, DocumentLanguage language = DocumentLanguage::English);
// A label of the document in its language: "Subtotal", "المجموع الفرعي" or "Subtotal / المجموع
// الفرعي" for the localization key "subtotal".
QString label(const QString &key, DocumentLanguage language);

// Paints the document on a PDF writer or a printer, as many pages as the lines need. Any thread
// (a paged device and its painter belong to the thread that paints). Returns false when the
// device cannot be painted on; throws as taxCode() does.
bool paint(QPagedPaintDevice *device, const InvoiceModel &invoice, const SellerProfile &seller = {},
           DocumentLanguage language = DocumentLanguage::English);
// The PDF bytes, on the calling thread. Throws AppException when it cannot be rendered.
QByteArray render(const InvoiceModel &invoice, const QPageLayout &layout, const SellerProfile &seller = {},
                  DocumentLanguage language = DocumentLanguage::English);

// The PDF bytes, rendered on a worker thread from a copy of the invoice.
QCoro::Task<QByteArray> generatePdf(InvoiceModel invoice, QPageLayout layout, SellerProfile seller = {},
                                    DocumentLanguage language = DocumentLanguage::English);
// How renderAndSave() writes: replacing a file of the name at once (DocumentFiles::writeInto,
// the folder made when missing), or as a new file of the user's only (DocumentFiles::writePrivate).
enum class Write { Replace, Private };
// Renders on a worker thread and writes DocumentFiles::invoiceFileName() into `folder`; returns
// the file's path. Throws DocumentFiles::Failure or AppException with the reason.
QCoro::Task<QString> renderAndSave(InvoiceModel invoice, QPageLayout layout, QString folder,
                                   SellerProfile seller = {}, Write write = Write::Replace,
                                   DocumentLanguage language = DocumentLanguage::English);
// The system print dialog for a job named `jobName`, starting from A4; when the user prints,
// the document is laid out for the format chosen there. Ends when the dialog has closed and the
// job is handed over: true when printed, false when cancelled. Throws AppException when printing
// is not possible (or as taxCode() does, before the dialog opens).
QCoro::Task<bool> print(InvoiceModel invoice, QString jobName, SellerProfile seller = {},
                        DocumentLanguage language = DocumentLanguage::English);

} // namespace InvoiceDocument
