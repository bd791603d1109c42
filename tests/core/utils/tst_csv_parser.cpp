// The statement file's CSV reader, quirks included: callers rely on them.
#include "core/utils/csv_parser.h"
#include "core/utils/number_text.h"
#include "test_support.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace {
// Test texts write the double quote as ' so they stay readable.
QString q(const char *text) {
    // The swap covers each apostrophe, so a test text written through this helper cannot hold a
    // real one.
    return QString::fromUtf8(text).replace(u'\'', u'"');
}

// The line rules read literally, one field per step.
QStringList plainLine(const QString &line) {
    QStringList fields;
    qsizetype pos = 0;
    // The loop ends as soon as the position reaches the size, which is why a trailing comma adds
    // no field: in "a,b," the position after b is 4, the size. A lone comma still gives one empty
    // field, because that field is appended before the position moves past the comma.
    while (pos < line.size()) {
        // A quote opens a quoted field only as the very first character of the field. After a
        // leading blank the other branch is taken and the quotes stay in the text as ordinary
        // characters.
        if (line[pos] == u'"') {
            qsizetype close = line.indexOf(u'"', pos + 1);
            // With no closing quote the field runs to the end of the line, and the position then
            // lands past the size and ends the loop.
            if (close < 0)
                close = line.size();
            fields.append(line.mid(pos + 1, close - pos - 1));
            pos = close + 1;
            // The comma is skipped only when it directly follows the closing quote. Anything else
            // there starts a new field: a second quote opens another quoted field, an x before the
            // comma becomes the field "x", and a lone blank is trimmed to an empty field.
            if (pos < line.size() && line[pos] == u',')
                ++pos;
        } else {
            qsizetype comma = line.indexOf(u',', pos);
            if (comma < 0)
                comma = line.size();
            // Only unquoted fields are trimmed; the quoted branch keeps its blanks.
            fields.append(line.mid(pos, comma - pos).trimmed());
            pos = comma + 1;
        }
    }
    return fields;
}
} // namespace

// Checks the CSV reader in two ways: fixed rows pin down each quirk by hand, and random texts are
// compared with plainLine, a slow and literal reading of the same rules. Whole texts go through
// both parseCsv and parseCsvWithWideOffsets, which must agree. The number reading and
// fixed-decimal writing of NumberText are checked here too. A change to a quoting rule has to be
// made in plainLine and in the fixed rows together, or the two checks contradict each other.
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
        // The Arabic comma inside the quotes is no separator, and the Arabic-Indic digit comes
        // back unchanged, since the reader does not convert digits.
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
        // A line counts as blank when trimming leaves nothing, so blanks and tabs alone give no
        // row.
        QTest::newRow("only blank lines") << "\n  \n\t\r\n" << QList<QStringList>{};
        QTest::newRow("header kept") << "h1,h2\n1,2" << QList<QStringList>{{"h1", "h2"}, {"1", "2"}};
        QTest::newRow("CR LF") << "a,b\r\nc,\"d\"\r\n" << QList<QStringList>{{"a", "b"}, {"c", "d"}};
        QTest::newRow("blank lines between rows") << "a\n\n   \nb\n" << QList<QStringList>{{"a"}, {"b"}};
        QTest::newRow("lone CR is no line end") << "\"a\rb\",c" << QList<QStringList>{{"a\rb", "c"}};
        // The line break wins over the open quote. The first line is an unclosed quote holding a;
        // the second starts with b, so its quote is an ordinary character.
        QTest::newRow("quoted field never spans lines")
            << "\"a\nb\",c" << QList<QStringList>{{"a"}, {"b\"", "c"}};
        // The leading blanks make this an unquoted field, which is then trimmed but keeps its
        // quotes. Trimming the line first would wrongly give a bare a.
        QTest::newRow("lines are not trimmed") << "  \"a\"" << QList<QStringList>{{"\"a\""}};
        // Just one CR belongs to the line end. The other is content, and it survives because a
        // quoted field is not trimmed.
        QTest::newRow("CR CR LF keeps one CR in a quote") << "\"a\r\r\n" << QList<QStringList>{{"a\r"}};
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(QList<QStringList>, rows);
        QCOMPARE(parseCsv(text).toList(), rows);
        // The variant with wide offsets must give the same rows as the usual one for the same
        // text.
        QCOMPARE(parseCsvWithWideOffsets(text).toList(), rows);
    }

    // Fields are views into the table's own copy of the text: what the caller does with its
    // string afterwards changes nothing, and rows read the same through every accessor.
    void tableOutlivesCallersText() {
        QString text = u"ab, cd\n\"ef\",g"_qs;
        const CsvTable table = parseCsv(text);
        text[0] = u'X';
        text.clear();
        QCOMPARE(table.size(), 2);
        QCOMPARE(table[0].size(), 2);
        QCOMPARE(table[0][1], u"cd");
        QCOMPARE(table.at(1).toStringList(), (QStringList{"ef", "g"}));
        QList<QStringList> iterated;
        for (const CsvTable::Row row : table)
            iterated.append(row.toStringList());
        QCOMPARE(iterated, (QList<QStringList>{{"ab", "cd"}, {"ef", "g"}}));
        QCOMPARE(table.toList(), iterated);
    }

    // Generated texts long enough to put every kind of mark on both sides of the reader's
    // 64-unit blocks, against a plain reading of the rules.
    void agreesWithPlainReading() {
        // The fixed seed makes each run build the same texts, so a failure can be repeated.
        QRandomGenerator random(20261214);
        // The pieces mix separators, both line ends, a lone CR and several kinds of blank. The
        // no-break space is among them because trimmed() removes it as well, and the doubled quote
        // makes adjoining quoted fields more frequent.
        const QStringList pieces{u","_qs,  u"\""_qs, u"\n"_qs,   u"\r\n"_qs, u"\r"_qs,     u" "_qs,
                                 u"\t"_qs, u"a"_qs,  u"17.5"_qs, u"بيع"_qs,  u"\u00a0"_qs, u"\"\""_qs};
        for (int round = 0; round < 300; ++round) {
            QString text;
            // The upper bound is exclusive, so a text has 1 to 399 pieces of one to four units
            // each.
            const int length = int(random.bounded(1, 400));
            for (int i = 0; i < length; ++i)
                text += pieces[random.bounded(pieces.size())];
            QList<QStringList> expected;
            // The pattern takes at most one CR with the LF, so of CR CR LF the first CR stays in
            // the line.
            for (const QString &line : text.split(QRegularExpression(u"\r?\n"_qs))) {
                // Trimming only decides whether the line is blank; the untrimmed line is what gets
                // read, as leading blanks change the meaning of a quote.
                if (!line.trimmed().isEmpty())
                    expected.append(plainLine(line));
            }
            QCOMPARE(parseCsv(text).toList(), expected);
            QCOMPARE(parseCsvWithWideOffsets(text).toList(), expected);
            // Only LF is removed, since parseCsvLine takes a single line. A CR left in the text is
            // then ordinary content.
            const QString oneLine = QString(text).remove(u'\n');
            QCOMPARE(parseCsvLine(oneLine), plainLine(oneLine));
        }
    }

    // The value columns count only where their flag is true; elsewhere the zeros are fillers.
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
        // Qt's own conversion accepts inf and nan as doubles, so the reader has to refuse them
        // itself.
        QTest::newRow("inf") << "inf" << false << 0LL << false << 0.0;
        QTest::newRow("nan") << "NaN" << false << 0LL << false << 0.0;
        QTest::newRow("overflow") << "1e400" << false << 0LL << false << 0.0;
        QTest::newRow("hex") << "0x10" << false << 0LL << false << 0.0;
        QTest::newRow("grouping") << "1,000" << false << 0LL << false << 0.0;
        // This is 2^63, one more than the largest qlonglong. It gives no integer, but as a power
        // of two it is exact as a double.
        QTest::newRow("int overflow")
            << "9223372036854775808" << false << 0LL << true << 9223372036854775808.0;
        // The minimum comes from numeric_limits because the literal would be a minus applied to
        // 9223372036854775808, which does not fit the type.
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
        // The value is read only when one is expected; the check above has already stopped the
        // test if it is absent.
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
        // A zero with its sign bit set must not print as "-0.00".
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
