/*
 * Builds slips for narrow paper from a list of rows and paints them on a paged device or turns
 * them into PDF bytes. Rows are only stored when added; run() later walks them, once without
 * drawing to find the page length and once more to paint. Both passes share one calculation of
 * heights, so a change there affects page length and drawing together. A Sheet holds the painter
 * and the cursor y in device pixels; begin() has to succeed before anything is drawn, while
 * measuring needs no open painter.
 */
#include "narrow_paper.h"

#include "core/errors/app_exception.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace NarrowPaper {

QFont font(qreal points, bool bold) {
    QFont f(QStringLiteral("Cairo"));
    f.setPointSizeF(points);
    f.setBold(bold);
    // Without hinting, glyph widths are not fitted to a pixel grid, so line breaks depend less on
    // the resolution.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QPageLayout layout(ReceiptPaper paper, qreal lengthMm) {
    const qreal width = ReceiptPapers::widthMm(paper);
    // The unprintable width is shared equally: paper 80 mm wide with 72 mm printable would get 4
    // mm at each side.
    const qreal side = (width - ReceiptPapers::printableMm(paper)) / 2;
    // An exact size: a near standard one must not take its place.
    const QPageSize size(QSizeF(width, lengthMm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, QPageLayout::Portrait,
                       QMarginsF(side, NarrowSlip::kMarginMm, side, NarrowSlip::kMarginMm),
                       QPageLayout::Millimeter);
}

QByteArray pdf(const QPageLayout &layout, const QString &title,
               const std::function<bool(QPagedPaintDevice *)> &paint) {
    QByteArray bytes;
    {
        // The inner block ends the writer, then its buffer, before the bytes are returned.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageLayout(layout);
        // Set before paint() runs, because a Sheet reads the resolution once, in its constructor.
        writer.setResolution(kDpi);
        writer.setCreator(QStringLiteral("Tallyvane"));
        writer.setTitle(title);
        if (!paint(&writer))
            throw AppException(QStringLiteral("The document could not be rendered"));
    }
    return bytes;
}

Sheet::Sheet(QPagedPaintDevice *device, bool rtl)
    : m_device(device)
    , m_rtl(rtl)
    , m_dpi(device->logicalDpiX()) {
    const QRect paint = device->pageLayout().paintRectPixels(m_dpi);
    m_width = paint.width();
    m_height = paint.height();
}

bool Sheet::begin() {
    if (!m_painter.begin(m_device))
        return false;
    m_painter.setRenderHint(QPainter::Antialiasing);
    return true;
}

Qt::Alignment Sheet::physical(Qt::Alignment side) const {
    // The result names a physical side, so it must not be mirrored again for right-to-left text.
    Qt::Alignment align = Qt::AlignAbsolute;
    if (side & Qt::AlignHCenter)
        align |= Qt::AlignHCenter;
    else if (bool(side & Qt::AlignRight) != m_rtl) // the end of the line
        align |= Qt::AlignRight;
    else
        align |= Qt::AlignLeft;
    return align;
}

void Sheet::text(const QRectF &box, const QString &text, const QFont &f, Qt::Alignment side) {
    QTextOption option;
    option.setAlignment(physical(side) | Qt::AlignVCenter);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(m_rtl ? Qt::RightToLeft : Qt::LeftToRight);
    m_painter.setFont(f);
    m_painter.drawText(box, text, option);
}

// Returns the height the text takes and leaves y alone; the caller moves the cursor. With draw
// false the painter is not touched.
qreal Sheet::wrapped(const QString &text, const QFont &f, Qt::Alignment side, qreal pitch, bool draw) {
    QTextLayout layout(text, f, m_device);
    QTextOption option;
    option.setAlignment(physical(side));
    // A word wider than the sheet is broken inside rather than running off the paper.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(m_rtl ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides how much text this line takes, so it must be set before the next line
        // is created.
        line.setLineWidth(m_width);
        // Each line in the middle of its pitch, as the one-line rows stand.
        line.setPosition(QPointF(0, lines * pitch + (pitch - line.height()) / 2));
        ++lines;
    }
    layout.endLayout();
    if (draw)
        layout.draw(&m_painter, QPointF(0, y));
    // Text that yields no line still occupies one pitch.
    return std::max(1, lines) * pitch;
}

qreal Sheet::lineHeight(const QFont &f) const {
    return QFontMetricsF(f, m_device).height();
}

qreal Sheet::advance(const QString &text, const QFont &f) const {
    return QFontMetricsF(f, m_device).horizontalAdvance(text);
}

void Sheet::ensure(qreal needed) {
    // At the top of a page nothing is gained by another break, so a row taller than the page is
    // drawn where it is.
    if (y + needed > m_height && y > 0) {
        m_device->newPage();
        y = 0;
    }
}

} // namespace NarrowPaper

void NarrowSlip::centred(QString text, qreal points, bool bold) {
    m_rows.push_back({Kind::Centred, std::move(text), {}, points, bold, {}, 0});
}

void NarrowSlip::line(QString text, qreal points, bool bold) {
    m_rows.push_back({Kind::Line, std::move(text), {}, points, bold, {}, 0});
}

void NarrowSlip::pair(QString label, QString value, bool bold, qreal points) {
    m_rows.push_back({Kind::Pair, std::move(label), std::move(value), points, bold, {}, 0});
}

void NarrowSlip::rule() {
    m_rows.push_back({Kind::Rule, {}, {}, 8, false, {}, 0});
}

void NarrowSlip::code(TaxInvoiceQr::Symbol symbol, qreal sideMm) {
    // A null symbol adds no row, so it leaves no gap and run() never divides by its size.
    if (!symbol.isNull())
        m_rows.push_back({Kind::Code, {}, {}, 8, false, std::move(symbol), sideMm});
}

qreal NarrowSlip::pitch(const NarrowPaper::Sheet &sheet, const Row &row) {
    // Rows of 8 points or less take one kLineMm; larger ones grow in proportion, 12 points giving
    // 1.5 times that.
    return sheet.mm(kLineMm) * std::max<qreal>(1, row.points / 8);
}

qreal NarrowSlip::run(NarrowPaper::Sheet &sheet, bool draw) const {
    using NarrowPaper::font;
    qreal total = 0;
    for (const Row &row : m_rows) {
        const qreal h = pitch(sheet, row);
        const QFont f = font(row.points, row.bold);
        // Label and value share a line only with 2 mm to spare between them; otherwise the value
        // drops to a second line, still at the end side.
        const bool split =
            row.kind == Kind::Pair &&
            sheet.advance(row.text, f) + sheet.advance(row.value, f) + sheet.mm(2) > sheet.width();
        qreal height = h;
        switch (row.kind) {
        case Kind::Centred:
        case Kind::Line:
            height = sheet.wrapped(row.text, f, row.kind == Kind::Centred ? Qt::AlignHCenter : Qt::AlignLeft,
                                   h, false);
            break;
        case Kind::Pair:
            height = split ? 2 * h : h;
            break;
        case Kind::Code:
            // The side covers the modules alone, the quiet zone comes on top at both ends: 25
            // modules with a zone of 4 would need 1 + 8/25 = 1.32 times the side.
            height = sheet.mm(row.sideMm) * (1 + 2.0 * TaxInvoiceQr::kQuietZone / row.symbol.size);
            break;
        case Kind::Rule:
            break;
        }
        if (draw) {
            // Must precede every use of sheet.y below, since a page break sets it back to 0.
            sheet.ensure(height);
            QPainter &p = sheet.painter();
            switch (row.kind) {
            case Kind::Centred:
            case Kind::Line:
                sheet.wrapped(row.text, f, row.kind == Kind::Centred ? Qt::AlignHCenter : Qt::AlignLeft, h,
                              true);
                break;
            case Kind::Pair:
                sheet.text(QRectF(0, sheet.y, sheet.width(), h), row.text, f, Qt::AlignLeft);
                sheet.text(QRectF(0, sheet.y + (split ? h : 0), sheet.width(), h), row.value, f,
                           Qt::AlignRight);
                break;
            case Kind::Rule:
                p.setPen(QPen(Qt::black, sheet.mm(0.2), Qt::DashLine));
                p.drawLine(QPointF(0, sheet.y + h / 2), QPointF(sheet.width(), sheet.y + h / 2));
                break;
            case Kind::Code: {
                // Vector modules, crisp at any resolution, on white with the quiet zone kept clear.
                const qreal side = sheet.mm(row.sideMm);
                const qreal quiet = side / row.symbol.size * TaxInvoiceQr::kQuietZone;
                const QPointF corner((sheet.width() - side) / 2, sheet.y + quiet);
                // Without save and restore, the moved origin and the missing pen would carry over
                // into the rows that follow.
                p.save();
                p.setPen(Qt::NoPen);
                p.fillRect(QRectF(corner, QSizeF(side, side)).adjusted(-quiet, -quiet, quiet, quiet),
                           Qt::white);
                p.translate(corner);
                p.fillPath(TaxInvoiceQr::outline(row.symbol, side / row.symbol.size), Qt::black);
                p.restore();
                break;
            }
            }
        }
        sheet.y += height;
        total += height;
    }
    return total;
}

QPageLayout NarrowSlip::layout(ReceiptPaper paper) const {
    // Measured on a PDF page of the paper's width, long enough for any slip.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // Only the width matters for measuring, as no page break happens when run() does not draw.
    writer.setPageLayout(NarrowPaper::layout(paper, 2000));
    // The same resolution as in pdf(), so text wraps there as it was measured here.
    writer.setResolution(NarrowPaper::kDpi);
    NarrowPaper::Sheet sheet(&writer, m_rtl);
    // Pixels to millimetres: kDpi pixels make one inch, 25.4 mm.
    const qreal rowsMm = run(sheet, false) * 25.4 / NarrowPaper::kDpi;
    // The extra kLineMm is slack: the page height is rounded to whole pixels, and a page cut
    // exactly to the rows could push the last one onto a second page.
    return NarrowPaper::layout(paper, 2 * kMarginMm + rowsMm + kLineMm);
}

// Rows are kept, so one slip can be painted repeatedly, each time measured afresh for the device
// given. False means the painter could not be started or ended.
bool NarrowSlip::paint(QPagedPaintDevice *device) const {
    NarrowPaper::Sheet sheet(device, m_rtl);
    if (!sheet.begin())
        return false;
    run(sheet, true);
    return sheet.end();
}
