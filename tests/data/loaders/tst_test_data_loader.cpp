// The loader's mappings (clients to customers, items with the lenient fall-back) and the
// statement lines from CSV, including the shipped sample file.
#include "data/loaders/test_data_loader.h"
#include "test_support.h"

#include <QFile>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <cmath>
#include <ctime>

namespace {
// Text that does not parse, or is not an array, comes back as an empty array, so a slip in a
// fixture shows up as a failed size check and not as a parse error.
QJsonArray array(const QByteArray &json) {
    return QJsonDocument::fromJson(json).array();
}
// Passed to the mappings as the time of the call. It is fixed and in the past, so a stamp taken
// from the clock can be told from one that was handed in.
const QDateTime kNow(QDate(2025, 1, 2), QTime(3, 4, 5));
} // namespace

// Feeds small JSON and CSV texts to the loader's static functions and compares the records they
// give. The mapping tests pass kNow in. The statement tests cannot, so they bracket the call with
// clock readings. Later tests go through real files and coroutine tasks, whose results
// TestSupport::finish hands back.
class TestTestDataLoader : public QObject {
    Q_OBJECT

private slots:
    // Each row is one client object with the values expected from it. The number comes from the id
    // when that is an integer, and is 0 otherwise, while the bar code keeps the id's text as
    // given.
    void customersMapping_data() {
        QTest::addColumn<QString>("client");
        QTest::addColumn<qlonglong>("custID");
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<double>("balance");
        QTest::addColumn<std::optional<QString>>("remarks");
        using R = std::optional<QString>;
        QTest::newRow("seed-like") << R"({"id":"1001","name":"A","outstanding_balance":15000,"notes":" x "})"
                                   << 1001LL << "1001" << 15000.0 << R("x");
        QTest::newRow("non-integer id") << R"({"id":"c-17"})" << 0LL << "c-17" << 0.0 << R();
        QTest::newRow("numeric id") << R"({"id":42})" << 42LL << "42" << 0.0 << R();
        // A fraction is not cut down to 4: the number is 0 and the text 4.5 survives as the bar
        // code.
        QTest::newRow("fractional id") << R"({"id":4.5})" << 0LL << "4.5" << 0.0 << R();
        // Spaces are ignored for the number but kept in the bar code, so the two can differ for
        // one id.
        QTest::newRow("id with spaces") << R"({"id":" 7 "})" << 7LL << " 7 " << 0.0 << R();
        QTest::newRow("numeric text balance")
            << R"({"outstanding_balance":"-450.50"})" << 0LL << "" << -450.5 << R();
        QTest::newRow("null balance") << R"({"outstanding_balance":null})" << 0LL << "" << 0.0 << R();
        QTest::newRow("letters balance") << R"({"outstanding_balance":"n/a"})" << 0LL << "" << 0.0 << R();
        // Notes made of spaces give no remarks at all, which is not the same as empty remarks;
        // other notes are trimmed, as " x " is in the first row.
        QTest::newRow("blank notes") << R"({"notes":"   "})" << 0LL << "" << 0.0 << R();
        QTest::newRow("numeric notes") << R"({"notes":12})" << 0LL << "" << 0.0 << R("12");
    }
    void customersMapping() {
        QFETCH(QString, client);
        QFETCH(qlonglong, custID);
        QFETCH(QString, barcode);
        QFETCH(double, balance);
        QFETCH(std::optional<QString>, remarks);
        // The row holds a bare object, so it is wrapped in brackets to make the array that the
        // mapping expects.
        const QList<CustomerModel> customers =
            TestDataLoader::customersFromJson(array("[" + client.toUtf8() + "]"), kNow);
        QCOMPARE(customers.size(), 1);
        const CustomerModel &c = customers.first();
        QCOMPARE(c.custID(), custID);
        QCOMPARE(c.custBarcode(), barcode);
        QCOMPARE(c.custBalance(), balance);
        QCOMPARE(c.custRemarks(), remarks);
        // The client objects carry no value for these fields, so they keep 0 and empty text; both
        // time stamps take the time passed in.
        QCOMPARE(c.custLicNbr(), 0);
        QCOMPARE(c.custDataName(), QString());
        QCOMPARE(c.custCreatedDateTime(), kNow);
        QCOMPARE(c.custModifiedDateTime(), kNow);
    }

    // Of the six entries two are objects. The others are skipped without an error, and the two
    // keep their order.
    void nonObjectsDropped() {
        const QList<CustomerModel> customers = TestDataLoader::customersFromJson(
            array(R"([1, "text", {"id":"1","name":"One","phone_number":"+966","address":"Riyadh"}, null, [],
                      {"id":"2"}])"),
            kNow);
        QCOMPARE(customers.size(), 2);
        QCOMPARE(customers[0].custName(), "One");
        QCOMPARE(customers[0].custPhones(), "+966");
        QCOMPARE(customers[0].custAddress(), "Riyadh");
        QCOMPARE(customers[1].custID(), 2);
        QCOMPARE(customers[1].custName(), QString());
        QCOMPARE(TestDataLoader::itemsFromJson(array(R"([1, "x", true])"), kNow).size(), 0);
    }

    // An item is first read strictly, and a wrongly typed field sends the whole item to the
    // lenient mapping. Here items 1, 2, 3 and 5 go that way: a number in ItmID twice, text in
    // ItmLicNbr, a number in ItmName. Items 0 and 4 pass the strict read.
    void itemsStrictOrLenient() {
        const QList<ItemModel> items = TestDataLoader::itemsFromJson(array(R"([
            {"ItmID": "ITM-1", "ItmBarcode": "628", "ItmName": "Tea", "ItmPrice": 5, "ItmAttFileName": "a.pdf",
             "ItmCreatedDateTime": "2024-01-01T00:00:00.000"},
            {"ItmID": 42, "ItmName": "Numbered", "ItmQty": "3.5", "ItmVATPctg": " ", "ItmRemarks": "  r  ",
             "ItmAttFileName": "lost.pdf"},
            {"ItmID": 43, "barcode": "B-43", "ItmPrice": "9.5", "price": 100, "ItmVATPctg": "15"},
            {"ItmLicNbr": "1", "id": "X-1", "name": "By id"},
            {"id": "only", "barcode": "other", "name": "keys"},
            {"ItmName": 7}
        ])"),
                                                                     kNow);
        QCOMPARE(items.size(), 6);
        // Strict read keeps everything, including the attachment and the given date.
        QCOMPARE(items[0].itmID(), "ITM-1");
        QVERIFY(items[0].hasAttachments());
        QCOMPARE(items[0].itmCreatedDateTime(), QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
        // A number in ItmID: lenient; bar code falls back to the code, no attachment, the call's time.
        QCOMPARE(items[1].itmID(), "42");
        QCOMPARE(items[1].itmBarcode(), "42");
        QCOMPARE(items[1].itmName(), "Numbered");
        QCOMPARE(items[1].itmQty(), 3.5);
        QCOMPARE(items[1].itmPrice(), 0.0);
        // A blank VAT text means no rate, not a rate of 0.
        QVERIFY(!items[1].itmVATPctg());
        QCOMPARE(items[1].itmRemarks(), std::optional<QString>("r"));
        QVERIFY(!items[1].itmAttFileName());
        QCOMPARE(items[1].itmCreatedDateTime(), kNow);
        // The other key "barcode" is tried before the code, so the result is B-43 and not 43. For
        // the price the Itm key wins: 9.5, not the 100 under "price".
        QCOMPARE(items[2].itmBarcode(), "B-43");
        QCOMPARE(items[2].itmPrice(), 9.5);
        QCOMPARE(items[2].itmVATPctg(), std::optional<double>(15));
        // The text in ItmLicNbr is what fails the strict read here. Only through that failure are
        // "id" and "name" looked at, unlike in the next item.
        QCOMPARE(items[3].itmID(), "X-1");
        QCOMPARE(items[3].itmName(), "By id");
        // Only other keys: the strict read succeeds with empty texts (no fall-back to id/name).
        QCOMPARE(items[4].itmID(), QString());
        QCOMPARE(items[4].itmName(), QString());
        QCOMPARE(items[4].itmBarcode(), QString());
        // The strict read is not given the call's time: a missing date becomes the current time,
        // which cannot equal the fixed kNow.
        QVERIFY(items[4].itmCreatedDateTime() != kNow);
        // The number is turned into text. With neither a bar code nor a code present, the
        // fall-back has nothing to copy and the bar code stays empty.
        QCOMPARE(items[5].itmName(), "7");
        QCOMPARE(items[5].itmBarcode(), QString());
    }

    // Three parts split by slashes are turned round just as they are written, without padding:
    // 2024/3/5 becomes 5-3-2024. Rows that do not have that shape come back unchanged.
    void journalDate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("converted");
        QTest::newRow("padded") << "2024/03/05"
                                << "05-03-2024";
        QTest::newRow("one digit") << "2024/3/5"
                                   << "5-3-2024";
        QTest::newRow("hyphens untouched") << "2024-03-05"
                                           << "2024-03-05";
        QTest::newRow("two parts") << "2024/03"
                                   << "2024/03";
        QTest::newRow("empty") << ""
                               << "";
    }
    void journalDate() {
        QFETCH(QString, text);
        QFETCH(QString, converted);
        QCOMPARE(TestDataLoader::journalDateToDDMMYYYY(text), converted);
    }

    void journalRows() {
        // Taken before the call, so that a date replaced by the loading time can be recognised as
        // not earlier than this.
        const QDateTime before = QDateTime::currentDateTime();
        const QList<JournalModel> lines = TestDataLoader::journalFromCsv(
            u"n,date,amt,cur,cust,k,b,desc,doc\r\n"
            "1,2024/3/5,-5,SAR,1001,x,y,\"سداد، نقدي\",RCT-1\r\n"
            "2,2024/03/06,0,SAR,1002,x,y,eight fields\r\n"
            "\r\n"
            "3,2024-03-07,12.5,SAR,abc,x,y,hyphen date,D-3,extra,columns\r\n"_qs);
        // The header, the blank line and the row of eight fields are gone. A line needs nine
        // fields, and further ones, as in the last row, are ignored.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].jourDate(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
        QCOMPARE(lines[0].joursCustID(), 1001);
        QCOMPARE(lines[0].jourDesc(), u"سداد، نقدي"_qs);
        QCOMPARE(lines[0].jourDoc(), "RCT-1");
        QCOMPARE(lines[0].jourAmt(), -5.0);
        // A date with hyphens is not turned round and does not read as day-month-year, so the line
        // is kept with the loading time as its date.
        QVERIFY(lines[1].jourDate() >= before);
        // The customer text abc is not an integer and gives 0; the line itself is not dropped.
        QCOMPARE(lines[1].joursCustID(), 0);
        QCOMPARE(lines[1].jourAmt(), 12.5);
        // This line has nine fields, so it is dropped for being the first line and not for being
        // short.
        QCOMPARE(TestDataLoader::journalFromCsv(u"only,a,header,line,,,,,"_qs).size(), 0);
        QCOMPARE(TestDataLoader::journalFromCsv(u""_qs).size(), 0);
    }

    // Each distinct date text is read once per file; every text must still read as it does on
    // its own (the fall-back to the loading time included), however often and in whatever order
    // it comes. Read in a zone whose clocks skip midnight once a year.
    void journalDatesReadOncePerText_data() {
        QTest::addColumn<QString>("date");
        // Several rows spell one day in different ways, because each spelling is a text of its
        // own. Others roll over (month 13, 30 February), lack a part, hold letters or other
        // digits, or exceed the usual lengths. On 4 November 2018 the clocks in São Paulo went
        // from midnight straight to one o'clock.
        for (const char *date : {"2024/3/5",
                                 "2024/03/05",
                                 "2024/3/05",
                                 "1/1/1",
                                 "01/1/1",
                                 "2024/13/01",
                                 "2024/02/30",
                                 "2024/0/0",
                                 "2018/11/04",
                                 "2018/11/4",
                                 "0/1/1",
                                 "2024/03",
                                 "2024-03-07",
                                 "2024//05",
                                 "2024/a/05",
                                 " 2024/3/5",
                                 "١٤٤٥/٠٣/٠٥",
                                 "20240/300/500/",
                                 "123456789012/1/1",
                                 ""})
            QTest::newRow(date) << QString::fromUtf8(date);
    }
    void journalDatesReadOncePerText() {
        QFETCH(QString, date);
        // A null result means the variable was not set, which differs from set but empty; the
        // guard below uses this to put back the right state.
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "America/Sao_Paulo");
        // Makes the C library take up the changed TZ; without it the earlier zone could stay in
        // use.
        tzset();
        // Runs on each way out, a failed check included, so the zone does not leak into later rows
        // and tests.
        const auto restore = qScopeGuard([&] {
            zone.isNull() ? qunsetenv("TZ") : qputenv("TZ", zone);
            tzset();
        });
        QString csv = u"h\n"_qs;
        for (const QString &text : {date, u"2024/1/1"_qs, date, u"2024/01/01"_qs, date})
            csv += u"1,\"%1\",1,S,1,x,y,d,D\n"_qs.arg(text);
        const QDateTime before = QDateTime::currentDateTime();
        const QList<JournalModel> lines = TestDataLoader::journalFromCsv(csv);
        const QDateTime after = QDateTime::currentDateTime();
        QCOMPARE(lines.size(), 5);
        const bool dated = date.count(u'/') == 2;
        const QDateTime alone = parseDateDDMMYYYY(TestDataLoader::journalDateToDDMMYYYY(date));
        // There are two ways to fall back: the text does not have exactly two slashes, or it has
        // them but the rearranged text is refused as a date.
        const bool fallsBack = !dated || !readDateDDMMYYYY(TestDataLoader::journalDateToDDMMYYYY(date));
        // The lines that hold the tested text; 1 and 3 are checked after the loop.
        for (int i : {0, 2, 4}) {
            if (fallsBack) {
                QVERIFY(lines[i].jourDate() >= before && lines[i].jourDate() <= after);
                // The date and the creation stamp must be the very same instant, so a fallen-back
                // line can be known by comparing the two. The block test below relies on this.
                QCOMPARE(lines[i].jourDate(), lines[i].jourCreatedDateTime());
            } else {
                // Compared with a reading of the text by itself in the same zone, so skipped
                // midnights and rolled-over months are covered without spelling out the result.
                QCOMPARE(lines[i].jourDate(), alone);
            }
        }
        QCOMPARE(lines[1].jourDate(), QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
        QCOMPARE(lines[3].jourDate(), QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    }

    // A file is read a block of whole lines at a time: the lines are those of the whole text
    // decoded and parsed at once, whatever falls on a block's edge (byte order marks, blank and
    // short lines, CR LF, multi-byte characters, a last line without its end).
    void journalFileReadInBlocksAsWhole() {
        QByteArray bytes = "\xEF\xBB\xBFJourRowID,JourDate,JourAmt,C,JoursCustID,K,B,JourDesc,JourDoc\r\n";
        // The size is tested before a line is added, so the text ends up slightly above 1.2
        // million bytes.
        for (int i = 0; bytes.size() < 1'200'000; ++i) {
            const QByteArray lead = i % 997 == 0 ? "\xEF\xBB\xBF" : "";
            bytes += lead + QByteArray::number(i) + ',' + QByteArray::number(2020 + i % 5) + '/' +
                     QByteArray::number(i % 14) + '/' + QByteArray::number(i % 31) + ',' +
                     QByteArray::number((i % 2000) * 1.25 - 700) + ",SAR," +
                     QByteArray::number(1001 + i % 40) + ",x,y,\"" +
                     (i % 3 ? QByteArray("فاتورة مبيعات، رقم ") : QByteArray("Invoice ")) +
                     QByteArray::number(i) + "\",DOC-" + QByteArray::number(i) + (i % 2 ? "\r\n" : "\n");
            // Adds two blank lines, one ended by CR LF and one by LF.
            if (i % 501 == 0)
                bytes += "\r\n\n";
            if (i % 777 == 0)
                bytes += "short,line\n";
        }
        bytes += "99,2024/1/1,1,S,7,x,y,last,L"; // no line end
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Journal.csv"_qs);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        // Closing writes out what QFile still buffers; the loader opens the path by itself and
        // must find the whole text.
        file.close();
        const QList<JournalModel> whole = TestDataLoader::journalFromCsv(QString::fromUtf8(bytes));
        const QList<JournalModel> read = TestDataLoader::readJournalFile(path);
        // Without this, two empty lists would compare equal and the test would pass having
        // compared nothing.
        QVERIFY(whole.size() > 10'000);
        QCOMPARE(read.size(), whole.size());
        for (qsizetype i = 0; i < whole.size(); ++i) {
            QCOMPARE(read[i].joursCustID(), whole[i].joursCustID());
            QCOMPARE(read[i].jourAmt(), whole[i].jourAmt());
            QCOMPARE(read[i].jourDesc(), whole[i].jourDesc());
            QCOMPARE(read[i].jourDoc(), whole[i].jourDoc());
            // Undated lines carry each call's own loading time.
            if (whole[i].jourDate() != whole[i].jourCreatedDateTime())
                QCOMPARE(read[i].jourDate(), whole[i].jourDate());
            else
                QCOMPARE(read[i].jourDate(), read[i].jourCreatedDateTime());
        }
        QCOMPARE(read.back().jourDesc(), u"last"_qs);
    }

    // The amounts 1, 2 and 4 belong to customers 5, 1005 and 0, so each possible sum points to
    // exactly one set of lines.
    void linesOfCustomer() {
        const QList<JournalModel> lines = TestDataLoader::journalFromCsv(
            u"h\n1,2024/1/1,1,S,5,x,y,a,d\n1,2024/1/1,2,S,1005,x,y,b,d\n1,2024/1/1,4,S,0,x,y,c,d\n"_qs);
        auto sum = [](const QList<JournalModel> &ls) {
            double s = 0;
            for (const JournalModel &l : ls)
                s += l.jourAmt();
            return s;
        };
        // A line belongs to the customer if it carries the customer's number or the number in the
        // bar code: 1 for 5 and 2 for 1005 make 3.
        QCOMPARE(sum(TestDataLoader::linesOf(lines, CustomerModel({.custID = 5, .custBarcode = "1005"}))),
                 3.0);
        // The unreadable bar code must not draw in the lines of customer 0, or the sum would be 5.
        QCOMPARE(sum(TestDataLoader::linesOf(lines, CustomerModel({.custID = 5, .custBarcode = "c-5"}))),
                 1.0);
        // A code that is not an integer gives number 0: only the lines of customer 0.
        QCOMPARE(sum(TestDataLoader::linesOf(lines, CustomerModel({.custID = 0, .custBarcode = "c-5"}))),
                 4.0);
    }

    // The directory is new and empty, so the file cannot exist; the load ends with an empty list
    // and not with an exception.
    void missingFileGivesNoLines() {
        QTemporaryDir dir;
        QCOMPARE(TestSupport::finish(TestDataLoader::loadJournalForCustomerFrom(dir.filePath("none.csv"),
                                                                                CustomerModel({.custID = 1})))
                     .size(),
                 0);
    }

    // The shipped sample: thousands of lines for every seed client, adding up to its balance.
    void shippedSample() {
        const QList<JournalModel> all = TestSupport::finish(TestDataLoader::loadJournal());
        QVERIFY2(all.size() >= 2000, qPrintable(QString::number(all.size())));
        // The position is the link to the customer: entry i is the balance for bar code 1001 + i,
        // so the order must follow the sample.
        const double balances[] = {15000, 2875,  0,    -450.5, 7820.25, 1200, 0,    320,  22950, 5600,  95.75,
                                   0,     11340, 780,  4100,   9875.5,  0,    150,  3300, 6250,  18000, -1200,
                                   2450,  0,     8700, 410,    13500,   65.4, 5000, 3725, 0,     2100};
        bool negative = false, positive = false;
        for (int i = 0; i < 32; ++i) {
            // Only the bar code is set, so the customer's lines are found through the number in
            // it.
            const CustomerModel customer({.custBarcode = QString::number(1001 + i)});
            const QList<JournalModel> lines =
                TestSupport::finish(TestDataLoader::loadJournalForCustomer(customer));
            QVERIFY(lines.size() > 20);
            double total = 0;
            for (const JournalModel &line : lines) {
                total += line.jourAmt();
                negative |= line.jourAmt() < 0;
                positive |= line.jourAmt() > 0;
                // Midnight shows that the date was read from the file; a line that fell back would
                // carry the time of day of the load.
                QVERIFY(line.jourDate().time() == QTime(0, 0));
            }
            // Many doubles are added up and values such as 65.4 have no exact binary form, so the
            // sum is compared within half a hundredth.
            QVERIFY2(std::abs(total - balances[i]) < 0.005, qPrintable(QString::number(1001 + i)));
        }
        QVERIFY(negative && positive);
    }

    void journalReadOffTheUiThread() {
        // The file is read on a worker: the UI thread keeps running its event loop meanwhile.
        // The pool's workers are held first, so a read done on the spot (or a worker faster than
        // this thread) cannot make the task ready before it is asked.
        QThreadPool *pool = QThreadPool::globalInstance();
        const int workers = pool->maxThreadCount();
        // Starts without permits, so each job below blocks its worker until the gate is released.
        QSemaphore gate;
        for (int i = 0; i < workers; ++i)
            pool->start([&gate] { gate.acquire(); });
        // Frees the workers if the check below fails and leaves early. It is declared after the
        // gate, so it runs before the gate is destroyed.
        auto release = qScopeGuard([&gate, workers] { gate.release(workers); });
        // With the workers all held, the read can only wait in the pool's queue, and the task must
        // come back unfinished.
        auto task = TestDataLoader::loadJournal();
        QVERIFY(!task.isReady());
        // The release is done by hand on the next line, because finish needs a free worker; the
        // guard must then not release a second time.
        release.dismiss();
        gate.release(workers);
        QCOMPARE(TestSupport::finish(std::move(task)).isEmpty(), false);
    }
};

TALLYVANE_TEST_MAIN(TestTestDataLoader)
#include "tst_test_data_loader.moc"
