#pragma once

#include "features/reports/domain/report_figures.h"

#include <QByteArray>
#include <QString>

// The report as a CSV file (CsvWriter's form). A first line names the report
// and its period; then one block per section of ReportSections, each its title, its header and
// its rows, with a blank line between blocks.
namespace ReportCsv {

QByteArray encode(const ReportFigures &figures, const QString &language);

} // namespace ReportCsv
