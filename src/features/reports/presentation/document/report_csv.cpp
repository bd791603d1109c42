/*
 * Writes the report's sections one after another as CSV lines and hands the joined text to
 * CsvWriter for the final bytes.
 */
#include "report_csv.h"

#include "report_sections.h"

#include "core/utils/csv_writer.h"

namespace ReportCsv {

QByteArray encode(const ReportFigures &figures, const QString &language) {
    const QString crlf = QStringLiteral("\r\n");
    using CsvWriter::line;
    QString text =
        line({ReportSections::label(language, QStringLiteral("reports")), figures.period.text()}, 0);
    const QList<ReportSections::Section> sections = ReportSections::build(figures, language);
    for (const ReportSections::Section &section : sections) {
        // The empty line goes before each section, so it also parts the first one from the
        // report's name, and none trails the last.
        text += crlf;
        text += line({section.title}, 0);
        if (!section.header.isEmpty())
            text += line(section.header, 0);
        // Rows pass on where their number columns begin; titles and headers pass 0.
        for (const QStringList &row : section.rows)
            text += line(row, section.firstNumberColumn); // item names and unknown statuses
    }
    return CsvWriter::document(text);
}

} // namespace ReportCsv
