// parseCsv on a generated 100,000-row statement file, side by side with `wc -l` on the same file
// (a floor for any line-based parse). Prints MB/s for both and their ratio.
//
//   build/bench/bench_csv_parse [rows]
#include "core/utils/csv_parser.h"
#include "data/loaders/test_data_loader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

namespace {

QByteArray generate(int rows) {
    static const char *const descriptions[] = {
        "فاتورة مبيعات رقم INV-%1",
        "Sales invoice INV-%1",
        "سند قبض نقدي",
        "Bank transfer received",
        "\"Sales invoice INV-%1, delivered\"",
        "مرتجع مبيعات",
        "\"إشعار دائن، بضاعة تالفة\"",
    };
    QByteArray out =
        "JourRowID,JourDate,JourAmt,JourCurrency,JoursCustID,JourKind,JourBranch,JourDesc,JourDoc,"
        "JourUser\r\n";
    out.reserve(rows * 110);
    for (int i = 1; i <= rows; ++i) {
        const QString desc =
            QString::fromUtf8(descriptions[i % 7]).replace(u"%1"_qs, QString::number(10000 + i));
        const double amount = ((i * 7919) % 1200000) / 100.0 * (i % 3 == 0 ? -1 : 1);
        out += QStringLiteral("%1,%2/%3/%4,%5,SAR,%6,INV,RUH-01,%7,INV-%8,cashier%9\r\n")
                   .arg(i)
                   .arg(2023 + i % 3)
                   .arg(1 + i % 12, 2, 10, QChar('0'))
                   .arg(1 + i % 28, 2, 10, QChar('0'))
                   .arg(amount, 0, 'f', 2)
                   .arg(1001 + i % 32)
                   .arg(desc)
                   .arg(10000 + i)
                   .arg(1 + i % 3)
                   .toUtf8();
    }
    return out;
}

// Best wall time of `runs` calls; what a call returns is released outside the timed span.
template <typename F>
double bestMs(int runs, F &&f) {
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        [[maybe_unused]] auto result = f();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    const QString path = dir.filePath("Journal.csv");
    const QByteArray bytes = generate(rows);
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return 1;
    }
    const double mb = bytes.size() / 1e6;
    constexpr int kRuns = 7;

    // wc -l as a process, as anyone would run it on the file.
    const double wcMs = bestMs(kRuns, [&] {
        QProcess wc;
        wc.start("wc", {"-l", path});
        wc.waitForFinished();
        return 0;
    });
    const QString text = QString::fromUtf8(bytes);
    qsizetype parsedRows = 0;
    // The first call on its own: fresh memory for the tables, nothing reused from earlier runs.
    const double firstParseMs = bestMs(1, [&] { return parseCsv(text); });
    const double parseMs = bestMs(kRuns, [&] {
        CsvTable result = parseCsv(text);
        parsedRows = result.size();
        return result;
    });
    const double decodeParseMs = bestMs(kRuns, [&] {
        CsvTable result = parseCsv(QString::fromUtf8(bytes));
        parsedRows = result.size();
        return result;
    });
    // Every field copied out as its own string, as a caller that keeps all of them would.
    const double ownedMs = bestMs(kRuns, [&] { return parseCsv(text).toList(); });
    qsizetype lines = 0;
    const double journalMs = bestMs(3, [&] {
        QList<JournalModel> result = TestDataLoader::readJournalFile(path);
        lines = result.size();
        return result;
    });

    std::printf("file: %d rows, %.2f MB (best of %d runs)\n", rows, mb, kRuns);
    std::printf("wc -l (process)          %8.2f ms  %8.1f MB/s\n", wcMs, mb / (wcMs / 1e3));
    std::printf("parseCsv (text in)       %8.2f ms  %8.1f MB/s  %.2fx wc -l  rows=%lld\n", parseMs,
                mb / (parseMs / 1e3), parseMs / wcMs, static_cast<long long>(parsedRows));
    std::printf("parseCsv, first call     %8.2f ms  %8.1f MB/s  %.2fx wc -l\n", firstParseMs,
                mb / (firstParseMs / 1e3), firstParseMs / wcMs);
    std::printf("UTF-8 decode + parseCsv  %8.2f ms  %8.1f MB/s  %.2fx wc -l\n", decodeParseMs,
                mb / (decodeParseMs / 1e3), decodeParseMs / wcMs);
    std::printf("parseCsv + toList()      %8.2f ms  %8.1f MB/s  %.2fx wc -l\n", ownedMs, mb / (ownedMs / 1e3),
                ownedMs / wcMs);
    std::printf("readJournalFile (all)    %8.2f ms  %8.1f MB/s  lines=%lld\n", journalMs,
                mb / (journalMs / 1e3), static_cast<long long>(lines));
    return 0;
}
