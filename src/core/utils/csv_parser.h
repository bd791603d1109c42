#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// The small CSV reader of the statement file exported by the desktop accounting program.
// Deliberately simple, and callers rely on its quirks:
//  - lines end at "\n" or "\r\n" (a lone "\r" is part of the line); blank lines are dropped;
//  - a quoted field runs to the next quote and never spans lines; there is no escaped quote
//    (a doubled quote ends the field and starts another);
//  - unquoted fields are trimmed; a trailing comma adds no empty field, a leading one does.

// One row of fields per non-blank line, in file order (a header line is returned like any other).
QList<QStringList> parseCsv(QStringView text);

// The fields of one line.
QStringList parseCsvLine(QStringView line);
