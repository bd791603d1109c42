#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The one writer of CSV files: UTF-8 with a byte order mark (so spreadsheet programs read Arabic
// right), lines ended by CR LF, fields quoted as RFC 4180 asks.
namespace CsvWriter {

// One field as written: quoted when it holds a comma, a quote or a line break. A text from the
// records that a spreadsheet would take as a formula (it starts with "=", "+", "-" or "@") gets
// a leading apostrophe; our own numbers are written as they are.
QString field(const QString &text, bool fromRecords);

// One line of fields and its CR LF; the first `recordColumns` fields come from the records.
QString line(const QStringList &cells, qsizetype recordColumns);

// The file's bytes: the byte order mark and the text.
QByteArray document(const QString &text);

// A table as a file: its header line, then one line per row; `numberColumns` marks the columns
// that hold our own numbers (written as they are), the others come from the records.
QByteArray table(const QStringList &header, const QList<QStringList> &rows, const QList<bool> &numberColumns);

} // namespace CsvWriter
