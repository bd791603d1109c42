// Reals that do not fit a 64-bit whole number (1e300, NaN, the infinities) never reach a plain
// cast: the range-checked conversions give nothing, and the readers built on them fall back.
#include "core/utils/number_text.h"
#include "data/models/journal_entry_model.h"
#include "test_support.h"

#include <cmath>
#include <limits>

class TestNumberRanges : public QObject {
    Q_OBJECT

private slots:
    void conversions_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QVariant>("truncated"); // no value: invalid QVariant
        QTest::addColumn<QVariant>("rounded");
        QTest::addColumn<QVariant>("jsonText");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("1e300") << 1e300 << QVariant() << QVariant() << QVariant("1e+300");
        QTest::newRow("-1e300") << -1e300 << QVariant() << QVariant() << QVariant("-1e+300");
        QTest::newRow("NaN") << std::nan("") << QVariant() << QVariant() << QVariant("nan");
        QTest::newRow("+infinity") << inf << QVariant() << QVariant() << QVariant("inf");
        QTest::newRow("-infinity") << -inf << QVariant() << QVariant() << QVariant("-inf");
        QTest::newRow("2^63") << 9223372036854775808.0 << QVariant() << QVariant()
                              << QVariant("9223372036854776000");
        QTest::newRow("-2^63") << -9223372036854775808.0 << QVariant(std::numeric_limits<qint64>::min())
                               << QVariant(std::numeric_limits<qint64>::min())
                               << QVariant("-9223372036854776000");
        QTest::newRow("2.5") << 2.5 << QVariant(qint64(2)) << QVariant(qint64(3)) << QVariant("2.5");
        QTest::newRow("-2.5") << -2.5 << QVariant(qint64(-2)) << QVariant(qint64(-3)) << QVariant("-2.5");
        QTest::newRow("42") << 42.0 << QVariant(qint64(42)) << QVariant(qint64(42)) << QVariant("42");
    }
    void conversions() {
        QFETCH(double, value);
        QFETCH(QVariant, truncated);
        QFETCH(QVariant, rounded);
        QFETCH(QVariant, jsonText);
        const std::optional<qint64> t = NumberText::truncatedInt64(value);
        QCOMPARE(t.has_value(), truncated.isValid());
        if (t)
            QCOMPARE(*t, truncated.toLongLong());
        const std::optional<qint64> r = NumberText::roundedInt64(value);
        QCOMPARE(r.has_value(), rounded.isValid());
        if (r)
            QCOMPARE(*r, rounded.toLongLong());
        // The textual form of a JSON number (failure messages, sign-in answers) never casts
        // what does not fit; QJsonValue keeps NaN and the infinities as they are.
        const std::optional<QString> text = NumberText::jsonText(QJsonValue(value));
        QVERIFY(text);
        QCOMPARE(*text, jsonText.toString());
        const std::optional<qint64> whole = NumberText::wholeNumber(QJsonValue(value));
        QVERIFY(!whole || (std::fabs(value) <= 9007199254740992.0 && *whole == qint64(value)));
        // Money in cents saturates; NaN counts as nothing and is never a positive amount.
        const qint64 cents = JournalMoney::cents(value);
        if (std::isnan(value))
            QCOMPARE(cents, qint64(0));
        else if (std::fabs(value) > 1e17)
            QCOMPARE(cents,
                     value > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min());
    }
};

TALLYVANE_TEST_MAIN(TestNumberRanges)
#include "tst_number_ranges.moc"
