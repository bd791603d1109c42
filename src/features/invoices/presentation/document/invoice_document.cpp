/*
 * Lays an invoice out on a paged device and offers the result as PDF bytes, a saved file or a
 * print job. All of them end in paint(), which runs one Renderer over the device, section by
 * section from top to bottom. Texts become Paragraphs before they are drawn, so their heights are
 * known when positions and page breaks are decided. The coroutines paint on a worker thread from
 * their own copies of the data; a failed rendering comes back as text in Rendered, and the
 * awaiting coroutine throws it again as an AppException.
 */
#include "invoice_document.h"

#include "core/errors/app_exception.h"
#include "core/utils/formatters.h"
#include "document_files.h"
#include "tax_invoice_qr.h"

#include <QApplication>
#include <QBuffer>
#include <QCoroFuture>
#include <QCoroSignal>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <memory>
#include <vector>

namespace InvoiceDocument {

namespace {

const QString kFamily = QStringLiteral("Cairo");

// The formatter's amount, read left to right like the rest of the document (a left-to-right mark
// in place of its right-to-left one): a negative amount keeps its sign in front (-25.00, not
// 25.00-), and amounts read alike in the table and in the totals.
QString amount(double value) {
    QString text = CurrencyFormatter::format(value);
    if (text.startsWith(QChar(0x200F)))
        text.remove(0, 1);
    return QChar(0x200E) + text;
}

// One block of text laid out for a width: wrapped at white space (anywhere when a word is wider
// than the space), shaped and ordered in the text's own direction, aligned physically.
class Paragraph {
public:
    // Does the whole layout at construction, so height() can be asked before anything is drawn.
    // The width is in device pixels, and `device` must be the one painted on, since the font's
    // point size is resolved against its resolution.
    Paragraph(const QString &text, const QFont &font, QPaintDevice *device, qreal width, Qt::Alignment align)
        : m_layout(std::make_unique<QTextLayout>(text, font, device)) {
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        // Qt mirrors left and right for right-to-left text unless the alignment is absolute; an
        // Arabic customer name would otherwise jump to the right edge of its column.
        option.setAlignment(align | Qt::AlignAbsolute);
        option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        m_layout->setTextOption(option);
        // Keeps the shaped text after endLayout, so draw does not have to shape it again.
        m_layout->setCacheEnabled(true);
        m_layout->beginLayout();
        qreal y = 0;
        for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
            line.setLineWidth(width);
            // Positions are relative to the paragraph's top left corner, each line directly under
            // the one before; draw adds the place on the page.
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        m_layout->endLayout();
        if (y == 0) // an empty text still takes one line
            y = QFontMetricsF(font, device).height();
        m_height = y;
    }
    qreal height() const { return m_height; }
    void draw(QPainter &painter, QPointF topLeft) const { m_layout->draw(&painter, topLeft); }

private:
    // Held by pointer because a QTextLayout can be neither copied nor moved.
    std::unique_ptr<QTextLayout> m_layout;
    qreal m_height = 0;
};

struct Cell {
    std::unique_ptr<Paragraph> text;
};

// Draws one invoice in one pass. It keeps references to the painter, the invoice and the seller
// and the bare device pointer, so all four must outlive run(). Coordinates are device pixels from
// the top left corner of the area inside the margins.
class Renderer {
public:
    Renderer(QPagedPaintDevice *device, QPainter &painter, const InvoiceModel &invoice,
             const SellerProfile &seller)
        : m_device(device)
        , m_painter(painter)
        , m_invoice(invoice)
        , m_seller(seller) {
        // Device pixels per point: at 1200 dpi this is 1200 / 72 = 16.67, so a gap of 30 points
        // becomes 500 pixels.
        m_unit = device->logicalDpiY() / 72.0;
        // The area inside the margins at the device's own resolution, which is why page layout and
        // resolution must be set before a Renderer is made.
        const QRect paint = device->pageLayout().paintRectPixels(device->logicalDpiX());
        m_width = paint.width();
        m_height = paint.height();
    }

    // The order matters: each section starts where the one before left m_y, and table() and
    // ending() may move on to a new page.
    void run() {
        // This pen colours the texts and also draws the table's borders, one point wide.
        m_painter.setPen(QPen(Qt::black, pt(1)));
        header();
        m_y += pt(30);
        billTo();
        m_y += pt(20);
        table();
        m_y += pt(20);
        ending();
    }

private:
    qreal pt(qreal points) const { return points * m_unit; }

    // The size stays in points and does not go through pt(): the device given to the layout and to
    // the metrics scales it, and scaling it twice would blow the text up. Without hinting, glyph
    // widths grow evenly with resolution, so lines break alike on screen-like and printer
    // resolutions.
    QFont font(qreal size, bool bold = false, bool italic = false) const {
        QFont f(kFamily);
        f.setPointSizeF(size);
        f.setBold(bold);
        f.setItalic(italic);
        f.setHintingPreference(QFont::PreferNoHinting);
        return f;
    }

    std::unique_ptr<Paragraph> para(const QString &text, const QFont &f, qreal width,
                                    Qt::Alignment align = Qt::AlignLeft) const {
        return std::make_unique<Paragraph>(text, f, m_device, width, align);
    }

    // A column of paragraphs with gaps (a negative "size" is a gap of that many points).
    struct Line {
        QString text;
        qreal size;
        bool bold = false;
        bool italic = false;
    };
    struct Column {
        std::vector<std::pair<std::unique_ptr<Paragraph>, qreal>> parts; // paragraph or gap
        qreal height = 0;
    };
    // Lays out the lines and adds up their heights without drawing, so callers can centre a column
    // or test whether it fits before they place it.
    Column column(const std::vector<Line> &lines, qreal width, Qt::Alignment align) const {
        Column c;
        for (const Line &l : lines) {
            if (l.size < 0) {
                // A null paragraph marks a gap for drawColumn; a size of -10 gives 10 points,
                // 166.7 pixels at 1200 dpi.
                c.parts.emplace_back(nullptr, pt(-l.size));
                c.height += pt(-l.size);
                continue;
            }
            auto p = para(l.text, font(l.size, l.bold, l.italic), width, align);
            c.height += p->height();
            c.parts.emplace_back(std::move(p), 0);
        }
        return c;
    }
    // Takes its own y and leaves m_y alone; the caller moves m_y on by the column's height.
    void drawColumn(const Column &c, qreal x, qreal y) {
        for (const auto &[p, gap] : c.parts) {
            if (!p) {
                y += gap;
                continue;
            }
            p->draw(m_painter, QPointF(x, y));
            y += p->height();
        }
    }

    void header() {
        // Two equal halves with 20 points between them, so long texts on either side wrap instead
        // of running into each other.
        const qreal half = (m_width - pt(20)) / 2;
        const Column left = column({{QStringLiteral("Tallyvane"), 24, true},
                                    {QStringLiteral("Accounting System"), 14},
                                    {QString(), -10},
                                    {QStringLiteral("P.O. Box 12345"), 12},
                                    {QStringLiteral("Riyadh, Saudi Arabia"), 12},
                                    {QStringLiteral("Phone: +966 11 123 4567"), 12}},
                                   half, Qt::AlignLeft);
        const Column right = column({{QStringLiteral("INVOICE"), 28, true},
                                     {QStringLiteral("Invoice #: ") + m_invoice.invoiceNumber, 12},
                                     {QStringLiteral("Date: ") + dayText(m_invoice.date), 12},
                                     {QStringLiteral("Due Date: ") + dayText(m_invoice.dueDate), 12}},
                                    half, Qt::AlignRight);
        // The taller column sets the height and the shorter one is centred against it: with
        // heights of 100 and 80 the shorter starts 10 lower.
        const qreal h = std::max(left.height, right.height);
        drawColumn(left, 0, m_y + (h - left.height) / 2);
        drawColumn(right, m_width - half, m_y + (h - right.height) / 2);
        m_y += h;
    }

    void billTo() {
        // A missing e-mail or phone becomes an empty text, which still takes a line, so the table
        // starts at the same height with or without them.
        const Column c = column({{QStringLiteral("Bill To:"), 16, true},
                                 {m_invoice.customerName, 12},
                                 {m_invoice.customerEmail.value_or(QString()), 12},
                                 {m_invoice.customerPhone.value_or(QString()), 12}},
                                m_width, Qt::AlignLeft);
        drawColumn(c, 0, m_y);
        m_y += c.height;
    }

    // Widths from the texts' natural widths: columns that need less than an equal share keep
    // what they need, the others share the rest in proportion to their needs.
    std::vector<qreal> columnWidths(const std::vector<std::vector<QString>> &rows) const {
        const size_t n = rows.front().size();
        std::vector<qreal> need(n, 0);
        // Measured with the fonts row() uses, bold for the header and regular for the rest; other
        // fonts would give widths that wrap texts needlessly.
        const QFontMetricsF bold(font(12, true), m_device);
        const QFontMetricsF regular(font(12), m_device);
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < n; ++c)
                need[c] =
                    std::max(need[c], (r == 0 ? bold : regular).horizontalAdvance(rows[r][c]) + pt(10) + 1);
        std::vector<qreal> width(n, 0);
        std::vector<bool> fixed(n, false);
        qreal left = m_width;
        // Each pass settles the columns that fit an equal share and so raises the share of the
        // rest, until a pass settles none. With 400 to share and needs of 250, 40, 60 and 130, the
        // first share is 100 and settles 40 and 60; the next is 300 / 2 = 150 and settles 130; the
        // first column then gets the remaining 170 and wraps.
        for (bool changed = true; changed;) {
            changed = false;
            size_t open = 0;
            for (size_t c = 0; c < n; ++c)
                open += fixed[c] ? 0 : 1;
            if (open == 0)
                break;
            // Fixed for the whole pass although `left` shrinks in it, so the outcome does not
            // depend on the order of the columns.
            const qreal share = left / open;
            for (size_t c = 0; c < n; ++c)
                if (!fixed[c] && need[c] <= share) {
                    fixed[c] = true;
                    width[c] = need[c];
                    left -= need[c];
                    changed = true;
                }
        }
        qreal openNeed = 0;
        for (size_t c = 0; c < n; ++c)
            openNeed += fixed[c] ? 0 : need[c];
        if (openNeed > 0) {
            // With 300 left and open needs of 400 and 200, the columns get 200 and 100.
            for (size_t c = 0; c < n; ++c)
                if (!fixed[c])
                    width[c] = left * need[c] / openNeed;
        } else {
            // Everything fits: the table takes the full width, each column in proportion.
            qreal total = 0;
            for (qreal w : width)
                total += w;
            // Needs of 200, 40, 60 and 100 in a width of 500 grow by 500 / 400 to 250, 50, 75 and
            // 125. The total cannot be zero, as each need includes the padding.
            for (qreal &w : width)
                w = w * m_width / total;
        }
        return width;
    }

    struct Row {
        std::vector<std::unique_ptr<Paragraph>> cells;
        qreal height = 0;
    };
    // Wraps each text to its column less 5 points of padding on either side; the tallest cell plus
    // the same padding above and below sets the row's height.
    Row row(const std::vector<QString> &texts, const std::vector<qreal> &widths, bool head) const {
        Row r;
        for (size_t c = 0; c < texts.size(); ++c) {
            auto p =
                para(texts[c], font(12, head), widths[c] - pt(10), head ? Qt::AlignHCenter : Qt::AlignLeft);
            r.height = std::max(r.height, p->height() + pt(10));
            r.cells.push_back(std::move(p));
        }
        return r;
    }
    // Boxes have the row's full height, and shorter texts are centred in them. Moves m_y below the
    // row, so rows follow each other without a gap.
    void drawRow(const Row &r, const std::vector<qreal> &widths) {
        qreal x = 0;
        for (size_t c = 0; c < r.cells.size(); ++c) {
            const qreal top = m_y + (r.height - r.cells[c]->height()) / 2;
            r.cells[c]->draw(m_painter, QPointF(x + pt(5), top));
            m_painter.drawRect(QRectF(x, m_y, widths[c], r.height));
            x += widths[c];
        }
        m_y += r.height;
    }

    // The painter stays active across pages; m_y has to go back to the top, or drawing would go on
    // at the old height.
    void newPage() {
        m_device->newPage();
        m_y = 0;
    }

    void table() {
        // Row 0 is the header, so the item rows start at 1; an invoice without items gets the
        // header row alone.
        std::vector<std::vector<QString>> texts;
        texts.push_back({QStringLiteral("Item"), QStringLiteral("Qty"), QStringLiteral("Unit Price"),
                         QStringLiteral("Total")});
        for (const InvoiceItem &item : m_invoice.items)
            texts.push_back({item.description, QString::number(item.quantity), amount(item.unitPrice),
                             amount(item.total)});
        // Computed once over all rows, so the columns line up on each page the table reaches.
        const std::vector<qreal> widths = columnWidths(texts);
        const Row head = row(texts.front(), widths, true);
        drawRow(head, widths);
        bool rowsOnPage = false;
        for (size_t i = 1; i < texts.size(); ++i) {
            // Laid out before the page test because the height is known only after wrapping.
            const Row body = row(texts[i], widths, false);
            // A line that does not fit goes to the next page under the header row again (unless
            // the page holds no line yet: a line taller than a page is drawn as it is).
            if (m_y + body.height > m_height && rowsOnPage) {
                newPage();
                drawRow(head, widths);
                rowsOnPage = false;
            }
            drawRow(body, widths);
            rowsOnPage = true;
        }
    }

    // Measures totals, QR code, notes and closing line first and then places them as one block,
    // which moves to a new page as a whole when it does not fit below the table.
    void ending() {
        std::vector<Line> totals{{QStringLiteral("Subtotal: ") + amount(m_invoice.subtotal), 12},
                                 {taxLabel(m_invoice.taxRate) + amount(m_invoice.taxAmount), 12}};
        // The discount stands between tax and total, so the amounts add up.
        if (m_invoice.discount != 0)
            totals.push_back({QStringLiteral("Discount: ") + amount(-m_invoice.discount), 12});
        // A gap belongs to its column's height; the notes carry their 20 points the same way, so
        // without notes that space goes too.
        totals.push_back({QString(), -5});
        totals.push_back({QStringLiteral("Total: ") + amount(m_invoice.total), 18, true});
        const Column sums = column(totals, m_width, Qt::AlignRight);
        std::vector<Line> noteLines;
        if (m_invoice.notes && !m_invoice.notes->isEmpty())
            noteLines = {{QStringLiteral("Notes:"), 12, true}, {*m_invoice.notes, 12}, {QString(), -20}};
        const Column notes = column(noteLines, m_width, Qt::AlignLeft);
        const Column closing = column({{QStringLiteral("Thank you for your business!"), 12, false, true}},
                                      m_width, Qt::AlignLeft);

        // The tax QR code under the totals, its edge on theirs, its quiet zone kept clear.
        const TaxInvoiceQr::Symbol qr = TaxInvoiceQr::encode(TaxInvoiceQr::payload(m_seller, m_invoice));
        const qreal qrSide = qr.isNull() ? 0 : pt(kQrPoints);
        // The quiet zone in pixels: a symbol of 45 modules on 96 points has modules of 2.13 points
        // and a margin of 8.5.
        const qreal qrQuiet = qr.isNull() ? 0 : qrSide / qr.size * TaxInvoiceQr::kQuietZone;
        // Counts the margin above the symbol but not below: that one lies within the 30 points
        // that follow, as even the smallest symbol, 21 modules, needs 96 / 21 * 4 = 18.3.
        const qreal qrBlock = qr.isNull() ? 0 : qrQuiet + qrSide;

        // Must add up the same heights and gaps as the drawing below; a part added there and not
        // here could run off the page.
        const qreal needed = sums.height + qrBlock + pt(30) + notes.height + closing.height;
        if (m_y + needed > m_height)
            newPage();
        drawColumn(sums, 0, m_y);
        if (!qr.isNull())
            drawQr(qr, QRectF(m_width - qrSide, m_y + sums.height + qrQuiet, qrSide, qrSide), qrQuiet);
        m_y += sums.height + qrBlock + pt(30);
        drawColumn(notes, 0, m_y);
        m_y += notes.height;
        // Stands at the bottom of the page; the maximum keeps it below the notes when the block is
        // taller than a page.
        drawColumn(closing, 0, std::max(m_y, m_height - closing.height));
    }

    // Vector rectangles, crisp at any zoom and resolution.
    void drawQr(const TaxInvoiceQr::Symbol &symbol, const QRectF &area, qreal quiet) {
        // Pen and origin change here and are put back by restore, so later texts keep their colour
        // and place.
        m_painter.save();
        m_painter.setPen(Qt::NoPen);
        m_painter.fillRect(area.adjusted(-quiet, -quiet, quiet, quiet), Qt::white);
        // The outline starts at (0, 0), so the origin moves to the symbol's corner.
        m_painter.translate(area.topLeft());
        m_painter.fillPath(TaxInvoiceQr::outline(symbol, area.width() / symbol.size), Qt::black);
        m_painter.restore();
    }

    // The symbol's side: about 3.4 cm, modules of 0.4 mm or more for the longest record.
    static constexpr qreal kQrPoints = 96;

    QPagedPaintDevice *m_device;
    QPainter &m_painter;
    const InvoiceModel &m_invoice;
    const SellerProfile &m_seller;
    qreal m_unit = 1;
    qreal m_width = 0;
    qreal m_height = 0;
    // Where the next section starts on the current page, in pixels from the top of the content
    // area.
    qreal m_y = 0;
};

// What a worker hands back: `bytes` from generatePdf, `path` from renderAndSave, or the message of
// an AppException in `error`. An empty `error` stands for success.
struct Rendered {
    QByteArray bytes;
    QString path;
    QString error;
};

} // namespace

QPageLayout a4Layout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                       QPageLayout::Millimeter);
}

QString dayText(const QDateTime &dateTime) {
    return dateTime.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

QString taxLabel(double taxRate) {
    // The shortest digits that read back as the same number, so 15 gets no decimals and 7.5 no
    // trailing zeros.
    return QStringLiteral("Tax (") + QString::number(taxRate, 'g', QLocale::FloatingPointShortest) +
           QStringLiteral("%): ");
}

bool paint(QPagedPaintDevice *device, const InvoiceModel &invoice, const SellerProfile &seller) {
    QPainter painter;
    if (!painter.begin(device))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    Renderer(device, painter, invoice, seller).run();
    // Ended by hand rather than by the destructor, because finishing the output can fail too and
    // the caller needs to know.
    return painter.end();
}

QByteArray render(const InvoiceModel &invoice, const QPageLayout &layout, const SellerProfile &seller) {
    QByteArray bytes;
    {
        // The inner scope destroys the writer first, then the buffer it writes to, both before
        // `bytes` is returned.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageLayout(layout);
        writer.setResolution(1200);
        writer.setCreator(QStringLiteral("Tallyvane"));
        writer.setTitle(QStringLiteral("Invoice ") + invoice.invoiceNumber);
        if (!paint(&writer, invoice, seller))
            throw AppException(QStringLiteral("The document could not be rendered"));
    }
    return bytes;
}

// Parameters are taken by value because the coroutine outlives the call; references could dangle
// once it is suspended.
QCoro::Task<QByteArray> generatePdf(InvoiceModel invoice, QPageLayout layout, SellerProfile seller) {
    // The job and its future get statements of their own (g++ 12 and lambdas inside co_await).
    auto job = [invoice, layout, seller]() -> Rendered {
        try {
            return {render(invoice, layout, seller), {}, {}};
        } catch (const AppException &e) {
            return {{}, {}, e.message()};
        }
    };
    QFuture<Rendered> future = QtConcurrent::run(job);
    const Rendered result = co_await future;
    if (!result.error.isEmpty())
        throw AppException(result.error);
    co_return result.bytes;
}

QCoro::Task<QString> renderAndSave(InvoiceModel invoice, QPageLayout layout, QString folder,
                                   SellerProfile seller) {
    auto job = [invoice, layout, folder, seller]() -> Rendered {
        try {
            // Rendering is complete before the folder is touched, so a failed rendering leaves an
            // older file in place. Writing happens on the worker as well, which keeps a slow disk
            // off the UI thread.
            const QByteArray bytes = render(invoice, layout, seller);
            return {{},
                    DocumentFiles::writeInto(folder, DocumentFiles::invoiceFileName(invoice.invoiceNumber),
                                             bytes),
                    {}};
        } catch (const AppException &e) {
            return {{}, {}, e.message()};
        }
    };
    QFuture<Rendered> future = QtConcurrent::run(job);
    const Rendered result = co_await future;
    if (!result.error.isEmpty())
        throw AppException(result.error);
    co_return result.path;
}

QCoro::Task<> print(InvoiceModel invoice, QString jobName, SellerProfile seller) {
    // The print dialog is a widget and needs a QApplication; a plain QGuiApplication or
    // QCoreApplication gives null here.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        throw AppException(QStringLiteral("Printing is not available"));
    // Shared with the job below, so the printer lives until the worker has finished with it.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    printer->setPageLayout(a4Layout());
    QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get());
    dialog->setWindowTitle(jobName);
    dialog->open();
    // Suspends until the dialog reports its result code, leaving the event loop running meanwhile.
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    // The dialog may have been destroyed during the wait; the QPointer is null then.
    if (dialog)
        dialog->deleteLater();
    // Cancelling is not an error: the coroutine ends without an exception.
    if (result != QDialog::Accepted)
        co_return;
    // Laid out for the format chosen in the dialog, painted off the UI thread.
    auto job = [printer, invoice, seller] { return paint(printer.get(), invoice, seller); };
    QFuture<bool> future = QtConcurrent::run(job);
    const bool painted = co_await future;
    if (!painted)
        throw AppException(QStringLiteral("The printer could not be started"));
}

} // namespace InvoiceDocument
