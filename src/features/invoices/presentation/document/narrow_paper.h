#pragma once

#include "features/settings/data/receipt_paper.h"
#include "tax_invoice_qr.h"

#include <QByteArray>
#include <QFont>
#include <QPageLayout>
#include <QPainter>
#include <QString>
#include <functional>
#include <vector>

class QPagedPaintDevice;

// What the documents printed on a till's paper share (the invoice's receipt, the day-end
// summary): the paper, a painter in millimetres and a reading direction, and the slip itself.
namespace NarrowPaper {

// The resolution of the PDFs made here.
constexpr int kDpi = 300;

// The application's Cairo font (Latin and Arabic in one file), without hinting.
QFont font(qreal points, bool bold = false);

// The paper of `paper`'s width, `lengthMm` long: side margins leave its printable width, 4 mm
// above and below.
QPageLayout layout(ReceiptPaper paper, qreal lengthMm);

// The PDF of `paint` on pages of `layout`, on the calling thread. Throws AppException when it
// cannot be rendered.
QByteArray pdf(const QPageLayout &layout, const QString &title,
               const std::function<bool(QPagedPaintDevice *)> &paint);

// A painter on a paged device with lengths in millimetres and a reading direction: `start` and
// `end` are the sides a line begins and ends at.
class Sheet {
public:
    Sheet(QPagedPaintDevice *device, bool rtl);
    bool begin();
    bool end() { return m_painter.end(); }

    // Lengths at the device's own resolution (a PDF writer's, or a printer's).
    qreal mm(qreal millimetres) const { return millimetres * m_dpi / 25.4; }
    QPainter &painter() { return m_painter; }
    QPagedPaintDevice *device() const { return m_device; }
    qreal width() const { return m_width; }
    qreal height() const { return m_height; }
    bool rtl() const { return m_rtl; }
    qreal y = 0;

    // The physical x of a span that starts `offset` from the line's start.
    qreal x(qreal offset, qreal span) const { return m_rtl ? m_width - offset - span : offset; }

    // One line of text in the box: at its start, end or centre in the reading direction.
    void text(const QRectF &box, const QString &text, const QFont &f, Qt::Alignment side);
    // The text wrapped to the page's width at `y`, a line every `pitch`, at its start or centre;
    // drawn only when `draw`. Its height.
    qreal wrapped(const QString &text, const QFont &f, Qt::Alignment side, qreal pitch, bool draw);
    qreal lineHeight(const QFont &f) const;
    qreal advance(const QString &text, const QFont &f) const;

    // Room for `needed` on this page, else a new page.
    void ensure(qreal needed);

private:
    Qt::Alignment physical(Qt::Alignment side) const;

    QPagedPaintDevice *m_device;
    QPainter m_painter;
    bool m_rtl;
    int m_dpi;
    qreal m_width = 0;
    qreal m_height = 0;
};

} // namespace NarrowPaper

// A slip for till paper: rows one under the other across the printable width, in one reading
// direction, the paper as long as the rows. A row is a line of text (centred or at the start,
// wrapped when long), a label at the start with its value at the end (the value on a line of its
// own when both do not fit), a dashed rule, or a QR symbol in the middle.
class NarrowSlip {
public:
    static constexpr qreal kLineMm = 4.6;
    static constexpr qreal kMarginMm = 4;

    explicit NarrowSlip(bool rtl)
        : m_rtl(rtl) {}

    void centred(QString text, qreal points = 8, bool bold = false);
    void line(QString text, qreal points = 8, bool bold = false);
    void pair(QString label, QString value, bool bold = false, qreal points = 8);
    void rule();
    // The symbol `sideMm` wide with its quiet zone around it.
    void code(TaxInvoiceQr::Symbol symbol, qreal sideMm);

    // The paper as long as the rows on `paper`'s width (measured there, one line to spare).
    QPageLayout layout(ReceiptPaper paper) const;
    // On the device's page as it is (a printer may have been given another paper in its dialog):
    // the rows follow its width and continue on a further page where one ends. Any thread.
    bool paint(QPagedPaintDevice *device) const;

private:
    enum class Kind { Centred, Line, Pair, Rule, Code };
    struct Row {
        Kind kind;
        QString text;
        QString value;
        qreal points = 8;
        bool bold = false;
        TaxInvoiceQr::Symbol symbol;
        qreal sideMm = 0;
    };
    // Lays the rows out on `sheet` from its top, drawing them when `draw`; the height they take.
    qreal run(NarrowPaper::Sheet &sheet, bool draw) const;
    static qreal pitch(const NarrowPaper::Sheet &sheet, const Row &row);

    bool m_rtl;
    std::vector<Row> m_rows;
};
