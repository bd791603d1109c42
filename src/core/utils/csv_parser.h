#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// The small CSV reader of the statement file exported by the desktop accounting program.
// Deliberately simple, and callers rely on its quirks:
//  - lines end at "\n" or "\r\n" (a lone "\r" is part of the line); blank lines are dropped;
//  - a quoted field runs to the next quote and never spans lines; there is no escaped quote
//    (a doubled quote ends the field and starts another);
//  - unquoted fields are trimmed; a trailing comma adds no empty field, a leading one does.

// The rows of a CSV text, each a list of fields. The table keeps (a shared copy of) the text and
// hands out fields as views into it, so reading a file of a million fields allocates nothing per
// field; `Row::toStringList` and `CsvTable::toList` give owned copies where those are needed.
class CsvTable {
    // Where a field starts in the text and how long it is; 32-bit offsets halve the table (and
    // its page faults) for every text under 4 Gi units, wider ones use 64-bit offsets.
    template <typename Offset>
    struct Span {
        Offset start;
        Offset size;
    };

public:
    class Row {
    public:
        qsizetype size() const { return m_end - m_begin; }
        bool isEmpty() const { return m_begin == m_end; }
        // Field `i` (0 <= i < size()), valid while the table lives.
        QStringView at(qsizetype i) const { return m_table->field(m_begin + i); }
        QStringView operator[](qsizetype i) const { return at(i); }
        QStringList toStringList() const;

    private:
        friend class CsvTable;
        Row(const CsvTable *table, qsizetype begin, qsizetype end)
            : m_table(table)
            , m_begin(begin)
            , m_end(end) {}
        const CsvTable *m_table;
        qsizetype m_begin;
        qsizetype m_end;
    };

    class const_iterator {
    public:
        using difference_type = qsizetype;
        using value_type = Row;
        Row operator*() const { return m_table->at(m_row); }
        const_iterator &operator++() {
            ++m_row;
            return *this;
        }
        bool operator==(const const_iterator &other) const = default;

    private:
        friend class CsvTable;
        const_iterator(const CsvTable *table, qsizetype row)
            : m_table(table)
            , m_row(row) {}
        const CsvTable *m_table;
        qsizetype m_row;
    };

    qsizetype size() const { return qsizetype(m_rowEnds.size()); }
    bool isEmpty() const { return m_rowEnds.empty(); }
    Row at(qsizetype row) const {
        return Row(this, row == 0 ? 0 : m_rowEnds[size_t(row - 1)], m_rowEnds[size_t(row)]);
    }
    Row operator[](qsizetype row) const { return at(row); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

    // Every row as owned strings.
    QList<QStringList> toList() const;

private:
    friend CsvTable parseCsv(const QString &text);
    friend CsvTable parseCsvWithWideOffsets(const QString &text);
    friend QStringList parseCsvLine(QStringView line);
    static CsvTable read(const QString &text, bool wide);
    // Appends the rows of [text, text + size) to the tables. Without SplitLines the whole text
    // is one line and makes exactly one row, even an empty one.
    template <bool SplitLines, typename Offset>
    void scan(const char16_t *text, qsizetype size, std::vector<Span<Offset>> &fields);

    QStringView field(qsizetype i) const {
        const auto view = [this](const auto &span) { return QStringView(m_text).mid(span.start, span.size); };
        return m_wide ? view(m_wideFields[size_t(i)]) : view(m_fields[size_t(i)]);
    }

    QString m_text;
    bool m_wide = false;
    std::vector<Span<quint32>> m_fields;
    std::vector<Span<qsizetype>> m_wideFields;
    // Row r holds the fields [m_rowEnds[r - 1], m_rowEnds[r]) (from 0 for the first row).
    std::vector<qsizetype> m_rowEnds;
};

// One row of fields per non-blank line, in file order (a header line is returned like any other).
CsvTable parseCsv(const QString &text);

// parseCsv as it reads texts too long for 32-bit offsets, on any text (tests use it).
CsvTable parseCsvWithWideOffsets(const QString &text);

// The fields of one line ("\n" is an ordinary character here).
QStringList parseCsvLine(QStringView line);
