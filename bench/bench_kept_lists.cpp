// Keeps a list of 10,000 customers the way the customers list keeps them after a complete load,
// then reads it back as a list does when the back end cannot be reached: the store's read (the
// round trip from the UI thread, an upper bound of the database thread's work) and the turning
// of the kept texts into customers (on the UI thread).
//
//   bench_kept_lists [COUNT] [ROUNDS]
#include "data/models/customer_model.h"
#include "data/services/database_service.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace TestSupport;

namespace {

QString customerText(int n) {
    CustomerModel::Fields f;
    f.custID = 1000 + n;
    f.custBarcode = QString::number(1000 + n);
    f.custName = QStringLiteral("شركة التقنية الحديثة %1").arg(n);
    f.custPhones = QStringLiteral("0550000%1").arg(n);
    f.custAddress = QStringLiteral("الرياض، حي النخيل، شارع %1").arg(n);
    f.custBalance = n * 12.5;
    f.custCreatedDateTime = QDateTime::currentDateTimeUtc();
    f.custModifiedDateTime = f.custCreatedDateTime;
    return QString::fromUtf8(QJsonDocument(CustomerModel(f).toJson()).toJson(QJsonDocument::Compact));
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    const int rounds = argc > 2 ? QByteArray(argv[2]).toInt() : 21;
    QTemporaryDir tmp;
    DatabaseService db(tmp.filePath(QStringLiteral("kept.db")));
    finish(db.database());
    QStringList rows;
    rows.reserve(count);
    for (int n = 0; n < count; ++n)
        rows.append(customerText(n));
    const QueueOwner owner{QStringLiteral("https://books.example/v1"), QStringLiteral("7")};

    QElapsedTimer clock;
    clock.start();
    finish(db.keepList(owner, QStringLiteral("customers"), rows), 60000);
    const double keepMs = clock.nsecsElapsed() / 1e6;

    std::vector<double> reads, turns;
    for (int round = 0; round < rounds; ++round) {
        clock.restart();
        const std::optional<KeptList> kept = finish(db.keptList(owner, QStringLiteral("customers")), 60000);
        reads.push_back(clock.nsecsElapsed() / 1e6);
        if (!kept || kept->rows.size() != count)
            qFatal("read %lld kept rows, expected %d", kept ? qlonglong(kept->rows.size()) : -1LL, count);
        clock.restart();
        int made = 0;
        for (const QString &text : kept->rows)
            made += CustomerModel::fromJson(QJsonDocument::fromJson(text.toUtf8()).object()).custID() > 0;
        turns.push_back(clock.nsecsElapsed() / 1e6);
        if (made != count)
            qFatal("made %d customers, expected %d", made, count);
    }
    std::printf("kept rows: %d\n", count);
    std::printf("keep (one transaction, committed): %.1f ms\n", keepMs);
    std::printf("read from the store, median of %d: %.2f ms (min %.2f, max %.2f)\n", rounds, median(reads),
                *std::min_element(reads.begin(), reads.end()), *std::max_element(reads.begin(), reads.end()));
    std::printf("texts to customers on the UI thread, median: %.2f ms\n", median(turns));
    return 0;
}
