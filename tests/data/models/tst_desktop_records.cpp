// The desktop-layout records: item JSON reading (strict), statement lines from CSV rows, the
// day-month-year dates, JSON and textual forms.
#include "data/models/customer_model.h"
#include "data/models/item_model.h"
#include "data/models/journal_model.h"
#include "data/models/json_type_error.h"
#include "test_support.h"

#include <QJsonDocument>
#include <QThread>

namespace {
// Text that does not parse gives an empty object, which the item reader accepts, so a typing error
// in a fixture appears as default values and not as an error.
QJsonObject object(const char *json) {
    return QJsonDocument::fromJson(json).object();
}
// Local time, as in the dates that the readers give.
QDateTime midnight(int y, int m, int d) {
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}
} // namespace

// Checks the three record types by themselves, without loader, file or server. Items are read from
// JSON with strict types for texts and whole numbers but tolerance for price and VAT; statement
// lines are built from CSV fields; customers are built in place. The JSON and text forms are
// compared with fixed key counts and wording, so a new field means changing these tests as well.
// Missing or unreadable dates become the current time, which is why several checks compare with
// the clock.
class TestDesktopRecords : public QObject {
    Q_OBJECT

private slots:
    void itemFromJsonStrict() {
        const ItemModel item = ItemModel::fromJson(object(R"({
            "ItmLicNbr": 3.9, "ItmDataName": "main", "ItmPointID": null, "ItmID": "ITM-1",
            "ItmBarcode": "628", "ItmName": "Tea", "ItmPrice": "12.5", "ItmQty": 7,
            "ItmVATPctg": 15, "ItmRemarks": "", "ItmAttFileName": null,
            "ItmCreatedBy": "admin", "ItmCreatedDateTime": "2024-03-01T10:15:30.000",
            "ItmModifiedDateTime": "not a date"})"));
        // A fraction in a whole-number field is cut off and not rounded: 3.9 gives 3.
        QCOMPARE(item.itmLicNbr(), 3);
        QCOMPARE(item.itmDataName(), "main");
        // A null and a missing key, as in the next check, both give 0 and raise no type error.
        QCOMPARE(item.itmPointID(), 0);
        QCOMPARE(item.itmRowID(), 0);
        QCOMPARE(item.itmID(), "ITM-1");
        // Unlike the whole-number fields, the price also takes a number written as text.
        QCOMPARE(item.itmPrice(), 12.5);
        QCOMPARE(item.itmQty(), 7.0);
        QCOMPARE(item.itmVATPctg(), std::optional<double>(15));
        // An empty text stays a present value; the null in ItmAttFileName below becomes no value.
        QCOMPARE(item.itmRemarks(), std::optional<QString>(QString()));
        QVERIFY(!item.itmAttFileName());
        QVERIFY(!item.hasAttachments());
        // The text names no zone and is read as local time.
        QCOMPARE(item.itmCreatedDateTime(), QDateTime(QDate(2024, 3, 1), QTime(10, 15, 30)));
        // A date that cannot be read is replaced by the current time. The few seconds of tolerance
        // cover the time between the read and this check.
        QVERIFY(qAbs(item.itmModifiedDateTime().secsTo(QDateTime::currentDateTime())) < 5);
        QCOMPARE(item.itmModifiedBy(), QString());
    }

    // Each row gives a single field a JSON type that it does not take. These errors are what makes
    // the loader turn to its lenient mapping, so a field that grew more tolerant would change
    // which items go there.
    void itemTypeErrors_data() {
        QTest::addColumn<QString>("json");
        QTest::newRow("number in ItmID") << R"({"ItmID": 42})";
        QTest::newRow("number in ItmName") << R"({"ItmName": 1})";
        QTest::newRow("text in ItmLicNbr") << R"({"ItmLicNbr": "1"})";
        QTest::newRow("bool in ItmRowID") << R"({"ItmRowID": true})";
        QTest::newRow("number in ItmRemarks") << R"({"ItmRemarks": 5})";
        QTest::newRow("object in ItmAttFileName") << R"({"ItmAttFileName": {}})";
    }
    void itemTypeErrors() {
        QFETCH(QString, json);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, ItemModel::fromJson(object(json.toUtf8())));
    }

    // One JsonTypeError for every reader: the desktop records and the invoices word it alike.
    void oneTypeErrorClass() {
        try {
            ItemModel::fromJson(object(R"({"ItmID": 42})"));
            // Reached only if fromJson does not throw; without it a missing error would let the
            // test pass.
            QFAIL("no error");
        } catch (const JsonTypeError &e) {
            // The message names the type found, the type wanted and the key.
            QCOMPARE(e.toString(), "TypeError: type 'num' is not a subtype of type 'String?' of 'ItmID'");
        }
        // Built from a ready text, the error adds just the prefix TypeError: in front.
        QCOMPARE(JsonTypeError("'id' must be text, got a number").toString(),
                 "TypeError: 'id' must be text, got a number");
    }

    // Price and VAT do not raise, whatever the rows put in them. An unreadable price becomes 0, an
    // unreadable VAT rate becomes no value.
    void itemNumbersNeverRaise_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<double>("price");
        QTest::addColumn<std::optional<double>>("vat");
        QTest::newRow("VAT as letters")
            << R"({"ItmPrice": 5, "ItmVATPctg": "abc"})" << 5.0 << std::optional<double>();
        QTest::newRow("VAT as numeric text")
            << R"({"ItmVATPctg": " 15 "})" << 0.0 << std::optional<double>(15);
        QTest::newRow("VAT as number") << R"({"ItmVATPctg": 15})" << 0.0 << std::optional<double>(15);
        // A rate of 0 is a real rate and must stay apart from a missing one.
        QTest::newRow("VAT zero") << R"({"ItmVATPctg": 0})" << 0.0 << std::optional<double>(0);
        QTest::newRow("VAT null") << R"({"ItmVATPctg": null})" << 0.0 << std::optional<double>();
        QTest::newRow("price letters") << R"({"ItmPrice": "cheap"})" << 0.0 << std::optional<double>();
        QTest::newRow("price bool") << R"({"ItmPrice": true})" << 0.0 << std::optional<double>();
        // Too large for a double: not an infinite price (it would not survive toJson either).
        QTest::newRow("price overflows")
            << R"({"ItmPrice": "1e999", "ItmVATPctg": "-1e999"})" << 0.0 << std::optional<double>();
        // The strict read does not know the short keys: the price is 0 and not 9, and the code
        // stays empty instead of x.
        QTest::newRow("only other keys")
            << R"({"id": "x", "barcode": "y", "name": "z", "price": 9})" << 0.0 << std::optional<double>();
    }
    void itemNumbersNeverRaise() {
        QFETCH(QString, json);
        QFETCH(double, price);
        QFETCH(std::optional<double>, vat);
        const ItemModel item = ItemModel::fromJson(object(json.toUtf8()));
        QCOMPARE(item.itmPrice(), price);
        QCOMPARE(item.itmVATPctg(), vat);
        QCOMPARE(item.itmID(), QString());
    }

    void itemMissingDatesAreNow() {
        const ItemModel first = ItemModel::fromJson({});
        // The clock is read in milliseconds, so without a pause both items could get the same time
        // and the comparisons below would fail.
        QThread::msleep(5);
        const ItemModel second = ItemModel::fromJson({});
        QVERIFY(first.itmCreatedDateTime().isValid());
        QVERIFY(first.itmCreatedDateTime() < second.itmCreatedDateTime());
        // Equality includes the time stamps, so two items read from the same empty object are not
        // equal.
        QVERIFY(first != second);
    }

    // An empty file name counts as no attachment, just like a missing one.
    void hasAttachments_data() {
        QTest::addColumn<std::optional<QString>>("file");
        QTest::addColumn<bool>("has");
        QTest::newRow("name") << std::optional<QString>("a.pdf") << true;
        QTest::newRow("empty") << std::optional<QString>(QString()) << false;
        QTest::newRow("missing") << std::optional<QString>() << false;
    }
    void hasAttachments() {
        QFETCH(std::optional<QString>, file);
        QFETCH(bool, has);
        QCOMPARE(ItemModel({.itmAttFileName = file}).hasAttachments(), has);
    }

    void itemRoundTripAndValueSemantics() {
        // The 6 milliseconds check that the text form pads them to three digits, as .006.
        const QDateTime stamp(QDate(2024, 1, 2), QTime(3, 4, 5, 6));
        // Designated initialisers must follow the order in which the fields are declared; fields
        // left out keep their defaults, which the checks below use.
        const ItemModel item({.itmLicNbr = 1,
                              .itmID = "A",
                              .itmName = u"شاي"_qs,
                              .itmPrice = 2.5,
                              .itmQty = -1,
                              .itmVATPctg = 15,
                              .itmRemarks = "r",
                              .itmAttFileName = "f.pdf",
                              .itmCreatedDateTime = stamp,
                              .itmModifiedDateTime = stamp});
        const QJsonObject json = item.toJson();
        // Fields that were not set are written as well, so the object has all 16 keys.
        QCOMPARE(json.keys().size(), 16);
        QCOMPARE(json.value("ItmCreatedDateTime").toString(), "2024-01-02T03:04:05.006");
        QCOMPARE(json.value("ItmDataName").toString(), "");
        QVERIFY(json.value("ItmVATPctg").isDouble());
        // Holds because the stamps are written with milliseconds and the optional fields come back
        // as the same values; coarser date text would break the equality.
        QCOMPARE(ItemModel::fromJson(json), item);
        // Equal items must have equal hashes, or a QSet or QHash would treat them as different
        // keys.
        QCOMPARE(qHash(ItemModel::fromJson(json)), qHash(item));
        QVERIFY(item.toString().startsWith("ItemModel(itmLicNbr: 1, itmDataName: , itmPointID: 0"));
        QVERIFY(item.toString().endsWith("itmModifiedDateTime: 2024-01-02T03:04:05.006)"));
        // A key that is absent would be undefined and not null, so this also shows that the key is
        // written when there is no rate.
        QVERIFY(ItemModel({.itmVATPctg = std::nullopt}).toJson().value("ItmVATPctg").isNull());
    }

    void customerJsonAndText() {
        const QDateTime stamp(QDate(2024, 5, 6), QTime(7, 8, 9));
        const CustomerModel customer({.custID = 1001,
                                      .custBarcode = "1001",
                                      .custName = "Gulf Star",
                                      .custBalance = -450.5,
                                      .custCreatedDateTime = stamp,
                                      .custModifiedDateTime = stamp});
        const QJsonObject json = customer.toJson();
        QCOMPARE(json.keys().size(), 15);
        QCOMPARE(json.value("CustID").toInteger(), 1001);
        QVERIFY(json.value("CustRemarks").isNull());
        QCOMPARE(json.value("CustBalance").toDouble(), -450.5);
        QCOMPARE(json.value("CustModifiedDateTime").toString(), "2024-05-06T07:08:09.000");
        // Missing remarks print as null while empty texts print as nothing. The whole wording is
        // fixed here, field order included.
        QCOMPARE(customer.toString(),
                 "CustomerModel(custLicNbr: 0, custDataName: , custPointID: 0, custRowID: 0, custID: 1001, "
                 "custBarcode: 1001, custName: Gulf Star, custPhones: , custAddress: , custBalance: -450.5, "
                 "custRemarks: null, custCreatedBy: , custCreatedDateTime: 2024-05-06T07:08:09.000, "
                 "custModifiedBy: , custModifiedDateTime: 2024-05-06T07:08:09.000)");
        // Built anew and not copied, so the comparison has to look at the values.
        CustomerModel same({.custID = 1001,
                            .custBarcode = "1001",
                            .custName = "Gulf Star",
                            .custBalance = -450.5,
                            .custCreatedDateTime = stamp,
                            .custModifiedDateTime = stamp});
        QCOMPARE(same, customer);
        QCOMPARE(qHash(same), qHash(customer));
        // Empty remarks and no remarks are different values, here as in the item's optional texts.
        QVERIFY(CustomerModel({.custRemarks = QString()}) != CustomerModel());
    }

    // A date has three whole numbers split by hyphens. Numbers out of range are carried over into
    // the neighbouring month or year; text of any other shape gives the current time.
    void parseDate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid: the current time
        QTest::newRow("15 January") << "15-01-2024" << midnight(2024, 1, 15);
        QTest::newRow("no leading zeros") << "5-3-2023" << midnight(2023, 3, 5);
        // Month 13 of 2023 is the first month of 2024, and the day stays 15.
        QTest::newRow("month 13 rolls over") << "15-13-2023" << midnight(2024, 1, 15);
        QTest::newRow("month 0 rolls back") << "1-0-2024" << midnight(2023, 12, 1);
        QTest::newRow("day 32 rolls over") << "32-01-2024" << midnight(2024, 2, 1);
        QTest::newRow("29 February 2023") << "29-02-2023" << midnight(2023, 3, 1);
        // Day 0 is the day before the first: for March 2024 that is 29 February, as 2024 is a leap
        // year.
        QTest::newRow("day 0") << "0-03-2024" << midnight(2024, 2, 29);
        // Month 25 lies 24 months after January 2022, which gives January 2024.
        QTest::newRow("month 25") << "1-25-2022" << midnight(2024, 1, 1);
        QTest::newRow("spaces around parts") << " 2 - 4 - 2024 " << midnight(2024, 4, 2);
        // Slashes are not accepted here; the loader's journalDateToDDMMYYYY turns such dates into
        // hyphen form first.
        QTest::newRow("slashes give now") << "15/01/2024" << QDateTime();
        QTest::newRow("two parts give now") << "15-01" << QDateTime();
        QTest::newRow("four parts give now") << "1-1-1-2024" << QDateTime();
        QTest::newRow("letters give now") << "aa-01-2024" << QDateTime();
        QTest::newRow("fraction gives now") << "1.5-01-2024" << QDateTime();
        QTest::newRow("empty gives now") << "" << QDateTime();
    }
    void parseDate() {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const QDateTime before = QDateTime::currentDateTime();
        const QDateTime parsed = parseDateDDMMYYYY(text);
        // An invalid expected value stands for the current time, which cannot be known beforehand,
        // so the result is checked to lie between two clock readings.
        if (expected.isValid()) {
            QCOMPARE(parsed, expected);
        } else {
            QVERIFY(parsed >= before);
            QVERIFY(parsed <= QDateTime::currentDateTime());
        }
    }

    void journalFromCsv() {
        const QDateTime before = QDateTime::currentDateTime();
        // The five fields come in the order date, customer, description, document, amount, which
        // is not the order of the columns in the file; the loader has to pick them out.
        const JournalModel line =
            JournalModel::fromCsv({"3-2-2024", " 1001 ", u"فاتورة مبيعات"_qs, "INV-7", "-5"});
        QCOMPARE(line.jourDate(), midnight(2024, 2, 3));
        QCOMPARE(line.joursCustID(), 1001);
        QCOMPARE(line.jourDesc(), u"فاتورة مبيعات"_qs);
        QCOMPARE(line.jourDoc(), "INV-7");
        QCOMPARE(line.jourAmt(), -5.0);
        QCOMPARE(line.jourLicNbr(), 0);
        QCOMPARE(line.jourDataName(), QString());
        QVERIFY(line.jourCreatedDateTime() >= before);
        // Not earlier rather than equal: this check leaves room for two separate clock readings.
        QVERIFY(line.jourModifiedDateTime() >= line.jourCreatedDateTime());

        // Bad fields do not raise an error. The customer number and the amount become 0, since a
        // comma is not taken as a decimal point, and the date becomes the current time.
        const JournalModel bad = JournalModel::fromCsv({"x", "abc", " d ", " e ", "1,5"});
        QCOMPARE(bad.joursCustID(), 0);
        QCOMPARE(bad.jourAmt(), 0.0);
        // Texts keep their outer spaces, while the customer number above is read in spite of them.
        QCOMPARE(bad.jourDesc(), " d ");
        QVERIFY(bad.jourDate() >= before);

        const QJsonObject json = line.toJson();
        // All 13 fields are written, including those that a CSV row does not fill.
        QCOMPARE(json.keys().size(), 13);
        QCOMPARE(json.value("JoursCustID").toInteger(), 1001);
        QCOMPARE(json.value("JourDate").toString(), "2024-02-03T00:00:00.000");
        QCOMPARE(json.value("JourAmt").toDouble(), -5.0);
    }
};

TALLYVANE_TEST_MAIN(TestDesktopRecords)
#include "tst_desktop_records.moc"
