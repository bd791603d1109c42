/*
 * Checks that ISO 8601 texts become the right date-times, that bad or out-of-range texts give no
 * value, and that written text reads back to the same value. Parsing rows use an invalid QDateTime
 * to mean a refusal, and the parse test compares presence before it looks at the value. Text
 * without a zone is local time, while text with Z or an offset must come back as UTC. The format
 * test ends with a round trip through the parser, so a change to either side can break it.
 */
#include "core/utils/iso8601.h"
#include "test_support.h"

class TestIso8601 : public QObject {
    Q_OBJECT
private slots:
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid = does not parse
        const QDate d(2024, 3, 1);
        QTest::newRow("date alone is local midnight")
            << "2024-03-01" << QDateTime(d, QTime(0, 0), Qt::LocalTime);
        QTest::newRow("compact date") << "20240301" << QDateTime(d, QTime(0, 0), Qt::LocalTime);
        QTest::newRow("utc with Z") << "2024-03-01T10:15:30Z" << QDateTime(d, QTime(10, 15, 30), Qt::UTC);
        QTest::newRow("blank separator, local")
            << "2024-03-01 10:15" << QDateTime(d, QTime(10, 15), Qt::LocalTime);
        QTest::newRow("compact time") << "20240301T101530Z" << QDateTime(d, QTime(10, 15, 30), Qt::UTC);
        QTest::newRow("millis") << "2024-03-01T10:15:30.123Z"
                                << QDateTime(d, QTime(10, 15, 30, 123), Qt::UTC);
        // Digits past the third are dropped: .123456 becomes 123 ms.
        QTest::newRow("micros truncate")
            << "2024-03-01T10:15:30.123456Z" << QDateTime(d, QTime(10, 15, 30, 123), Qt::UTC);
        // The fraction is a decimal part, not a count of milliseconds, so .5 is 500 ms and not 5.
        QTest::newRow("one fraction digit")
            << "2024-03-01T10:15:30.5Z" << QDateTime(d, QTime(10, 15, 30, 500), Qt::UTC);
        // A positive offset is subtracted to reach UTC: 13:15:30 less three hours is 10:15:30. The
        // offset itself is not kept in the result.
        QTest::newRow("positive offset")
            << "2024-03-01T13:15:30+03:00" << QDateTime(d, QTime(10, 15, 30), Qt::UTC);
        // A negative offset is added: 05:15:30 plus five hours is 10:15:30 UTC.
        QTest::newRow("negative compact offset")
            << "2024-03-01T05:15:30-0500" << QDateTime(d, QTime(10, 15, 30), Qt::UTC);
        QTest::newRow("hour-only offset")
            << "2024-03-01T13:15:30+03" << QDateTime(d, QTime(10, 15, 30), Qt::UTC);
        QTest::newRow("decimal comma")
            << "2024-03-01T10:15:30,25Z" << QDateTime(d, QTime(10, 15, 30, 250), Qt::UTC);
        QTest::newRow("compact local with fraction")
            << "20240301T101530.5" << QDateTime(d, QTime(10, 15, 30, 500), Qt::LocalTime);
        QTest::newRow("bad month") << "2024-13-01" << QDateTime();
        // 2023 is not a leap year, so the day does not exist and must not roll over to 1 March.
        QTest::newRow("bad day") << "2023-02-29" << QDateTime();
        QTest::newRow("words") << "yesterday" << QDateTime();
        // The whole text has to match; a valid beginning is not enough.
        QTest::newRow("trailing junk") << "2024-03-01T10:15:30Zx" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
        // Instants near the ends of the four-digit years: only those written back as such read.
        QTest::newRow("end of the last day") << "9999-12-31T24:00:00" << QDateTime();
        // 23:00 plus five hours is 04:00 UTC on the first day of the year 10000, which four digits
        // cannot write.
        QTest::newRow("offset into the year 10000") << "9999-12-31T23:00:00-05:00" << QDateTime();
        // 00:30 less one hour is 23:30 UTC on the day before the year 1 begins.
        QTest::newRow("offset back before the year 1") << "0001-01-01T00:30:00+01:00" << QDateTime();
        // At UTC+14 this instant is already midnight of the next day, so it is refused in every
        // zone alike.
        QTest::newRow("last UTC day, local in some zones the year 10000")
            << "9999-12-31T10:00:00Z" << QDateTime();
        QTest::newRow("first day, local midnight before the year 1 in UTC") << "0001-01-01" << QDateTime();
        // The limits lie a full day inside the four-digit years, so no zone's offset can carry an
        // accepted instant across either end.
        QTest::newRow("latest instant read")
            << "9999-12-30T23:59:59.999Z" << QDateTime(QDate(9999, 12, 30), QTime(23, 59, 59, 999), Qt::UTC);
        QTest::newRow("earliest instant read")
            << "0001-01-02T00:00:00Z" << QDateTime(QDate(1, 1, 2), QTime(0, 0), Qt::UTC);
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const std::optional<QDateTime> got = Iso8601::parse(text);
        QCOMPARE(got.has_value(), expected.isValid());
        if (got) {
            QCOMPARE(*got, expected);
            // QDateTime equality compares instants, so a local result could equal a UTC one; the
            // time spec needs its own check.
            QCOMPARE(got->timeSpec(), expected.timeSpec());
        }
    }

    void format_data() {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("expected");
        const QDate d(2024, 3, 1);
        QTest::newRow("utc") << QDateTime(d, QTime(10, 15, 30), Qt::UTC) << "2024-03-01T10:15:30.000Z";
        // Local time is written without a suffix, and single digits are padded: 45 ms becomes
        // .045.
        QTest::newRow("local") << QDateTime(d, QTime(9, 5, 7, 45), Qt::LocalTime)
                               << "2024-03-01T09:05:07.045";
    }
    void format() {
        QFETCH(QDateTime, value);
        QFETCH(QString, expected);
        QCOMPARE(Iso8601::format(value), expected);
        // The result is dereferenced unchecked, so formatted text must always be readable for
        // these rows.
        QCOMPARE(*Iso8601::parse(expected), value);
    }
};

TALLYVANE_TEST_MAIN(TestIso8601)
#include "tst_iso8601.moc"
