// Every amount field refuses a value that is not finite: the one reader gives no value, the
// field's check names it, and the editors keep what they had and do not save (no "inf" totals,
// no null sent).
#include "core/utils/formatters.h"
#include "core/utils/number_text.h"
#include "features/invoices/presentation/state/invoice_editor.h"
#include "features/journal_entries/presentation/state/journal_entry_editor.h"
#include "test_support.h"

#include <QSignalSpy>

class TestAmountFields : public QObject {
    Q_OBJECT

private slots:
    void amounts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("notFinite");
        QTest::newRow("1e400") << "1e400" << true;
        QTest::newRow("-1e400") << "-1e400" << true;
        QTest::newRow("1E+999 spaced") << " 1E+999 " << true;
        QTest::newRow("inf") << "inf" << true;
        QTest::newRow("-inf") << "-inf" << true;
        QTest::newRow("Infinity") << "+Infinity" << true;
        QTest::newRow("nan") << "nan" << true;
        QTest::newRow("NaN") << "-NaN" << true;
        QTest::newRow("largest double") << "1.7976931348623157e308" << false;
        QTest::newRow("plain") << "12.50" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("word") << "information" << false;
    }
    void amounts() {
        QFETCH(QString, text);
        QFETCH(bool, notFinite);
        QCOMPARE(NumberText::notFinite(text), notFinite);
        QCOMPARE(Formatters().amountError(text), notFinite ? QStringLiteral("amount_not_finite") : QString());
        // Whatever reads, reads finite.
        if (const std::optional<double> value = NumberText::parseReal(text))
            QVERIFY(std::isfinite(*value));
        else
            QVERIFY(notFinite || text.isEmpty() || text == "information");

        // A journal entry with the amount on a third line is not balanced, its totals stay
        // finite, and the save stops before anything is sent.
        JournalEntryEditor journal;
        TestSupport::finish(journal.reloadAndWait());
        while (journal.lineCount() < 3)
            journal.addLine();
        journal.setDescription(QStringLiteral("Amounts"));
        journal.setDebitText(0, QStringLiteral("100"));
        journal.setCreditText(1, QStringLiteral("100"));
        journal.setCreditText(2, text);
        QCOMPARE(journal.amountsRefused(), notFinite);
        if (notFinite) {
            QVERIFY(!journal.isBalanced());
            QCOMPARE(journal.totalCreditText(), QStringLiteral("100.00"));
            QSignalSpy finished(&journal, &JournalEntryEditor::finished);
            TestSupport::finish(journal.saveAndWait());
            QVERIFY(!journal.saving());
            QCOMPARE(finished.count(), 0);
        }

        // The invoice's tax rate and discount keep their values and refuse the save.
        InvoiceEditor invoice;
        invoice.setAutoLoad(false);
        invoice.setTaxRateText(QStringLiteral("5"));
        invoice.setDiscountText(QStringLiteral("2"));
        invoice.setTaxRateText(text);
        QCOMPARE(invoice.amountsRefused(), notFinite);
        if (notFinite) {
            QCOMPARE(invoice.taxRate(), 5.0);
            invoice.setTaxRateText(QStringLiteral("5"));
            invoice.setDiscountText(text);
            QCOMPARE(invoice.amountsRefused(), true);
            QCOMPARE(invoice.discount(), 2.0);
            QVERIFY(std::isfinite(invoice.total()));
            invoice.setDiscountText(QStringLiteral("3"));
            QVERIFY(!invoice.amountsRefused());
        }
    }
};

TALLYVANE_TEST_MAIN(TestAmountFields)
#include "tst_amount_fields.moc"
