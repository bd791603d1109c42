// The statement file's CSV reader, quirks included: callers rely on them.
#include "core/utils/csv_parser.h"
#include "core/utils/number_text.h"
#include "test_support.h"

namespace {
// Test texts write the double quote as ' so they stay readable.
QString q(const char *text) {
    return QString::fromUtf8(text).replace(u'\'', u'"');
}
} // namespace

class TestCsvParser : public QObject {
    Q_OBJECT

private slots:
    void parseLine_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("plain") << "a,b,c" << QStringList{"a", "b", "c"};
        QTest::newRow("quoted comma") << q("1,'Smith, John',3") << QStringList{"1", "Smith, John", "3"};
        QTest::newRow("spaces outside quotes trimmed") << "  a  , b ,c  " << QStringList{"a", "b", "c"};
        QTest::newRow("spaces inside quotes kept") << q("' a b ',x") << QStringList{" a b ", "x"};
        QTest::newRow("trailing comma adds nothing") << "a,b," << QStringList{"a", "b"};
        QTest::newRow("empty middle field") << "a,,b" << QStringList{"a", "", "b"};
        QTest::newRow("leading comma") << ",a" << QStringList{"", "a"};
        QTest::newRow("only a comma") << "," << QStringList{""};
        QTest::newRow("doubled quote starts a new field") << q("'ab''cd',e") << QStringList{"ab", "cd", "e"};
        QTest::newRow("unclosed quote runs to the end") << q("a,'b,c") << QStringList{"a", "b,c"};
        QTest::newRow("quote inside a field is ordinary") << q("a, 'b',c") << QStringList{"a", "\"b\"", "c"};
        QTest::newRow("character after closing quote") << q("'ab'x,c") << QStringList{"ab", "x", "c"};
        QTest::newRow("space after closing quote") << q("'ab' ,c") << QStringList{"ab", "", "c"};
        QTest::newRow("quoted empty") << q("'',a") << QStringList{"", "a"};
        QTest::newRow("arabic") << u"1,\"بيع، نقدي\",٣"_qs << QStringList{"1", u"بيع، نقدي"_qs, u"٣"_qs};
        QTest::newRow("empty line") << "" << QStringList{};
    }
    void parseLine() {
        QFETCH(QString, line);
        QFETCH(QStringList, fields);
        QCOMPARE(parseCsvLine(line), fields);
    }

    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::newRow("empty") << "" << QList<QStringList>{};
        QTest::newRow("only blank lines") << "\n  \n\t\r\n" << QList<QStringList>{};
        QTest::newRow("header kept") << "h1,h2\n1,2" << QList<QStringList>{{"h1", "h2"}, {"1", "2"}};
        QTest::newRow("CR LF") << "a,b\r\nc,\"d\"\r\n" << QList<QStringList>{{"a", "b"}, {"c", "d"}};
        QTest::newRow("blank lines between rows") << "a\n\n   \nb\n" << QList<QStringList>{{"a"}, {"b"}};
        QTest::newRow("lone CR is no line end") << "\"a\rb\",c" << QList<QStringList>{{"a\rb", "c"}};
        QTest::newRow("quoted field never spans lines")
            << "\"a\nb\",c" << QList<QStringList>{{"a"}, {"b\"", "c"}};
        QTest::newRow("lines are not trimmed") << "  \"a\"" << QList<QStringList>{{"\"a\""}};
        QTest::newRow("CR CR LF keeps one CR in a quote") << "\"a\r\r\n" << QList<QStringList>{{"a\r"}};
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(QList<QStringList>, rows);
        QCOMPARE(parseCsv(text), rows);
    }

    // Fields share their storage: each stays NUL-terminated and changing one leaves the others.
    void fieldsAreIndependent() {
        QList<QStringList> rows = parseCsv(u"ab,cd\nef"_qs);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t *>(rows[0][0].utf16())), u"ab"_qs);
        rows[0][0].append(u"xyz"_qs);
        rows[0][1][0] = u'Z';
        QCOMPARE(rows, (QList<QStringList>{{"abxyz", "Zd"}, {"ef"}}));
        QString kept = rows[1][0];
        rows.clear();
        kept += u'!';
        QCOMPARE(kept, u"ef!"_qs);
    }

    void numbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isInt");
        QTest::addColumn<qlonglong>("intValue");
        QTest::addColumn<bool>("isReal");
        QTest::addColumn<double>("realValue");
        QTest::newRow("digits") << "42" << true << 42LL << true << 42.0;
        QTest::newRow("signs and spaces") << "  -7 " << true << -7LL << true << -7.0;
        QTest::newRow("plus") << "+3" << true << 3LL << true << 3.0;
        QTest::newRow("fraction") << "12.50" << false << 0LL << true << 12.5;
        QTest::newRow("exponent") << "-1.5e3" << false << 0LL << true << -1500.0;
        QTest::newRow("leading dot") << ".5" << false << 0LL << true << 0.5;
        QTest::newRow("trailing dot") << "5." << false << 0LL << true << 5.0;
        QTest::newRow("letters") << "abc" << false << 0LL << false << 0.0;
        QTest::newRow("empty") << "" << false << 0LL << false << 0.0;
        QTest::newRow("sign only") << "-" << false << 0LL << false << 0.0;
        QTest::newRow("inner space") << "1 2" << false << 0LL << false << 0.0;
        QTest::newRow("inf") << "inf" << false << 0LL << false << 0.0;
        QTest::newRow("nan") << "NaN" << false << 0LL << false << 0.0;
        QTest::newRow("hex") << "0x10" << false << 0LL << false << 0.0;
        QTest::newRow("grouping") << "1,000" << false << 0LL << false << 0.0;
        QTest::newRow("int overflow")
            << "9223372036854775808" << false << 0LL << true << 9223372036854775808.0;
        QTest::newRow("int min") << "-9223372036854775808" << true << std::numeric_limits<qlonglong>::min()
                                 << true << -9223372036854775808.0;
    }
    void numbers() {
        QFETCH(QString, text);
        QFETCH(bool, isInt);
        QFETCH(qlonglong, intValue);
        QFETCH(bool, isReal);
        QFETCH(double, realValue);
        const auto i = NumberText::parseInt(text);
        QCOMPARE(i.has_value(), isInt);
        if (isInt)
            QCOMPARE(*i, intValue);
        const auto r = NumberText::parseReal(text);
        QCOMPARE(r.has_value(), isReal);
        if (isReal)
            QCOMPARE(*r, realValue);
    }

    void fixed_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("two") << 1234.5 << 2 << "1234.50";
        QTest::newRow("negative") << -5.0 << 2 << "-5.00";
        QTest::newRow("negative zero") << -0.0 << 2 << "0.00";
        QTest::newRow("one decimal") << 10.5 << 1 << "10.5";
        QTest::newRow("no grouping") << 1234567.891 << 2 << "1234567.89";
    }
    void fixed() {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(NumberText::fixed(value, decimals), text);
    }
};

TALLYVANE_TEST_MAIN(TestCsvParser)
#include "tst_csv_parser.moc"
