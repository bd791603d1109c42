#include "csv_parser.h"

#include <algorithm>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// A statement file runs to a hundred thousand lines and a million fields: the scanning works on
// raw UTF-16 units, a line's fields are found before anything is allocated, and each line's list
// is allocated once at its size.

inline bool isSpace(char16_t c) {
    // Printable ASCII first (most fields start and end with it), then the ASCII white space.
    // Above ASCII only U+0085, U+00A0 and characters from U+1680 on are white space, so Arabic
    // letters never reach QChar.
    if (c > u' ' && c < 0x7f)
        return false;
    return c == u' ' || (c >= u'\t' && c <= u'\r') ||
           (c > 0x7f && (c == 0x85 || c == 0xa0 || (c >= 0x1680 && QChar(c).isSpace())));
}

bool isBlank(const char16_t *begin, const char16_t *end) {
    for (const char16_t *p = begin; p != end; ++p) {
        if (!isSpace(*p))
            return false;
    }
    return true;
}

// The first `c` in [p, end), or end: eight units at a time, then one by one (a library call
// per field costs more than the scan itself).
inline const char16_t *find(const char16_t *p, const char16_t *end, char16_t c) {
#ifdef __SSE2__
    const __m128i needle = _mm_set1_epi16(static_cast<short>(c));
    while (end - p >= 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        if (const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(units, needle)))
            return p + (__builtin_ctz(static_cast<unsigned>(mask)) >> 1);
        p += 8;
    }
#endif
    while (p != end && *p != c)
        ++p;
    return p;
}

// A field as read: where it starts and how long it is (quotes and outer spaces removed).
struct Slice {
    const char16_t *begin;
    qsizetype size;
};

// The fields of the line [pos, end), appended to `out`.
void sliceFields(const char16_t *pos, const char16_t *end, std::vector<Slice> &out) {
    while (pos < end) {
        if (*pos == u'"') {
            const char16_t *close = find(pos + 1, end, u'"');
            out.push_back({pos + 1, close - pos - 1});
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
            out.push_back({first, last - first});
            pos = comma == end ? end : comma + 1;
        }
    }
}

// The list of one line's fields, allocated once at its exact size.
QStringList fieldsOf(const char16_t *begin, const char16_t *end, std::vector<Slice> &slices) {
    slices.clear();
    sliceFields(begin, end, slices);
    QStringList fields;
    fields.reserve(qsizetype(slices.size()));
    for (const Slice &slice : slices)
        fields.append(QString(reinterpret_cast<const QChar *>(slice.begin), slice.size));
    return fields;
}

} // namespace

QStringList parseCsvLine(QStringView line) {
    std::vector<Slice> slices;
    const auto *begin = reinterpret_cast<const char16_t *>(line.data());
    return fieldsOf(begin, begin + line.size(), slices);
}

QList<QStringList> parseCsv(QStringView text) {
    const auto *begin = reinterpret_cast<const char16_t *>(text.data());
    const auto *end = begin + text.size();
    QList<QStringList> rows;
    std::vector<Slice> slices;
    for (const char16_t *start = begin; start < end;) {
        const char16_t *newline = find(start, end, u'\n');
        const char16_t *next = newline == end ? end : newline + 1;
        const char16_t *lineEnd = newline;
        if (newline != end && newline > start && newline[-1] == u'\r')
            --lineEnd;
        if (!isBlank(start, lineEnd))
            rows.append(fieldsOf(start, lineEnd, slices));
        start = next;
    }
    return rows;
}
