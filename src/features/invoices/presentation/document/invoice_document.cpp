#include "invoice_document.h"

#include "core/errors/app_exception.h"
#include "core/localization/app_localizations.h"
#include "core/utils/capture.h"
#include "core/utils/formatters.h"
#include "core/utils/painting_thread.h"
#include "core/utils/provisional_number.h"
#include "document_files.h"
#include "tax_invoice_qr.h"

#include <QApplication>
#include <QBuffer>
#include <QCoroFuture>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <memory>
#include <vector>

namespace InvoiceDocument {

namespace {

const QString kFamily = QStringLiteral("Cairo");

// Left to right inside right-to-left text, as the English page reads it: an embedding opened by a
// left-to-right mark, so the digits stand with the Latin text (W7) and a sign, a "+" or the
// currency symbol stays where it stands ("-25.00 ر.س", "+966 11 …"). The layout used here
// honours embeddings; an isolate alone leaves a number's neutrals to the Arabic around it.
QString leftToRight(const QString &text) {
    return QStringLiteral("\u202A\u200E") + text + QChar(0x202C);
}

// The formatter's amount, read left to right like the rest of the document: a negative amount
// keeps its sign in front (-25.00, not 25.00-), and amounts read alike in the table and in the
// totals. On the English page a left-to-right mark takes the place of the formatter's
// right-to-left one; beside Arabic labels the amount goes through leftToRight().
QString amount(double value, DocumentLanguage language) {
    QString text = CurrencyFormatter::format(value);
    if (text.startsWith(QChar(0x200F)))
        text.remove(0, 1);
    if (language != DocumentLanguage::English)
        return leftToRight(text);
    return QChar(0x200E) + text;
}

// The two languages' texts as the document shows them.
QString inLanguage(const QString &english, const QString &arabic, DocumentLanguage language) {
    switch (language) {
    case DocumentLanguage::Arabic:
        return arabic;
    case DocumentLanguage::Both:
        return english + QStringLiteral(" / ") + arabic;
    case DocumentLanguage::English:
        break;
    }
    return english;
}

QString tableText(const char *languageCode, const QString &key) {
    return AppLocalizations::lookup(QString::fromLatin1(languageCode), key).value_or(key);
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
    // The widest line's text, without the space it was given.
    qreal naturalWidth() const {
        qreal width = 0;
        for (int i = 0; i < m_layout->lineCount(); ++i)
            width = std::max(width, m_layout->lineAt(i).naturalTextWidth());
        return width;
    }
    // Line by line, for text that may continue on the next page (an empty text has no line).
    int lineCount() const { return m_layout->lineCount(); }
    qreal lineHeight(int i) const { return m_layout->lineAt(i).height(); }
    void drawLine(QPainter &painter, int i, QPointF topLeft) const {
        const QTextLine line = m_layout->lineAt(i);
        line.draw(&painter, topLeft - QPointF(0, line.y()));
    }

private:
    // Held by pointer because a QTextLayout can be neither copied nor moved.
    std::unique_ptr<QTextLayout> m_layout;
    qreal m_height = 0;
};

struct Cell {
    std::unique_ptr<Paragraph> text;
};

class Renderer {
public:
    Renderer(QPagedPaintDevice *device, QPainter &painter, const InvoiceModel &invoice,
             const SellerProfile &seller, DocumentLanguage language)
        : m_device(device)
        , m_painter(painter)
        , m_invoice(invoice)
        , m_seller(seller)
        , m_qr(taxCode(invoice, seller))
        , m_language(language)
        , m_rtl(language == DocumentLanguage::Arabic) {
        m_unit = device->logicalDpiY() / 72.0;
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

    QString text(const char *key) const { return label(QString::fromLatin1(key), m_language); }
    // Numbers, codes and dates: as they are on the English page, kept left to right beside Arabic
    // labels.
    QString number(const QString &value) const {
        return m_language == DocumentLanguage::English ? value : leftToRight(value);
    }
    QString money(double value) const { return amount(value, m_language); }
    // The reading direction's sides of the page.
    Qt::Alignment start() const { return m_rtl ? Qt::AlignRight : Qt::AlignLeft; }
    Qt::Alignment end() const { return m_rtl ? Qt::AlignLeft : Qt::AlignRight; }
    // Where a block `width` wide stands at the start or the end of a line.
    qreal atStart(qreal width) const { return m_rtl ? m_width - width : 0; }
    qreal atEnd(qreal width) const { return m_rtl ? 0 : m_width - width; }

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
        const qreal half = (m_width - pt(20)) / 2;
        const bool taxInvoice = m_seller.complete();
        if (taxInvoice) {
            // The title in both languages across the page: English at the left, Arabic at the right.
            const QString title = QStringLiteral("doc_tax_invoice");
            const auto english = para(tableText("en", title), font(20, true), half);
            const auto arabic = para(tableText("ar", title), font(20, true), half, Qt::AlignRight);
            english->draw(m_painter, QPointF(0, m_y));
            arabic->draw(m_painter, QPointF(m_width - half, m_y));
            m_y += std::max(english->height(), arabic->height()) + pt(10);
        }
        // The seller as the tax code names it, else the sample letterhead; at the start.
        const Column letterhead =
            taxInvoice
                ? column({{m_seller.name, 18, true},
                          {text("doc_vat_number") + QStringLiteral(": ") + number(m_seller.vatNumber), 12}},
                         half, start())
                : column({{QStringLiteral("Tallyvane"), 24, true},
                          {text("doc_accounting_system"), 14},
                          {QString(), -10},
                          {text("doc_po_box") + QStringLiteral(" ") + number(QStringLiteral("12345")), 12},
                          {text("doc_city"), 12},
                          {text("phone") + QStringLiteral(": ") + number(QStringLiteral("+966 11 123 4567")),
                           12}},
                         half, start());
        // A number made on this computer is not the back end's yet: the document says so.
        const QString invoiceNumber = ProvisionalNumber::isProvisional(m_invoice.invoiceNumber)
                                          ? number(m_invoice.invoiceNumber) + QStringLiteral(" (") +
                                                text("provisional") + QStringLiteral(")")
                                          : number(m_invoice.invoiceNumber);
        std::vector<Line> facts{
            {text("doc_invoice_number") + QStringLiteral(": ") + invoiceNumber, 12},
            {text("date") + QStringLiteral(": ") + number(dayText(m_invoice.date)), 12},
            {text("due_date") + QStringLiteral(": ") + number(dayText(m_invoice.dueDate)), 12}};
        if (!taxInvoice)
            facts.insert(facts.begin(), {text("doc_invoice"), 28, true});
        const Column factsColumn = column(facts, half, end());
        const qreal h = std::max(letterhead.height, factsColumn.height);
        drawColumn(letterhead, atStart(half), m_y + (h - letterhead.height) / 2);
        drawColumn(factsColumn, atEnd(half), m_y + (h - factsColumn.height) / 2);
        m_y += h;
    }

    void billTo() {
        const Column c = column({{text("doc_bill_to") + QStringLiteral(":"), 16, true},
                                 {m_invoice.customerName, 12},
                                 {m_invoice.customerEmail.value_or(QString()), 12},
                                 {m_invoice.customerPhone.value_or(QString()), 12}},
                                m_width, start());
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
    Row row(const std::vector<QString> &texts, const std::vector<qreal> &widths, bool head) const {
        Row r;
        for (size_t c = 0; c < texts.size(); ++c) {
            auto p = para(texts[c], font(12, head), widths[c] - pt(10), head ? Qt::AlignHCenter : start());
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

    // The painter stays active across pages; m_y has to go back to the top, or drawing would go on
    // at the old height.
    void newPage() {
        m_device->newPage();
        m_y = 0;
    }

    void table() {
        std::vector<std::vector<QString>> texts;
        texts.push_back({text("item"), text("doc_qty"), text("unit_price"), text("total")});
        for (const InvoiceItem &item : m_invoice.items)
            texts.push_back(
                {item.description, QString::number(item.quantity), money(item.unitPrice), money(item.total)});
        // Right to left, the first column stands at the right.
        if (m_rtl)
            for (std::vector<QString> &row : texts)
                std::reverse(row.begin(), row.end());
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

        std::vector<Line> totals{{text("subtotal") + QStringLiteral(": ") + money(m_invoice.subtotal), 12},
                                 {taxLabel(m_invoice.taxRate, m_language) + money(m_invoice.taxAmount), 12}};
        // The discount stands between tax and total, so the amounts add up.
        if (m_invoice.discount != 0)
            totals.push_back({text("discount") + QStringLiteral(": ") + money(-m_invoice.discount), 12});
        totals.push_back({QString(), -5});
        totals.push_back({text("total") + QStringLiteral(": ") + money(m_invoice.total), 18, true});
        const qreal sumsWidth = qr.isNull() ? m_width : m_width - qrBlock - pt(10);
        const Column sums = column(totals, sumsWidth, end());
        // A paid invoice says so under its total, in a frame of its own.
        const bool paid = m_invoice.status == QLatin1StringView("paid");
        const auto mark = paid ? para(text("doc_paid"), font(16, true), sumsWidth) : nullptr;
        const qreal markPadding = pt(6);
        const qreal markGap = pt(8);
        const qreal markHeight = mark ? mark->height() + 2 * markPadding : 0;
        const qreal block = std::max(sums.height + (mark ? markGap + markHeight : 0), qrBlock);
        if (m_y + block > m_height)
            newPage();
        drawColumn(sums, atEnd(sumsWidth), m_y);
        if (mark) {
            const qreal markWidth = mark->naturalWidth() + 2 * markPadding;
            const QRectF frame(atEnd(markWidth), m_y + sums.height + markGap, markWidth, markHeight);
            m_painter.save();
            m_painter.setPen(QPen(Qt::black, pt(2)));
            m_painter.drawRoundedRect(frame, pt(4), pt(4));
            m_painter.restore();
            mark->draw(m_painter, frame.topLeft() + QPointF(markPadding, markPadding));
        }
        if (!qr.isNull())
            drawQr(qr, QRectF(atStart(qrSide), m_y + qrQuiet, qrSide, qrSide), qrQuiet);
        m_y += block + pt(30);

        notes();

        // The closing line at the bottom of the content area, on a page of its own when the notes
        // reach that far.
        // Arabic has no italic of its own: only the English line leans.
        const Column closing = column(
            {{text("doc_thanks"), 12, false, m_language == DocumentLanguage::English}}, m_width, start());
        if (m_y + closing.height > m_height)
            newPage();
        drawColumn(closing, 0, m_height - closing.height);
    }

    // Each line of the notes a paragraph of its own (in its own direction); the notes continue
    // on the next page, line by line, where the page ends. The heading stays with the first line.
    void notes() {
        if (!m_invoice.notes || m_invoice.notes->isEmpty())
            return;
        QString notesText = *m_invoice.notes;
        notesText.remove(u'\r');
        notesText.replace(QChar::LineSeparator, u'\n');
        notesText.replace(QChar::ParagraphSeparator, u'\n');
        std::vector<std::unique_ptr<Paragraph>> lines;
        for (const QString &line : notesText.split(u'\n'))
            lines.push_back(para(line, font(12), m_width, start()));
        const auto heading = para(text("notes") + QStringLiteral(":"), font(12, true), m_width, start());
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
    const TaxInvoiceQr::Symbol m_qr;
    const DocumentLanguage m_language;
    const bool m_rtl; // the Arabic page
    qreal m_unit = 1;
    qreal m_width = 0;
    qreal m_height = 0;
    // Where the next section starts on the current page, in pixels from the top of the content
    // area.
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
    Captured<Rendered> done = captureCall(std::move(job));
    if (done)
        return done.takeValue();
    Rendered failed;
    if (failureIs<DocumentFiles::Failure>(done.error(), [&failed](const DocumentFiles::Failure &e) {
            failed.error = e.message();
            failed.key = e.key();
        }))
        return failed;
    if (failureIs<AppException>(done.error(),
                                [&failed](const AppException &e) { failed.error = e.message(); }))
        return failed;
    done.rethrow();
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

QString taxLabel(double taxRate, DocumentLanguage language) {
    const QString rate = QString::number(taxRate, 'g', QLocale::FloatingPointShortest);
    const QString key = QStringLiteral("doc_tax");
    // In Arabic the rate reads "5%" as in English, not "%5"; the right-to-left mark after it keeps
    // the closing parenthesis and the colon with the Arabic label, away from the amount's embedding.
    return inLanguage(tableText("en", key).replace(QStringLiteral("{rate}"), rate),
                      tableText("ar", key).replace(QStringLiteral("{rate}%"),
                                                   leftToRight(rate + u'%') + QChar(0x200F)),
                      language) +
           QStringLiteral(": ");
}

QString label(const QString &key, DocumentLanguage language) {
    return inLanguage(tableText("en", key), tableText("ar", key), language);
}

bool paint(QPagedPaintDevice *device, const InvoiceModel &invoice, const SellerProfile &seller,
           DocumentLanguage language) {
    QPainter painter;
    // A tax code that cannot be built fails here.
    Renderer renderer(device, painter, invoice, seller, language);
    if (!painter.begin(device))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.run();
    return painter.end();
}

QByteArray render(const InvoiceModel &invoice, const QPageLayout &layout, const SellerProfile &seller,
                  DocumentLanguage language) {
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageLayout(layout);
        writer.setResolution(1200);
        writer.setCreator(QStringLiteral("Tallyvane"));
        writer.setTitle(QStringLiteral("Invoice ") + invoice.invoiceNumber);
        if (!paint(&writer, invoice, seller, language))
            throw AppException(QStringLiteral("The document could not be rendered"));
    }
    return bytes;
}

QCoro::Task<QByteArray> generatePdf(InvoiceModel invoice, QPageLayout layout, SellerProfile seller,
                                    DocumentLanguage language) {
    // The job and its future get statements of their own (g++ 12 and lambdas inside co_await).
    auto job = [invoice, layout, seller, language] {
        return attempt([&]() -> Rendered { return {render(invoice, layout, seller, language), {}, {}, {}}; });
    };
    QFuture<Rendered> future = QtConcurrent::run(PaintingThread::pool(), job);
    const Rendered result = co_await future;
    if (!result.error.isEmpty())
        result.rethrow();
    co_return result.bytes;
}

QCoro::Task<QString> renderAndSave(InvoiceModel invoice, QPageLayout layout, QString folder,
                                   SellerProfile seller, Write write, DocumentLanguage language) {
    auto job = [invoice, layout, folder, seller, write, language] {
        return attempt([&]() -> Rendered {
            const QByteArray bytes = render(invoice, layout, seller, language);
            const QString name = DocumentFiles::invoiceFileName(invoice.invoiceNumber, invoice.id);
            return {{},
                    write == Write::Private ? DocumentFiles::writePrivate(folder, name, bytes)
                                            : DocumentFiles::writeInto(folder, name, bytes),
                    {},
                    {}};
        });
    };
    QFuture<Rendered> future = QtConcurrent::run(PaintingThread::pool(), job);
    const Rendered result = co_await future;
    if (!result.error.isEmpty())
        result.rethrow();
    co_return result.path;
}

QCoro::Task<bool> print(InvoiceModel invoice, QString jobName, SellerProfile seller,
                        DocumentLanguage language) {
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        throw AppException(QStringLiteral("Printing is not available"));
    (void)taxCode(invoice, seller); // before the dialog: nothing is printed without its code
    // The painter and the task get statements of their own (g++ 12 and lambdas inside co_await).
    std::function<bool(QPagedPaintDevice *)> painter = [invoice, seller,
                                                        language](QPagedPaintDevice *device) {
        return paint(device, invoice, seller, language);
    };
    QCoro::Task<bool> printed = DocumentFiles::printWithDialog(jobName, a4Layout(), std::move(painter));
    co_return co_await std::move(printed);
}

} // namespace InvoiceDocument
