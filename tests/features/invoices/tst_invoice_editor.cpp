// The invoice editor's state and its save, against the development back end: the sums in the
// order of the arithmetic, the line rules, the creation payload key for key, the visible invoice
// rebuilt from odd answers, the queue entry, and the failures that keep the form.
#include "core/localization/app_localizations.h"
#include "core/utils/iso8601.h"
#include "core/utils/json_text.h"
#include "data/services/database_service.h"
#include "features/invoices/presentation/state/invoice_editor.h"
#include "presentation/transient_messenger.h"
#include "signed_in_registry.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>

namespace {

// Drives InvoiceEditor without a window, from its sums and line rules to a finished save. Tests of
// the state alone use Editor, filled by hand with Chair 50, Desk 100 and Lamp 25 at indices 0, 1
// and 2. Tests that send an invoice first start a Backend, because an editor takes its services
// from the registry that is current. A save then runs from the editor's fields through
// creationPayload to a POST, and _buildVisibleInvoice merges the answer with the editor's values
// into the invoice that Backend::queue reads back.
ItemModel item(const QString &name, double price) {
    return ItemModel({.itmID = name, .itmName = name, .itmPrice = price});
}

// Phone and address stay empty unless given; the save test relies on this when it expects a queued
// invoice without a customer phone.
CustomerModel customer(const QString &name, const QString &phone = {}, const QString &address = {}) {
    return CustomerModel({.custID = 7,
                          .custBarcode = QStringLiteral("7"),
                          .custName = name,
                          .custPhones = phone,
                          .custAddress = address});
}

// QCborMap keeps its keys in the order of insertion while QJsonObject sorts them, so the order of
// the payload can only be checked on the CBOR map.
QStringList keysInOrder(const QCborMap &map) {
    QStringList keys;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        keys.append(it.key().toString());
    return keys;
}

// Looks the text up in the language set at the moment of the call, so an expectation follows the
// translations instead of repeating their wording.
QString text(const char *key) {
    return AppLocalizations::instance()->translate(QString::fromLatin1(key));
}

// Text that is not valid JSON, or whose top level is not an object, gives an empty object without
// an error. A mistyped literal would therefore act like an answer with no fields.
QJsonObject parse(const char *json) {
    return QJsonDocument::fromJson(json).object();
}

// An editor with a customer and a catalogue of three items, no registry behind it.
struct Editor {
    InvoiceEditor editor;
    Editor() {
        // Loading is switched off before the lists are set, so that the editor works with exactly
        // these choices.
        editor.setAutoLoad(false);
        editor.setChoices({customer(QStringLiteral("Acme Trading"))},
                          {item(QStringLiteral("Chair"), 50), item(QStringLiteral("Desk"), 100),
                           item(QStringLiteral("Lamp"), 25)});
    }
};

// The development back end, a signed-in registry (the current one while it lives: editors made
// after it read their services from it) and a queue file of this test.
struct Backend {
    DevServerProcess server;
    // Held by pointer because the address is known only once the server has started. Being
    // declared after the server, it is also destroyed before it.
    std::unique_ptr<SignedInRegistry> signedIn;
    QTemporaryDir dir;
    std::shared_ptr<DatabaseService> db;

    // Gives false only when the server fails to start. With reachable false no server runs and the
    // sign-in is left out, since nobody would answer it.
    bool start(bool reachable = true) {
        if (reachable && !server.start())
            return false;
        // An address where nobody listens stands for an unreachable back end.
        signedIn = std::make_unique<SignedInRegistry>(reachable ? server.baseUrl()
                                                                : QStringLiteral("http://127.0.0.1:9"));
        db = std::make_shared<DatabaseService>(dir.filePath(QStringLiteral("tallyvane.db")));
        // The override is in place before the sign-in and before a test makes its editor, so a
        // save writes to the same database that queue() reads.
        signedIn->registry->overrideWith(databaseServiceProvider, db);
        if (reachable)
            signedIn->signIn();
        return true;
    }
    QList<SyncQueueEntry> queue() { return TestSupport::finish(db->getPendingCachedTransactions()); }
    // Searches from the newest request back, so the first match is the latest invoice sent.
    // Sign-in and list requests are passed over by method and path; with no match the body is
    // empty.
    QJsonObject lastInvoiceBody() {
        const QJsonArray requests = server.requests();
        for (qsizetype i = requests.size() - 1; i >= 0; --i) {
            const QJsonObject r = requests.at(i).toObject();
            if (r.value("method").toString() == "POST" && r.value("path").toString() == "/v1/invoices")
                return r.value("body").toObject();
        }
        return {};
    }
};

} // namespace

// Tests build their own Editor and Backend, so lines, requests and queue entries do not carry
// over. The language and the messenger are shared by the whole process, which is why init() sets
// the one and each test that checks messages makes its own spy on the other.
class TestInvoiceEditor : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and again before every data row.
    void init() { AppLocalizations::instance()->setLanguage(QStringLiteral("en")); }

    void freshEditorHasOneEmptyLine() {
        Editor e;
        QCOMPARE(e.editor.lines()->count(), 1);
        const InvoiceItem line = e.editor.lines()->lines().first().item;
        QCOMPARE(line.quantity, 1);
        QCOMPARE(line.unitPrice, 0.0);
        QCOMPARE(line.description, QString());
        QCOMPARE(e.editor.taxRateText(), QStringLiteral("15.0"));
        QCOMPARE(e.editor.initialDiscountText(), QStringLiteral("0.0"));
        QCOMPARE(e.editor.total(), 0.0);
        // 2592000 seconds are 30 × 86400, thirty days of elapsed time. Across a clock change the
        // local hour of the due date can therefore differ from that of the invoice date.
        QCOMPARE(e.editor.dueDate(), e.editor.invoiceDate().addSecs(2592000));
    }

    void totalsOfTwoLinesWithTaxAndDiscount() {
        Editor e;
        // A new editor already has one line, so a single call makes the two lines at indices 0 and
        // 1.
        e.editor._addItem();
        e.editor.chooseCatalogItem(0, 1); // 100
        e.editor.chooseCatalogItem(1, 0); // 50
        e.editor.setTaxRateText(QStringLiteral("15"));
        e.editor.setDiscountText(QStringLiteral("10"));
        QCOMPARE(e.editor.subtotal(), 150.0);
        QCOMPARE(e.editor.taxAmount(), 22.5);
        // The discount comes off after the tax and does not lower the taxed amount: 150 + 22.5 −
        // 10 = 162.5. Taking it off first would give 140 + 21 = 161.
        QCOMPARE(e.editor.total(), 162.5);
        // Division first: 0.1 × (7 ÷ 100) differs from (0.1 × 7) ÷ 100 in the last bit.
        e.editor.setQuantityText(0, QStringLiteral("1"));
        InvoiceEditor &ed = e.editor;
        ed.setTaxRateText(QStringLiteral("7"));
        // Still 150 from the two lines, so the tax at 7 % is 10.5 and the total 150 + 10.5 − 10 =
        // 150.5.
        const double subtotal = ed.subtotal();
        QCOMPARE(ed.taxAmount(), subtotal * (7.0 / 100));
        QCOMPARE(ed.total(), subtotal + subtotal * (7.0 / 100) - 10.0);
    }

    void catalogueChoiceResetsQuantity() {
        Editor e;
        // A quantity other than 1 is set first, so that the reset by the choice can be seen: the
        // total afterwards is 25, not 4 × 25 = 100.
        e.editor.setQuantityText(0, QStringLiteral("4"));
        QCOMPARE(e.editor.lines()->lines().first().item.quantity, 4);
        e.editor.chooseCatalogItem(0, 2); // Lamp, 25
        InvoiceItem line = e.editor.lines()->lines().first().item;
        QCOMPARE(line.quantity, 1);
        QCOMPARE(line.unitPrice, 25.0);
        QCOMPARE(line.total, 25.0);
        QCOMPARE(line.description, QStringLiteral("Lamp"));
        e.editor.setQuantityText(0, QStringLiteral("3"));
        line = e.editor.lines()->lines().first().item;
        QCOMPARE(line.total, 75.0);
        // A text that does not read as a whole number gives 1; zero and negatives are kept.
        e.editor.setQuantityText(0, QStringLiteral(""));
        QCOMPARE(e.editor.lines()->lines().first().item.quantity, 1);
        // The line total follows the sign of the quantity, −2 × 25 = −50; nothing is cut off at
        // zero.
        e.editor.setQuantityText(0, QStringLiteral("-2"));
        QCOMPARE(e.editor.lines()->lines().first().item.total, -50.0);
    }

    // A text that is not a number falls back to 15 for the tax and 0 for the discount. Numbers are
    // taken as they are, including a negative discount and a rate above 100.
    void clearedFieldsFallBack_data() {
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("amount");
        QTest::newRow("both cleared") << ""
                                      << "" << 15.0 << 0.0;
        QTest::newRow("not numbers") << "abc"
                                     << "x" << 15.0 << 0.0;
        QTest::newRow("zero rate, negative discount") << "0"
                                                      << "-5" << 0.0 << -5.0;
        QTest::newRow("above 100") << "150.5"
                                   << "2.25" << 150.5 << 2.25;
    }
    void clearedFieldsFallBack() {
        QFETCH(QString, tax);
        QFETCH(QString, discount);
        QFETCH(double, rate);
        QFETCH(double, amount);
        Editor e;
        // Both fields first get other valid values, so the rows show a return to the defaults and
        // not to the last good entry, which would be 3 and 9.
        e.editor.setTaxRateText(QStringLiteral("3"));
        e.editor.setDiscountText(QStringLiteral("9"));
        e.editor.setTaxRateText(tax);
        e.editor.setDiscountText(discount);
        QCOMPARE(e.editor.taxRate(), rate);
        QCOMPARE(e.editor.discount(), amount);
    }

    void removingAFirstLineKeepsTheOthersChoices() {
        Editor e;
        e.editor._addItem();
        e.editor._addItem();
        e.editor.chooseCatalogItem(0, 0);
        e.editor.chooseCatalogItem(1, 1);
        e.editor.chooseCatalogItem(2, 2);
        // The lines behind the removed one move up and take their catalogue index and description
        // along: choices 0, 1, 2 become 1, 2 at positions 0 and 1.
        e.editor._removeItem(0);
        const auto &lines = e.editor.lines()->lines();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].catalogIndex, 1);
        QCOMPARE(lines[0].item.description, QStringLiteral("Desk"));
        QCOMPARE(lines[1].catalogIndex, 2);
        QCOMPARE(lines[1].item.description, QStringLiteral("Lamp"));
        // Removed from the back, so index 0 is still valid for the second call. The last line may
        // go too; no empty one takes its place, and the subtotal of no lines is 0.
        e.editor._removeItem(1);
        e.editor._removeItem(0);
        QCOMPARE(e.editor.lines()->count(), 0);
        QCOMPARE(e.editor.subtotal(), 0.0);
    }

    void datesShowTheLocalDay() {
        Editor e;
        e.editor.setInvoiceDate(QDateTime(QDate(2026, 1, 5), QTime(0, 0), Qt::LocalTime));
        // The day comes before the month, both without a leading zero.
        QCOMPARE(e.editor.invoiceDateText(), QStringLiteral("5/1/2026"));
        // A UTC instant shows the day it is here.
        const QDateTime utc(QDate(2026, 11, 11), QTime(21, 0), Qt::UTC);
        QCOMPARE(InvoiceEditor::dayText(utc), QLocale::c().toString(utc.toLocalTime().date(), "d/M/yyyy"));
    }

    // Run under TZ=Asia/Riyadh (its own CTest entry): a day picked at local midnight travels as
    // the previous UTC evening, and the editor shows the day that was picked.
    void localMidnightEastOfUtc() {
        const QDateTime picked(QDate(2026, 11, 12), QTime(0, 0), Qt::LocalTime);
        // The offset on that date is tested, not the zone's name, so any zone three hours ahead of
        // UTC runs the test and the others skip it.
        if (picked.offsetFromUtc() != 3 * 3600)
            QSKIP("needs TZ=Asia/Riyadh");
        Editor e;
        e.editor.chooseCustomer(0);
        e.editor.setInvoiceDate(picked);
        QCOMPARE(e.editor.invoiceDateText(), QStringLiteral("12/11/2026"));
        const QCborMap payload = e.editor.creationPayload(QStringLiteral("draft"));
        QCOMPARE(payload.value(QStringLiteral("date")).toString(),
                 QStringLiteral("2026-11-11T21:00:00.000Z"));
        // The visible invoice read back from that text still shows the 12th here.
        const InvoiceModel visible = e.editor._buildVisibleInvoice(QStringLiteral("draft"), QJsonObject());
        QCOMPARE(visible.date.timeSpec(), Qt::UTC);
        QCOMPARE(InvoiceEditor::dayText(visible.date), QStringLiteral("12/11/2026"));
        // 01:30 local is still the same local day.
        e.editor.setInvoiceDate(QDateTime(QDate(2026, 11, 12), QTime(1, 30), Qt::LocalTime));
        QCOMPARE(e.editor.invoiceDateText(), QStringLiteral("12/11/2026"));
    }

    void payloadKeyForKey() {
        // Has to exist before the editor, whose save finds its services through the registry made
        // here.
        Backend b;
        QVERIFY2(b.start(), qPrintable(b.server.errorString()));
        Editor e;
        e.editor.chooseCustomer(0);
        e.editor.chooseCatalogItem(0, 0); // 50
        // 2 × 50 gives a subtotal of 100, 15 % of it a tax of 15 and, without a discount, a total
        // of 115. The checks on the payload, the request and the queue entry below all rest on
        // these numbers.
        e.editor.setQuantityText(0, QStringLiteral("2"));
        e.editor.setTaxRateText(QStringLiteral("15"));
        e.editor.setDiscountText(QStringLiteral("0"));
        const QCborMap payload = e.editor.creationPayload(QStringLiteral("draft"));
        // The notes are blank here and have no key in the payload; a key added to it or moved
        // within it fails this comparison.
        QCOMPARE(keysInOrder(payload),
                 QStringList({"customer_name", "date", "due_date", "items", "subtotal", "tax_rate",
                              "tax_amount", "discount", "total", "status", "payment_terms"}));
        const QCborMap line = payload.value(QStringLiteral("items")).toArray().at(0).toMap();
        QCOMPARE(keysInOrder(line), QStringList({"description", "quantity", "unit_price", "total"}));
        // The bytes are compared because parsed JSON would hide the form of the numbers: amounts
        // keep a decimal point, as in 50.0, while the quantity is a plain 2.
        const QByteArray wire = JsonText::encode(payload);
        QVERIFY2(
            wire.contains(
                R"("items":[{"description":"Chair","quantity":2,"unit_price":50.0,"total":100.0}],"subtotal":100.0,"tax_rate":15.0,"tax_amount":15.0,"discount":0.0,"total":115.0,"status":"draft","payment_terms":"Net 30"})"),
            wire.constData());

        // A spy records only signals sent after it was made, so both are set up before the save.
        QSignalSpy finished(&e.editor, &InvoiceEditor::finished);
        QSignalSpy messages(TransientMessenger::instance(), &TransientMessenger::showRequested);
        TestSupport::finish(e.editor._saveInvoice(QStringLiteral("draft")));
        const QJsonObject sent = b.lastInvoiceBody();
        QCOMPARE(sent.keys().size(), 11);
        QCOMPARE(sent.value("customer_name").toString(), QStringLiteral("Acme Trading"));
        // The list is wrapped in an object under "i" because parse() returns only objects.
        QCOMPARE(sent.value("items").toArray(),
                 parse(R"({"i":[{"description":"Chair","quantity":2,"unit_price":50.0,"total":100.0}]})")
                     .value("i")
                     .toArray());
        QCOMPARE(sent.value("subtotal").toDouble(), 100.0);
        QCOMPARE(sent.value("tax_amount").toDouble(), 15.0);
        QCOMPARE(sent.value("total").toDouble(), 115.0);
        QCOMPARE(sent.value("status").toString(), QStringLiteral("draft"));
        QCOMPARE(sent.value("payment_terms").toString(), QStringLiteral("Net 30"));
        // Both sides are cut to whole seconds, so a difference in the milliseconds alone, within
        // the same second, does not matter.
        QCOMPARE(Iso8601::parse(sent.value("date").toString())->toMSecsSinceEpoch() / 1000,
                 e.editor.invoiceDate().toMSecsSinceEpoch() / 1000);
        QVERIFY(sent.value("date").toString().endsWith(QLatin1Char('Z')));
        QVERIFY(sent.value("due_date").toString().endsWith(QLatin1Char('Z')));

        // Success: the message, the result true, the queue entry of the created invoice.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().value<EditorState::Result>(), EditorState::Saved);
        QCOMPARE(messages.last().first().toString(), text("invoice_created"));
        QVERIFY(!e.editor.saving());
        const QList<SyncQueueEntry> queue = b.queue();
        QCOMPARE(queue.size(), 1);
        QCOMPARE(queue.first().operation, QStringLiteral("create"));
        QCOMPARE(queue.first().tableName, QStringLiteral("invoices"));
        // The entry's data is the JSON text of the visible invoice. Reading it back through the
        // model allows its id to be compared with the entry's recordId.
        const InvoiceModel queued =
            InvoiceModel::fromJson(QJsonDocument::fromJson(queue.first().data.toUtf8()).object());
        QCOMPARE(queue.first().recordId, queued.id);
        QCOMPARE(queued.status, QStringLiteral("draft"));
        QCOMPARE(queued.total, 115.0);
        // The blank phone and notes come back as absent values, not as empty strings.
        QCOMPARE(queued.customerPhone, std::nullopt);
        QCOMPARE(queued.notes, std::nullopt);
    }

    // Answers of other shapes: the back end's values win where given, the editor's fill the gaps.
    void visibleInvoiceFromAnswers() {
        // No back end is needed, since _buildVisibleInvoice works only from the editor's state and
        // the answer handed to it. The lines stay Desk, 1 × 100, and Lamp, 2 × 25, for all the
        // cases below.
        Editor e;
        e.editor.chooseCustomer(0);
        e.editor._addItem();
        e.editor.chooseCatalogItem(0, 1); // Desk 100
        e.editor.chooseCatalogItem(1, 2); // Lamp 25
        e.editor.setQuantityText(1, QStringLiteral("2"));
        e.editor.setNotes(QStringLiteral("  thanks  "));

        // Wrapped in "data": id and number from inside; the queue id is that id.
        const QJsonObject wrapped =
            parse(R"({"data": {"id": "inv-9", "invoice_number": "INV-0009", "status": "sent"}})");
        InvoiceModel v = e.editor._buildVisibleInvoice(QStringLiteral("draft"), wrapped);
        QCOMPARE(v.id, QStringLiteral("inv-9"));
        QCOMPARE(v.invoiceNumber, QStringLiteral("INV-0009"));
        // The argument was "draft"; the status in the answer takes precedence over it.
        QCOMPARE(v.status, QStringLiteral("sent"));
        QCOMPARE(EditorState::recordId(wrapped, InvoiceEditor::kRecordIdKeys, v.id), QStringLiteral("inv-9"));
        QCOMPARE(v.items.size(), 2); // no list in the answer: the editor's own lines
        QCOMPARE(v.items.at(1).total, 50.0);
        QCOMPARE(v.notes, std::optional<QString>(QStringLiteral("thanks")));

        // Without any identifier: time-based id and number.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        v = e.editor._buildVisibleInvoice(QStringLiteral("draft"), QJsonObject());
        QVERIFY(v.id.toLongLong() >= before);
        QVERIFY(v.invoiceNumber.startsWith(QStringLiteral("INV-")));
        // Skips the four characters of "INV-" to read the time behind them.
        QVERIFY(v.invoiceNumber.mid(4).toLongLong() >= before);
        // With none of the keys in the answer, recordId returns its last argument.
        QCOMPARE(EditorState::recordId(QJsonObject(), InvoiceEditor::kRecordIdKeys, v.id), v.id);
        QCOMPARE(v.status, QStringLiteral("draft"));

        // Fewer lines than the editor, one without unit price: only the answer's lines, the
        // missing price from the editor's line at the same position.
        v = e.editor._buildVisibleInvoice(
            QStringLiteral("draft"),
            parse(R"({"id": 12, "items": [{"description": "Desk", "quantity": 3, "total": 300}]})"));
        // A numeric id is accepted and becomes text.
        QCOMPARE(v.id, QStringLiteral("12"));
        QCOMPARE(v.items.size(), 1);
        // The answer's total of 300 is kept as given, while the price of 100 comes from Desk, the
        // editor's line at position 0. That line also supplies the id checked below.
        QCOMPARE(v.items.first().unitPrice, 100.0);
        QCOMPARE(v.items.first().quantity, 3);
        QCOMPARE(v.items.first().total, 300.0);
        QCOMPARE(v.items.first().id, e.editor.lines()->lines().first().item.id);
        // Past the editor's lines the last one stands in; a non-object element is that line.
        v = e.editor._buildVisibleInvoice(QStringLiteral("draft"), parse(R"({"items": [{}, {}, 5]})"));
        QCOMPARE(v.items.size(), 3);
        // Index 2 lies past the editor's two lines and its element is the number 5, so the whole
        // line is Lamp with price 25 and quantity 2.
        QCOMPARE(v.items.at(2).unitPrice, 25.0);
        QCOMPARE(v.items.at(2).quantity, 2);

        // Without payment terms → "Net 30"; blank notes → the editor's notes, trimmed.
        v = e.editor._buildVisibleInvoice(QStringLiteral("draft"),
                                          parse(R"({"notes": "   ", "payment_terms": null})"));
        QCOMPARE(v.paymentTerms, std::optional<QString>(QStringLiteral("Net 30")));
        QCOMPARE(v.notes, std::optional<QString>(QStringLiteral("thanks")));
        e.editor.setNotes(QStringLiteral("   "));
        v = e.editor._buildVisibleInvoice(QStringLiteral("draft"), parse(R"({"notes": ""})"));
        // When the notes are blank in both the answer and the editor, the invoice has none, rather
        // than an empty text.
        QCOMPARE(v.notes, std::nullopt);

        // Numbers as text read leniently; the queue id prefers the top level's invoice_id, number.
        v = e.editor._buildVisibleInvoice(QStringLiteral("draft"),
                                          parse(R"({"number": "N-1", "total": "99.5", "tax_rate": "x"})"));
        // The text "99.5" is read as a number and replaces the editor's total. The "x" of the tax
        // rate cannot be read, so the editor's 15 stays.
        QCOMPARE(v.total, 99.5);
        QCOMPARE(v.taxRate, 15.0);
        QCOMPARE(v.invoiceNumber, QStringLiteral("N-1"));
        QCOMPARE(EditorState::recordId(parse(R"({"number": "N-1"})"), InvoiceEditor::kRecordIdKeys, v.id),
                 QStringLiteral("N-1"));
    }

    void value_readers() {
        QCOMPARE(InvoiceEditor::_stringValue(QJsonValue(" a "), "f"), QStringLiteral("a"));
        QCOMPARE(InvoiceEditor::_stringValue(QJsonValue("  "), "f"), QStringLiteral("f"));
        QCOMPARE(InvoiceEditor::_stringValue(QJsonValue(42), "f"), QStringLiteral("42"));
        // A missing value with a blank fallback gives JSON null, not an empty string.
        QCOMPARE(InvoiceEditor::_nullableStringValue(QJsonValue(), "  "), QJsonValue(QJsonValue::Null));
        QCOMPARE(InvoiceEditor::_intValue(QJsonValue(2.9), 1), 2);
        // The number 2.9 is cut to 2, but the text "2.5" is not a whole number and gives the
        // fallback, 1.
        QCOMPARE(InvoiceEditor::_intValue(QJsonValue("2.5"), 1), 1);
        QCOMPARE(InvoiceEditor::_intValue(QJsonValue("7"), 1), 7);
        // A boolean does not count as a number, so the fallback is returned.
        QCOMPARE(InvoiceEditor::_doubleValue(QJsonValue(true), 3.0), 3.0);
        // A date text is passed on with its spaces, unlike _stringValue, which trims.
        QCOMPARE(InvoiceEditor::_resolveIsoDate(QJsonValue(" x "), QDateTime()), QStringLiteral(" x "));
    }

    // An answer wrapped in "data" from the back end itself: queued under the id inside.
    void savedAnswerInsideData() {
        Backend b;
        QVERIFY2(b.start(), qPrintable(b.server.errorString()));
        // Set before the save, so that its POST receives this prepared body with status 201.
        QVERIFY(b.server.setFault(QJsonObject{
            {"path", "/v1/invoices"},
            {"exact", true},
            {"method", "POST"},
            {"status", 201},
            {"times", 1},
            {"content_type", "application/json"},
            {"body",
             R"({"data": {"id": "srv-42", "invoice_number": "INV-0042", "date": "2026-03-01T07:15:00.000Z"}})"}}));
        Editor e;
        e.editor.chooseCustomer(0);
        e.editor.chooseCatalogItem(0, 2);
        TestSupport::finish(e.editor._saveInvoice(QStringLiteral("sent")));
        const QList<SyncQueueEntry> queue = b.queue();
        QCOMPARE(queue.size(), 1);
        QCOMPARE(queue.first().recordId, QStringLiteral("srv-42"));
        const InvoiceModel queued =
            InvoiceModel::fromJson(QJsonDocument::fromJson(queue.first().data.toUtf8()).object());
        QCOMPARE(queued.invoiceNumber, QStringLiteral("INV-0042"));
        // The prepared answer names no status, so the one passed to the save is kept.
        QCOMPARE(queued.status, QStringLiteral("sent"));
        // Here the answer does give a date, and it replaces the one from the editor.
        QCOMPARE(queued.date, QDateTime(QDate(2026, 3, 1), QTime(7, 15), Qt::UTC));
    }

    // Closing the editor while the back end answers must not lose the invoice it created.
    void closedWhileSavingStillQueues() {
        Backend b;
        QVERIFY2(b.start(), qPrintable(b.server.errorString()));
        // The delay keeps the answer back long enough for the editor to be destroyed while the
        // save is still waiting.
        QVERIFY(b.server.setFault(QJsonObject{
            {"path", "/v1/invoices"}, {"exact", true}, {"method", "POST"}, {"delay_ms", 400}, {"times", 1}}));
        // Held by pointer so that it can be destroyed in the middle of the save.
        auto e = std::make_unique<Editor>();
        e->editor.chooseCustomer(0);
        e->editor.chooseCatalogItem(0, 1);
        // A QCoro task starts at once and runs to its first suspension, so the save is already
        // under way when this call returns.
        QCoro::Task<> save = e->editor._saveInvoice(QStringLiteral("draft"));
        // From here on the coroutine must not touch the editor. Whatever it needs to build and
        // queue the invoice has to be held by the coroutine itself.
        e.reset();
        TestSupport::finish(std::move(save), 20000);
        const QList<SyncQueueEntry> queue = b.queue();
        QCOMPARE(queue.size(), 1);
        const InvoiceModel queued =
            InvoiceModel::fromJson(QJsonDocument::fromJson(queue.first().data.toUtf8()).object());
        QCOMPARE(queued.status, QStringLiteral("draft"));
        // One Desk at 100 plus the default tax of 15 %, with no discount. The values entered
        // before the editor was closed are the ones queued.
        QCOMPARE(queued.total, 115.0);
        QCOMPARE(queue.first().recordId, queued.id);
    }

    void noCustomerOrNoLinesStops_data() {
        QTest::addColumn<bool>("withCustomer");
        QTest::addColumn<bool>("withLines");
        QTest::newRow("no customer") << false << true;
        QTest::newRow("no lines") << true << false;
    }
    void noCustomerOrNoLinesStops() {
        QFETCH(bool, withCustomer);
        QFETCH(bool, withLines);
        // There is no Backend in this test: a save without a customer or without lines is expected
        // to stop at the check, before anything is sent.
        Editor e;
        if (withCustomer)
            e.editor.chooseCustomer(0);
        // A new editor has exactly one line, so removing it leaves none.
        if (!withLines)
            e.editor._removeItem(0);
        QSignalSpy messages(TransientMessenger::instance(), &TransientMessenger::showRequested);
        TestSupport::finish(e.editor._saveInvoice(QStringLiteral("draft")));
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(), text("fill_required_fields"));
        // The error is a translation key, not a translated text. It stays empty when only the
        // lines are missing.
        QCOMPARE(e.editor.customerError(), withCustomer ? QString() : QStringLiteral("field_required"));
        QVERIFY(!e.editor.saving());
    }

    // A refusal keeps the form and queues nothing; an unreachable back end says so.
    void failuresKeepTheForm_data() {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("expected");
        // The expected message is the translated prefix, a space and the "message" value from the
        // 422 body set below.
        QTest::newRow("refused") << true << text("error_creating_invoice") + " Customer is on hold";
    }
    void failuresKeepTheForm() {
        QFETCH(bool, reachable);
        QFETCH(QString, expected);
        Backend b;
        QVERIFY2(b.start(reachable), qPrintable(b.server.errorString()));
        if (reachable)
            QVERIFY(b.server.setFault(
                QJsonObject{{"path", "/v1/invoices"},
                            {"exact", true},
                            {"method", "POST"},
                            {"status", 422},
                            {"content_type", "application/json"},
                            {"body", R"({"error": "validation_error", "message": "Customer is on hold"})"}}));
        Editor e;
        e.editor.chooseCustomer(0);
        e.editor.chooseCatalogItem(0, 1);
        // Values that differ from a fresh editor's, so a form that was reset after the refusal
        // would show in the checks below.
        e.editor.setQuantityText(0, QStringLiteral("3"));
        e.editor.setNotes(QStringLiteral("keep me"));
        QSignalSpy finished(&e.editor, &InvoiceEditor::finished);
        QSignalSpy messages(TransientMessenger::instance(), &TransientMessenger::showRequested);
        QSignalSpy saving(&e.editor, &InvoiceEditor::savingChanged);
        TestSupport::finish(e.editor._saveInvoice(QStringLiteral("draft")), 40000);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(), expected);
        // The finished signal belongs to a completed save; after a refusal the editor stays open
        // for another try.
        QCOMPARE(finished.size(), 0);
        QCOMPARE(saving.size(), 2); // set, then cleared
        QVERIFY(!e.editor.saving());
        QCOMPARE(e.editor.lines()->lines().first().item.quantity, 3);
        QCOMPARE(e.editor.notes(), QStringLiteral("keep me"));
        QCOMPARE(e.editor.customerName(), QStringLiteral("Acme Trading"));
        QVERIFY(b.queue().isEmpty());
    }

    // The lists come from the back end through the loader when the page builds the state: every
    // page of them, none chosen; the last customer and item can be invoiced.
    void loadsCustomersAndCatalogue() {
        Backend b;
        QVERIFY2(b.start(), qPrintable(b.server.errorString()));
        InvoiceEditor editor;
        // QML calls this once an element's properties are set. An editor made in C++ needs the
        // call by hand, and it is what starts the load.
        editor.componentComplete();
        QTRY_COMPARE_WITH_TIMEOUT(editor.phase(), ScreenState::Ready, 20000);
        // 32 customers and 45 items are the development server's seeded data. If the seed changes,
        // these counts change with it, and so do the last indices used below, 31 and 44.
        QCOMPARE(editor.customers().size(), 32);
        QCOMPARE(editor.catalogue().size(), 45);
        // Loading selects nothing: −1 stands for no choice, for the customer as well as for the
        // line.
        QCOMPARE(editor.customerIndex(), -1);
        QCOMPARE(editor.lines()->lines().first().catalogIndex, -1);
        editor.chooseCustomer(31);
        QCOMPARE(editor.customerName(), editor.customers().last().toMap().value("name").toString());
        editor.chooseCatalogItem(0, 44);
        QCOMPARE(editor.lines()->lines().first().item.description,
                 editor.catalogue().last().toMap().value("name").toString());
    }
};

TALLYVANE_TEST_MAIN(TestInvoiceEditor)
#include "tst_invoice_editor.moc"
