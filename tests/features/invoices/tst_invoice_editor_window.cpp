// The invoice editor in the real application window against the development back end: from the
// invoices tab to a saved draft at the head of the list, back without a reload, the date picker
// from the form, and the screen in Arabic and English, light and dark.
#include "core/localization/app_localizations.h"
#include "devserver_process.h"
#include "features/invoices/data/invoices_providers.h"
#include "features/invoices/presentation/state/invoice_cards_model.h"
#include "features/invoices/presentation/state/invoice_editor.h"
#include "features/invoices/presentation/state/invoices_list.h"
#include "invoice_editor_screen.h"

namespace {

// A label's text without the direction isolates around amounts.
QString plain(QQuickItem *label) {
    // Qt puts U+2066 and U+2069 into the text as invisible characters, so a comparison with plain
    // digits would fail although both look the same on screen. Removing them leaves just the
    // visible amount and currency.
    return label->property("text").toString().remove(QChar(0x2066)).remove(QChar(0x2069));
}

// Scene coordinates let items under different parents be compared with each other; an item's own x
// and y are relative to its parent.
QRectF sceneRect(QQuickItem *item) {
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// Counts the reads in the server's request log since it was last cleared, so clear the log before
// the step to be measured. The path must match exactly, so a read of a path below the list's does
// not count.
int invoiceListReads(DevServerProcess &server) {
    int n = 0;
    for (const QJsonValue &r : server.requests()) {
        const QJsonObject o = r.toObject();
        if (o.value("method").toString() == "GET" && o.value("path").toString() == "/v1/invoices")
            ++n;
    }
    return n;
}

} // namespace

class TestInvoiceEditorWindow : public QObject {
    Q_OBJECT
    DevServerProcess m_server;

    using Screen = InvoiceEditorScreen;

private slots:
    // One server process serves all tests of the class, and its request log carries over from one
    // test to the next. That is why the tests that count reads clear the log themselves.
    void initTestCase() {
        TallyvaneApp::loadFonts();
        QVERIFY2(m_server.start({"--single-session-policy", "replace"}), qPrintable(m_server.errorString()));
    }
    // Qt Test runs this after each test, also after a failed one, so a look set by one test does
    // not leak into the next.
    void cleanup() { TestSupport::setLook(QStringLiteral("ar"), false); }

    void savesADraftThatLeadsTheList() {
        TestSupport::setLook(QStringLiteral("en"), false);
        Screen s(m_server.baseUrl());
        QVERIFY(QTest::qWaitForWindowExposed(s.r.window()));
        QVERIFY(s.openEditor());
        s.fillOneLine();
        const double unitPrice = s.editor()->lines()->lines().first().item.unitPrice;
        QCOMPARE(plain(s.visible(QStringLiteral("lineTotalText"))), QString::number(2 * unitPrice, 'f', 2));
        QCOMPARE(plain(s.visible(QStringLiteral("totalRowAmount"))),
                 QString::number(2 * unitPrice * 1.15, 'f', 2) + QStringLiteral(" SAR"));

        // The due date from its picker: one day on with the arrow key, picked with Enter.
        const QDate due = s.editor()->dueDate().date();
        s.r.clickCentre(s.visible(QStringLiteral("dueDateField")));
        QTRY_VERIFY(s.visible(QStringLiteral("datePickerGrid")));
        s.r.waitForTransitions(); // the picker has opened
        QTest::keyClick(s.r.window(), Qt::Key_Right);
        QTest::keyClick(s.r.window(), Qt::Key_Return);
        QTRY_COMPARE(s.editor()->dueDate().date(), due.addDays(1));
        QCOMPARE(s.editor()->dueDate().time(), QTime(0, 0));
        const QDate shown = due.addDays(1);
        QCOMPARE(s.visible(QStringLiteral("dueDateFieldText"))->property("text").toString(),
                 QStringLiteral("%1/%2/%3").arg(shown.day()).arg(shown.month()).arg(shown.year()));
        s.r.waitForTransitions(); // the picker has gone

        m_server.clearRequests();
        s.r.clickCentre(s.visible(QStringLiteral("saveDraftButton")));
        if (!QTest::qWaitFor([&] { return s.r.location() == QLatin1String("/invoices"); }, 15000))
            TestSupport::saveScreenshot(s.r.window(), QStringLiteral("invoice-editor-not-saved"));
        QCOMPARE(s.r.location(), QStringLiteral("/invoices"));
        // The list reloads because the editor closed with true, and the new draft leads it.
        QTRY_VERIFY_WITH_TIMEOUT(invoiceListReads(m_server) >= 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(s.list()->phase() == ScreenState::Ready && !s.list()->refreshing(), 10000);
        QJsonObject created;
        for (const QJsonValue &r : m_server.requests()) {
            const QJsonObject o = r.toObject();
            if (o.value("method").toString() == "POST" && o.value("path").toString() == "/v1/invoices")
                created = o.value("body").toObject();
        }
        QCOMPARE(created.value("status").toString(), QStringLiteral("draft"));
        const Invoice head = s.list()->invoices().first();
        QCOMPARE(head.status, QStringLiteral("draft"));
        QCOMPARE(head.total, created.value("total").toDouble());
        QCOMPARE(head.customerName, created.value("customer_name").toString());
        s.r.waitForTransitions();
        QTRY_VERIFY(s.visible(QStringLiteral("invoiceCard")));
        TestSupport::saveScreenshot(s.r.window(), QStringLiteral("invoice-editor-saved-list"));
    }

    void backLeavesWithoutReload() {
        TestSupport::setLook(QStringLiteral("ar"), false);
        Screen s(m_server.baseUrl());
        QVERIFY(QTest::qWaitForWindowExposed(s.r.window()));
        QVERIFY(s.openEditor());
        m_server.clearRequests();
        s.r.clickCentre(s.visible(QStringLiteral("backButton")));
        QTRY_COMPARE(s.r.location(), QStringLiteral("/invoices"));
        s.r.waitForTransitions();
        QTest::qWait(300); // a reload that must not come: nothing to wait on but time
        QCOMPARE(invoiceListReads(m_server), 0);
        // A save with nothing chosen stops at the check and stays.
        QVERIFY(s.openEditor());
        s.r.clickCentre(s.visible(QStringLiteral("sendInvoiceButton")));
        QTRY_VERIFY(s.visible(QStringLiteral("customerChoiceError")));
        QCOMPARE(s.r.location(), QStringLiteral("/add-invoice"));
        s.r.clickCentre(s.visible(QStringLiteral("closeButton")));
        QTRY_COMPARE(s.r.location(), QStringLiteral("/invoices"));
    }

    void looks_data() { TestSupport::addLookRows(); }
    void looks() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        TestSupport::setLook(language, dark);
        Screen s(m_server.baseUrl());
        QVERIFY(QTest::qWaitForWindowExposed(s.r.window()));
        QVERIFY(s.openEditor());
        s.fillOneLine();
        s.r.clickCentre(s.visible(QStringLiteral("addItemButton")));
        QTRY_COMPARE(s.editor()->lines()->count(), 2);
        s.r.waitForTransitions();
        // The first start-aligned field sits at the right in Arabic and at the left in English.
        QQuickItem *phone = s.visible(QStringLiteral("phoneField"));
        QQuickItem *address = s.visible(QStringLiteral("addressField"));
        QVERIFY(phone && address);
        QCOMPARE(sceneRect(phone).x() > sceneRect(address).x(), language == QLatin1String("ar"));
        TALLYVANE_VERIFY_CONTROLS_NAMED(s.r.window()->contentItem());
        TestSupport::saveScreenshot(s.r.window(),
                                    QStringLiteral("invoice-editor-") + QTest::currentDataTag());
        QQuickItem *form = s.visible(QStringLiteral("invoiceForm"));
        QMetaObject::invokeMethod(form, "positionViewAtEnd");
        s.r.waitForTransitions();
        TestSupport::saveScreenshot(s.r.window(),
                                    QStringLiteral("invoice-editor-bottom-") + QTest::currentDataTag());
    }
};

TALLYVANE_TEST_MAIN(TestInvoiceEditorWindow)
#include "tst_invoice_editor_window.moc"
