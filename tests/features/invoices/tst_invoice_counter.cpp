// The invoice editor at the counter, over its state alone: codes typed or scanned (found by bar
// code or code, counted again on the line that has the item, unknown), the pickers' matches, and
// the warning on a line that sells more than the item's stock, for new lines and a draft's.
#include "features/invoices/presentation/state/invoice_editor.h"
#include "test_support.h"

#include <QSignalSpy>

namespace {

ItemModel item(const QString &code, const QString &barcode, const QString &name, double price, double stock) {
    return ItemModel(
        {.itmID = code, .itmBarcode = barcode, .itmName = name, .itmPrice = price, .itmQty = stock});
}

CustomerModel customer(qint64 id, const QString &name) {
    return CustomerModel({.custID = id, .custBarcode = QString::number(id), .custName = name});
}

// An editor with two customers and a catalogue of four items, no registry behind it.
struct Editor {
    InvoiceEditor editor;
    Editor() {
        editor.setAutoLoad(false);
        // Tests refer to these by position: customers 0 and 1, items 0 to 3. The stock figures
        // cover separate cases: 3 for whole numbers, 0.25 for a fraction, -2 for below zero. The
        // lamp has no bar code.
        editor.setChoices(
            {customer(1001, QStringLiteral("Acme Trading")),
             customer(1002, QString::fromUtf8("مؤسسة النور"))},
            {item(QStringLiteral("ITM-001"), QStringLiteral("6281000123456"), QStringLiteral("Chair"), 50, 3),
             item(QStringLiteral("ITM-002"), QStringLiteral("6281000654321"), QStringLiteral("Desk"), 100,
                  0.25),
             item(QStringLiteral("ITM-003"), QString(), QStringLiteral("Lamp"), 25, -2),
             // The bar code of the first is this one's code: the first keeps it.
             item(QStringLiteral("6281000123456"), QStringLiteral("999"), QStringLiteral("Shadow"), 1, 10)});
    }
    // Description × quantity per line.
    QStringList lines() {
        // A line nobody has filled has no description and quantity 1, so it reads as "x1" in the
        // expectations.
        QStringList out;
        for (const InvoiceLinesModel::Line &line : editor.lines()->lines())
            out.append(line.item.description + QLatin1Char('x') + QString::number(line.item.quantity));
        return out;
    }
};

} // namespace

class TestInvoiceCounter : public QObject {
    Q_OBJECT

private slots:
    void scans_data() {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("unknown");
        // A new invoice starts with one empty line: the first code fills it.
        QTest::newRow("bar code") << QStringList{"6281000123456"} << QStringList{"Chairx1"} << "";
        QTest::newRow("code") << QStringList{"ITM-002"} << QStringList{"Deskx1"} << "";
        QTest::newRow("spaces, lower case") << QStringList{"  itm-003 \n"} << QStringList{"Lampx1"} << "";
        // The digits stand for 6281000654321, the desk's bar code; the next row writes 999 with
        // the separate Persian digits. Both have to be treated as the plain digits in the search.
        QTest::newRow("Arabic-Indic digits")
            << QStringList{QString::fromUtf8("٦٢٨١٠٠٠٦٥٤٣٢١")} << QStringList{"Deskx1"} << "";
        QTest::newRow("Persian digits")
            << QStringList{QString::fromUtf8("۹۹۹")} << QStringList{"Shadowx1"} << "";
        // Bar code and code lead to the same line: the chair is counted at the first, third and
        // fourth scan, the desk once in between, and no third line appears.
        QTest::newRow("repeated") << QStringList{"6281000123456", "ITM-002", "ITM-001", "6281000123456"}
                                  << QStringList{"Chairx3", "Deskx1"} << "";
        // The empty first line stays as it was, and the code is kept as the unknown one.
        QTest::newRow("unknown") << QStringList{"ITM-404"} << QStringList{"x1"} << "ITM-404";
        QTest::newRow("unknown after known")
            << QStringList{"ITM-001", " 12 "} << QStringList{"Chairx1"} << "12";
        // A code that is found clears the unknown one left by the scan before.
        QTest::newRow("known after unknown") << QStringList{"12", "ITM-001"} << QStringList{"Chairx1"} << "";
        QTest::newRow("empty") << QStringList{"  "} << QStringList{"x1"} << "";
    }
    void scans() {
        QFETCH(QStringList, codes);
        QFETCH(QStringList, lines);
        QFETCH(QString, unknown);
        Editor e;
        // One signal is expected per code found, even where it only raises a quantity: the
        // repeated row has two lines but four signals.
        QSignalSpy added(&e.editor, &InvoiceEditor::lineAdded);
        int found = 0;
        for (const QString &code : codes)
            found += e.editor.addByCode(code) ? 1 : 0;
        QCOMPARE(e.lines(), lines);
        QCOMPARE(e.editor.unknownCode(), unknown);
        QCOMPARE(added.size(), found);
    }

    // A scanned line is priced from the catalogue, counted again at that price, and summed.
    void scannedLinesAreSummed() {
        Editor e;
        QVERIFY(e.editor.addByCode(QStringLiteral("ITM-001")));
        QVERIFY(e.editor.addByCode(QStringLiteral("ITM-002")));
        QVERIFY(e.editor.addByCode(QStringLiteral("ITM-001")));
        const QList<InvoiceLinesModel::Line> &lines = e.editor.lines()->lines();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0).catalogIndex, 0);
        QCOMPARE(lines.at(0).item.unitPrice, 50.0);
        // The total follows the quantity: 2 × 50 = 100, and with one desk at 100 the subtotal
        // below is 200.
        QCOMPARE(lines.at(0).item.total, 100.0);
        QCOMPARE(lines.at(1).catalogIndex, 1);
        QVERIFY(lines.at(0).item.id != lines.at(1).item.id);
        QCOMPARE(e.editor.subtotal(), 200.0);
        // The request body is the one a line chosen by hand makes.
        Editor byHand;
        // The first argument is the line, the second the position in the catalogue. The second
        // line exists only after _addItem, so the call order matters.
        byHand.editor.chooseCatalogItem(0, 0);
        byHand.editor.setQuantityText(0, QStringLiteral("2"));
        byHand.editor._addItem();
        byHand.editor.chooseCatalogItem(1, 1);
        // A fixed day, customer and due date go into both editors, so a difference in the payloads
        // can come from the lines alone.
        const QDateTime day(QDate(2026, 5, 1), QTime(0, 0));
        for (InvoiceEditor *editor : {&e.editor, &byHand.editor}) {
            editor->chooseCustomer(0);
            editor->setInvoiceDate(day);
            editor->setDueDate(day.addDays(30));
        }
        QCOMPARE(e.editor.creationPayload(QStringLiteral("sent")),
                 byHand.editor.creationPayload(QStringLiteral("sent")));
    }

    void stockWarning_data() {
        QTest::addColumn<int>("catalogIndex");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<bool>("warned");
        QTest::addColumn<QString>("stockText");
        // The warning needs the quantity to be strictly above the stock: 3 of 3 passes, 4 of 3
        // does not.
        QTest::newRow("below") << 0 << "2" << false << "3";
        QTest::newRow("equal") << 0 << "3" << false << "3";
        QTest::newRow("above") << 0 << "4" << true << "3";
        // 1 is more than 0.25, and the text must show the fraction rather than 0.
        QTest::newRow("a part in stock") << 1 << "1" << true << "0.25";
        QTest::newRow("below zero") << 2 << "1" << true << "-2";
        // With index -1 the line has no catalogue item, hence no stock to compare with: 1000 gives
        // no warning and an empty text.
        QTest::newRow("no item") << -1 << "1000" << false << "";
    }
    void stockWarning() {
        QFETCH(int, catalogIndex);
        QFETCH(QString, quantity);
        QFETCH(bool, warned);
        QFETCH(QString, stockText);
        Editor e;
        e.editor.chooseCatalogItem(0, catalogIndex);
        e.editor.setQuantityText(0, quantity);
        InvoiceLinesModel *model = e.editor.lines();
        QCOMPARE(model->data(model->index(0), InvoiceLinesModel::OverStockRole).toBool(), warned);
        QCOMPARE(model->data(model->index(0), InvoiceLinesModel::StockTextRole).toString(), stockText);
        // A warning never stops the save: the form still passes the check with a customer.
        e.editor.chooseCustomer(0);
        QCOMPARE(
            e.editor.creationPayload(QStringLiteral("draft")).value(QStringLiteral("items")).toArray().size(),
            1);
    }

    // Scanning past the stock warns on the line; a draft being edited counts the same way.
    void stockWarningOfScansAndDrafts() {
        Editor e;
        // Views redraw on dataChanged; a flag that changed without it would stay stale on screen.
        QSignalSpy changed(e.editor.lines(), &QAbstractItemModel::dataChanged);
        // Three scans use up the stock of 3 exactly and stay without a warning; the fourth tips
        // the line over.
        for (int i = 0; i < 3; ++i)
            QVERIFY(e.editor.addByCode(QStringLiteral("ITM-001")));
        InvoiceLinesModel *model = e.editor.lines();
        QVERIFY(!model->data(model->index(0), InvoiceLinesModel::OverStockRole).toBool());
        QVERIFY(e.editor.addByCode(QStringLiteral("ITM-001")));
        QVERIFY(model->data(model->index(0), InvoiceLinesModel::OverStockRole).toBool());
        QVERIFY(!changed.isEmpty());

        // The draft's lines carry no item code or bar code, only a description, so the stock has
        // to be found through the catalogue name. The sums fit together: 200 + 150 + 9 = 359, 15 %
        // is 53.85, together 412.85.
        InvoiceModel draft = InvoiceModel::fromJson(QJsonObject{
            {"id", "d1"},
            {"invoice_number", "INV-1"},
            {"customer_name", "Acme Trading"},
            {"date", "2026-05-01T00:00:00.000Z"},
            {"due_date", "2026-05-31T00:00:00.000Z"},
            {"items", QJsonArray{QJsonObject{{"id", "1"},
                                             {"description", "Desk"},
                                             {"quantity", 2},
                                             {"unit_price", 100.0},
                                             {"total", 200.0}},
                                 QJsonObject{{"id", "2"},
                                             {"description", "Chair"},
                                             {"quantity", 3},
                                             {"unit_price", 50.0},
                                             {"total", 150.0}},
                                 QJsonObject{{"id", "3"},
                                             {"description", "Not in the catalogue"},
                                             {"quantity", 9},
                                             {"unit_price", 1.0},
                                             {"total", 9.0}}}},
            {"subtotal", 359.0},
            {"tax_rate", 15.0},
            {"tax_amount", 53.85},
            {"discount", 0.0},
            {"total", 412.85},
            {"status", "draft"},
        });
        Editor edit;
        edit.editor.fillFrom(draft, false);
        InvoiceLinesModel *lines = edit.editor.lines();
        QCOMPARE(lines->count(), 3);
        // 2 desks against 0.25 warns, 3 chairs against 3 does not, and the last line, with no
        // catalogue item behind it, has nothing to exceed even at 9.
        QCOMPARE(lines->data(lines->index(0), InvoiceLinesModel::OverStockRole).toBool(), true);
        QCOMPARE(lines->data(lines->index(1), InvoiceLinesModel::OverStockRole).toBool(), false);
        QCOMPARE(lines->data(lines->index(2), InvoiceLinesModel::OverStockRole).toBool(), false);
        // A scan of a draft's item counts on its line.
        QVERIFY(edit.editor.addByCode(QStringLiteral("ITM-001")));
        // The chair sits on the second line with 3; the scan makes it 4 there, past the stock of
        // 3, instead of opening a fourth line.
        QCOMPARE(lines->lines().at(1).item.quantity, 4);
        QCOMPARE(lines->data(lines->index(1), InvoiceLinesModel::OverStockRole).toBool(), true);
    }

    void pickerMatches_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("customers");
        QTest::addColumn<QList<int>>("items");
        // An empty search narrows nothing: each position of both lists comes back.
        QTest::newRow("empty") << "" << QList<int>{0, 1} << QList<int>{0, 1, 2, 3};
        QTest::newRow("name, any case") << " acme" << QList<int>{0} << QList<int>{};
        QTest::newRow("Arabic name") << QString::fromUtf8("النور") << QList<int>{1} << QList<int>{};
        QTest::newRow("customer number") << "1002" << QList<int>{1} << QList<int>{};
        QTest::newRow("item name") << "des" << QList<int>{} << QList<int>{1};
        // Matches three codes; the fourth item's code is 6281000123456 and its name Shadow, so it
        // stays out.
        QTest::newRow("item code") << "itm-00" << QList<int>{} << QList<int>{0, 1, 2};
        // This is the end of the desk's bar code: a match need not sit at the start of the text.
        QTest::newRow("bar code") << "654321" << QList<int>{} << QList<int>{1};
        QTest::newRow("nothing") << "zzz" << QList<int>{} << QList<int>{};
    }
    void pickerMatches() {
        QFETCH(QString, text);
        QFETCH(QList<int>, customers);
        QFETCH(QList<int>, items);
        Editor e;
        // Results are positions in the lists given to setChoices, in their order, not customer
        // numbers or item codes.
        QCOMPARE(e.editor.customerMatches(text), customers);
        QCOMPARE(e.editor.catalogueMatches(text), items);
    }
};

TALLYVANE_TEST_MAIN(TestInvoiceCounter)
#include "tst_invoice_counter.moc"
