#include "csv_parser.h"

namespace {

bool isBlank(QStringView line) {
    for (QChar c : line) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

void appendFields(QStringView line, QStringList &fields) {
    const qsizetype length = line.size();
    qsizetype pos = 0;
    while (pos < length) {
        if (line[pos] == u'"') {
            const qsizetype close = line.indexOf(u'"', pos + 1);
            if (close < 0) {
                fields.append(line.mid(pos + 1).toString());
                pos = length;
            } else {
                fields.append(line.mid(pos + 1, close - pos - 1).toString());
                pos = close + 1;
                if (pos < length && line[pos] == u',')
                    ++pos;
            }
        } else {
            qsizetype comma = line.indexOf(u',', pos);
            if (comma < 0)
                comma = length;
            fields.append(line.mid(pos, comma - pos).trimmed().toString());
            pos = comma + 1;
        }
    }
}

} // namespace

QStringList parseCsvLine(QStringView line) {
    QStringList fields;
    appendFields(line, fields);
    return fields;
}

QList<QStringList> parseCsv(QStringView text) {
    QList<QStringList> rows;
    const qsizetype length = text.size();
    qsizetype start = 0;
    while (start < length) {
        qsizetype end = text.indexOf(u'\n', start);
        const qsizetype next = end < 0 ? length : end + 1;
        if (end < 0)
            end = length;
        else if (end > start && text[end - 1] == u'\r')
            --end;
        const QStringView line = text.mid(start, end - start);
        if (!isBlank(line)) {
            QStringList fields;
            fields.reserve(12);
            appendFields(line, fields);
            rows.append(std::move(fields));
        }
        start = next;
    }
    return rows;
}
