/*
 * Turns an invoice and its seller into the rows of a NarrowSlip, then measures, paints, saves or
 * prints that slip. The entry points build the slip afresh from the same arguments, so a page
 * measured in one call fits the rows painted in a later one only if the invoice, seller and
 * language are the same. Measuring for a printer and rendering to a file run on PaintingThread's
 * pool. Known failures come back from there as plain Done values, which raise() turns into
 * exceptions again after the await. Printing needs the measured page first, as the dialog and the
 * printer are both given it.
 */
#include "receipt_document.h"

#include "core/errors/app_exception.h"
#include "core/localization/app_localizations.h"
#include "core/utils/capture.h"
#include "core/utils/number_text.h"
#include "core/utils/painting_thread.h"
#include "core/utils/provisional_number.h"
#include "document_files.h"
#include "invoice_document.h"
#include "narrow_paper.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QLocale>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>

namespace ReceiptDocument {

namespace {

// The symbol's side: modules of 0.4 mm or more for the longest record, within 48 mm.
constexpr qreal kQrMm = 32;

// An exact comparison: "ar" gives true, while "ar-SA" gives false and so an English slip read left
// to right.
bool rightToLeft(const QString &language) {
    return language == QLatin1StringView("ar");
}

// The rows in printed order, top to bottom. Everything is taken from the arguments, including the
// language, so the same call gives the same rows on a worker thread as elsewhere. It throws when
// taxCode() does, and with it layout(), paint() and render().
NarrowSlip slip(const InvoiceModel &invoice, const SellerProfile &seller, const QString &language) {
    const QString lang = rightToLeft(language) ? QStringLiteral("ar") : QStringLiteral("en");
    const auto L = [&lang](const char *key) {
        const QString k = QString::fromLatin1(key);
        // A key without a text in this language is printed as the key itself, so a missing
        // translation shows on the paper instead of stopping the receipt.
        return AppLocalizations::lookup(lang, k).value_or(k);
    };
    // Amounts, the day and the time read left to right beside Arabic too (a sign stays in front).
    const auto ltr = [](const QString &text) { return QChar(0x202A) + text + QChar(0x202C); };
    // Two decimals inside a left-to-right run: a discount of 5 passed in as -5 reads "-5.00", its
    // minus staying before the digits in an Arabic line.
    const auto money = [&ltr](double value) { return ltr(NumberText::fixed(value, 2)); };
    // Before any line: a receipt that cannot carry its tax code is not made.
    TaxInvoiceQr::Symbol code = InvoiceDocument::taxCode(invoice, seller);

    NarrowSlip s(rightToLeft(language));
    if (!seller.name.isEmpty())
        s.centred(seller.name, 10, true);
    if (!seller.vatNumber.isEmpty())
        s.centred(L("doc_vat_number") + QStringLiteral(": ") + seller.vatNumber);
    // The rule closes the seller's heading. Without a name or a VAT number there is no heading,
    // and the slip would begin with a stray rule.
    if (!seller.name.isEmpty() || !seller.vatNumber.isEmpty())
        s.rule();
    // A number made on this computer is not the back end's yet: the receipt says so.
    QString number = invoice.invoiceNumber;
    // Only this local copy is extended; the invoice keeps its bare number, which the PDF's title
    // and file name use.
    if (ProvisionalNumber::isProvisional(number))
        number += QStringLiteral(" (") + L("provisional") + u')';
    s.pair(L("doc_invoice_number"), number, true);
    // The printed time is the computer's local one, whereas the time stamp inside the QR code is
    // in UTC, so the two may differ by the zone's offset.
    const QDateTime local = invoice.date.toLocalTime();
    s.pair(L("date"), ltr(local.toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
    s.rule();
    // Two rows an item: the name may wrap over the full width, and the figures go below it. A
    // quantity of 2 at 5.5 with a total of 11 prints "2 × 5.50" at the start and "11.00" at the
    // end; a quantity of 1.5 keeps its fraction.
    for (const InvoiceItem &item : invoice.items) {
        s.line(item.description);
        s.pair(QString::number(item.quantity, 'g', QLocale::FloatingPointShortest) + QStringLiteral(" × ") +
                   money(item.unitPrice),
               money(item.total));
    }
    s.rule();
    s.pair(L("subtotal"), money(invoice.subtotal));
    // The rate reads "15%" in Arabic too, as the invoice's page has it.
    const QString rate = QString::number(invoice.taxRate, 'g', QLocale::FloatingPointShortest);
    // The placeholder is matched together with its percent sign, so that both move into the
    // left-to-right run: a rate of 15 replaces "{rate}%" with "15%" as one unit. A translation
    // that writes the placeholder differently is left unreplaced.
    s.pair(L("doc_tax").replace(QStringLiteral("{rate}%"), ltr(rate + u'%')), money(invoice.taxAmount));
    // The discount stands between tax and total, so the amounts add up.
    if (invoice.discount != 0)
        s.pair(L("discount"), money(-invoice.discount));
    s.pair(L("total"), money(invoice.total) + u' ' + L("currency"), true, 10);
    s.rule();
    s.code(std::move(code), kQrMm);
    s.centred(L("doc_thanks"));
    return s;
}

// What a worker job brings back. On success `error` and `key` are empty; a DocumentFiles::Failure
// fills both, an AppException only `error`.
struct Done {
    QString path;
    QString error;
    QString key; // of a DocumentFiles::Failure
};

} // namespace

QPageLayout layout(const InvoiceModel &invoice, const SellerProfile &seller, const QString &language,
                   ReceiptPaper paper) {
    return slip(invoice, seller, language).layout(paper);
}

bool paint(QPagedPaintDevice *device, const InvoiceModel &invoice, const SellerProfile &seller,
           const QString &language) {
    return slip(invoice, seller, language).paint(device);
}

QByteArray render(const InvoiceModel &invoice, const SellerProfile &seller, const QString &language,
                  ReceiptPaper paper) {
    // One slip serves both the measuring and the painting, so the page is as long as the rows
    // drawn on it. The lambda may hold it by reference because pdf() paints before it returns.
    const NarrowSlip receipt = slip(invoice, seller, language);
    return NarrowPaper::pdf(receipt.layout(paper), QStringLiteral("Receipt ") + invoice.invoiceNumber,
                            [&receipt](QPagedPaintDevice *device) { return receipt.paint(device); });
}

QString fileName(const InvoiceModel &invoice) {
    return DocumentFiles::invoiceFileName(invoice.invoiceNumber, invoice.id, QStringLiteral("receipt"));
}

namespace {

// A job's outcome as plain values, so its failure is raised again on the calling thread.
template <typename Job>
Done attempt(Job job) {
    Captured<QString> done = captureCall(std::move(job));
    if (done)
        return {done.takeValue(), {}, {}};
    Done failed;
    // Tried before AppException, as that branch keeps the message alone and would lose the key.
    if (failureIs<DocumentFiles::Failure>(done.error(), [&failed](const DocumentFiles::Failure &e) {
            failed.error = e.message();
            failed.key = e.key();
        }))
        return failed;
    if (failureIs<AppException>(done.error(),
                                [&failed](const AppException &e) { failed.error = e.message(); }))
        return failed;
    // Only the two kinds above become values; another exception leaves the job as an exception.
    done.rethrow();
}

// The key decides the type thrown and is tested first, since a Failure carries a message as well.
// With both fields empty it returns and the caller goes on.
void raise(const Done &done) {
    if (!done.key.isEmpty())
        throw DocumentFiles::Failure(done.key, done.error);
    if (!done.error.isEmpty())
        throw AppException(done.error);
}

// The paper measured off the UI thread (the lines are laid out to know its length).
QCoro::Task<QPageLayout> measured(InvoiceModel invoice, SellerProfile seller, QString language,
                                  ReceiptPaper paper) {
    // The job owns copies of its input, so the worker does not reach into this coroutine's frame.
    auto job = [invoice, seller, language, paper] {
        QPageLayout page;
        // attempt() deals in strings, so the page leaves through the captured reference and the
        // path stays empty.
        const Done done = attempt([&]() -> QString {
            page = layout(invoice, seller, language, paper);
            return {};
        });
        return std::make_pair(page, done);
    };
    QFuture<std::pair<QPageLayout, Done>> future = QtConcurrent::run(PaintingThread::pool(), job);
    const std::pair<QPageLayout, Done> result = co_await future;
    raise(result.second);
    co_return result.first;
}

} // namespace

QCoro::Task<QString> save(InvoiceModel invoice, SellerProfile seller, QString language, ReceiptPaper paper,
                          QString path) {
    // The job and its future get statements of their own (g++ 12 and lambdas inside co_await).
    auto job = [invoice, seller, language, paper, path] {
        return attempt([&]() -> QString {
            const QByteArray bytes = render(invoice, seller, language, paper);
            const QFileInfo file(path);
            return DocumentFiles::writeInto(file.absolutePath(), file.fileName(), bytes);
        });
    };
    QFuture<Done> future = QtConcurrent::run(PaintingThread::pool(), job);
    const Done done = co_await future;
    raise(done);
    co_return done.path;
}

QCoro::Task<bool> print(InvoiceModel invoice, SellerProfile seller, QString language, ReceiptPaper paper,
                        QString jobName) {
    // Measured before the dialog opens: an invoice whose tax code cannot be made fails here, and
    // the user is not asked for a printer first.
    QCoro::Task<QPageLayout> measuring = measured(invoice, seller, language, paper);
    const QPageLayout page = co_await std::move(measuring);
    std::function<bool(QPagedPaintDevice *)> painter = [invoice, seller,
                                                        language](QPagedPaintDevice *device) {
        return paint(device, invoice, seller, language);
    };
    QCoro::Task<bool> printed = DocumentFiles::printWithDialog(jobName, page, std::move(painter), true);
    co_return co_await std::move(printed);
}

// There is no dialog to cancel and so no result to return: a failure shows itself only as an
// exception.
QCoro::Task<> printOn(QString printerName, InvoiceModel invoice, SellerProfile seller, QString language,
                      ReceiptPaper paper, QString jobName) {
    QCoro::Task<QPageLayout> measuring = measured(invoice, seller, language, paper);
    const QPageLayout page = co_await std::move(measuring);
    std::function<bool(QPagedPaintDevice *)> painter = [invoice, seller,
                                                        language](QPagedPaintDevice *device) {
        return paint(device, invoice, seller, language);
    };
    QCoro::Task<> printing = DocumentFiles::printOn(printerName, jobName, page, std::move(painter));
    co_await std::move(printing);
}

} // namespace ReceiptDocument
