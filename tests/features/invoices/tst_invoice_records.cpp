// The invoice records: strict reading as tables, writing back, value semantics, textual forms
// and the mapping to the domain form.
#include "core/utils/json_text.h"
#include "data/models/invoice_model.h"
#include "data/models/json_fields.h"
#include "features/invoices/data/mappers/invoice_mappers.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Marks a member to leave out (an Undefined value cannot be put into an object).
const QString kMissing = QStringLiteral("<missing>");

// Text that does not parse yields an empty object rather than an error, so a slip in a JSON
// literal passed here shows up later as a missing member.
QJsonObject object(const char *json) {
    return QJsonDocument::fromJson(json).object();
}

// Builds one invoice line of five members, with `changes` laid over the defaults. Members left
// alone keep their value and nothing is recalculated: item({{"quantity", 1}}) still has the total
// 100 that belongs to 2 x 50.
QJsonObject item(QJsonObject changes = {}) {
    QJsonObject base{
        {"id", "1"}, {"description", "Consulting"}, {"quantity", 2}, {"unit_price", 50}, {"total", 100}};
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        // The marker is matched by its string value. A JSON null therefore falls through to
        // insert() and stays in the object as an explicit null, which lets the tests tell an
        // absent member from a null one.
        if (it.value() == QJsonValue(kMissing))
            base.remove(it.key());
        else
            base.insert(it.key(), it.value());
    }
    return base;
}

// A full invoice; `changes` replace members, an Undefined value removes one.
QJsonObject invoice(QJsonObject changes = {}) {
    // The amounts deliberately need not add up for reading: the two lines total 200 while the
    // subtotal is 100, and the "complete" row still expects this record to read. The 15.5 gives
    // the tests a real with a fraction beside whole ones such as 100.
    QJsonObject base{{"id", "inv-1"},
                     {"invoice_number", "INV-001"},
                     {"customer_name", "Acme"},
                     {"customer_phone", "+966500000000"},
                     {"customer_email", "a@example.com"},
                     {"date", "2026-03-01T07:15:00Z"},
                     {"due_date", "2026-03-31"},
                     {"items", QJsonArray{item(), item({{"id", "2"}, {"quantity", 1}})}},
                     {"subtotal", 100},
                     {"tax_rate", 15},
                     {"tax_amount", 15.5},
                     {"discount", 0},
                     {"total", 115.5},
                     {"status", "sent"},
                     {"notes", "thanks"},
                     {"payment_terms", "30 days"}};
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        // The same marker rule as in item(). Only top-level members are compared, so a marker
        // meant for a line has to be passed through item() before the line goes into the array.
        if (it.value() == QJsonValue(kMissing))
            base.remove(it.key());
        else
            base.insert(it.key(), it.value());
    }
    return base;
}

// What InvoiceModel::fromJson did with a record: returned, threw JsonTypeError, or threw
// JsonFormatError.
enum class Outcome { Reads, TypeError, FormatError };

} // namespace

// Makes Outcome a metatype, the form in which a QTest data column and QFETCH carry it. The macro
// has to stand at global scope, hence after the anonymous namespace has closed.
Q_DECLARE_METATYPE(Outcome)

class TestInvoiceRecords : public QObject {
    Q_OBJECT

private slots:
    // Rows pair one altered record with the expected outcome. Since invoice() itself reads, a
    // failing row can be put down to the single member it changes.
    void reading_data() {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<Outcome>("outcome");
        const QJsonValue gone(kMissing);
        const QJsonValue null(QJsonValue::Null);
        QTest::newRow("complete") << invoice() << Outcome::Reads;
        // Optional members: absent and null are both accepted, but a present value of the wrong
        // type is still refused rather than treated as null.
        for (const char *key : {"customer_phone", "customer_email", "notes", "payment_terms"}) {
            QTest::addRow("%s missing", key) << invoice({{key, gone}}) << Outcome::Reads;
            QTest::addRow("%s null", key) << invoice({{key, null}}) << Outcome::Reads;
            QTest::addRow("%s a number", key) << invoice({{key, 5}}) << Outcome::TypeError;
        }
        // Required members: null counts as a type error just as absence does, so no default is
        // filled in for either.
        for (const char *key : {"id", "invoice_number", "customer_name", "date", "due_date", "items",
                                "subtotal", "tax_rate", "tax_amount", "discount", "total", "status"}) {
            QTest::addRow("%s missing", key) << invoice({{key, gone}}) << Outcome::TypeError;
            QTest::addRow("%s null", key) << invoice({{key, null}}) << Outcome::TypeError;
        }
        QTest::newRow("id a number") << invoice({{"id", 7}}) << Outcome::TypeError;
        QTest::newRow("subtotal as text") << invoice({{"subtotal", "100"}}) << Outcome::TypeError;
        // The two error kinds part here. "01/03/2026" is a string, the right JSON type, but cannot
        // be read as a date, so it is a format error; the number 20260301 fails earlier, on its
        // type.
        QTest::newRow("date not ISO") << invoice({{"date", "01/03/2026"}}) << Outcome::FormatError;
        QTest::newRow("date a number") << invoice({{"date", 20260301}}) << Outcome::TypeError;
        QTest::newRow("items an object") << invoice({{"items", QJsonObject{}}}) << Outcome::TypeError;
        QTest::newRow("line not an object") << invoice({{"items", QJsonArray{1}}}) << Outcome::TypeError;
        // Line errors surface through the invoice's own fromJson: one bad line makes the whole
        // record fail instead of being skipped.
        QTest::newRow("line id a number")
            << invoice({{"items", QJsonArray{item({{"id", 1}})}}}) << Outcome::TypeError;
        QTest::newRow("line quantity as text")
            << invoice({{"items", QJsonArray{item({{"quantity", "3"}})}}}) << Outcome::TypeError;
        QTest::newRow("line without total")
            << invoice({{"items", QJsonArray{item({{"total", kMissing}})}}}) << Outcome::TypeError;
        // An empty array is a valid list of lines; the member only has to be present and an array.
        QTest::newRow("no lines") << invoice({{"items", QJsonArray{}}}) << Outcome::Reads;
        // The status is read as free text and not checked against known values, so a status new to
        // the app does not stop a record from loading.
        QTest::newRow("unknown status") << invoice({{"status", "archived"}}) << Outcome::Reads;
    }
    void reading() {
        QFETCH(QJsonObject, json);
        QFETCH(Outcome, outcome);
        // Stays at Reads unless one of the two handlers changes it. Any other exception type is
        // not caught here and does not count as an outcome.
        Outcome got = Outcome::Reads;
        try {
            const InvoiceModel model = InvoiceModel::fromJson(json);
            // What reads is written back to the same record.
            QCOMPARE(InvoiceModel::fromJson(model.toJson()), model);
        } catch (const JsonTypeError &) {
            got = Outcome::TypeError;
        } catch (const JsonFormatError &) {
            got = Outcome::FormatError;
        }
        QCOMPARE(got, outcome);
    }

    // The fraction is cut towards zero, not rounded or floored: 3.9 gives 3 where rounding gives
    // 4, and -2.7 gives -2 where flooring gives -3.
    void quantityDropsTheFraction_data() {
        QTest::addColumn<double>("given");
        QTest::addColumn<int>("expected");
        QTest::newRow("3.9") << 3.9 << 3;
        QTest::newRow("2.7") << 2.7 << 2;
        QTest::newRow("-2.7") << -2.7 << -2;
        QTest::newRow("5") << 5.0 << 5;
    }
    void quantityDropsTheFraction() {
        QFETCH(double, given);
        QFETCH(int, expected);
        const InvoiceItem line = InvoiceItem::fromJson(item({{"quantity", given}}));
        QCOMPARE(line.quantity, expected);
        // toInteger() falls back to 0 for a value that is not a whole number. No row expects 0, so
        // a fraction written back would fail here.
        QCOMPARE(line.toJson().value("quantity").toInteger(), expected);
    }

    // Compares the two ways of writing a record. toJsonText() must keep the difference between
    // real and integer fields in the text, where 100 read into a real comes out as 100.0 and the
    // quantity as a bare integer.
    void wholeNumbersAreWrittenBackAsReals() {
        const InvoiceModel model = InvoiceModel::fromJson(object(
            R"({"id":"a","invoice_number":"N","customer_name":"C","date":"2026-03-01","due_date":"2026-03-01",
                "items":[{"id":"1","description":"d","quantity":3.9,"unit_price":100,"total":300}],
                "subtotal":100,"tax_rate":15,"tax_amount":15,"discount":0,"total":115,"status":"draft"})"));
        QCOMPARE(model.subtotal, 100.0);
        const QByteArray text = model.toJsonText();
        QVERIFY2(text.contains(R"("subtotal":100.0)"), text.constData());
        QVERIFY2(text.contains(R"("tax_rate":15.0)"), text.constData());
        // The comma is part of the pattern: it shows that the number ends after the 3, which rules
        // out both 3.0 and 3.9.
        QVERIFY2(text.contains(R"("quantity":3,)"), text.constData());
        QVERIFY2(text.contains(R"("unit_price":100.0)"), text.constData());
        // Keys in field order, optional members as null.
        QVERIFY(
            text.startsWith(R"({"id":"a","invoice_number":"N","customer_name":"C","customer_phone":null,)"));
        QVERIFY(text.endsWith(R"("status":"draft","notes":null,"payment_terms":null})"));
        // Parsed again, the text must equal toJson(): 100.0 and 100 are the same JSON number, so
        // the two outputs may differ in spelling but not in content.
        QCOMPARE(QJsonDocument::fromJson(text).object(), model.toJson());
        // The input has 12 members and the output 16, because the four absent optional ones are
        // written as null instead of being left out.
        QCOMPARE(model.toJson().size(), 16);
        QCOMPARE(model.toJson().value("items").toArray().first().toObject().size(), 5);
    }

    void dates_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QDateTime>("read");
        QTest::addColumn<QString>("written");
        QTest::newRow("Z is UTC") << "2026-03-01T07:15:00Z"
                                  << QDateTime(QDate(2026, 3, 1), QTime(7, 15), Qt::UTC)
                                  << "2026-03-01T07:15:00.000Z";
        QTest::newRow("offset to UTC")
            << "2026-03-01T10:15:00+03:00" << QDateTime(QDate(2026, 3, 1), QTime(7, 15), Qt::UTC)
            << "2026-03-01T07:15:00.000Z";
        // Without a zone the value stays local and is written without a suffix, so the expected
        // text holds whatever time zone the test machine uses.
        QTest::newRow("date alone is local midnight")
            << "2026-03-01" << QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::LocalTime)
            << "2026-03-01T00:00:00.000";
        // A space is accepted in place of the T, and the fraction .25 means 250 ms, written with
        // three digits.
        QTest::newRow("local with fraction")
            << "2026-03-01 10:15:00.25" << QDateTime(QDate(2026, 3, 1), QTime(10, 15, 0, 250), Qt::LocalTime)
            << "2026-03-01T10:15:00.250";
    }
    void dates() {
        QFETCH(QString, given);
        QFETCH(QDateTime, read);
        QFETCH(QString, written);
        const InvoiceModel model = InvoiceModel::fromJson(invoice({{"date", given}}));
        QCOMPARE(model.date, read);
        // QDateTime equality compares moments, so on a machine set to UTC a local time would equal
        // a UTC one. The time spec is checked separately to catch that mix-up.
        QCOMPARE(model.date.timeSpec(), read.timeSpec());
        QCOMPARE(model.toJson().value("date").toString(), written);
    }

    void equalityAndHash() {
        // Two separate reads of the same record, so equality and hash have to come from the field
        // values and not from a shared object.
        const InvoiceModel a = InvoiceModel::fromJson(invoice());
        const InvoiceModel b = InvoiceModel::fromJson(invoice());
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
        InvoiceModel swapped = b;
        // The lines differ in id and quantity, so swapping them shows that their order is part of
        // equality, for the record here and for the domain form below.
        swapped.items.swapItemsAt(0, 1);
        QVERIFY(swapped != a);
        QVERIFY(InvoiceModel::fromJson(invoice({{"notes", QJsonValue::Null}})) != a);

        const Invoice entity = InvoiceModelMapper::toEntity(a);
        QCOMPARE(entity, InvoiceModelMapper::toEntity(b));
        QCOMPARE(qHash(entity), qHash(InvoiceModelMapper::toEntity(b)));
        QVERIFY(InvoiceModelMapper::toEntity(swapped) != entity);
    }

    void mapperCopiesEveryField() {
        // The email is null so that the mapping of an empty optional is covered, while phone,
        // notes and payment terms cover filled ones.
        const InvoiceModel m = InvoiceModel::fromJson(invoice({{"customer_email", QJsonValue::Null}}));
        const Invoice e = InvoiceModelMapper::toEntity(m);
        QCOMPARE(e.id, m.id);
        QCOMPARE(e.invoiceNumber, m.invoiceNumber);
        QCOMPARE(e.customerName, m.customerName);
        QCOMPARE(e.customerPhone, m.customerPhone);
        QCOMPARE(e.customerEmail, std::nullopt);
        QCOMPARE(e.date, m.date);
        QCOMPARE(e.dueDate, m.dueDate);
        QCOMPARE(e.items.size(), 2);
        // The total stays 100.0 although 1 x 50 is 50: the mapper copies it and does not
        // recompute. The extra parentheses keep the commas in the braces from splitting the
        // macro's arguments.
        QCOMPARE(e.items[1], (InvoiceLineItem{"2", "Consulting", 1, 50.0, 100.0}));
        QCOMPARE(e.taxAmount, 15.5);
        QCOMPARE(e.total, 115.5);
        QCOMPARE(e.status, m.status);
        QCOMPARE(e.notes, m.notes);
        QCOMPARE(e.paymentTerms, m.paymentTerms);
        // The domain form's text mirrors the wire form's, under its own names.
        QCOMPARE(e.toString().mid(int(qstrlen("Invoice"))).replace("InvoiceLineItem", "InvoiceItem"),
                 m.toString().mid(int(qstrlen("InvoiceModel"))));
    }

    void textualForms() {
        const InvoiceItem line{"1", "Desk", 2, 10.0, 20.0};
        QCOMPARE(line.toString(),
                 "InvoiceItem(id: 1, description: Desk, quantity: 2, unitPrice: 10.0, total: 20.0)");
        QCOMPARE(InvoiceItemMapper::toEntity(line).toString(),
                 "InvoiceLineItem(id: 1, description: Desk, quantity: 2, unitPrice: 10.0, total: 20.0)");
        // The expected text below also shows the date rules: the UTC date ends in Z, while the due
        // date, given without a time, prints as local midnight without it.
        const InvoiceModel model = InvoiceModel::fromJson(invoice({{"notes", QJsonValue::Null}}));
        const QString text = model.toString();
        QVERIFY(text.startsWith("InvoiceModel(id: inv-1, invoiceNumber: INV-001, customerName: Acme, "
                                "customerPhone: +966500000000, customerEmail: a@example.com, "
                                "date: 2026-03-01T07:15:00.000Z, dueDate: 2026-03-31T00:00:00.000, items: "
                                "[InvoiceItem(id: 1, "));
        QVERIFY(text.endsWith("subtotal: 100.0, taxRate: 15.0, taxAmount: 15.5, discount: 0.0, total: 115.5, "
                              "status: sent, notes: null, paymentTerms: 30 days)"));
        QVERIFY(InvoiceModelMapper::toEntity(model).toString().startsWith("Invoice(id: inv-1, "));
    }

    void jsonTextKeepsRealsAndEscapes() {
        // A CBOR map is used because it keeps doubles and integers apart, which the encoder needs
        // to write "a" as 2.0 and "b" as 2. It also keeps the insertion order that the expected
        // text relies on.
        QCborMap map;
        map.insert(QStringLiteral("a"), QCborValue(2.0));
        map.insert(QStringLiteral("b"), QCborValue(qint64(2)));
        map.insert(QStringLiteral("c"), QStringLiteral("q\"\n\u0645"));
        map.insert(QStringLiteral("d"), QCborValue(0.1));
        map.insert(QStringLiteral("e"), QCborValue(1e21));
        // Large and small reals stay positional (200000.0, not 2e+05).
        map.insert(QStringLiteral("f"), QCborValue(200000.0));
        map.insert(QStringLiteral("g"), QCborValue(-0.0005));
        // Small enough to switch to exponent form, with a two-digit exponent (1e-07), whereas
        // -0.0005 above still stays positional.
        map.insert(QStringLiteral("h"), QCborValue(1e-7));
        QCOMPARE(JsonText::encode(map), QByteArray("{\"a\":2.0,\"b\":2,\"c\":\"q\\\"\\n\u0645\",\"d\":0.1,"
                                                   "\"e\":1e+21,\"f\":200000.0,\"g\":-0.0005,\"h\":1e-07}"));
    }
};

TALLYVANE_TEST_MAIN(TestInvoiceRecords)
#include "tst_invoice_records.moc"
