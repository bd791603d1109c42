/*
 * Turns report figures into files and printouts: a CSV, an A4 PDF with a chart and tables, and a
 * day-end slip on receipt paper. render() picks the form and returns bytes; save() runs it on the
 * painting thread pool and writes the file, while printDayEnd() measures the slip on that pool and
 * then goes through the print dialog. On A4, sheet.y is the shared cursor: the chart and each
 * table start at it and move it down past what they drew. The slip is built as a list of lines
 * first, then measured and painted from that list.
 */
#include "report_document.h"

#include "core/errors/app_exception.h"
#include "core/utils/capture.h"
#include "core/utils/formatters.h"
#include "core/utils/painting_thread.h"
#include "features/invoices/presentation/document/document_files.h"
#include "features/invoices/presentation/document/narrow_paper.h"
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

using NarrowPaper::font;
using NarrowPaper::pdf;
using NarrowPaper::Sheet;

bool rightToLeft(const QString &language) {
    // Every language code but "en" is laid out from right to left, an empty or unknown one
    // included.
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
    // The given height is split in three: 1.4 label heights for the legend, 1.5 for the labels
    // under the axis, and the rest for the plot. A height below 2.9 label heights would leave no
    // plot.
    const qreal plotHeight = height - legendHeight - labelHeight * 1.5;
    const qreal plotBottom = plotTop + plotHeight;
    // Sales and payments share one scale, so bars and line can be compared. It stays 0 when there
    // is nothing to show, and the divisions by it below are guarded for that.
    double top = 0;
    for (const ReportFigures::Bucket &b : f.chart)
        top = std::max({top, b.sales, b.received});
    const qsizetype n = f.chart.size();
    // An empty chart, as an invalid period gives, must not divide by zero.
    const qreal slot = n > 0 ? sheet.width() / n : sheet.width();

    // Legend: a bar swatch for the sales, a line for the payments received.
    const qreal swatch = sheet.mm(3);
    // sheet.x() takes an offset along the line together with the width of the box, so the same
    // code serves both reading directions.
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
    // Without a positive figure there is no scale to name, so just the base line is drawn.
    if (top > 0) {
        sheet.text(QRectF(sheet.x(0, sheet.width()), plotTop - labelHeight, sheet.width(), labelHeight),
                   ReportSections::amount(top), small, Qt::AlignRight);
        p.drawLine(QPointF(0, plotTop), QPointF(sheet.width(), plotTop));
    }
    QPainterPath line;
    // Rounds n / 12 up, so there are at most 12 labels: 24 hours give 35 / 12 = 2, every second
    // hour, and 31 days give 42 / 12 = 3. The lower bound of 1 matters only for an empty chart.
    const qsizetype labelEvery = std::max<qsizetype>(1, (n + 11) / 12);
    for (qsizetype i = 0; i < n; ++i) {
        const ReportFigures::Bucket &b = f.chart.at(i);
        const qreal left = sheet.x(i * slot, slot);
        if (top > 0 && b.sales > 0) {
            // With a top of 200, sales of 50 fill a quarter of the plot. The bar takes the middle
            // 70 % of its slot, which leaves a gap to its neighbours.
            const qreal h = plotHeight * b.sales / top;
            p.fillRect(QRectF(left + slot * 0.15, plotBottom - h, slot * 0.7, h), Qt::darkGray);
        }
        // The point sits in the middle of the slot, over its bar; with nothing to scale by it lies
        // on the base line.
        const QPointF point(left + slot / 2, plotBottom - (top > 0 ? plotHeight * b.received / top : 0));
        if (i == 0)
            line.moveTo(point);
        else
            line.lineTo(point);
        // The label's box is a fixed 16 mm centred on the slot, since with many days a slot is
        // narrower than its text.
        if (i % labelEvery == 0)
            sheet.text(QRectF(left + slot / 2 - sheet.mm(8), plotBottom + labelHeight * 0.2, sheet.mm(16),
                              labelHeight),
                       ReportSections::bucketLabel(b), small, Qt::AlignHCenter);
    }
    // The path is stroked after the loop so that it lies over the bars, and without a brush, which
    // would fill the area it encloses.
    p.setPen(QPen(Qt::black, sheet.mm(0.5)));
    p.setBrush(Qt::NoBrush);
    p.drawPath(line);
    // The cursor moves by the full height, whatever was drawn. No room is asked for here, so the
    // caller must start the chart where it fits on the page.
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
    // The header sets the number of columns; without one the first row does, and an empty section
    // counts as two.
    const qsizetype columns = section.header.isEmpty()
                                  ? (section.rows.isEmpty() ? 2 : section.rows.front().size())
                                  : section.header.size();
    // A number column takes a fifth of the width, or less when together they would pass 60 %. On
    // 180 mm, two columns give 36 and 144 mm; five give 108 / 4 = 27 mm each and leave 72 mm for
    // the first.
    const qreal numberWidth =
        std::min(sheet.width() / 5, sheet.width() * 0.6 / std::max<qsizetype>(1, columns - 1));
    const qreal firstWidth = sheet.width() - numberWidth * (columns - 1);
    const auto drawRow = [&](const QStringList &cells, const QFont &f) {
        qreal offset = 0;
        // Cells beyond the column count are dropped, and a short row leaves its last columns
        // blank.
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
        // The pen is set just before the rule, as the painter is shared with the other drawing on
        // the sheet.
        sheet.painter().setPen(QPen(Qt::black, sheet.mm(0.2)));
        sheet.painter().drawLine(QPointF(0, sheet.y), QPointF(sheet.width(), sheet.y));
    }
    for (const QStringList &row : section.rows) {
        // Room is asked for row by row, so a long table can run on over a page break; the header
        // is drawn once and not repeated.
        sheet.ensure(rowHeight);
        drawRow(row, body);
    }
    sheet.y += rowHeight * 0.8;
}

QString localTimeText(const QDateTime &at) {
    // The print time is shown in the system's time zone; no report zone is passed in here.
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
        // A false result tells pdf() that the painting did not start; otherwise the result of
        // sheet.end() is passed on.
        if (!sheet.begin())
            return false;
        const QFont big = font(18, true);
        const qreal h = sheet.lineHeight(big) * 1.2;
        sheet.text(QRectF(0, 0, sheet.width(), h), title, big, Qt::AlignLeft);
        // The title and the period share one box, aligned to its opposite sides, so the cursor
        // moves down once for both.
        sheet.text(QRectF(0, 0, sheet.width(), h), figures.period.text(), font(11), Qt::AlignRight);
        sheet.y = h + sheet.mm(4);
        const QList<ReportSections::Section> sections = ReportSections::build(figures, language);
        // The last section holds the chart's figures, and here only its title is used, as the
        // heading of the drawn chart. This relies on ReportSections::build() returning at least
        // one section and putting the chart's at the end.
        sheet.text(QRectF(0, sheet.y, sheet.width(), sheet.lineHeight(font(11, true)) * 1.2),
                   sections.last().title, font(11, true), Qt::AlignLeft);
        sheet.y += sheet.lineHeight(font(11, true)) * 1.2;
        drawChart(sheet, figures, language, sheet.mm(60));
        sheet.y += sheet.mm(6);
        // The condition i + 1 < size leaves out that last section: of five sections, 0 to 3 become
        // tables.
        for (qsizetype i = 0; i + 1 < sections.size(); ++i) // the chart's own figures are in the CSV
            drawSection(sheet, sections.at(i));
        return sheet.end();
    });
}

namespace {

// The day-end summary's lines on till paper.
struct DayEndSlip {
    // The constructor only gathers the lines; layout() and paint() work from them afterwards, so
    // one slip can serve both.
    NarrowSlip slip;
    QString title;

    DayEndSlip(const ReportFigures &f, const QString &language, const QDateTime &printedAt)
        : slip(rightToLeft(language)) {
        const auto L = [&](const char *key) {
            return ReportSections::label(language, QString::fromLatin1(key));
        };
        title = L("day_end") + QLatin1Char(' ') + f.period.text();
        slip.centred(L("day_end"), 10, true);
        slip.centred(f.period.text());
        slip.rule();
        slip.pair(L("invoices"), QString::number(f.invoiceCount), true);
        // The status lines include drafts and cancelled invoices, so their counts can add up to
        // more than the invoice count above, which covers sales only.
        for (const ReportFigures::StatusLine &line : f.byStatus)
            slip.pair(ReportSections::statusLabel(language, line.status), QString::number(line.count));
        slip.rule();
        slip.pair(L("subtotal"), ReportSections::amount(f.subtotal));
        slip.pair(L("vat"), ReportSections::amount(f.vat));
        slip.pair(L("discount"), ReportSections::amount(f.discount));
        slip.pair(L("total_revenue"), ReportSections::amount(f.total), true);
        slip.rule();
        // The empty value makes this line a heading. Under it, the left side shows a rate with its
        // taxable amount and the right side the tax.
        slip.pair(L("vat_summary"), {}, true);
        for (const ReportFigures::VatLine &line : f.vatByRate)
            slip.pair(ReportSections::rate(line.rate) + QStringLiteral(" / ") +
                          ReportSections::amount(line.taxable),
                      ReportSections::amount(line.vat));
        slip.rule();
        // The heading carries the total, and the methods follow with their count in brackets. The
        // known methods appear even at zero, "other" only when a payment used it.
        const auto methods = [&](const char *heading, const QList<ReportFigures::MethodLine> &lines,
                                 double total) {
            slip.pair(L(heading), ReportSections::amount(total), true);
            for (const ReportFigures::MethodLine &line : lines)
                slip.pair(ReportSections::methodLabel(language, line.method) + QStringLiteral(" (") +
                              QString::number(line.count) + QLatin1Char(')'),
                          ReportSections::amount(line.amount));
        };
        methods("payment_received", f.received, f.receivedTotal);
        methods("payment_issued", f.issued, f.issuedTotal);
        slip.pair(L("net"), ReportSections::amount(f.net), true);
        slip.rule();
        // The label's text holds a {time} placeholder; a translation without it would be printed
        // as it is, with no time.
        slip.centred(L("printed_at").replace(QStringLiteral("{time}"), localTimeText(printedAt)));
    }
};

} // namespace

QPageLayout dayEndLayout(const ReportFigures &figures, const QString &language, const QDateTime &printedAt,
                         ReceiptPaper paper) {
    // Builds the whole slip just to measure it. The page fits what paintDayEnd() draws only if
    // both get the same figures, language and print time.
    return DayEndSlip(figures, language, printedAt).slip.layout(paper);
}

bool paintDayEnd(QPagedPaintDevice *device, const ReportFigures &figures, const QString &language,
                 const QDateTime &printedAt) {
    return DayEndSlip(figures, language, printedAt).slip.paint(device);
}

QByteArray renderDayEnd(const ReportFigures &figures, const QString &language, const QDateTime &printedAt,
                        ReceiptPaper paper) {
    // One slip is both measured and painted, so the page size and the lines cannot differ.
    const DayEndSlip dayEnd(figures, language, printedAt);
    return pdf(dayEnd.slip.layout(paper), dayEnd.title,
               [&](QPagedPaintDevice *device) { return dayEnd.slip.paint(device); });
}

// The parameters are taken by value because the coroutine outlives the call: references could
// dangle once it is suspended.
QCoro::Task<bool> printDayEnd(ReportFigures figures, QString language, QDateTime printedAt, QString jobName,
                              ReceiptPaper paper) {
    // The painter and the task get statements of their own (g++ 12 and lambdas inside co_await).
    std::function<bool(QPagedPaintDevice *)> painter = [figures, language,
                                                        printedAt](QPagedPaintDevice *device) {
        return paintDayEnd(device, figures, language, printedAt);
    };
    // The paper is measured (the lines laid out) off the UI thread.
    auto measure = [figures, language, printedAt, paper] {
        return dayEndLayout(figures, language, printedAt, paper);
    };
    // The job holds its own copies of the figures and texts, so the pool thread shares no
    // variables with this coroutine.
    QFuture<QPageLayout> measuring = QtConcurrent::run(PaintingThread::pool(), measure);
    const QPageLayout page = co_await measuring;
    // Printing starts only after the measuring, as the dialog needs the finished page layout. The
    // painter is moved in and must not be used here again.
    QCoro::Task<bool> printed = DocumentFiles::printWithDialog(jobName, page, std::move(painter), true);
    co_return co_await std::move(printed);
}

QByteArray render(Kind kind, const ReportFigures &figures, const QString &language,
                  const QDateTime &printedAt, ReceiptPaper paper) {
    // The print time and the paper matter only for the day-end slip; the other two kinds ignore
    // them. A value outside the enum falls through to empty bytes.
    switch (kind) {
    case Kind::Csv:
        return ReportCsv::encode(figures, language);
    case Kind::Pdf:
        return renderA4(figures, language);
    case Kind::DayEnd:
        return renderDayEnd(figures, language, printedAt, paper);
    }
    return {};
}

QString fileName(Kind kind, const ReportPeriod &period) {
    // A one-day period gives one ISO day, a longer one the first and last joined by an underscore.
    // Both PDF kinds end in .pdf, so the prefix is what keeps a report and a day-end slip of the
    // same day apart.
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
// Carries the outcome from the pool thread: the path on success, else the error text, with a key
// only for a DocumentFiles::Failure. Known failures travel as data because QtConcurrent replaces
// an exception that is not a QException with QUnhandledException.
struct Saved {
    QString path;
    QString error;
    QString key; // of a DocumentFiles::Failure
};
} // namespace

QCoro::Task<QString> save(Kind kind, ReportFigures figures, QString language, QString path,
                          QDateTime printedAt, ReceiptPaper paper) {
    // The job and its future get statements of their own (g++ 12 and lambdas inside co_await).
    auto job = [kind, figures, language, path, printedAt, paper]() -> Saved {
        // Rendering and writing are captured together, so a failure of either takes the same way
        // out.
        Captured<QString> written = captureCall([&] {
            const QByteArray bytes = render(kind, figures, language, printedAt, paper);
            const QFileInfo file(path);
            return DocumentFiles::writeInto(file.absolutePath(), file.fileName(), bytes);
        });
        // The path handed back is the one writeInto() returned, not the one asked for.
        if (written)
            return {written.takeValue(), {}, {}};
        Saved failed;
        // This type is tried first because it has a key as well as a message; the AppException
        // branch below keeps the message alone.
        if (failureIs<DocumentFiles::Failure>(written.error(), [&failed](const DocumentFiles::Failure &e) {
                failed.error = e.message();
                failed.key = e.key();
            }))
            return failed;
        if (failureIs<AppException>(written.error(),
                                    [&failed](const AppException &e) { failed.error = e.message(); }))
            return failed;
        // An error of another type is thrown again on the pool thread; the future stores it and it
        // comes out at the co_await below.
        written.rethrow();
    };
    QFuture<Saved> future = QtConcurrent::run(PaintingThread::pool(), job);
    const Saved saved = co_await future;
    // The key is checked before the text, since a DocumentFiles::Failure fills in both and would
    // otherwise be thrown as a plain AppException.
    if (!saved.key.isEmpty())
        throw DocumentFiles::Failure(saved.key, saved.error);
    if (!saved.error.isEmpty())
        throw AppException(saved.error);
    co_return saved.path;
}

} // namespace ReportDocument
