#include "report_csv.h"

#include "report_sections.h"

namespace ReportCsv {

QString field(const QString &text, bool fromRecords) {
    QString out = text;
    if (fromRecords && !out.isEmpty() && QStringLiteral("=+-@").contains(out.front()))
        out.prepend(QLatin1Char('\''));
    const bool quote = out.contains(QLatin1Char(',')) || out.contains(QLatin1Char('"')) ||
                       out.contains(QLatin1Char('\n')) || out.contains(QLatin1Char('\r'));
    if (!quote)
        return out;
    out.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QByteArray encode(const ReportFigures &figures, const QString &language) {
    const QString crlf = QStringLiteral("\r\n");
    const auto line = [&](const QStringList &cells, int recordColumns) {
        QStringList out;
        for (qsizetype i = 0; i < cells.size(); ++i)
            out.append(field(cells.at(i), i < recordColumns));
        return out.join(QLatin1Char(',')) + crlf;
    };
    QString text =
        line({ReportSections::label(language, QStringLiteral("reports")), figures.period.text()}, 0);
    const QList<ReportSections::Section> sections = ReportSections::build(figures, language);
    for (const ReportSections::Section &section : sections) {
        text += crlf;
        text += line({section.title}, 0);
        if (!section.header.isEmpty())
            text += line(section.header, 0);
        for (const QStringList &row : section.rows)
            text += line(row, section.firstNumberColumn); // item names and unknown statuses
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

} // namespace ReportCsv
