/*
 * Builds CSV from the cell up: each cell is escaped by itself, cells are joined with commas into
 * lines, and the finished text is encoded once with its byte order mark. No state is kept between
 * calls.
 */
#include "csv_writer.h"

namespace CsvWriter {

QString field(const QString &text, bool fromRecords) {
    QString out = text;
    // This runs before the quoting test so that the apostrophe ends up inside the quotes: =A1,B is
    // written as "'=A1,B".
    if (fromRecords && !out.isEmpty() && QStringLiteral("=+-@").contains(out.front()))
        out.prepend(QLatin1Char('\''));
    const bool quote = out.contains(QLatin1Char(',')) || out.contains(QLatin1Char('"')) ||
                       out.contains(QLatin1Char('\n')) || out.contains(QLatin1Char('\r'));
    if (!quote)
        return out;
    out.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString line(const QStringList &cells, qsizetype recordColumns) {
    QStringList out;
    out.reserve(cells.size());
    for (qsizetype i = 0; i < cells.size(); ++i)
        out.append(field(cells.at(i), i < recordColumns));
    return out.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

QByteArray document(const QString &text) {
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QByteArray table(const QStringList &header, const QList<QStringList> &rows,
                 const QList<bool> &numberColumns) {
    QString text = line(header, 0);
    for (const QStringList &row : rows) {
        QStringList out;
        out.reserve(row.size());
        // value(i) gives false past the end of numberColumns, so a column the list doesn't cover
        // is treated as record text.
        for (qsizetype i = 0; i < row.size(); ++i)
            out.append(field(row.at(i), !numberColumns.value(i)));
        text += out.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return document(text);
}

} // namespace CsvWriter
