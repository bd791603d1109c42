/*
 * Checks the mapping between route locations and destination indexes: a data table covers location
 * to index, and a loop sends indexes 0 to 4 through both functions.
 */
#include "presentation/main_screen_navigation.h"
#include "test_support.h"

class TestMainScreenNavigation : public QObject {
    Q_OBJECT
private slots:
    void indexFromLocation_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("index");
        QTest::newRow("clients") << "/clients" << 0;
        QTest::newRow("customers list selects clients") << "/customers-list" << 0;
        QTest::newRow("invoices") << "/invoices" << 1;
        // Maps to 1 because it begins with /invoices, without being that location.
        QTest::newRow("by beginning") << "/invoices-archive" << 1;
        QTest::newRow("payments") << "/payments" << 2;
        QTest::newRow("items") << "/items-list" << 3;
        QTest::newRow("settings") << "/user-settings" << 4;
        // Shares /invoice with the rows for index 1 but lacks the s, so it falls back to 0.
        QTest::newRow("details") << "/invoice-details/4" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void indexFromLocation() {
        QFETCH(QString, location);
        QFETCH(int, index);
        QCOMPARE(MainScreenNavigation::indexFromLocation(location), index);
    }

    void destinationsRoundTrip() {
        for (int i = 0; i < 5; ++i)
            QCOMPARE(MainScreenNavigation::indexFromLocation(MainScreenNavigation::locationForIndex(i)), i);
        // An index past the last destination gives the location of index 0.
        QCOMPARE(MainScreenNavigation::locationForIndex(9), QStringLiteral("/clients"));
    }
};

TALLYVANE_TEST_MAIN(TestMainScreenNavigation)
#include "tst_main_screen_navigation.moc"
