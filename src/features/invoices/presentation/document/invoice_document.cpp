#include "invoice_document.h"

#include "core/errors/app_exception.h"
#include "core/localization/app_localizations.h"
#include "core/utils/formatters.h"
#include "core/utils/provisional_number.h"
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
#include <QPushButton>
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
    Paragraph(const QString &text, const QFont &font, QPaintDevice *device, qreal width, Qt::Alignment align)
        : m_layout(std::make_unique<QTextLayout>(text, font, device)) {
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setAlignment(align | Qt::AlignAbsolute);
        option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        m_layout->setTextOption(option);
        m_layout->setCacheEnabled(true);
        m_layout->beginLayout();
        qreal y = 0;
        for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
            line.setLineWidth(width);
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
    // Line by line, for text that may continue on the next page (an empty text has no line).
    int lineCount() const { return m_layout->lineCount(); }
    qreal lineHeight(int i) const { return m_layout->lineAt(i).height(); }
    void drawLine(QPainter &painter, int i, QPointF topLeft) const {
        const QTextLine line = m_layout->lineAt(i);
        line.draw(&painter, topLeft - QPointF(0, line.y()));
    }

private:
    std::unique_ptr<QTextLayout> m_layout;
    qreal m_height = 0;
};

struct Cell {
    std::unique_ptr<Paragraph> text;
};

class Renderer {
public:
    Renderer(QPagedPaintDevice *device, QPainter &painter, const InvoiceModel &invoice,
             const SellerProfile &seller)
        : m_device(device)
        , m_painter(painter)
        , m_invoice(invoice)
        , m_seller(seller)
        , m_qr(taxCode(invoice, seller)) {
        m_unit = device->logicalDpiY() / 72.0;
        const QRect paint = device->pageLayout().paintRectPixels(device->logicalDpiX());
        m_width = paint.width();
        m_height = paint.height();
    }

    void run() {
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
    Column column(const std::vector<Line> &lines, qreal width, Qt::Alignment align) const {
        Column c;
        for (const Line &l : lines) {
            if (l.size < 0) {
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
        const qreal half = (m_width - pt(20)) / 2;
        const bool taxInvoice = m_seller.complete();
        if (taxInvoice) {
            // The title in both languages across the page: English at the left, Arabic at the right.
            const auto english = para(QStringLiteral("Simplified Tax Invoice"), font(20, true), half);
            const auto arabic =
                para(QStringLiteral("فاتورة ضريبية مبسطة"), font(20, true), half, Qt::AlignRight);
            english->draw(m_painter, QPointF(0, m_y));
            arabic->draw(m_painter, QPointF(m_width - half, m_y));
            m_y += std::max(english->height(), arabic->height()) + pt(10);
        }
        // The seller as the tax code names it, else the sample letterhead.
        const Column left = taxInvoice ? column({{m_seller.name, 18, true},
                                                 {QStringLiteral("VAT Number: ") + m_seller.vatNumber, 12}},
                                                half, Qt::AlignLeft)
                                       : column({{QStringLiteral("Tallyvane"), 24, true},
                                                 {QStringLiteral("Accounting System"), 14},
                                                 {QString(), -10},
                                                 {QStringLiteral("P.O. Box 12345"), 12},
                                                 {QStringLiteral("Riyadh, Saudi Arabia"), 12},
                                                 {QStringLiteral("Phone: +966 11 123 4567"), 12}},
                                                half, Qt::AlignLeft);
        // A number made on this computer is not the back end's yet: the document says so.
        const QString number =
            ProvisionalNumber::isProvisional(m_invoice.invoiceNumber)
                ? m_invoice.invoiceNumber + QStringLiteral(" (") +
                      AppLocalizations::lookup(QStringLiteral("en"), QStringLiteral("provisional"))
                          .value_or(QStringLiteral("Provisional")) +
                      QStringLiteral(")")
                : m_invoice.invoiceNumber;
        std::vector<Line> facts{{QStringLiteral("Invoice #: ") + number, 12},
                                {QStringLiteral("Date: ") + dayText(m_invoice.date), 12},
                                {QStringLiteral("Due Date: ") + dayText(m_invoice.dueDate), 12}};
        if (!taxInvoice)
            facts.insert(facts.begin(), {QStringLiteral("INVOICE"), 28, true});
        const Column right = column(facts, half, Qt::AlignRight);
        const qreal h = std::max(left.height, right.height);
        drawColumn(left, 0, m_y + (h - left.height) / 2);
        drawColumn(right, m_width - half, m_y + (h - right.height) / 2);
        m_y += h;
    }

    void billTo() {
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
        const QFontMetricsF bold(font(12, true), m_device);
        const QFontMetricsF regular(font(12), m_device);
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < n; ++c)
                need[c] =
                    std::max(need[c], (r == 0 ? bold : regular).horizontalAdvance(rows[r][c]) + pt(10) + 1);
        std::vector<qreal> width(n, 0);
        std::vector<bool> fixed(n, false);
        qreal left = m_width;
        for (bool changed = true; changed;) {
            changed = false;
            size_t open = 0;
            for (size_t c = 0; c < n; ++c)
                open += fixed[c] ? 0 : 1;
            if (open == 0)
                break;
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
            for (size_t c = 0; c < n; ++c)
                if (!fixed[c])
                    width[c] = left * need[c] / openNeed;
        } else {
            // Everything fits: the table takes the full width, each column in proportion.
            qreal total = 0;
            for (qreal w : width)
                total += w;
            for (qreal &w : width)
                w = w * m_width / total;
        }
        return width;
    }

    struct Row {
        std::vector<std::unique_ptr<Paragraph>> cells;
        qreal height = 0;
    };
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

    void newPage() {
        m_device->newPage();
        m_y = 0;
    }

    void table() {
        std::vector<std::vector<QString>> texts;
        texts.push_back({QStringLiteral("Item"), QStringLiteral("Qty"), QStringLiteral("Unit Price"),
                         QStringLiteral("Total")});
        for (const InvoiceItem &item : m_invoice.items)
            texts.push_back({item.description, QString::number(item.quantity), amount(item.unitPrice),
                             amount(item.total)});
        const std::vector<qreal> widths = columnWidths(texts);
        const Row head = row(texts.front(), widths, true);
        drawRow(head, widths);
        bool rowsOnPage = false;
        for (size_t i = 1; i < texts.size(); ++i) {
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

    void ending() {
        // The tax QR code beside the totals (at the other edge), so it adds no height of its own
        // to a short invoice; its quiet zone kept clear.
        const TaxInvoiceQr::Symbol &qr = m_qr;
        const qreal qrSide = qr.isNull() ? 0 : pt(kQrPoints);
        const qreal qrQuiet = qr.isNull() ? 0 : qrSide / qr.size * TaxInvoiceQr::kQuietZone;
        const qreal qrBlock = qr.isNull() ? 0 : qrQuiet + qrSide + qrQuiet;

        std::vector<Line> totals{{QStringLiteral("Subtotal: ") + amount(m_invoice.subtotal), 12},
                                 {taxLabel(m_invoice.taxRate) + amount(m_invoice.taxAmount), 12}};
        // The discount stands between tax and total, so the amounts add up.
        if (m_invoice.discount != 0)
            totals.push_back({QStringLiteral("Discount: ") + amount(-m_invoice.discount), 12});
        totals.push_back({QString(), -5});
        totals.push_back({QStringLiteral("Total: ") + amount(m_invoice.total), 18, true});
        const qreal sumsWidth = qr.isNull() ? m_width : m_width - qrBlock - pt(10);
        const Column sums = column(totals, sumsWidth, Qt::AlignRight);
        const qreal block = std::max(sums.height, qrBlock);
        if (m_y + block > m_height)
            newPage();
        drawColumn(sums, m_width - sumsWidth, m_y);
        if (!qr.isNull())
            drawQr(qr, QRectF(0, m_y + qrQuiet, qrSide, qrSide), qrQuiet);
        m_y += block + pt(30);

        notes();

        // The closing line at the bottom of the content area, on a page of its own when the notes
        // reach that far.
        const Column closing = column({{QStringLiteral("Thank you for your business!"), 12, false, true}},
                                      m_width, Qt::AlignLeft);
        if (m_y + closing.height > m_height)
            newPage();
        drawColumn(closing, 0, m_height - closing.height);
    }

    // Each line of the notes a paragraph of its own (in its own direction); the notes continue
    // on the next page, line by line, where the page ends. The heading stays with the first line.
    void notes() {
        if (!m_invoice.notes || m_invoice.notes->isEmpty())
            return;
        QString text = *m_invoice.notes;
        text.remove(u'\r');
        text.replace(QChar::LineSeparator, u'\n');
        text.replace(QChar::ParagraphSeparator, u'\n');
        std::vector<std::unique_ptr<Paragraph>> lines;
        for (const QString &line : text.split(u'\n'))
            lines.push_back(para(line, font(12), m_width));
        const auto heading = para(QStringLiteral("Notes:"), font(12, true), m_width);
        const qreal blank = QFontMetricsF(font(12), m_device).height();
        const auto height = [&](const Paragraph &p, int i) {
            return p.lineCount() == 0 ? blank : p.lineHeight(i);
        };
        if (m_y + heading->height() + height(*lines.front(), 0) > m_height)
            newPage();
        heading->draw(m_painter, QPointF(0, m_y));
        m_y += heading->height();
        for (const auto &p : lines) {
            for (int i = 0; i < std::max(1, p->lineCount()); ++i) {
                const qreal h = height(*p, i);
                if (m_y + h > m_height)
                    newPage();
                if (p->lineCount() > 0)
                    p->drawLine(m_painter, i, QPointF(0, m_y));
                m_y += h;
            }
        }
        m_y += pt(20);
    }

    // Vector rectangles, crisp at any zoom and resolution.
    void drawQr(const TaxInvoiceQr::Symbol &symbol, const QRectF &area, qreal quiet) {
        m_painter.save();
        m_painter.setPen(Qt::NoPen);
        m_painter.fillRect(area.adjusted(-quiet, -quiet, quiet, quiet), Qt::white);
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
    const TaxInvoiceQr::Symbol m_qr;
    qreal m_unit = 1;
    qreal m_width = 0;
    qreal m_height = 0;
    qreal m_y = 0;
};

struct Rendered {
    QByteArray bytes;
    QString path;
    QString error;
    QString key; // of a DocumentFiles::Failure

    [[noreturn]] void rethrow() const {
        if (!key.isEmpty())
            throw DocumentFiles::Failure(key, error);
        throw AppException(error);
    }
};

// A job's result, or its failure as a Rendered that rethrow() raises again on the UI thread.
template <typename Job>
Rendered attempt(Job job) {
    try {
        return job();
    } catch (const DocumentFiles::Failure &e) {
        return {{}, {}, e.message(), e.key()};
    } catch (const AppException &e) {
        return {{}, {}, e.message(), {}};
    }
}

} // namespace

TaxInvoiceQr::Symbol taxCode(const InvoiceModel &invoice, const SellerProfile &seller) {
    if (!seller.complete())
        return {};
    TaxInvoiceQr::Symbol symbol = TaxInvoiceQr::encode(TaxInvoiceQr::payload(seller, invoice));
    // A tax invoice without its code is no tax invoice: the action stops instead.
    if (symbol.isNull())
        throw DocumentFiles::Failure(QStringLiteral("tax_code_too_long"),
                                     QStringLiteral("The tax QR code cannot hold the seller's details"));
    return symbol;
}

QPageLayout a4Layout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                       QPageLayout::Millimeter);
}

QString dayText(const QDateTime &dateTime) {
    return dateTime.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

QString taxLabel(double taxRate) {
    return QStringLiteral("Tax (") + QString::number(taxRate, 'g', QLocale::FloatingPointShortest) +
           QStringLiteral("%): ");
}

bool paint(QPagedPaintDevice *device, const InvoiceModel &invoice, const SellerProfile &seller) {
    QPainter painter;
    Renderer renderer(device, painter, invoice, seller); // a tax code that cannot be built fails here
    if (!painter.begin(device))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.run();
    return painter.end();
}

QByteArray render(const InvoiceModel &invoice, const QPageLayout &layout, const SellerProfile &seller) {
    QByteArray bytes;
    {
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

QCoro::Task<QByteArray> generatePdf(InvoiceModel invoice, QPageLayout layout, SellerProfile seller) {
    // The job and its future get statements of their own (g++ 12 and lambdas inside co_await).
    auto job = [invoice, layout, seller] {
        return attempt([&]() -> Rendered { return {render(invoice, layout, seller), {}, {}, {}}; });
    };
    QFuture<Rendered> future = QtConcurrent::run(job);
    const Rendered result = co_await future;
    if (!result.error.isEmpty())
        result.rethrow();
    co_return result.bytes;
}

QCoro::Task<QString> renderAndSave(InvoiceModel invoice, QPageLayout layout, QString folder,
                                   SellerProfile seller, Write write) {
    auto job = [invoice, layout, folder, seller, write] {
        return attempt([&]() -> Rendered {
            const QByteArray bytes = render(invoice, layout, seller);
            const QString name = DocumentFiles::invoiceFileName(invoice.invoiceNumber, invoice.id);
            return {{},
                    write == Write::Private ? DocumentFiles::writePrivate(folder, name, bytes)
                                            : DocumentFiles::writeInto(folder, name, bytes),
                    {},
                    {}};
        });
    };
    QFuture<Rendered> future = QtConcurrent::run(job);
    const Rendered result = co_await future;
    if (!result.error.isEmpty())
        result.rethrow();
    co_return result.path;
}

QCoro::Task<bool> print(InvoiceModel invoice, QString jobName, SellerProfile seller) {
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        throw AppException(QStringLiteral("Printing is not available"));
    (void)taxCode(invoice, seller); // before the dialog: nothing is printed without its code
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    printer->setPageLayout(a4Layout());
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
    // Laid out for the format chosen in the dialog, painted off the UI thread.
    auto job = [printer, invoice, seller] { return paint(printer.get(), invoice, seller); };
    QFuture<bool> future = QtConcurrent::run(job);
    const bool painted = co_await future;
    if (!painted)
        throw AppException(QStringLiteral("The printer could not be started"));
    co_return true;
}

} // namespace InvoiceDocument
