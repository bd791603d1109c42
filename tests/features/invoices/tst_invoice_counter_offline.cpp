// The invoice editor while the back end cannot be reached: its customers and catalogue come from
// the lists kept at their last complete load, so a code still finds its item.
#include "core/localization/app_localizations.h"
#include "data/services/database_service.h"
#include "features/auth/data/auth_providers.h"
#include "features/auth/domain/usecases/login_usecase.h"
#include "features/invoices/presentation/state/invoice_editor.h"
#include "features/mobile_point/presentation/state/customers_list_state.h"
#include "features/mobile_point/presentation/state/items_list_state.h"
#include "signed_in_registry.h"

#include <QTemporaryDir>

// Checks that what was loaded while the server answered is enough to scan items once it does not.
// A signed-in registry gets a database in a temporary directory, two list states load and keep
// their lists there, and the requests for both are then made to fail. A new editor must still
// become ready with the same catalogue and turn scanned codes into lines.
class TestInvoiceCounterOffline : public QObject {
    Q_OBJECT
    DevServerProcess m_server;

    // Waits in three steps, the first load, the remaining pages and then the keeping, so the whole
    // list is stored before the caller goes on.
    static void loadAndKeep(ListScreenState &state) {
        TestSupport::finish(state.reloadAndWait(), 30000);
        TestSupport::finish(state.pagesSettled(), 30000);
        TestSupport::finish(state.keepingSettled());
        QCOMPARE(state.phase(), ScreenState::Ready);
    }

private slots:
    void initTestCase() {
        AppLocalizations::instance()->setLanguage(QStringLiteral("en"));
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    }

    void keptCatalogueWhileUnreachable() {
        QTemporaryDir dir;
        SignedInRegistry signedIn(m_server.baseUrl());
        signedIn.registry->overrideWith(databaseServiceProvider,
                                        std::make_shared<DatabaseService>(dir.filePath("tallyvane.db")));
        QVERIFY(TestSupport::finish(
                    signedIn.registry->read(loginUseCaseProvider)
                        ->call(AuthCredentials{QStringLiteral("demo"), QStringLiteral("demo1234")}),
                    30000)
                    .hasValue());
        int keptItems = 0;
        {
            // The list states end with this block, so the editor below cannot draw on them; only
            // the count outlives them.
            CustomersListState customers;
            loadAndKeep(customers);
            ItemsListState items;
            loadAndKeep(items);
            keptItems = items.catalogue()->rowCount();
        }
        QVERIFY(keptItems > 20);
        // Both lists' requests now end without an answer.
        QVERIFY(m_server.setFault(QJsonObject{{"path", "/v1/clients"}, {"drop", true}}));
        QVERIFY(m_server.setFault(QJsonObject{{"path", "/v1/items"}, {"drop", true}}));

        InvoiceEditor editor;
        TestSupport::finish(editor.reloadAndWait(), 60000);
        QCOMPARE(editor.phase(), ScreenState::Ready);
        // Equal counts show that the whole kept catalogue came back, not just a part of it.
        QCOMPARE(editor.catalogue().size(), keptItems);
        QVERIFY(!editor.customers().isEmpty());
        // A seeded item's bar code, scanned twice.
        QVERIFY(editor.addByCode(QStringLiteral("6281000000035")));
        QVERIFY(editor.addByCode(QStringLiteral("6281000000035")));
        // The second scan raises the existing line from 1 to 2 instead of adding another line.
        QCOMPARE(editor.lines()->lines().first().item.quantity, 2);
    }
};

TALLYVANE_TEST_MAIN(TestInvoiceCounterOffline)
#include "tst_invoice_counter_offline.moc"
