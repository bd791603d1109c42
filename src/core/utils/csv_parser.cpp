#include "csv_parser.h"

#include <cstring>

namespace {

// A statement file runs to a hundred thousand lines: the scanning works on raw UTF-16 units and
// each field costs one allocation.

inline bool isSpace(char16_t c) {
    // The common white space first; anything else above ASCII goes through QChar.
    return c == u' ' || (c >= u'\t' && c <= u'\r') || (c > 0x7f && QChar(c).isSpace());
}

bool isBlank(const char16_t *begin, const char16_t *end) {
    for (const char16_t *p = begin; p != end; ++p) {
        if (!isSpace(*p))
            return false;
    }
    return true;
}

// The first `c` in [p, end), or end; QStringView::indexOf scans with SIMD.
inline const char16_t *find(const char16_t *p, const char16_t *end, char16_t c) {
    const qsizetype at = QStringView(p, end - p).indexOf(QChar(c));
    return at < 0 ? end : p + at;
}

inline QString fieldText(const char16_t *begin, const char16_t *end) {
    return QString(reinterpret_cast<const QChar *>(begin), end - begin);
}

void appendFields(const char16_t *pos, const char16_t *end, QStringList &fields) {
    while (pos < end) {
        if (*pos == u'"') {
            const char16_t *close = find(pos + 1, end, u'"');
            fields.append(fieldText(pos + 1, close));
            pos = close == end ? end : close + 1;
            if (pos < end && *pos == u',')
                ++pos;
        } else {
            const char16_t *comma = find(pos, end, u',');
            const char16_t *first = pos;
            const char16_t *last = comma;
            while (first < last && isSpace(*first))
                ++first;
            while (last > first && isSpace(last[-1]))
                --last;
            fields.append(fieldText(first, last));
            pos = comma == end ? end : comma + 1;
        }
    }
}

} // namespace

QStringList parseCsvLine(QStringView line) {
    QStringList fields;
    const auto *begin = reinterpret_cast<const char16_t *>(line.data());
    appendFields(begin, begin + line.size(), fields);
    return fields;
}

QList<QStringList> parseCsv(QStringView text) {
    const auto *begin = reinterpret_cast<const char16_t *>(text.data());
    const auto *end = begin + text.size();
    QList<QStringList> rows;
    rows.reserve(text.count(u'\n') + 1);
    qsizetype widest = 4;
    for (const char16_t *start = begin; start < end;) {
        const char16_t *newline = find(start, end, u'\n');
        const char16_t *next = newline == end ? end : newline + 1;
        const char16_t *lineEnd = newline;
        if (newline != end && newline > start && newline[-1] == u'\r')
            --lineEnd;
        if (!isBlank(start, lineEnd)) {
            QStringList fields;
            fields.reserve(widest);
            appendFields(start, lineEnd, fields);
            widest = std::max(widest, fields.size());
            rows.append(std::move(fields));
        }
        start = next;
    }
    return rows;
}
