// parseCsv and readJournalFile on a generated 100,000-row statement file, side by side with
// `wc -l` on the same file (a floor for any line-based parse). Prints MB/s for each and the ratio
// to `wc -l` of the same run, best of 7.
//
//   build/bench/bench_csv_parse [rows] [journal]
//   ("journal": only `wc -l` and readJournalFile, e.g. under a profiler)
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
#include <ctime>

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

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Best wall time of `runs` calls (and, in `cpuMs`, the best processor time of this thread: on a
// busy machine it shows the work without the waits for a core); what a call returns is released
// outside the timed span.
template <typename F>
double bestMs(int runs, F &&f, double *cpuMs = nullptr) {
    double best = 1e300;
    double bestCpu = 1e300;
    for (int r = 0; r < runs; ++r) {
        const double cpu = threadCpuMs();
        QElapsedTimer t;
        t.start();
        [[maybe_unused]] auto result = f();
        best = std::min(best, t.nsecsElapsed() / 1e6);
        bestCpu = std::min(bestCpu, threadCpuMs() - cpu);
    }
    if (cpuMs)
        *cpuMs = bestCpu;
    return best;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const bool journalOnly = argc > 2 && QByteArray(argv[2]) == "journal";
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
    // Decode, parse and build every statement line, as the statement screen's worker does; the
    // first call of the process (first of its mode) pays for fresh memory, as for parseCsv.
    qsizetype lines = 0;
    const auto readJournal = [&] {
        QList<JournalModel> result = TestDataLoader::readJournalFile(path);
        lines = result.size();
        return result;
    };
    const auto printJournal = [&] {
        double firstCpuMs = 0;
        double cpuMs = 0;
        const double firstJournalMs = bestMs(1, readJournal, &firstCpuMs);
        const double journalMs = bestMs(kRuns, readJournal, &cpuMs);
        std::printf("readJournalFile, first   %8.2f ms  %8.1f MB/s  %.2fx wc -l  (processor %.2f ms)\n",
                    firstJournalMs, mb / (firstJournalMs / 1e3), firstJournalMs / wcMs, firstCpuMs);
        std::printf("readJournalFile          %8.2f ms  %8.1f MB/s  %.2fx wc -l  (processor %.2f ms) "
                    "lines=%lld\n",
                    journalMs, mb / (journalMs / 1e3), journalMs / wcMs, cpuMs,
                    static_cast<long long>(lines));
    };
    if (journalOnly) {
        std::printf("file: %d rows, %.2f MB (best of %d runs)\n", rows, mb, kRuns);
        std::printf("wc -l (process)          %8.2f ms  %8.1f MB/s\n", wcMs, mb / (wcMs / 1e3));
        printJournal();
        return 0;
    }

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
    printJournal();
    return 0;
}
