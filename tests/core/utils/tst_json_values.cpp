// The one home of the JSON value helpers: a value as text, any JSON value from its text, and a
// whole number from text or number.
#include "core/utils/json_text.h"
#include "core/utils/number_text.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonObject>

// The three helpers under test answer with an optional, and the expected column holds one too, so
// a single QCOMPARE checks both presence and value.
class TestJsonValues : public QObject {
    Q_OBJECT

private slots:
    void valueAsText_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<std::optional<QString>>("text");
        QTest::newRow("integer") << QJsonValue(42) << std::optional<QString>("42");
        // A JSON number does not record how it was written, so 4.0 and 4 must give the same text,
        // without a decimal point.
        QTest::newRow("integer written as a real") << QJsonValue(4.0) << std::optional<QString>("4");
        QTest::newRow("negative") << QJsonValue(-7) << std::optional<QString>("-7");
        // 0.1 has no exact binary form; the text is the shortest that reads back as the same
        // double, not its long expansion.
        QTest::newRow("fraction, shortest") << QJsonValue(0.1) << std::optional<QString>("0.1");
        QTest::newRow("2.5") << QJsonValue(2.5) << std::optional<QString>("2.5");
        QTest::newRow("text") << QJsonValue("abc") << std::optional<QString>("abc");
        // Empty text is still a value and comes back as present, unlike null and undefined below,
        // which give nothing.
        QTest::newRow("empty text") << QJsonValue("") << std::optional<QString>("");
        QTest::newRow("true") << QJsonValue(true) << std::optional<QString>("true");
        QTest::newRow("false") << QJsonValue(false) << std::optional<QString>("false");
        // Arrays and objects become compact JSON, with no blanks between their parts.
        QTest::newRow("array") << QJsonValue(QJsonArray{1, "a"}) << std::optional<QString>(R"([1,"a"])");
        QTest::newRow("object") << QJsonValue(QJsonObject{{"k", 1}}) << std::optional<QString>(R"({"k":1})");
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << std::optional<QString>();
        QTest::newRow("undefined") << QJsonValue(QJsonValue::Undefined) << std::optional<QString>();
    }
    void valueAsText() {
        QFETCH(QJsonValue, value);
        QFETCH(std::optional<QString>, text);
        QCOMPARE(NumberText::jsonText(value), text);
    }

    void decodeAny_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<std::optional<QJsonValue>>("value");
        QTest::newRow("object") << QByteArray(R"({"a":1})")
                                << std::optional<QJsonValue>(QJsonObject{{"a", 1}});
        QTest::newRow("array") << QByteArray("[1,2]") << std::optional<QJsonValue>(QJsonArray{1, 2});
        // A lone value at the top level is accepted, not just an array or an object.
        QTest::newRow("bare number") << QByteArray("4") << std::optional<QJsonValue>(4);
        QTest::newRow("bare text") << QByteArray(R"("x")") << std::optional<QJsonValue>("x");
        // The text null is valid JSON, so the optional is filled and holds a JSON null. An empty
        // optional would mean that the text could not be read; callers must keep the two apart.
        QTest::newRow("null") << QByteArray("null")
                              << std::optional<QJsonValue>(QJsonValue(QJsonValue::Null));
        QTest::newRow("blanks around") << QByteArray(" true ") << std::optional<QJsonValue>(true);
        // Were the text simply wrapped in brackets to parse it, this would pass as a two-element
        // array, so more than one value has to be refused.
        QTest::newRow("two values") << QByteArray("1,2") << std::optional<QJsonValue>();
        QTest::newRow("not JSON") << QByteArray("hello") << std::optional<QJsonValue>();
        // No text is a failure to read, not a null value.
        QTest::newRow("empty") << QByteArray() << std::optional<QJsonValue>();
    }
    void decodeAny() {
        QFETCH(QByteArray, text);
        QFETCH(std::optional<QJsonValue>, value);
        QCOMPARE(JsonText::decodeAny(text), value);
    }

    void wholeNumber_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<std::optional<qint64>>("number");
        QTest::newRow("number") << QJsonValue(12) << std::optional<qint64>(12);
        // What counts is the value, not the way it was written: 12.0 is whole, whereas 1.5 gives
        // nothing and is not rounded.
        QTest::newRow("real without fraction") << QJsonValue(12.0) << std::optional<qint64>(12);
        QTest::newRow("fraction") << QJsonValue(1.5) << std::optional<qint64>();
        // Above 2^53 = 9007199254740992 a double can no longer tell neighbouring whole numbers
        // apart, so 1e17 is refused although it would fit 64 bits.
        QTest::newRow("beyond 2^53") << QJsonValue(1e17) << std::optional<qint64>();
        QTest::newRow("text") << QJsonValue("42") << std::optional<qint64>(42);
        QTest::newRow("signed text") << QJsonValue("-3") << std::optional<qint64>(-3);
        QTest::newRow("plus") << QJsonValue("+3") << std::optional<qint64>(3);
        QTest::newRow("sign only") << QJsonValue("-") << std::optional<qint64>();
        // Stricter than NumberText::parseInt, which accepts blanks around the digits.
        QTest::newRow("blank inside") << QJsonValue(" 3") << std::optional<qint64>();
        // Text must be written as an integer, so "3.0" is refused even though the number 12.0 is
        // accepted above.
        QTest::newRow("decimal text") << QJsonValue("3.0") << std::optional<qint64>();
        // A boolean is not taken as 1 or 0.
        QTest::newRow("bool") << QJsonValue(true) << std::optional<qint64>();
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << std::optional<qint64>();
    }
    void wholeNumber() {
        QFETCH(QJsonValue, value);
        QFETCH(std::optional<qint64>, number);
        QCOMPARE(NumberText::wholeNumber(value), number);
    }
};

TALLYVANE_TEST_MAIN(TestJsonValues)
#include "tst_json_values.moc"
