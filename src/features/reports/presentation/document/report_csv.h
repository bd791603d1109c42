#pragma once

#include "features/reports/domain/report_figures.h"

#include <QByteArray>
#include <QString>

// The report as a CSV file: UTF-8 with a byte order mark (so spreadsheet programs read Arabic
// right), lines ended by CR LF, fields quoted as RFC 4180 asks. A first line names the report
// and its period; then one block per section of ReportSections, each its title, its header and
// its rows, with a blank line between blocks.
namespace ReportCsv {

QByteArray encode(const ReportFigures &figures, const QString &language);

// One field as written: quoted when it holds a comma, a quote or a line break. A text from the
// records that a spreadsheet would take as a formula (it starts with "=", "+", "-" or "@") gets
// a leading apostrophe; our own numbers are written as they are.
QString field(const QString &text, bool fromRecords);

} // namespace ReportCsv
