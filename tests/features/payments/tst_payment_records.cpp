// The payment records and the pure rules of the payments screens: strict reading as a table,
// writing back, value semantics, textual forms, the search rule, the editor's payload and queue
// id, and dates shown as the local calendar day (run in Asia/Riyadh, UTC+3).
#include "core/utils/formatters.h"
#include "core/utils/iso8601.h"
#include "core/utils/json_text.h"
#include "data/models/json_fields.h"
#include "data/models/payment_model.h"
#include "features/payments/data/datasources/payments_local_data_source.h"
#include "features/payments/data/mappers/payment_mappers.h"
#include "features/payments/presentation/state/payment_cards_model.h"
#include "features/payments/presentation/state/payment_details.h"
#include "features/payments/presentation/state/payment_editor.h"
#include "features/payments/presentation/state/payments_list.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <ctime>

namespace {

// A marker that payment() looks for in `changes`. A member holding this text is removed, so no
// case can give a field this literal string as its value.
const QString kMissing = QStringLiteral("<missing>");

// A full payment; `changes` replace members, kMissing removes one.
QJsonObject payment(QJsonObject changes = {}) {
    // The base has all 14 members, with explicit nulls for the unset ones. QJsonObject keeps its
    // keys sorted, so the order written here does not survive, and key order has to be checked on
    // encoded text instead.
    QJsonObject base{{"id", "pay-1"},
                     {"payment_number", "PAY-2026-001"},
                     {"type", "received"},
                     {"amount", 100.5},
                     {"date", "2026-03-01T07:15:00Z"},
                     {"customer_name", "Acme"},
                     {"supplier_name", QJsonValue::Null},
                     {"reference", "INV-1"},
                     {"payment_method", "cash"},
                     {"bank_account", QJsonValue::Null},
                     {"check_number", QJsonValue::Null},
                     {"notes", "thanks"},
                     {"status", "completed"},
                     {"invoice_id", "inv-1"}};
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        // Null and numbers never equal the marker string, so they are inserted as given. {"notes",
        // kMissing} leaves 13 members, while {"notes", Null} keeps 14, which lets a case tell an
        // absent key from a null one.
        if (it.value() == QJsonValue(kMissing))
            base.remove(it.key());
        else
            base.insert(it.key(), it.value());
    }
    return base;
}

// How reading a payment may end. TypeError covers a member of the wrong JSON type and a required
// one that is null or absent; FormatError covers a string whose text cannot be parsed.
enum class Outcome { Reads, TypeError, FormatError };

// Sets the four fields the payload cases share and leaves the others at the defaults of Form.
// Cases that need optional fields copy the result and fill them in.
PaymentEditor::Form form(const QString &type, const QString &amount, const QDateTime &date,
                         const QString &method) {
    PaymentEditor::Form f;
    f.type = type;
    f.amountText = amount;
    f.date = date;
    f.paymentMethod = method;
    return f;
}

} // namespace

// Qt Test carries column values through QVariant, so both types must be known to the metatype
// system. The macro has to stand outside any namespace and before the first addColumn or QFETCH of
// the type.
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(PaymentEditor::Form)

class TestPaymentRecords : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots. If a check fails here they are skipped, so no
    // date case can run in the wrong zone.
    void initTestCase() {
        // East of UTC, so a UTC day and the local day differ in the evening.
        qputenv("TZ", "Asia/Riyadh");
        // Makes the C library read TZ again; setting the variable alone need not change a zone
        // that was already loaded.
        tzset();
        // Proves that the zone took effect: midnight on the 12th at UTC+3 is 21:00 UTC on the
        // 11th.
        QCOMPARE(QDateTime(QDate(2026, 11, 12), QTime(0, 0)).toUTC().toString(Qt::ISODate),
                 QStringLiteral("2026-11-11T21:00:00Z"));
    }

    // Each row after the first changes a single member of a valid payment, so the outcome can only
    // come from that member.
    void readsStrictly_data() {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<Outcome>("outcome");
        QTest::newRow("complete") << payment() << Outcome::Reads;
        QTest::newRow("integer amount") << payment({{"amount", 100}}) << Outcome::Reads;
        QTest::newRow("amount as text") << payment({{"amount", "100"}}) << Outcome::TypeError;
        QTest::newRow("amount null") << payment({{"amount", QJsonValue::Null}}) << Outcome::TypeError;
        QTest::newRow("id as number") << payment({{"id", 7}}) << Outcome::TypeError;
        // An absent required key fails in the same way as a null one.
        QTest::newRow("status missing") << payment({{"status", kMissing}}) << Outcome::TypeError;
        QTest::newRow("type missing") << payment({{"type", kMissing}}) << Outcome::TypeError;
        QTest::newRow("method null") << payment({{"payment_method", QJsonValue::Null}}) << Outcome::TypeError;
        // Notes may be absent, but the next row shows that a value of the wrong type is still
        // refused and not treated as missing.
        QTest::newRow("notes missing") << payment({{"notes", kMissing}}) << Outcome::Reads;
        QTest::newRow("notes as number") << payment({{"notes", 3}}) << Outcome::TypeError;
        // The value is a string, so it passes the type check and fails only when parsed. The
        // number in the next row never gets as far as parsing.
        QTest::newRow("date not a date") << payment({{"date", "yesterday"}}) << Outcome::FormatError;
        QTest::newRow("date as number") << payment({{"date", 20260301}}) << Outcome::TypeError;
        QTest::newRow("date only") << payment({{"date", "2026-03-01"}}) << Outcome::Reads;
    }
    void readsStrictly() {
        QFETCH(QJsonObject, json);
        QFETCH(Outcome, outcome);
        switch (outcome) {
        // There is nothing to compare here: the row passes if no exception leaves fromJson.
        case Outcome::Reads:
            PaymentModel::fromJson(json);
            break;
        case Outcome::TypeError:
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, PaymentModel::fromJson(json));
            break;
        case Outcome::FormatError:
            QVERIFY_THROWS_EXCEPTION(JsonFormatError, PaymentModel::fromJson(json));
            break;
        }
    }

    void readsValues() {
        const PaymentModel integer = PaymentModel::fromJson(payment({{"amount", 100}, {"notes", kMissing}}));
        QCOMPARE(integer.amount, 100.0);
        // Absent notes and the explicit null of supplier_name both read as nullopt, so the model
        // does not keep the difference.
        QCOMPARE(integer.notes, std::nullopt);
        QCOMPARE(integer.supplierName, std::nullopt);
        QCOMPARE(integer.customerName, std::optional<QString>("Acme"));

        // "Z": a UTC instant, written back in UTC with milliseconds.
        const PaymentModel utc = PaymentModel::fromJson(payment());
        // QDateTime compares instants, not zones, so the time spec needs a check of its own.
        QCOMPARE(utc.date.timeSpec(), Qt::UTC);
        QCOMPARE(Iso8601::format(utc.date), QStringLiteral("2026-03-01T07:15:00.000Z"));
        QCOMPARE(utc.toJson().value("date").toString(), QStringLiteral("2026-03-01T07:15:00.000Z"));

        // A day alone: local midnight of that day.
        const PaymentModel day = PaymentModel::fromJson(payment({{"date", "2026-03-01"}}));
        // Without this check, 2026-02-28T21:00Z held in UTC would also equal the local midnight
        // compared below.
        QCOMPARE(day.date.timeSpec(), Qt::LocalTime);
        QCOMPARE(day.date, QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::LocalTime));
    }

    void writesAllKeysInOrder() {
        const PaymentModel model = PaymentModel::fromJson(payment({{"amount", 100}}));
        const QJsonObject json = model.toJson();
        // Empty optional fields are still written, as null, so the count stays at 14.
        QCOMPARE(json.size(), 14);
        // value() gives Undefined for an absent key, and isNull() is false for that, so this shows
        // the key is there and holds null.
        QVERIFY(json.value("supplier_name").isNull());
        QCOMPARE(PaymentModel::fromJson(json), model);
        // The text is checked directly because a QJsonObject could show neither the key order nor
        // that the integer 100 goes out as 100.0.
        const QByteArray text = model.toJsonText();
        QVERIFY2(text.startsWith(
                     R"({"id":"pay-1","payment_number":"PAY-2026-001","type":"received","amount":100.0,)"),
                 text.constData());
        QVERIFY(text.endsWith(R"("status":"completed","invoice_id":"inv-1"})"));
    }

    void valueSemanticsAndText() {
        const PaymentModel a = PaymentModel::fromJson(payment());
        const PaymentModel b = PaymentModel::fromJson(payment());
        // Differs from the other two in check_number alone, which is null in them.
        const PaymentModel c = PaymentModel::fromJson(payment({{"check_number", "77"}}));
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
        QVERIFY(a != c);
        // Hashes of unequal values may collide in general, but for these fixed values a difference
        // shows that check_number takes part in the hash.
        QVERIFY(qHash(a) != qHash(c));
        QCOMPARE(
            a.toString(),
            QStringLiteral("PaymentModel(id: pay-1, paymentNumber: PAY-2026-001, type: received, amount: "
                           "100.5, date: 2026-03-01T07:15:00.000Z, customerName: Acme, supplierName: null, "
                           "reference: INV-1, paymentMethod: cash, bankAccount: null, checkNumber: null, "
                           "notes: thanks, status: completed, invoiceId: inv-1)"));
        const Payment entity = PaymentModelMapper::toEntity(a);
        // The entity must print the same fields in the same order as the model, with only the type
        // name changed. A field added to one text must be added to the other.
        QCOMPARE(entity.toString(), a.toString().replace("PaymentModel(", "Payment("));
        QCOMPARE(entity, PaymentModelMapper::toEntity(b));
        QCOMPARE(qHash(entity), qHash(PaymentModelMapper::toEntity(b)));
    }

    void demoPaymentsAreBuiltAnew() {
        const QList<PaymentModel> first = PaymentsLocalDataSourceImpl::demoPayments();
        // A failed QCOMPARE leaves the function, so the indexing below is not reached with a
        // shorter list.
        QCOMPARE(first.size(), 2);
        QCOMPARE(first[0].paymentNumber, QStringLiteral("PAY-2026-001"));
        QCOMPARE(first[1].amount, 2875.0);
    }

    void searchesByNumberOnly_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("matches");
        // An empty search lets every payment through.
        QTest::newRow("empty") << "PAY-2026-001"
                               << "" << true;
        QTest::newRow("lower case") << "PAY-2026-002"
                                    << "pay-2026-002" << true;
        QTest::newRow("other number") << "PAY-2026-001"
                                      << "pay-2026-002" << false;
        QTest::newRow("prefix") << "PAY-2026-001"
                                << "PAY" << true;
        // The search text is not trimmed, so a leading blank prevents the match.
        QTest::newRow("leading blank") << "PAY-2026-001"
                                       << " PAY" << false;
        // matches() is given the number and nothing else, so text from another field finds
        // nothing.
        QTest::newRow("customer name") << "PAY-2026-001"
                                       << "Acme" << false;
    }
    void searchesByNumberOnly() {
        QFETCH(QString, number);
        QFETCH(QString, search);
        QFETCH(bool, matches);
        QCOMPARE(PaymentsList::matches(number, search), matches);
    }

    void cardsShowTheCounterpartyAndLocalDay() {
        PaymentCardsModel cards;
        Payment issued = PaymentModelMapper::toEntity(
            PaymentModel::fromJson(payment({{"type", "issued"}, {"date", "2026-11-11T21:30:00Z"}})));
        // Only the type differs between the two cards, so any difference in counterparty comes
        // from the type.
        Payment received = issued;
        received.type = QStringLiteral("received");
        cards.setPayments({issued, received});
        const QModelIndex first = cards.index(0);
        // An issued payment without a supplier has an empty counterparty (the customer is not shown).
        QCOMPARE(cards.data(first, PaymentCardsModel::CounterpartyRole).toString(), QString());
        QCOMPARE(cards.data(first, PaymentCardsModel::ReceivedRole).toBool(), false);
        QCOMPARE(cards.data(cards.index(1), PaymentCardsModel::CounterpartyRole).toString(),
                 QStringLiteral("Acme"));
        // 21:30 UTC on 11 November is 00:30 on 12 November in Riyadh.
        QCOMPARE(cards.data(first, PaymentCardsModel::DateTextRole).toString(),
                 DateFormatter::formatDate(QDate(2026, 11, 12)));
    }

    void detailsTexts_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("day");
        // The exact boundary: 21:00 UTC is 00:00 in Riyadh, the first instant of the 12th.
        QTest::newRow("evening UTC is the next local day") << "2026-11-11T21:00:00Z"
                                                           << "12/11/2026";
        QTest::newRow("no leading zeros") << "2026-01-05T10:00:00Z"
                                          << "5/1/2026";
        // A date without a time is read as local midnight, so no zone shift can move it to another
        // day.
        QTest::newRow("local date only") << "2026-01-05"
                                         << "5/1/2026";
        // 23:30 at UTC-1 is 00:30 UTC on the 5th and 03:30 in Riyadh, so the day shown is not the
        // one written in the text.
        QTest::newRow("offset") << "2026-01-04T23:30:00-01:00"
                                << "5/1/2026";
    }
    void detailsTexts() {
        QFETCH(QString, date);
        QFETCH(QString, day);
        const PaymentModel model = PaymentModel::fromJson(payment({{"date", date}, {"amount", 12.5}}));
        const QVariantMap map = PaymentDetails::toMap(model);
        QCOMPARE(map.value("dateText").toString(), day);
        QCOMPARE(map.value("amountText").toString(), QStringLiteral("12.50"));
        QVERIFY(map.contains("customerName"));
        // The supplier is null, so it gets no entry at all.
        QVERIFY(!map.contains("supplierName"));
        // The invoice id is left out although this payment has one, inv-1.
        QVERIFY(!map.contains("invoiceId"));
    }

    void payloads_data() {
        QTest::addColumn<PaymentEditor::Form>("form");
        QTest::addColumn<QByteArray>("expected"); // the body as sent: keys in order, reals as reals
        // Local midnight on 12 November, so the expected bodies below carry 21:00 UTC on the 11th.
        const QDateTime midnight(QDate(2026, 11, 12), QTime(0, 0), Qt::LocalTime);
        PaymentEditor::Form plain = form("received", "250", midnight, "cash");
        // The body has a completed status although form() sets none, and optional fields left
        // unset produce no key, not a null.
        QTest::newRow("five keys")
            << plain
            << QByteArray(R"({"type":"received","amount":250.0,"date":"2026-11-11T21:00:00.000Z",)"
                          R"("payment_method":"cash","status":"completed"})");
        PaymentEditor::Form spaced = plain;
        // Blanks around the amount are dropped when it becomes a number, while the trailing blanks
        // of the notes are sent as typed.
        spaced.amountText = "  12.5 ";
        spaced.notes = "paid in full  ";
        // Sent even though the type is received. The body lists supplier_name, reference, notes,
        // whatever order the fields were filled in.
        spaced.supplierName = "Hidden supplier";
        spaced.reference = "R-1";
        QTest::newRow("blanks kept, hidden supplier sent, optional keys in their order")
            << spaced
            << QByteArray(R"({"type":"received","amount":12.5,"date":"2026-11-11T21:00:00.000Z",)"
                          R"("payment_method":"cash","status":"completed","supplier_name":"Hidden supplier",)"
                          R"("reference":"R-1","notes":"paid in full  "})");
        // Copied from plain and not from spaced, so the bank account is the only optional key
        // expected.
        PaymentEditor::Form negative = plain;
        // Read as -3 × 10^5, giving -300000.0; payload() does not refuse a negative amount.
        negative.amountText = "-3e5";
        negative.type = "issued";
        negative.bankAccount = "SA00";
        negative.paymentMethod = "check";
        QTest::newRow("sign, exponent, hidden bank account")
            << negative
            << QByteArray(R"({"type":"issued","amount":-300000.0,"date":"2026-11-11T21:00:00.000Z",)"
                          R"("payment_method":"check","status":"completed","bank_account":"SA00"})");
    }
    void payloads() {
        QFETCH(PaymentEditor::Form, form);
        QFETCH(QByteArray, expected);
        // Compares encoded bytes, so a changed key order or 250 in place of 250.0 fails.
        QCOMPARE(JsonText::encode(PaymentEditor::payload(form)), expected);
    }

    void amountsThatAreNotNumbers_data() {
        QTest::addColumn<QString>("amount");
        // The decimal sign must be a point, whatever the user's locale.
        QTest::newRow("decimal comma") << "12,5";
        QTest::newRow("arabic digits") << QStringLiteral("١٢");
        QTest::newRow("words") << "ten";
        // Nothing is left after trimming, and that is an error, not zero.
        QTest::newRow("blank") << "  ";
    }
    void amountsThatAreNotNumbers() {
        QFETCH(QString, amount);
        // The amount alone makes this throw, so the current time can serve as the date without
        // making the result vary.
        QVERIFY_THROWS_EXCEPTION(
            JsonFormatError,
            PaymentEditor::payload(form("received", amount, QDateTime::currentDateTime(), "cash")));
    }

    void queueIds_data() {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("id");
        // When both keys hold a value, id wins over payment_id.
        QTest::newRow("id") << QJsonObject{{"id", "pay-9"}, {"payment_id", "x"}} << "pay-9";
        QTest::newRow("payment_id only") << QJsonObject{{"payment_id", "p-77"}} << "p-77";
        // A null id is passed over and the search goes on to later keys; the number found is
        // turned into text.
        QTest::newRow("null id, number") << QJsonObject{{"id", QJsonValue::Null}, {"number", 42}} << "42";
        QTest::newRow("none") << QJsonObject{{"ok", true}} << "1700000000123";
        // Unlike null, an empty id ends the search: payment_id is not tried and the fallback is
        // used.
        QTest::newRow("empty id") << QJsonObject{{"id", ""}, {"payment_id", "x"}} << "1700000000123";
    }
    void queueIds() {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, id);
        // The last argument is the fallback, returned when the answer yields no usable id.
        QCOMPARE(EditorState::recordId(answer, PaymentEditor::kRecordIdKeys, QStringLiteral("1700000000123")),
                 id);
    }

    void editorRules() {
        PaymentEditor editor;
        QCOMPARE(editor.property("paymentType").toString(), QStringLiteral("received"));
        QCOMPARE(editor.property("paymentMethod").toString(), QStringLiteral("cash"));
        // Picking a day stores local midnight of that day, the same form of date the payload cases
        // use.
        editor.pickDay(QDate(2026, 1, 5));
        QCOMPARE(editor.dateText(), QStringLiteral("5/1/2026"));
        QCOMPARE(editor.date(), QDateTime(QDate(2026, 1, 5), QTime(0, 0), Qt::LocalTime));
        // Outside the picker's range, or not a day: ignored.
        editor.pickDay(QDate(2031, 1, 1));
        // 31 February does not exist, so the day picked earlier must stay in place.
        editor.pickDayParts(2026, 2, 31);
        QCOMPARE(editor.dateText(), QStringLiteral("5/1/2026"));
        // With a day already picked, the picker opens on it.
        QCOMPARE(editor.pickerStartDay(), QDate(2026, 1, 5));
    }
};

// The moc include below is needed because a class with Q_OBJECT is defined in this source file and
// not in a header.
TALLYVANE_TEST_MAIN(TestPaymentRecords)
#include "tst_payment_records.moc"
