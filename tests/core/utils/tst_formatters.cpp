// Money and date formatting in the Arabic locale, and user-name normalising.
#include "core/utils/formatters.h"
#include "core/utils/validation.h"
#include "test_support.h"

#include <QThreadPool>
#include <cmath>
#include <limits>

// Checks the text that users see for money and dates, then the cleaning of typed input. Currency
// rows compare whole strings, invisible direction marks and spaces included, so a change of
// spacing shows up as a failure. Dates must come out in Arabic, with the calendar day they were
// given and no shift between zones. The input helpers return an optional, where no value stands
// for both missing and refused input.
class TestFormatters : public QObject {
    Q_OBJECT

private slots:
    void currency_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        const QString rlm = QStringLiteral("\u200F");
        // The no-break space keeps the symbol on the same line as the amount.
        const QString tail = QStringLiteral("\u00A0\u0631.\u0633 ");
        QTest::newRow("zero") << 0.0 << rlm + "0.00" + tail;
        QTest::newRow("fraction") << 1234.5 << rlm + "1,234.50" + tail;
        // 0.125 is exact in binary, so this is a true tie. It goes up to 0.13, where rounding half
        // to even would give 0.12.
        QTest::newRow("rounding") << 0.125 << rlm + "0.13" + tail;
        QTest::newRow("small") << 7.0 << rlm + "7.00" + tail;
        QTest::newRow("million") << 1000000.0 << rlm + "1,000,000.00" + tail;
        // The minus comes after the direction mark and directly before the digits, not beside the
        // symbol.
        QTest::newRow("negative") << -1500.75 << rlm + "-1,500.75" + tail;
        QTest::newRow("negative small") << -0.5 << rlm + "-0.50" + tail;
        QTest::newRow("hundred thousand") << 123456.789 << rlm + "123,456.79" + tail;
    }
    void currency() {
        QFETCH(double, amount);
        QFETCH(QString, expected);
        const QString text = CurrencyFormatter::format(amount);
        QCOMPARE(text, expected);
        QVERIFY(text.endsWith(QString::fromUtf16(CurrencyFormatter::kSymbol)));
        // The symbol is four UTF-16 units: two letters, the dot between them and a final character
        // that is easily lost in editing.
        QCOMPARE(QString::fromUtf16(CurrencyFormatter::kSymbol).size(), 4);
    }

    void numericDay_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no leading zeros") << QDate(2026, 1, 5) << "5/1/2026";
        QTest::newRow("two digits") << QDate(2025, 12, 31) << "31/12/2025";
    }
    void numericDay() {
        QFETCH(QDate, day);
        QFETCH(QString, expected);
        QCOMPARE(DateFormatter::numericDay(day), expected);
    }

    void dateInArabicWhateverTheInterface() {
        // The format is first built off this thread, as a screen with dates has it built (two
        // builders racing); this thread then formats with it.
        QThreadPool builders;
        builders.start(&DateFormatter::prepare);
        builders.start(&DateFormatter::prepare);
        // Without this wait the call below could join the race and build the format on this
        // thread.
        builders.waitForDone();
        const QString text =
            DateFormatter::formatDate(QDateTime(QDate(2024, 3, 5), QTime(23, 30), Qt::LocalTime));
        // ICU's Arabic data: month name "مارس", Arabic-Indic digits for day and year.
        QVERIFY2(text.contains(QString::fromUtf16(u"مارس")), qPrintable(text));
        QVERIFY2(text.contains(QString::fromUtf16(u"٢٠٢٤")), qPrintable(text));
        QVERIFY2(text.contains(QString::fromUtf16(u"٥")), qPrintable(text));
        // No 6 in either digit set means the day stayed the 5th. At 23:30 a shift forward would
        // show the 6th; the 00:30 UTC value below would show the 4th after a shift back.
        QVERIFY2(!text.contains(QLatin1Char('6')) && !text.contains(QString::fromUtf16(u"٦")),
                 qPrintable(text));
        // The date's own calendar fields are used, whatever its zone.
        QCOMPARE(DateFormatter::formatDate(QDateTime(QDate(2024, 3, 5), QTime(0, 30), Qt::UTC)), text);
        QCOMPARE(DateFormatter::formatDate(QDate(2024, 3, 5)), text);
        QVERIFY(DateFormatter::formatDate(QDate(2024, 12, 31)).contains(QString::fromUtf16(u"ديسمبر")));
    }

    // An invalid QVariant stands for no value, so one column can tell a missing name from an empty
    // one.
    void username_data() {
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("nothing") << QVariant() << QVariant();
        QTest::newRow("empty") << QVariant("") << QVariant();
        QTest::newRow("spaces only") << QVariant("   \t ") << QVariant();
        QTest::newRow("trimmed") << QVariant("  demo  ") << QVariant("demo");
        // The limit applies after trimming: 130 units come in, 128 remain and are accepted.
        QTest::newRow("128 after trimming")
            << QVariant(" " + QString(128, 'a') + " ") << QVariant(QString(128, 'a'));
        // A name that is too long is refused, not cut to 128.
        QTest::newRow("129") << QVariant(QString(129, 'a')) << QVariant();
        // Counted in UTF-16 code units: 64 characters outside the basic plane are 128 units.
        QString wide;
        for (int i = 0; i < 64; ++i)
            wide += QString::fromUtf16(u"\U0001F600");
        QTest::newRow("64 wide = 128 units") << QVariant(wide) << QVariant(wide);
        QTest::newRow("65 wide = 130 units")
            << QVariant(wide + QString::fromUtf16(u"\U0001F600")) << QVariant();
    }
    void username() {
        QFETCH(QVariant, input);
        QFETCH(QVariant, expected);
        // An invalid variant must become nullopt here; toString() would turn it into an empty
        // string, and the missing name would go untested.
        const std::optional<QString> in = input.isValid() ? std::optional(input.toString()) : std::nullopt;
        const std::optional<QString> out = Validation::username(in);
        QCOMPARE(out.has_value(), expected.isValid());
        if (out)
            QCOMPARE(*out, expected.toString());
    }

    // Text that is blank after trimming counts as no value, while blanks between words stay.
    void sanitizeOptional() {
        QCOMPARE(Validation::sanitizeOptional(std::nullopt), std::nullopt);
        QCOMPARE(Validation::sanitizeOptional(QStringLiteral("  ")), std::nullopt);
        QCOMPARE(Validation::sanitizeOptional(QStringLiteral(" a b ")),
                 std::optional<QString>(QStringLiteral("a b")));
        // Unlike username, this helper does not refuse text longer than 128 units.
        QCOMPARE(Validation::sanitizeOptional(QString(300, 'x'))->size(), 300);
    }
};

TALLYVANE_TEST_MAIN(TestFormatters)
#include "tst_formatters.moc"
