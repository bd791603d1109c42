// The bundled Cairo fonts draw every character the interface writes, the invisible direction
// marks around amounts, numbers and dates included. A character the font lacks sends Qt to the
// system's fonts for a fallback: a fontconfig search and another font file held in memory, for a
// glyph nobody sees.
#include "core/utils/formatters.h"
#include "presentation/bidi_text.h"
#include "tallyvane_app.h"
#include "test_support.h"

#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

class TestBundledFonts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TallyvaneApp::loadFonts(); }

    void textsNeedNoFallbackFont_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("amount") << CurrencyFormatter::format(-1234.5);
        QTest::newRow("amount isolated left to right") << BidiText::ltr(CurrencyFormatter::format(98765.25));
        QTest::newRow("amount after a left-to-right mark") << QChar(0x200E) + CurrencyFormatter::format(12);
        QTest::newRow("date") << DateFormatter::formatDate(QDate(2026, 12, 14));
        QTest::newRow("Arabic letter mark") << QChar(0x061C) + QStringLiteral("١٢٣");
        QTest::newRow("Arabic and Latin") << QStringLiteral("محاسب تاليفين — Tallyvane “INV-2026-001”");
    }
    void textsNeedNoFallbackFont() {
        QFETCH(QString, text);
        for (const QFont::Weight weight : {QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold}) {
            QFont font(QStringLiteral("Cairo"));
            font.setPixelSize(14);
            font.setWeight(weight);
            QTextLayout layout(text, font);
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            const QList<QGlyphRun> runs = layout.glyphRuns();
            QVERIFY(!runs.isEmpty());
            for (const QGlyphRun &run : runs)
                QVERIFY2(run.rawFont().familyName() == QLatin1String("Cairo"),
                         qPrintable(QStringLiteral("weight %1 falls back to %2")
                                        .arg(int(weight))
                                        .arg(run.rawFont().familyName())));
        }
    }
};

TALLYVANE_TEST_MAIN(TestBundledFonts)
#include "tst_bundled_fonts.moc"
