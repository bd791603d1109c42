#pragma once

// The invoice editor in the real window, for the window tests: from the invoices tab through the
// add button to a loaded editor, and one line filled as the mouse and the arrow keys fill it.
#include "app_window.h"
#include "features/invoices/data/invoices_providers.h"
#include "features/invoices/presentation/state/invoice_editor.h"
#include "features/invoices/presentation/state/invoices_list.h"

struct InvoiceEditorScreen {
    Running r;
    explicit InvoiceEditorScreen(const QString &baseUrl)
        : r(baseUrl, QStringLiteral("demo")) {}
    InvoicesList *list() const { return r.registry->read(invoicesListProvider)->list(); }
    // The editor's state: a child of the page that holds the save button.
    InvoiceEditor *editor() const {
        for (QQuickItem *p = findVisibleItem(r.window()->contentItem(), QStringLiteral("saveDraftButton")); p;
             p = p->parentItem())
            if (auto *e = p->findChild<InvoiceEditor *>(QString(), Qt::FindDirectChildrenOnly))
                return e;
        return nullptr;
    }
    QQuickItem *visible(const QString &name) const {
        return findVisibleItem(r.window()->contentItem(), name);
    }
    // From the invoices tab through the add button (or Ctrl+N) to a loaded editor.
    bool openEditor(bool byKeyboard = false) {
        auto step = [](bool ok, const char *what) {
            if (!ok)
                qWarning("opening the editor stopped at: %s", what);
            return ok;
        };
        if (!step(QTest::qWaitFor(
                      [&] {
                          return !r.app->router()->busy() &&
                                 (r.location() == "/clients" || r.location() == "/invoices");
                      },
                      10000),
                  "the clients tab"))
            return false;
        if (r.location() != QLatin1String("/invoices")) {
            r.app->router()->go(QStringLiteral("/invoices"));
            if (!step(QTest::qWaitFor([&] { return list() && list()->phase() == ScreenState::Ready; }, 10000),
                      "the invoices list"))
                return false;
        }
        r.waitForTransitions();
        QQuickItem *add = visible(QStringLiteral("addInvoiceButton"));
        if (!step(add, "the add button"))
            return false;
        if (byKeyboard)
            QTest::keyClick(r.window(), Qt::Key_N, Qt::ControlModifier);
        else
            r.clickCentre(add);
        if (!step(QTest::qWaitFor([&] { return r.location() == "/add-invoice" && editor(); }, 5000),
                  "the editor")) {
            qWarning() << "at" << r.location() << "editor" << editor();
            TestSupport::saveScreenshot(r.window(), QStringLiteral("invoice-editor-not-open"));
            return false;
        }
        r.waitForTransitions();
        return step(QTest::qWaitFor([&] { return !editor()->customers().isEmpty(); }, 15000),
                    "the customers");
    }
    // Chooses the first customer and the first catalogue item with the keyboard, quantity 2.
    void fillOneLine() {
        QQuickItem *customer = visible(QStringLiteral("customerChoiceBox"));
        QVERIFY(customer);
        customer->forceActiveFocus();
        QTest::keyClick(r.window(), Qt::Key_Down);
        QTRY_COMPARE(editor()->customerIndex(), 0);
        QQuickItem *catalog = visible(QStringLiteral("catalogChoiceBox"));
        QVERIFY(catalog);
        catalog->forceActiveFocus();
        QTest::keyClick(r.window(), Qt::Key_Down);
        QTRY_COMPARE(editor()->lines()->lines().first().catalogIndex, 0);
        QQuickItem *quantity = visible(QStringLiteral("quantityField"));
        QVERIFY(quantity);
        quantity->forceActiveFocus();
        QTest::keyClick(r.window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(r.window(), '2');
        QTRY_COMPARE(editor()->lines()->lines().first().item.quantity, 2);
    }
};
