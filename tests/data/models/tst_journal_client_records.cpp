// The journal entry and client records: reading rules as tables, writing back, value semantics
// and textual forms; balance in cents.
#include "core/utils/iso8601.h"
#include "data/models/client_model.h"
#include "data/models/journal_entry_model.h"
#include "data/models/json_fields.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace {

// Stands for a key that is not there at all, which a JSON null cannot express: {"id", kMissing}
// gives an object without "id", while {"id", QJsonValue()} keeps the key and sets it to null. The
// reading tables need both cases.
const QString kMissing = QStringLiteral("<missing>");

// Works on its own copy of base, so each row starts from an unaltered record. A key in changes
// replaces the one in base, or is added if base has none.
QJsonObject changed(QJsonObject base, const QJsonObject &changes) {
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        // Only a string equal to the marker removes a key. Numbers, nulls, lists and objects never
        // compare equal to a string, so they go on to insert().
        if (it.value() == QJsonValue(kMissing))
            base.remove(it.key());
        else
            base.insert(it.key(), it.value());
    }
    return base;
}

// A cash line with a debit of 100 and a null description. Tests pass just the keys that differ, as
// entry() does for its second line.
QJsonObject line(const QJsonObject &changes = {}) {
    return changed(QJsonObject{{"id", "1"},
                               {"account_code", "1101"},
                               {"account_name", "Cash"},
                               {"debit", 100},
                               {"credit", 0},
                               {"description", QJsonValue()}},
                   changes);
}

// The two lines add up to a debit of 100 and a credit of 100.5, so this entry does not balance.
// The "complete" row still expects it to read: a balance check inside fromJson() would break these
// tests.
QJsonObject entry(const QJsonObject &changes = {}) {
    return changed(
        QJsonObject{{"id", "je-1"},
                    {"entry_number", "JE-1"},
                    {"date", "2026-11-11T21:00:00Z"},
                    {"description", "Opening"},
                    {"lines", QJsonArray{line(), line({{"id", "2"}, {"debit", 0}, {"credit", 100.5}})}},
                    {"total_debit", 100},
                    {"total_credit", 100.5},
                    {"reference", "REF"},
                    {"status", "posted"},
                    {"notes", QJsonValue()}},
        changes);
}

// Holds one amount with a fraction and one whole number, so the text form checked in
// clientValues() covers both 1250.5 and 0.0.
QJsonObject client(const QJsonObject &changes = {}) {
    return changed(QJsonObject{{"id", "1001"},
                               {"name", "acme"},
                               {"phone_number", "+966 50 123"},
                               {"email", "a@example.sa"},
                               {"address", "King Fahd Road"},
                               {"city", "Riyadh"},
                               {"company", "Acme Trading"},
                               {"total_purchases", 1250.5},
                               {"outstanding_balance", 0},
                               {"last_purchase_date", "2026-11-11T21:00:00Z"},
                               {"notes", "good"}},
                   changes);
}

enum class Outcome { Reads, TypeError, FormatError };

// Turns the exception into a value that a table column can hold; the record itself is thrown away.
// Any other exception type passes through to the test instead of being counted as an outcome.
template <typename Read>
Outcome outcomeOf(Read read) {
    try {
        read();
        return Outcome::Reads;
    } catch (const JsonTypeError &) {
        return Outcome::TypeError;
    } catch (const JsonFormatError &) {
        return Outcome::FormatError;
    }
}

} // namespace

// The macro specialises a Qt template, so it has to stand at global scope, after the unnamed
// namespace is closed. It lets the enum be used as a test column and in QFETCH.
Q_DECLARE_METATYPE(Outcome)

class TestJournalClientRecords : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this slot first because of its _data suffix, then calls journalReading() once
    // for each row. A row is the full entry with one thing changed and the outcome expected from
    // it.
    void journalReading_data() {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<Outcome>("outcome");
        QTest::newRow("complete") << entry() << Outcome::Reads;
        QTest::newRow("optional absent")
            << entry({{"reference", kMissing}, {"notes", kMissing}}) << Outcome::Reads;
        QTest::newRow("local date") << entry({{"date", "2026-11-12T00:00:00"}}) << Outcome::Reads;
        // The totals stay at 100 and 100.5 with no lines to back them, so reading is not expected
        // to compare totals with lines.
        QTest::newRow("no lines") << entry({{"lines", QJsonArray{}}}) << Outcome::Reads;
        // Each of these eight keys gives two rows, as an absent key and a null must both fail as a
        // wrong type. "reference" and "notes" are left out because they may be absent.
        for (const char *key : {"id", "entry_number", "date", "description", "lines", "total_debit",
                                "total_credit", "status"}) {
            QTest::addRow("%s missing", key) << entry({{key, kMissing}}) << Outcome::TypeError;
            QTest::addRow("%s null", key) << entry({{key, QJsonValue()}}) << Outcome::TypeError;
        }
        QTest::newRow("id a number") << entry({{"id", 7}}) << Outcome::TypeError;
        // Journal amounts are strict: text is refused even when it spells a number. A client's
        // total_purchases accepts such text, so the two records cannot share one reading rule.
        QTest::newRow("total as text") << entry({{"total_debit", "100"}}) << Outcome::TypeError;
        QTest::newRow("reference a number") << entry({{"reference", 5}}) << Outcome::TypeError;
        // Optional means absent or null; a value of another type is still an error.
        QTest::newRow("notes a list") << entry({{"notes", QJsonArray{}}}) << Outcome::TypeError;
        QTest::newRow("lines an object") << entry({{"lines", QJsonObject{}}}) << Outcome::TypeError;
        QTest::newRow("line not an object") << entry({{"lines", QJsonArray{1}}}) << Outcome::TypeError;
        // A fault inside a line has to come out of the entry's own fromJson(), not lead to a
        // skipped line.
        QTest::newRow("line id a number")
            << entry({{"lines", QJsonArray{line({{"id", 1}})}}}) << Outcome::TypeError;
        QTest::newRow("line debit text")
            << entry({{"lines", QJsonArray{line({{"debit", "1"}})}}}) << Outcome::TypeError;
        QTest::newRow("line credit missing")
            << entry({{"lines", QJsonArray{line({{"credit", kMissing}})}}}) << Outcome::TypeError;
        QTest::newRow("line description number")
            << entry({{"lines", QJsonArray{line({{"description", 3}})}}}) << Outcome::TypeError;
        // The value has the right type but its text is no ISO date, hence the format error. The
        // number in the next row fails on its type instead.
        QTest::newRow("date not ISO") << entry({{"date", "12/11/2026"}}) << Outcome::FormatError;
        QTest::newRow("date a number") << entry({{"date", 1700000000}}) << Outcome::TypeError;
    }
    void journalReading() {
        QFETCH(QJsonObject, json);
        QFETCH(Outcome, outcome);
        QCOMPARE(outcomeOf([&] { JournalEntryModel::fromJson(json); }), outcome);
    }

    void journalValues() {
        const JournalEntryModel e = JournalEntryModel::fromJson(entry());
        QCOMPARE(e.date, QDateTime(QDate(2026, 11, 11), QTime(21, 0), Qt::UTC));
        // QDateTime equality compares moments, so the check above would also pass for the same
        // instant in another zone. The time spec needs a check of its own.
        QCOMPARE(e.date.timeSpec(), Qt::UTC);
        QCOMPARE(e.lines.size(), 2);
        QCOMPARE(e.lines[1].credit, 100.5);
        QCOMPARE(e.totalCredit, 100.5);
        QVERIFY(!e.notes);
        QCOMPARE(*e.reference, QStringLiteral("REF"));
        // Text without a zone mark is taken as local time, and must be written back without a "Z"
        // further down.
        const JournalEntryModel local = JournalEntryModel::fromJson(entry({{"date", "2026-11-12T00:00:00"}}));
        QCOMPARE(local.date.timeSpec(), Qt::LocalTime);
        // Written back and read again: the same record; the date keeps its form.
        QCOMPARE(JournalEntryModel::fromJson(e.toJson()), e);
        // Writing adds milliseconds even when the text that was read had none.
        QCOMPARE(e.toJson().value("date").toString(), QStringLiteral("2026-11-11T21:00:00.000Z"));
        QCOMPARE(local.toJson().value("date").toString(), QStringLiteral("2026-11-12T00:00:00.000"));
        // value() gives Undefined for an absent key, which is not equal to Null, so this proves
        // that the key is written.
        QCOMPARE(e.toJson().value("notes"), QJsonValue(QJsonValue::Null));
        QCOMPARE(e.toJson().value("lines").toArray().at(0).toObject().keys().size(), 6);
        // Whole amounts keep a decimal in the text form: 100 is written as 100.0, where
        // QJsonDocument would write 100.
        QVERIFY(e.toJsonText().contains("\"total_debit\":100.0"));
        // QJsonObject sorts its keys, which would put "date" first. The text form must keep the
        // record's own order.
        QVERIFY(e.toJsonText().startsWith("{\"id\":\"je-1\",\"entry_number\""));
    }

    void journalValueSemantics() {
        const JournalEntryModel a = JournalEntryModel::fromJson(entry());
        JournalEntryModel b = a;
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
        // Changing b must leave a as it was, or the two would still be equal.
        b.lines.swapItemsAt(0, 1);
        QVERIFY(a != b); // lines compare in order
        // Starts again from a, so that the account name is the only difference in the next check.
        b = a;
        b.lines[0].accountName = QStringLiteral("Bank");
        QVERIFY(a != b);
        // The second a is dropped as a duplicate, which needs the hash and the equality to agree;
        // b stays because one field of one line differs.
        const QSet<JournalEntryModel> set{a, a, b};
        QCOMPARE(set.size(), 2);
    }

    void journalText() {
        const JournalEntryLine l = JournalEntryLine::fromJson(line());
        QCOMPARE(l.toString(), QStringLiteral("JournalEntryLine(id: 1, accountCode: 1101, accountName: Cash, "
                                              "debit: 100.0, credit: 0.0, description: null)"));
        // With a single line the list in the expected text is just l.toString(), with no separator
        // to spell out. The totals are not recalculated and stay at 100.0 and 100.5.
        const JournalEntryModel e = JournalEntryModel::fromJson(entry({{"lines", QJsonArray{line()}}}));
        QCOMPARE(
            e.toString(),
            QStringLiteral("JournalEntryModel(id: je-1, entryNumber: JE-1, date: 2026-11-11T21:00:00.000Z, "
                           "description: Opening, lines: [") +
                l.toString() +
                QStringLiteral("], totalDebit: 100.0, totalCredit: 100.5, reference: REF, status: posted, "
                               "notes: null)"));
    }

    void money_data() {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<bool>("same");
        // As doubles, 0.1 + 0.2 gives 0.30000000000000004, so a plain == would call these amounts
        // different.
        QTest::newRow("0.1 + 0.2 vs 0.3") << 0.1 + 0.2 << 0.3 << true;
        QTest::newRow("100 vs 100") << 100.0 << 100.0 << true;
        // The tolerance has an upper bound too: a difference of 0.01 must still count.
        QTest::newRow("one cent apart") << 100.01 << 100.0 << false;
        QTest::newRow("500 vs 400") << 500.0 << 400.0 << false;
        QTest::newRow("zero") << 0.0 << 0.0 << true;
        QTest::newRow("negative") << -0.1 - 0.2 << -0.3 << true;
    }
    void money() {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(bool, same);
        QCOMPARE(JournalMoney::sameAmount(a, b), same);
    }

    // Client reading is looser than journal reading: only "id" must be present and be text. The
    // other text fields may be null but not a number.
    void clientReading_data() {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<Outcome>("outcome");
        QTest::newRow("complete") << client() << Outcome::Reads;
        QTest::newRow("id a number") << client({{"id", 1001}}) << Outcome::TypeError;
        QTest::newRow("id null") << client({{"id", QJsonValue()}}) << Outcome::TypeError;
        QTest::newRow("id missing") << client({{"id", kMissing}}) << Outcome::TypeError;
        QTest::newRow("name null") << client({{"name", QJsonValue()}}) << Outcome::Reads;
        QTest::newRow("name missing") << client({{"name", kMissing}}) << Outcome::Reads;
        QTest::newRow("name a number") << client({{"name", 5}}) << Outcome::TypeError;
        QTest::newRow("phone null") << client({{"phone_number", QJsonValue()}}) << Outcome::Reads;
        QTest::newRow("phone a number") << client({{"phone_number", 966}}) << Outcome::TypeError;
        for (const char *key : {"email", "address", "city", "company", "notes"}) {
            QTest::addRow("%s null", key) << client({{key, QJsonValue()}}) << Outcome::Reads;
            QTest::addRow("%s a number", key) << client({{key, 1}}) << Outcome::TypeError;
        }
        // This table shows only that nothing is thrown. What becomes of odd amounts is checked in
        // clientLenientValues().
        QTest::newRow("purchases text") << client({{"total_purchases", "12.5"}}) << Outcome::Reads;
        QTest::newRow("purchases bool") << client({{"total_purchases", true}}) << Outcome::Reads;
        QTest::newRow("date a number") << client({{"last_purchase_date", 5}}) << Outcome::Reads;
    }
    void clientReading() {
        QFETCH(QJsonObject, json);
        QFETCH(Outcome, outcome);
        QCOMPARE(outcomeOf([&] { ClientModel::fromJson(json); }), outcome);
    }

    // When present is false the amount column is a filler that the test never compares.
    void clientLenientValues_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("present");
        QTest::addColumn<double>("amount");
        QTest::newRow("number") << QJsonValue(1250.5) << true << 1250.5;
        QTest::newRow("whole number") << QJsonValue(7) << true << 7.0;
        QTest::newRow("numeric text") << QJsonValue("125000") << true << 125000.0;
        // Blanks around the number are ignored, so " 12.75 " reads as 12.75.
        QTest::newRow("numeric text with fraction") << QJsonValue(" 12.75 ") << true << 12.75;
        QTest::newRow("text not a number") << QJsonValue("a lot") << false << 0.0;
        QTest::newRow("empty text") << QJsonValue("") << false << 0.0;
        QTest::newRow("null") << QJsonValue() << false << 0.0;
        QTest::newRow("bool") << QJsonValue(true) << false << 0.0;
        // The largest double is about 1.8e308, so 1e999 does not fit. It must read as absent, not
        // as infinity.
        QTest::newRow("too large for a double") << QJsonValue("1e999") << false << 0.0;
    }
    void clientLenientValues() {
        QFETCH(QJsonValue, value);
        QFETCH(bool, present);
        QFETCH(double, amount);
        const ClientModel c = ClientModel::fromJson(client({{"total_purchases", value}}));
        QCOMPARE(c.totalPurchases.has_value(), present);
        // Reading an empty optional through * is undefined, so the amount is compared only when
        // there is one.
        if (present)
            QCOMPARE(*c.totalPurchases, amount);
    }

    void clientValues() {
        // Three gaps at once: a null name, a phone number that is not there and a date that cannot
        // be read. None of them may stop the record from reading.
        const ClientModel c = ClientModel::fromJson(
            client({{"name", QJsonValue()}, {"phone_number", kMissing}, {"last_purchase_date", "soon"}}));
        // A null and an empty QString compare equal, so this asks only that the text is empty.
        QCOMPARE(c.name, QString());
        QCOMPARE(c.phoneNumber, QString());
        QVERIFY(!c.lastPurchaseDate);
        const ClientModel full = ClientModel::fromJson(client());
        QCOMPARE(*full.lastPurchaseDate, QDateTime(QDate(2026, 11, 11), QTime(21, 0), Qt::UTC));
        QCOMPARE(ClientModel::fromJson(full.toJson()), full);
        QCOMPARE(full.toJson().keys().size(), 11);
        QCOMPARE(c.toJson().value("last_purchase_date"), QJsonValue(QJsonValue::Null));
        // Two separate reads of the same JSON must hash alike, as equal records have to for use in
        // a QSet.
        QCOMPARE(qHash(full), qHash(ClientModel::fromJson(client())));
        QVERIFY(full != c);
        // A date whose text in some zone has a five-digit year reads as absent, so what is written
        // back always reads (found by fuzzing: "9999-12-31T23:00:00Z" came back as nothing).
        const ClientModel farEnd =
            ClientModel::fromJson(client({{"last_purchase_date", "9999-12-31T23:00:00Z"}}));
        // One hour east of UTC this moment is already 00:00 on 1 January 10000.
        QVERIFY(!farEnd.lastPurchaseDate);
        QCOMPARE(ClientModel::fromJson(farEnd.toJson()), farEnd);
        QCOMPARE(
            full.toString(),
            QStringLiteral("ClientModel(id: 1001, name: acme, phoneNumber: +966 50 123, email: a@example.sa, "
                           "address: King Fahd Road, city: Riyadh, company: Acme Trading, totalPurchases: "
                           "1250.5, outstandingBalance: 0.0, lastPurchaseDate: 2026-11-11T21:00:00.000Z, "
                           "notes: good)"));
    }
};

TALLYVANE_TEST_MAIN(TestJournalClientRecords)
#include "tst_journal_client_records.moc"
