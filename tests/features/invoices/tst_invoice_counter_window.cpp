// A sale at the counter in the real window against the development back end: made with key
// events alone (Ctrl+N, Tab, a customer found by typing, three items scanned into the code
// field, Ctrl+Enter) it sends the body the mouse sends for the same sale; the Tab walk through
// the form and back; an unknown code; the stock warning, in both languages and themes.
#include "core/localization/app_localizations.h"
#include "devserver_process.h"
#include "invoice_editor_screen.h"

using namespace TestSupport;

namespace {

const QString kCustomer = QStringLiteral("Gulf Star Trading");
// Bar codes of seeded items: a laptop (7 in stock), printer paper (none in stock), a service.
const QString kLaptop = QStringLiteral("6281000000035");
const QString kPaper = QStringLiteral("6281000000042");
const QString kService = QStringLiteral("6281000000011");

QString focusName(QQuickWindow *window) {
    QQuickItem *focus = window->activeFocusItem();
    return focus ? focus->objectName() : QString();
}

// The body of the last invoice created.
QJsonObject lastCreated(DevServerProcess &server) {
    QJsonObject created;
    for (const QJsonValue &r : server.requests()) {
        const QJsonObject o = r.toObject();
        if (o.value("method").toString() == "POST" && o.value("path").toString() == "/v1/invoices")
            created = o.value("body").toObject();
    }
    return created;
}

// A body without its two timestamps (each editor dates its invoice when it opens), and the
// local days they name.
QJsonObject undated(QJsonObject body) {
    for (const char *key : {"date", "due_date"}) {
        const QDateTime at =
            QDateTime::fromString(body.value(QLatin1String(key)).toString(), Qt::ISODateWithMs);
        body.insert(QLatin1String(key), at.toLocalTime().date().toString(Qt::ISODate));
    }
    return body;
}

} // namespace

class TestInvoiceCounterWindow : public QObject {
    Q_OBJECT
    DevServerProcess m_server;

    using Screen = InvoiceEditorScreen;

    // Shortcuts answer only in the active window.
    static bool activate(Screen &s) {
        if (!QTest::qWaitForWindowExposed(s.r.window()))
            return false;
        s.r.window()->requestActivate();
        return QTest::qWaitForWindowActive(s.r.window(), 5000);
    }
    // Tab until the control named `name` holds the focus (at most `presses` times).
    static bool tabTo(Screen &s, const QString &name, int presses = 12) {
        for (int i = 0; i < presses && focusName(s.r.window()) != name; ++i)
            QTest::keyClick(s.r.window(), Qt::Key_Tab);
        return focusName(s.r.window()) == name;
    }
    static void scan(Screen &s, const QString &code) {
        typeText(s.r.window(), code);
        QTest::keyClick(s.r.window(), Qt::Key_Return);
    }
    int customerIndex(Screen &s) const {
        const QVariantList customers = s.editor()->customers();
        for (qsizetype i = 0; i < customers.size(); ++i)
            if (customers.at(i).toMap().value("name").toString() == kCustomer)
                return int(i);
        return -1;
    }
    // The catalogue index of the item with that bar code.
    static int itemIndex(const QString &barcode) {
        return QStringList{kService, QString(), kLaptop, kPaper}.indexOf(barcode);
    }
    // Opens the drop-down named `box` (of line `line` when given) with a click and clicks its entry `text`;
    // the form first scrolls line `line` to its middle, as the wheel would.
    static void clickChoice(Screen &s, const QString &box, const QString &text, int line = -1) {
        if (line >= 0) {
            QMetaObject::invokeMethod(s.visible(QStringLiteral("invoiceForm")), "positionViewAtIndex",
                                      Q_ARG(int, line), Q_ARG(int, 1));
            s.r.waitForTransitions();
        }
        QQuickItem *root = s.r.window()->contentItem();
        if (line >= 0)
            QMetaObject::invokeMethod(s.visible(QStringLiteral("invoiceForm")), "itemAtIndex",
                                      Q_RETURN_ARG(QQuickItem *, root), Q_ARG(int, line));
        QQuickItem *found = root ? findVisibleItem(root, box) : nullptr;
        QVERIFY(found);
        s.r.clickCentre(found);
        QQuickItem *entry = nullptr;
        QTRY_VERIFY((entry = findByText(s.r.window()->contentItem(), text)) && waitUntilAtRest(entry));
        s.r.clickCentre(entry);
        QTRY_VERIFY(!findByText(s.r.window()->contentItem(), text) || !entry->isVisible());
        s.r.waitForTransitions();
    }
    static QString catalogueText(Screen &s, int index) {
        const QVariantMap entry = s.editor()->catalogue().at(index).toMap();
        return entry.value("name").toString() + " (" +
               QString::number(qRound(entry.value("price").toDouble())) + " " +
               AppLocalizations::instance()->translate(QStringLiteral("currency")) + ")";
    }

private slots:
    void initTestCase() {
        TallyvaneApp::loadFonts();
        QVERIFY2(m_server.start({"--single-session-policy", "replace"}), qPrintable(m_server.errorString()));
    }
    void cleanup() { TestSupport::setLook(QStringLiteral("ar"), false); }

    void keyboardSaleSendsWhatTheMouseSends() {
        TestSupport::setLook(QStringLiteral("en"), false);
        QJsonObject byKeys;
        {
            Screen s(m_server.baseUrl());
            QVERIFY(activate(s));
            QVERIFY(s.openEditor(true));
            QVERIFY(tabTo(s, QStringLiteral("customerChoiceBox")));
            // The customer found by typing part of its name, picked with Enter.
            typeText(s.r.window(), QStringLiteral("gulf st"));
            QTRY_VERIFY(s.visible(QStringLiteral("customerChoiceMatches")));
            QVERIFY(waitUntilSettled(s.r.window()));
            TestSupport::saveScreenshot(s.r.window(), QStringLiteral("invoice-counter-finder"));
            QTest::keyClick(s.r.window(), Qt::Key_Return);
            QTRY_COMPARE(s.editor()->customerName(), kCustomer);
            QCOMPARE(focusName(s.r.window()), QStringLiteral("customerChoiceBox"));
            for (const char *name : {"invoiceDateField", "dueDateField", "codeField"}) {
                QTest::keyClick(s.r.window(), Qt::Key_Tab);
                QCOMPARE(focusName(s.r.window()), QString::fromLatin1(name));
            }
            // A scan's line is there once its Enter is handled, and drawn in the next frame.
            scan(s, kLaptop);
            QCOMPARE(s.editor()->lines()->count(), 1);
            QVERIFY(waitForFrame(s.r.window()));
            QCOMPARE(s.visible(QStringLiteral("descriptionField"))->property("text").toString(),
                     s.editor()->lines()->lines().first().item.description);
            scan(s, kPaper);
            scan(s, kService);
            scan(s, kLaptop);
            QCOMPARE(s.editor()->lines()->count(), 3);
            QCOMPARE(s.editor()->lines()->lines().at(0).item.quantity, 2);
            QCOMPARE(s.visible(QStringLiteral("codeField"))->property("text").toString(), QString());
            m_server.clearRequests();
            QTest::keyClick(s.r.window(), Qt::Key_Return, Qt::ControlModifier);
            QTRY_COMPARE_WITH_TIMEOUT(s.r.location(), QStringLiteral("/invoices"), 15000);
            byKeys = lastCreated(m_server);
        }
        QCOMPARE(byKeys.value("status").toString(), QStringLiteral("sent"));
        QCOMPARE(byKeys.value("items").toArray().size(), 3);

        // The same sale with the mouse: drop-downs, the add button, the quantity typed.
        Screen s(m_server.baseUrl());
        QVERIFY(QTest::qWaitForWindowExposed(s.r.window()));
        QVERIFY(s.openEditor());
        const int customer = customerIndex(s);
        QVERIFY(customer >= 0);
        const QVariantMap entry = s.editor()->customers().at(customer).toMap();
        clickChoice(s, QStringLiteral("customerChoiceBox"),
                    entry.value("name").toString() + " (" + entry.value("id").toString() + ")");
        QTRY_COMPARE(s.editor()->customerIndex(), customer);
        const QStringList codes{kLaptop, kPaper, kService};
        for (qsizetype i = 0; i < codes.size(); ++i) {
            if (i > 0) {
                QMetaObject::invokeMethod(s.visible(QStringLiteral("invoiceForm")),
                                          "positionViewAtBeginning");
                s.r.waitForTransitions();
                s.r.clickCentre(s.visible(QStringLiteral("addItemButton")));
                QTRY_COMPARE(s.editor()->lines()->count(), int(i + 1));
                s.r.waitForTransitions();
            }
            clickChoice(s, QStringLiteral("catalogChoiceBox"), catalogueText(s, itemIndex(codes.at(i))),
                        int(i));
            QTRY_COMPARE(s.editor()->lines()->lines().at(i).catalogIndex, itemIndex(codes.at(i)));
        }
        QList<QQuickItem *> quantities;
        findAll(s.r.window()->contentItem(), QStringLiteral("quantityField"), quantities);
        QMetaObject::invokeMethod(s.visible(QStringLiteral("invoiceForm")), "positionViewAtIndex",
                                  Q_ARG(int, 0), Q_ARG(int, 1));
        s.r.waitForTransitions();
        quantities.clear();
        findAll(s.r.window()->contentItem(), QStringLiteral("quantityField"), quantities);
        s.r.clickCentre(quantities.first());
        QTest::keyClick(s.r.window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(s.r.window(), '2');
        QTRY_COMPARE(s.editor()->lines()->lines().first().item.quantity, 2);
        m_server.clearRequests();
        s.r.clickCentre(s.visible(QStringLiteral("sendInvoiceButton")));
        QTRY_COMPARE_WITH_TIMEOUT(s.r.location(), QStringLiteral("/invoices"), 15000);
        const QJsonObject byMouse = lastCreated(m_server);
        QCOMPARE(QJsonDocument(undated(byKeys)).toJson(), QJsonDocument(undated(byMouse)).toJson());
    }

    void tabWalksTheFormAndBack() {
        TestSupport::setLook(QStringLiteral("ar"), false);
        Screen s(m_server.baseUrl());
        QVERIFY(activate(s));
        QVERIFY(s.openEditor(true));
        s.editor()->chooseCustomer(0);
        // Five lines: the later ones have no card until the walk scrolls to them.
        const QStringList codes{kLaptop, kService, kPaper, QStringLiteral("ITM-005"),
                                QStringLiteral("ITM-006")};
        for (const QString &code : codes)
            QVERIFY(s.editor()->addByCode(code));
        s.r.waitForTransitions();
        QVERIFY(tabTo(s, QStringLiteral("customerChoiceBox")));
        QStringList walk{"customerChoiceBox", "invoiceDateField", "dueDateField", "codeField",
                         "addItemButton"};
        for (qsizetype i = 0; i < codes.size(); ++i)
            walk << "catalogChoiceBox"
                 << "quantityField"
                 << "removeLineButton";
        walk << "taxRateField"
             << "discountField"
             << "notesField"
             << "saveDraftButton"
             << "sendInvoiceButton";
        QStringList forward{focusName(s.r.window())};
        for (qsizetype i = 1; i < walk.size(); ++i) {
            // At a person's pace: the list makes the cards beside the view between keys.
            QVERIFY(waitUntilSettled(s.r.window()));
            QTest::keyClick(s.r.window(), Qt::Key_Tab);
            forward.append(focusName(s.r.window()));
            // The ring is on the control, and the control in view.
            QQuickItem *focus = s.r.window()->activeFocusItem();
            QVERIFY(s.r.find(QStringLiteral("focusRing"))->isVisible());
            QQuickItem *form = s.visible(QStringLiteral("invoiceForm"));
            const QRectF in = focus->mapRectToItem(form, QRectF(0, 0, focus->width(), focus->height()));
            if (focus->objectName() != QLatin1String("saveDraftButton") &&
                focus->objectName() != QLatin1String("sendInvoiceButton"))
                QTRY_VERIFY2(in.top() >= -1 && in.bottom() <= form->height() + 1,
                             qPrintable(focus->objectName()));
        }
        QCOMPARE(forward, walk);
        QStringList backward{focusName(s.r.window())};
        for (qsizetype i = 1; i < walk.size(); ++i) {
            QVERIFY(waitUntilSettled(s.r.window()));
            QTest::keyClick(s.r.window(), Qt::Key_Backtab, Qt::ShiftModifier);
            backward.prepend(focusName(s.r.window()));
        }
        QCOMPARE(backward, walk);
        // Tab leaves the notes; Ctrl+Tab writes a tab into them.
        QVERIFY(tabTo(s, QStringLiteral("notesField"), int(walk.size())));
        typeText(s.r.window(), QStringLiteral("a"));
        QTest::keyClick(s.r.window(), Qt::Key_Tab, Qt::ControlModifier);
        typeText(s.r.window(), QStringLiteral("b"));
        QCOMPARE(s.editor()->notes(), QStringLiteral("a\tb"));
        QTest::keyClick(s.r.window(), Qt::Key_Tab);
        QCOMPARE(focusName(s.r.window()), QStringLiteral("saveDraftButton"));
        // Ctrl+S saves a draft from anywhere in the form.
        m_server.clearRequests();
        QTest::keyClick(s.r.window(), Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(s.r.location(), QStringLiteral("/invoices"), 15000);
        QCOMPARE(lastCreated(m_server).value("status").toString(), QStringLiteral("draft"));
        QCOMPARE(lastCreated(m_server).value("notes").toString(), QStringLiteral("a\tb"));
    }

    void unknownCodeStaysSelected() {
        TestSupport::setLook(QStringLiteral("en"), false);
        Screen s(m_server.baseUrl());
        QVERIFY(activate(s));
        QVERIFY(s.openEditor(true));
        QVERIFY(tabTo(s, QStringLiteral("codeField")));
        scan(s, QStringLiteral("NO-SUCH-CODE"));
        QQuickItem *field = s.visible(QStringLiteral("codeField"));
        QCOMPARE(field->property("selectedText").toString(), QStringLiteral("NO-SUCH-CODE"));
        QCOMPARE(s.editor()->lines()->lines().first().catalogIndex, -1);
        const QString message = QStringLiteral("No item has the code NO-SUCH-CODE");
        QCOMPARE(field->property("errorText").toString().remove(QChar(0x2066)).remove(QChar(0x2069)),
                 message);
        // The next scan replaces the selected text and is found.
        scan(s, kService);
        QTRY_COMPARE(s.editor()->lines()->lines().first().catalogIndex, itemIndex(kService));
        QCOMPARE(field->property("errorText").toString(), QString());
    }

    // The warning under a line above the stock, in the four looks.
    void stockWarning_data() { TestSupport::addLookRows(); }
    void stockWarning() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        TestSupport::setLook(language, dark);
        Screen s(m_server.baseUrl());
        QVERIFY(activate(s));
        QVERIFY(s.openEditor(true));
        QVERIFY(tabTo(s, QStringLiteral("codeField")));
        scan(s, kLaptop);
        scan(s, kPaper);
        QTRY_COMPARE(s.editor()->lines()->count(), 2);
        s.r.waitForTransitions();
        QList<QQuickItem *> warnings;
        findAll(s.r.window()->contentItem(), QStringLiteral("stockWarning"), warnings);
        QCOMPARE(warnings.size(), 1); // the paper, none in stock; the laptop has 7
        const QString text = AppLocalizations::instance()
                                 ->translate(QStringLiteral("over_stock"))
                                 .replace(QStringLiteral("{stock}"), QStringLiteral("0"));
        QCOMPARE(warnings.first()->property("text").toString().remove(QChar(0x2066)).remove(QChar(0x2069)),
                 text);
        TALLYVANE_VERIFY_CONTROLS_NAMED(s.r.window()->contentItem());
        // The code field under an unknown code, then the line with the warning.
        scan(s, QStringLiteral("X-42"));
        QTRY_VERIFY(!s.editor()->unknownCode().isEmpty());
        s.r.waitForTransitions();
        TestSupport::saveScreenshot(s.r.window(),
                                    QStringLiteral("invoice-counter-code-") + QTest::currentDataTag());
        QMetaObject::invokeMethod(s.visible(QStringLiteral("invoiceForm")), "positionViewAtIndex",
                                  Q_ARG(int, 1), Q_ARG(int, 1));
        s.r.waitForTransitions();
        TestSupport::saveScreenshot(s.r.window(),
                                    QStringLiteral("invoice-counter-stock-") + QTest::currentDataTag());
    }
};

TALLYVANE_TEST_MAIN(TestInvoiceCounterWindow)
#include "tst_invoice_counter_window.moc"
