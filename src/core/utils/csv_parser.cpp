#include "csv_parser.h"

#include <bit>
#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// A statement file runs to a hundred thousand lines and a million fields. The reader finds every
// comma, quote and line feed 64 units at a time as one bit mask, then walks the set bits in order
// with a small state machine; a field is recorded as where it starts and how long it is.

inline bool isSpace(char16_t c) {
    // Printable ASCII first (most fields start and end with it), then the ASCII white space.
    // Above ASCII only U+0085, U+00A0 and characters from U+1680 on are white space, so Arabic
    // letters never reach QChar.
    if (c > u' ' && c < 0x7f)
        return false;
    return c == u' ' || (c >= u'\t' && c <= u'\r') ||
           (c > 0x7f && (c == 0x85 || c == 0xa0 || (c >= 0x1680 && QChar(c).isSpace())));
}

// The units equal to one of three needles among the `count` (at most 64) units at `p`, as bits.
struct Needles {
    char16_t a;
    char16_t b;
    char16_t c;
};

inline quint64 maskOf(const char16_t *p, qsizetype count, Needles n) {
    quint64 mask = 0;
    for (qsizetype i = 0; i < count; ++i) {
        if (p[i] == n.a || p[i] == n.b || p[i] == n.c)
            mask |= quint64(1) << i;
    }
    return mask;
}

inline quint64 maskOf64(const char16_t *p, Needles n) {
#ifdef __SSE2__
    const __m128i a = _mm_set1_epi16(static_cast<short>(n.a));
    const __m128i b = _mm_set1_epi16(static_cast<short>(n.b));
    const __m128i c = _mm_set1_epi16(static_cast<short>(n.c));
    const auto hits = [&](const char16_t *at) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(units, a), _mm_cmpeq_epi16(units, b)),
                            _mm_cmpeq_epi16(units, c));
    };
    quint64 mask = 0;
    for (int i = 0; i < 64; i += 16) {
        // Two sets of eight 16-bit results packed into sixteen bytes, in order: one bit per unit.
        const __m128i packed = _mm_packs_epi16(hits(p + i), hits(p + i + 8));
        mask |= quint64(quint16(_mm_movemask_epi8(packed))) << i;
    }
    return mask;
#else
    return maskOf(p, 64, n);
#endif
}

} // namespace

template <bool SplitLines, typename Offset>
void CsvTable::scan(const char16_t *s, qsizetype n, std::vector<Span<Offset>> &fields) {
    qsizetype lineStart = 0;
    qsizetype fieldStart = 0; // where the next field starts
    qsizetype quoteOpen = -1; // the opening quote of the field being read, -1 outside quotes
    size_t rowFirst = fields.size();
    const auto add = [&](qsizetype from, qsizetype to) {
        fields.push_back({Offset(from), Offset(to - from)});
    };

    const auto addTrimmed = [&](qsizetype from, qsizetype to) {
        while (from < to && isSpace(s[from]))
            ++from;
        while (to > from && isSpace(s[to - 1]))
            --to;
        add(from, to);
    };
    const auto endLine = [&](qsizetype lineEnd) {
        if (quoteOpen >= 0) {
            // An unclosed quote runs to the end of the line.
            add(quoteOpen + 1, lineEnd);
            quoteOpen = -1;
        } else if (fieldStart < lineEnd) {
            addTrimmed(fieldStart, lineEnd);
            // A line with no comma or quote whose one field trims to nothing is blank.
            if (SplitLines && fields.size() == rowFirst + 1 && fields.back().size == 0)
                fields.pop_back();
        }
        if (!SplitLines || fields.size() > rowFirst)
            m_rowEnds.push_back(qsizetype(fields.size()));
        rowFirst = fields.size();
    };
    const auto onMark = [&](qsizetype p) {
        const char16_t c = s[p];
        if (SplitLines && c == u'\n') {
            endLine(p > lineStart && s[p - 1] == u'\r' ? p - 1 : p);
            lineStart = fieldStart = p + 1;
        } else if (p < fieldStart) {
            // The comma right after a closing quote, already passed.
        } else if (quoteOpen >= 0) {
            if (c == u'"') {
                add(quoteOpen + 1, p);
                quoteOpen = -1;
                fieldStart = p + 1 < n && s[p + 1] == u',' ? p + 2 : p + 1;
            }
        } else if (c == u'"') {
            // Only a quote that opens a field starts a quoted one; elsewhere it is a character.
            if (p == fieldStart)
                quoteOpen = p;
        } else {
            addTrimmed(fieldStart, p);
            fieldStart = p + 1;
        }
    };

    const Needles needles{u',', u'"', SplitLines ? u'\n' : u','};
    qsizetype base = 0;
    const auto walk = [&](quint64 mask) {
        for (; mask; mask &= mask - 1)
            onMark(base + std::countr_zero(mask));
    };
    for (; n - base >= 64; base += 64)
        walk(maskOf64(s + base, needles));
    walk(maskOf(s + base, n - base, needles));
    endLine(n);
}

QStringList CsvTable::Row::toStringList() const {
    QStringList fields;
    fields.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        fields.append(at(i).toString());
    return fields;
}

QList<QStringList> CsvTable::toList() const {
    QList<QStringList> rows;
    rows.reserve(size());
    for (const Row row : *this)
        rows.append(row.toStringList());
    return rows;
}

CsvTable CsvTable::read(const QString &text, bool wide) {
    CsvTable table;
    table.m_text = text;
    table.m_wide = wide;
    const auto *units = reinterpret_cast<const char16_t *>(text.constData());
    // About one field per eight units in the files this reads; the reservation is only address
    // space until fields are written.
    const size_t expected = size_t(text.size() / 8 + 16);
    if (wide) {
        table.m_wideFields.reserve(expected);
        table.scan<true>(units, text.size(), table.m_wideFields);
    } else {
        table.m_fields.reserve(expected);
        table.scan<true>(units, text.size(), table.m_fields);
    }
    return table;
}

CsvTable parseCsv(const QString &text) {
    return CsvTable::read(text, text.size() > qsizetype(std::numeric_limits<quint32>::max()));
}

CsvTable parseCsvWithWideOffsets(const QString &text) {
    return CsvTable::read(text, true);
}

QStringList parseCsvLine(QStringView line) {
    CsvTable table;
    table.scan<false>(reinterpret_cast<const char16_t *>(line.data()), line.size(), table.m_wideFields);
    // The spans point into `line`, which the table does not hold: copy from there.
    QStringList fields;
    fields.reserve(qsizetype(table.m_wideFields.size()));
    for (const auto &span : table.m_wideFields)
        fields.append(line.mid(span.start, span.size).toString());
    return fields;
}
