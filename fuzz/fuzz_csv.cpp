// The statement file's CSV reader: parseCsv and parseCsvLine, and the statement lines made of
// its rows.
//
// Invariants: the reader with 32-bit and with 64-bit offsets gives the same table; every line
// that is not blank reads as the same fields alone (parseCsvLine) as inside the text, and
// blank lines make no row.
#include "fuzz_support.h"

#include "core/utils/csv_parser.h"
#include "data/models/journal_model.h"

TALLYVANE_FUZZ_INIT

namespace {

// A line the table leaves out: no comma, no quote, nothing but white space.
bool isBlank(QStringView line) {
    return !line.contains(u',') && !line.contains(u'"') && line.trimmed().isEmpty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using FuzzSupport::check;
    const QString text = FuzzSupport::text(data, size);

    const CsvTable table = parseCsv(text);
    const QList<QStringList> rows = table.toList();
    check(parseCsvWithWideOffsets(text).toList() == rows, "32-bit and 64-bit offsets read alike");

    // Lines end at "\n" (one "\r" before it is dropped); the last line keeps what it ends with.
    qsizetype row = 0;
    qsizetype start = 0;
    while (start <= text.size()) {
        const qsizetype newline = text.indexOf(u'\n', start);
        const qsizetype end = newline < 0 ? text.size() : newline;
        QStringView line = QStringView(text).mid(start, end - start);
        if (newline >= 0 && line.endsWith(u'\r'))
            line.chop(1);
        if (!isBlank(line)) {
            check(row < rows.size(), "every line that is not blank makes a row");
            check(parseCsvLine(line) == rows[row], "a line reads alike alone and in the text",
                  line.toString());
            ++row;
        }
        if (newline < 0)
            break;
        start = newline + 1;
    }
    check(row == rows.size(), "only lines that are not blank make rows");

    // Statement lines, as the loader makes them (date, customer, description, document, amount;
    // a "year/month/day" date turned into "day-month-year").
    for (qsizetype i = 1; i < table.size(); ++i) {
        const CsvTable::Row r = table[i];
        if (r.size() < 9)
            continue;
        const QList<QStringView> ymd = r[1].split(u'/');
        const QString date = ymd.size() == 3
                                 ? ymd[2].toString() + u'-' + ymd[1].toString() + u'-' + ymd[0].toString()
                                 : QString();
        const JournalModel line =
            JournalModel::fromCsv({date, r[4].toString(), r[7].toString(), r[8].toString(), r[2].toString()});
        (void)line.toJson();
        (void)parseDateDDMMYYYY(r[1]);
    }
    return 0;
}
