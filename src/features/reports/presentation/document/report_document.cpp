#include "report_document.h"

#include "core/errors/app_exception.h"
#include "core/utils/capture.h"
#include "core/utils/formatters.h"
#include "core/utils/painting_thread.h"
#include "features/invoices/presentation/document/document_files.h"
#include "report_csv.h"
#include "report_sections.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextOption>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <vector>

namespace ReportDocument {

namespace {

constexpr int kDpi = 300;

QFont font(qreal points, bool bold = false) {
    QFont f(QStringLiteral("Cairo"));
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// A painter on a paged device with lengths in millimetres and the reading direction of the
// report's language: `start` and `end` are the sides a line begins and ends at.
class Sheet {
public:
    Sheet(QPagedPaintDevice *device, bool rtl)
        : m_device(device)
        , m_rtl(rtl)
        , m_dpi(device->logicalDpiX()) {
        const QRect paint = device->pageLayout().paintRectPixels(m_dpi);
        m_width = paint.width();
        m_height = paint.height();
    }
    bool begin() {
        if (!m_painter.begin(m_device))
            return false;
        m_painter.setRenderHint(QPainter::Antialiasing);
        return true;
    }
    bool end() { return m_painter.end(); }

    // Lengths at the device's own resolution (a PDF writer's, or a printer's).
    qreal mm(qreal millimetres) const { return millimetres * m_dpi / 25.4; }
    QPainter &painter() { return m_painter; }
    qreal width() const { return m_width; }
    qreal height() const { return m_height; }
    bool rtl() const { return m_rtl; }
    qreal y = 0;

    // The physical x of a span that starts `offset` from the line's start.
    qreal x(qreal offset, qreal span) const { return m_rtl ? m_width - offset - span : offset; }

    // One line of text in the box: at its start, end or centre in the reading direction.
    void text(const QRectF &box, const QString &text, const QFont &f, Qt::Alignment side) {
        QTextOption option;
        Qt::Alignment align = Qt::AlignVCenter | Qt::AlignAbsolute;
        if (side & Qt::AlignHCenter)
            align |= Qt::AlignHCenter;
        else if (bool(side & Qt::AlignRight) != m_rtl) // the end of the line
            align |= Qt::AlignRight;
        else
            align |= Qt::AlignLeft;
        option.setAlignment(align);
        option.setWrapMode(QTextOption::NoWrap);
        option.setTextDirection(m_rtl ? Qt::RightToLeft : Qt::LeftToRight);
        m_painter.setFont(f);
        m_painter.drawText(box, text, option);
    }
    qreal lineHeight(const QFont &f) { return QFontMetricsF(f, m_device).height(); }

    // Room for `needed` on this page, else a new page.
    void ensure(qreal needed) {
        if (y + needed > m_height && y > 0) {
            m_device->newPage();
            y = 0;
        }
    }

private:
    QPagedPaintDevice *m_device;
    QPainter m_painter;
    bool m_rtl;
    int m_dpi;
    qreal m_width = 0;
    qreal m_height = 0;
};

bool rightToLeft(const QString &language) {
    return language != QLatin1StringView("en");
}

// The bars of the sales and the line of the payments received, as the screen draws them: the
// first bucket at the start of the line, a value axis of the largest figure.
void drawChart(Sheet &sheet, const ReportFigures &f, const QString &language, qreal height) {
    QPainter &p = sheet.painter();
    const QFont small = font(7);
    const qreal labelHeight = sheet.lineHeight(small);
    const qreal legendHeight = labelHeight * 1.4;
    const qreal plotTop = sheet.y + legendHeight;
    const qreal plotHeight = height - legendHeight - labelHeight * 1.5;
    const qreal plotBottom = plotTop + plotHeight;
    double top = 0;
    for (const ReportFigures::Bucket &b : f.chart)
        top = std::max({top, b.sales, b.received});
    const qsizetype n = f.chart.size();
    const qreal slot = n > 0 ? sheet.width() / n : sheet.width();

    // Legend: a bar swatch for the sales, a line for the payments received.
    const qreal swatch = sheet.mm(3);
    p.fillRect(QRectF(sheet.x(0, swatch), sheet.y + labelHeight * 0.2, swatch, swatch), Qt::darkGray);
    sheet.text(
        QRectF(sheet.x(swatch * 1.5, sheet.width() / 3), sheet.y, sheet.width() / 3, labelHeight * 1.2),
        ReportSections::label(language, QStringLiteral("sales")), small, Qt::AlignLeft);
    const qreal second = sheet.width() / 3;
    p.setPen(QPen(Qt::black, sheet.mm(0.5)));
    const qreal lineY = sheet.y + labelHeight * 0.6;
    p.drawLine(QPointF(sheet.x(second, 0), lineY), QPointF(sheet.x(second + swatch, 0), lineY));
    sheet.text(QRectF(sheet.x(second + swatch * 1.5, sheet.width() / 3), sheet.y, sheet.width() / 3,
                      labelHeight * 1.2),
               ReportSections::label(language, QStringLiteral("payment_received")), small, Qt::AlignLeft);

    p.setPen(QPen(Qt::gray, sheet.mm(0.2)));
    p.drawLine(QPointF(0, plotBottom), QPointF(sheet.width(), plotBottom));
    if (top > 0) {
        sheet.text(QRectF(sheet.x(0, sheet.width()), plotTop - labelHeight, sheet.width(), labelHeight),
                   ReportSections::amount(top), small, Qt::AlignRight);
        p.drawLine(QPointF(0, plotTop), QPointF(sheet.width(), plotTop));
    }
    QPainterPath line;
    const qsizetype labelEvery = std::max<qsizetype>(1, (n + 11) / 12);
    for (qsizetype i = 0; i < n; ++i) {
        const ReportFigures::Bucket &b = f.chart.at(i);
        const qreal left = sheet.x(i * slot, slot);
        if (top > 0 && b.sales > 0) {
            const qreal h = plotHeight * b.sales / top;
            p.fillRect(QRectF(left + slot * 0.15, plotBottom - h, slot * 0.7, h), Qt::darkGray);
        }
        const QPointF point(left + slot / 2, plotBottom - (top > 0 ? plotHeight * b.received / top : 0));
        if (i == 0)
            line.moveTo(point);
        else
            line.lineTo(point);
        if (i % labelEvery == 0)
            sheet.text(QRectF(left + slot / 2 - sheet.mm(8), plotBottom + labelHeight * 0.2, sheet.mm(16),
                              labelHeight),
                       ReportSections::bucketLabel(b), small, Qt::AlignHCenter);
    }
    p.setPen(QPen(Qt::black, sheet.mm(0.5)));
    p.setBrush(Qt::NoBrush);
    p.drawPath(line);
    sheet.y += height;
}

// A block as a table: the title, the header in bold over a rule, the rows; the first column
// takes what is left by the number columns.
void drawSection(Sheet &sheet, const ReportSections::Section &section) {
    const QFont title = font(11, true);
    const QFont body = font(9);
    const QFont head = font(9, true);
    const qreal titleHeight = sheet.lineHeight(title) * 1.2;
    const qreal rowHeight = sheet.lineHeight(body) * 1.15;
    const qsizetype columns = section.header.isEmpty()
                                  ? (section.rows.isEmpty() ? 2 : section.rows.front().size())
                                  : section.header.size();
    const qreal numberWidth =
        std::min(sheet.width() / 5, sheet.width() * 0.6 / std::max<qsizetype>(1, columns - 1));
    const qreal firstWidth = sheet.width() - numberWidth * (columns - 1);
    const auto drawRow = [&](const QStringList &cells, const QFont &f) {
        qreal offset = 0;
        for (qsizetype c = 0; c < cells.size() && c < columns; ++c) {
            const qreal w = c == 0 ? firstWidth : numberWidth;
            const QRectF box(sheet.x(offset, w), sheet.y, w, rowHeight);
            sheet.text(box, cells.at(c), f, c == 0 ? Qt::AlignLeft : Qt::AlignRight);
            offset += w;
        }
        sheet.y += rowHeight;
    };
    // The title stays with the header and the first row.
    sheet.ensure(titleHeight + rowHeight * 2);
    sheet.text(QRectF(0, sheet.y, sheet.width(), titleHeight), section.title, title, Qt::AlignLeft);
    sheet.y += titleHeight;
    if (!section.header.isEmpty()) {
        drawRow(section.header, head);
        sheet.painter().setPen(QPen(Qt::black, sheet.mm(0.2)));
        sheet.painter().drawLine(QPointF(0, sheet.y), QPointF(sheet.width(), sheet.y));
    }
    for (const QStringList &row : section.rows) {
        sheet.ensure(rowHeight);
        drawRow(row, body);
    }
    sheet.y += rowHeight * 0.8;
}

template <typename Paint>
QByteArray pdf(const QPageLayout &layout, const QString &title, Paint paint) {
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageLayout(layout);
        writer.setResolution(kDpi);
        writer.setCreator(QStringLiteral("Tallyvane"));
        writer.setTitle(title);
        if (!paint(&writer))
            throw AppException(QStringLiteral("The document could not be rendered"));
    }
    return bytes;
}

QString localTimeText(const QDateTime &at) {
    const QDateTime local = at.toLocalTime();
    return DateFormatter::numericDay(local.date()) + QLatin1Char(' ') +
           local.time().toString(QStringLiteral("HH:mm"));
}

} // namespace

QByteArray renderA4(const ReportFigures &figures, const QString &language) {
    const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                             QPageLayout::Millimeter);
    const QString title = ReportSections::label(language, QStringLiteral("reports"));
    return pdf(layout, title + QLatin1Char(' ') + figures.period.text(), [&](QPagedPaintDevice *device) {
        Sheet sheet(device, rightToLeft(language));
        if (!sheet.begin())
            return false;
        const QFont big = font(18, true);
        const qreal h = sheet.lineHeight(big) * 1.2;
        sheet.text(QRectF(0, 0, sheet.width(), h), title, big, Qt::AlignLeft);
        sheet.text(QRectF(0, 0, sheet.width(), h), figures.period.text(), font(11), Qt::AlignRight);
        sheet.y = h + sheet.mm(4);
        const QList<ReportSections::Section> sections = ReportSections::build(figures, language);
        sheet.text(QRectF(0, sheet.y, sheet.width(), sheet.lineHeight(font(11, true)) * 1.2),
                   sections.last().title, font(11, true), Qt::AlignLeft);
        sheet.y += sheet.lineHeight(font(11, true)) * 1.2;
        drawChart(sheet, figures, language, sheet.mm(60));
        sheet.y += sheet.mm(6);
        for (qsizetype i = 0; i + 1 < sections.size(); ++i) // the chart's own figures are in the CSV
            drawSection(sheet, sections.at(i));
        return sheet.end();
    });
}

namespace {

// The day-end summary's lines; the paper is as long as they are.
class DayEndSlip {
public:
    static constexpr qreal kLineMm = 4.6;
    static constexpr qreal kMarginMm = 4;

    DayEndSlip(const ReportFigures &f, const QString &language, const QDateTime &printedAt)
        : m_rtl(rightToLeft(language)) {
        const auto L = [&](const char *key) {
            return ReportSections::label(language, QString::fromLatin1(key));
        };
        m_title = L("day_end") + QLatin1Char(' ') + f.period.text();
        add({L("day_end"), {}, true, true});
        add({f.period.text(), {}, false, true});
        rule();
        add({L("invoices"), QString::number(f.invoiceCount), true});
        for (const ReportFigures::StatusLine &line : f.byStatus)
            add({ReportSections::statusLabel(language, line.status), QString::number(line.count)});
        rule();
        add({L("subtotal"), ReportSections::amount(f.subtotal)});
        add({L("vat"), ReportSections::amount(f.vat)});
        add({L("discount"), ReportSections::amount(f.discount)});
        add({L("total_revenue"), ReportSections::amount(f.total), true});
        rule();
        add({L("vat_summary"), {}, true});
        for (const ReportFigures::VatLine &line : f.vatByRate)
            add({ReportSections::rate(line.rate) + QStringLiteral(" / ") +
                     ReportSections::amount(line.taxable),
                 ReportSections::amount(line.vat)});
        rule();
        const auto methods = [&](const char *title, const QList<ReportFigures::MethodLine> &lines,
                                 double total) {
            add({L(title), ReportSections::amount(total), true});
            for (const ReportFigures::MethodLine &line : lines)
                add({ReportSections::methodLabel(language, line.method) + QStringLiteral(" (") +
                         QString::number(line.count) + QLatin1Char(')'),
                     ReportSections::amount(line.amount)});
        };
        methods("payment_received", f.received, f.receivedTotal);
        methods("payment_issued", f.issued, f.issuedTotal);
        add({L("net"), ReportSections::amount(f.net), true});
        rule();
        add({L("printed_at").replace(QStringLiteral("{time}"), localTimeText(printedAt)), {}, false, true});
    }

    const QString &title() const { return m_title; }

    QPageLayout layout() const {
        const qreal length = kMarginMm * 2 + kLineMm * (qreal(m_rows.size()) + 1);
        return QPageLayout(QPageSize(QSizeF(80, length), QPageSize::Millimeter), QPageLayout::Portrait,
                           QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter);
    }

    // On the device's page as it is (a printer may have been given another paper in its dialog):
    // the lines follow its width and continue on a further page where one ends.
    bool paint(QPagedPaintDevice *device) const {
        Sheet sheet(device, m_rtl);
        if (!sheet.begin())
            return false;
        const qreal h = sheet.mm(kLineMm);
        for (const Row &row : m_rows) {
            sheet.ensure(h);
            if (row.rule) {
                sheet.painter().setPen(QPen(Qt::black, sheet.mm(0.2), Qt::DashLine));
                sheet.painter().drawLine(QPointF(0, sheet.y + h / 2),
                                         QPointF(sheet.width(), sheet.y + h / 2));
            } else if (row.centred) {
                sheet.text(QRectF(0, sheet.y, sheet.width(), h), row.label, font(row.bold ? 10 : 8, row.bold),
                           Qt::AlignHCenter);
            } else {
                const QFont f = font(8, row.bold);
                sheet.text(QRectF(0, sheet.y, sheet.width(), h), row.label, f, Qt::AlignLeft);
                sheet.text(QRectF(0, sheet.y, sheet.width(), h), row.value, f, Qt::AlignRight);
            }
            sheet.y += h;
        }
        return sheet.end();
    }

private:
    struct Row {
        QString label;
        QString value;
        bool bold = false;
        bool centred = false;
        bool rule = false;
    };
    void add(Row row) { m_rows.push_back(std::move(row)); }
    void rule() { m_rows.push_back({{}, {}, false, false, true}); }

    bool m_rtl;
    QString m_title;
    std::vector<Row> m_rows;
};

} // namespace

QPageLayout dayEndLayout(const ReportFigures &figures, const QString &language, const QDateTime &printedAt) {
    return DayEndSlip(figures, language, printedAt).layout();
}

bool paintDayEnd(QPagedPaintDevice *device, const ReportFigures &figures, const QString &language,
                 const QDateTime &printedAt) {
    return DayEndSlip(figures, language, printedAt).paint(device);
}

QByteArray renderDayEnd(const ReportFigures &figures, const QString &language, const QDateTime &printedAt) {
    const DayEndSlip slip(figures, language, printedAt);
    return pdf(slip.layout(), slip.title(), [&](QPagedPaintDevice *device) { return slip.paint(device); });
}

QCoro::Task<bool> printDayEnd(ReportFigures figures, QString language, QDateTime printedAt, QString jobName) {
    // The painter and the task get statements of their own (g++ 12 and lambdas inside co_await).
    std::function<bool(QPagedPaintDevice *)> painter = [figures, language,
                                                        printedAt](QPagedPaintDevice *device) {
        return paintDayEnd(device, figures, language, printedAt);
    };
    QCoro::Task<bool> printed = DocumentFiles::printWithDialog(
        jobName, dayEndLayout(figures, language, printedAt), std::move(painter));
    co_return co_await std::move(printed);
}

QByteArray render(Kind kind, const ReportFigures &figures, const QString &language,
                  const QDateTime &printedAt) {
    switch (kind) {
    case Kind::Csv:
        return ReportCsv::encode(figures, language);
    case Kind::Pdf:
        return renderA4(figures, language);
    case Kind::DayEnd:
        return renderDayEnd(figures, language, printedAt);
    }
    return {};
}

QString fileName(Kind kind, const ReportPeriod &period) {
    QString days = period.first.toString(Qt::ISODate);
    if (!period.isOneDay())
        days += QLatin1Char('_') + period.last.toString(Qt::ISODate);
    switch (kind) {
    case Kind::Csv:
        return QStringLiteral("report_") + days + QStringLiteral(".csv");
    case Kind::Pdf:
        return QStringLiteral("report_") + days + QStringLiteral(".pdf");
    case Kind::DayEnd:
        return QStringLiteral("day_end_") + days + QStringLiteral(".pdf");
    }
    return {};
}

namespace {
struct Saved {
    QString path;
    QString error;
    QString key; // of a DocumentFiles::Failure
};
} // namespace

QCoro::Task<QString> save(Kind kind, ReportFigures figures, QString language, QString path,
                          QDateTime printedAt) {
    // The job and its future get statements of their own (g++ 12 and lambdas inside co_await).
    auto job = [kind, figures, language, path, printedAt]() -> Saved {
        Captured<QString> written = captureCall([&] {
            const QByteArray bytes = render(kind, figures, language, printedAt);
            const QFileInfo file(path);
            return DocumentFiles::writeInto(file.absolutePath(), file.fileName(), bytes);
        });
        if (written)
            return {written.takeValue(), {}, {}};
        Saved failed;
        if (failureIs<DocumentFiles::Failure>(written.error(), [&failed](const DocumentFiles::Failure &e) {
                failed.error = e.message();
                failed.key = e.key();
            }))
            return failed;
        if (failureIs<AppException>(written.error(),
                                    [&failed](const AppException &e) { failed.error = e.message(); }))
            return failed;
        written.rethrow();
    };
    QFuture<Saved> future = QtConcurrent::run(PaintingThread::pool(), job);
    const Saved saved = co_await future;
    if (!saved.key.isEmpty())
        throw DocumentFiles::Failure(saved.key, saved.error);
    if (!saved.error.isEmpty())
        throw AppException(saved.error);
    co_return saved.path;
}

} // namespace ReportDocument
