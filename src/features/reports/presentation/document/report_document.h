#pragma once

#include "features/reports/domain/report_figures.h"
#include "features/settings/data/receipt_paper.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QPageLayout>
#include <QString>

class QPagedPaintDevice;

// The report's files: the CSV (ReportCsv), the A4 PDF (the title and period, the chart as the
// screen draws it, then every block but the chart's own figures, which the CSV carries) and the
// day-end summary, a PDF of the receipt paper's width (80 mm unless chosen) and as long as its lines
// (NarrowSlip). Text is set in the
// application's Cairo fonts, in the reading direction of `language`: right to left, columns run
// from the right and the chart's first bar stands at the right, as on the screen.
namespace ReportDocument {

enum class Kind { Csv, Pdf, DayEnd };

QByteArray renderA4(const ReportFigures &figures, const QString &language);
// `printedAt` is shown in local time ("5/1/2026 14:05").
QByteArray renderDayEnd(const ReportFigures &figures, const QString &language, const QDateTime &printedAt,
                        ReceiptPaper paper = ReceiptPaper::Mm80);
// The day-end summary's paper: `paper`'s width, as long as its lines.
QPageLayout dayEndLayout(const ReportFigures &figures, const QString &language, const QDateTime &printedAt,
                         ReceiptPaper paper = ReceiptPaper::Mm80);
// Paints the day-end summary on the device's page as it is set (a PDF writer or a printer); any
// thread. False when the device cannot be painted on.
bool paintDayEnd(QPagedPaintDevice *device, const ReportFigures &figures, const QString &language,
                 const QDateTime &printedAt);
// The system print dialog for the day-end summary on its receipt paper (the dialog picks the
// printer); the summary is painted on a worker. True when printed, false when cancelled; throws
// AppException when printing is not possible.
QCoro::Task<bool> printDayEnd(ReportFigures figures, QString language, QDateTime printedAt, QString jobName,
                              ReceiptPaper paper = ReceiptPaper::Mm80);
// The bytes of `kind`, on the calling thread.
QByteArray render(Kind kind, const ReportFigures &figures, const QString &language,
                  const QDateTime &printedAt, ReceiptPaper paper = ReceiptPaper::Mm80);

// "report_2026-03-01_2026-03-02.csv", "report_2026-03-02.pdf", "day_end_2026-03-02.pdf".
QString fileName(Kind kind, const ReportPeriod &period);

// Renders on a worker thread and writes the file at `path` (its folder made when missing, an
// earlier file replaced at once); returns the path. Throws DocumentFiles::Failure or
// AppException with the reason.
QCoro::Task<QString> save(Kind kind, ReportFigures figures, QString language, QString path,
                          QDateTime printedAt, ReceiptPaper paper = ReceiptPaper::Mm80);

} // namespace ReportDocument
