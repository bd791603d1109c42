// What each customer owes in the customers table (Xvfb) over the development back end: no
// invoice or payment is asked for while the window shows cards; once the table is shown, the
// outstanding and aged columns equal Receivables' ageing of the back end's records by each
// customer's name, and client details' own figures for a customer; the columns sort as numbers.
// Pictures at 1000×760 (scrolled sideways), 1280×800 and 1920×1080 in both languages and themes.
#include "app_window.h"
#include "core/utils/number_text.h"
#include "devserver_process.h"
#include "features/clients/presentation/state/client_details_state.h"
#include "features/invoices/domain/receivables.h"
#include "features/invoices/presentation/state/invoices_list.h"
#include "features/invoices/presentation/state/receivable_records.h"
#include "features/mobile_point/presentation/state/customers_list_state.h"
#include "features/payments/presentation/state/payments_list.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

using TestSupport::Running;

namespace {

// The declared columns of the figures: the outstanding total, then the five buckets.
constexpr int kOwedColumn = 5;

// Requests for what the customers owe.
QStringList owedRequests(DevServerProcess &server) {
    QStringList out;
    for (const QJsonValue &request : server.requests()) {
        const QString path = request.toObject().value("path").toString();
        if (path.startsWith(QStringLiteral("/v1/invoices")) ||
            path.startsWith(QStringLiteral("/v1/payments")))
            out.append(path);
    }
    return out;
}

// Each customer's figures as the table shows them, by name.
QHash<QString, QStringList> figuresByName(CustomersListState *state) {
    QHash<QString, QStringList> out;
    ListTableModel *table = state->table();
    for (int row = 0; row < table->count(); ++row) {
        QStringList cells;
        for (int column = kOwedColumn; column < kOwedColumn + 6; ++column)
            cells.append(table->text(row, column));
        out.insert(table->text(row, 1), cells);
    }
    return out;
}

// Loads every page of a list and keeps its rows on this computer, as its screen does.
void loadAndKeep(ListScreenState &list) {
    TestSupport::finish(list.reloadAndWait(), 30000);
    TestSupport::finish(list.pagesSettled(), 30000);
    TestSupport::finish(list.keepingSettled());
}

} // namespace

class TestCustomersAgeing : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    std::unique_ptr<Running> m_run;

    CustomersListState *customers() const {
        return TestSupport::stateIn<CustomersListState>(m_run->window()->contentItem());
    }
    // Back on the customers list, every page of it in, the window settled.
    CustomersListState *openCustomers() {
        if (m_run->location() != QStringLiteral("/clients")) {
            m_run->app->router()->go(QStringLiteral("/clients"));
            [&] { QTRY_COMPARE_WITH_TIMEOUT(m_run->location(), QStringLiteral("/clients"), 10000); }();
        }
        CustomersListState *state = nullptr;
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT((state = customers()) && state->phase() == ScreenState::Ready &&
                                         !state->loadingMore(),
                                     15000);
        }();
        m_run->waitForTransitions();
        return state;
    }
    void showTable(int width, int height) {
        m_run->window()->resize(width, height);
        CustomersListState *state = openCustomers();
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(state->ageingReady(), 15000);
        QTRY_VERIFY(findVisibleItem(m_run->window()->contentItem(), "listTable"));
        m_run->waitForTransitions();
    }

private slots:
    void initTestCase() {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_run = std::make_unique<Running>(m_server.baseUrl(), QStringLiteral("demo"));
        QTRY_COMPARE_WITH_TIMEOUT(m_run->location(), QStringLiteral("/clients"), 15000);
        QVERIFY(QTest::qWaitForWindowExposed(m_run->window()));
    }
    void cleanupTestCase() {
        m_run.reset();
        TestSupport::setLook(QStringLiteral("ar"), false);
    }

    // The window opens narrower than a table: cards, and nothing asked for their figures.
    void cardsAskForNoInvoicesOrPayments() {
        QVERIFY(m_run->window()->width() < 1000);
        CustomersListState *state = openCustomers();
        QVERIFY(state);
        QVERIFY(state->loadedCount() > 0);
        QVERIFY(!findVisibleItem(m_run->window()->contentItem(), "listTable"));
        QCOMPARE(owedRequests(m_server), QStringList());
        QVERIFY(!state->ageingReady());
        // Not loaded: a dash in every figure, and in the export.
        for (int column = kOwedColumn; column < kOwedColumn + 6; ++column)
            QCOMPARE(state->table()->text(0, column), CustomersListState::noFigureText());
        QVERIFY(state->table()->csv().contains(CustomersListState::noFigureText().toUtf8()));
    }

    // Each row's figures are Receivables' ageing of every invoice and payment for its name.
    void figuresAreTheAgeingOfEachCustomer() {
        showTable(1280, 800);
        QVERIFY(!owedRequests(m_server).isEmpty());
        CustomersListState *state = customers();
        QVERIFY(state);
        const QList<Invoice> invoices = TestSupport::finish(ReceivableRecords::everyInvoice());
        const QList<Payment> payments = TestSupport::finish(ReceivableRecords::everyPayment());
        QVERIFY(!invoices.isEmpty() && !payments.isEmpty());
        const QDate today = QDate::currentDate();
        ListTableModel *table = state->table();
        QCOMPARE(table->columnCount(), kOwedColumn + 6);
        int owing = 0;
        QSet<int> bucketsUsed;
        for (int row = 0; row < table->count(); ++row) {
            const int source = state->items()->sourceRow(row);
            const QString name = state->customers()->customers().at(source).custName();
            const Receivables::Ageing expected = Receivables::ageing(name, invoices, payments, today);
            QCOMPARE(table->text(row, kOwedColumn), NumberText::fixed(expected.total, 2));
            for (int b = 0; b < Receivables::kBucketCount; ++b) {
                QCOMPARE(table->text(row, kOwedColumn + 1 + b),
                         NumberText::fixed(expected.outstanding[size_t(b)], 2));
                if (expected.count[size_t(b)] > 0)
                    bucketsUsed.insert(b);
            }
            owing += expected.total > 0 ? 1 : 0;
        }
        // The seed data owes in several buckets, and not every customer owes.
        QVERIFY(owing > 0 && owing < table->count());
        QVERIFY(bucketsUsed.size() >= 2);
    }

    // Client details shows the very figures of the customer's row.
    void clientDetailsShowsTheRowsFigures() {
        showTable(1280, 800);
        CustomersListState *state = customers();
        ListTableModel *table = state->table();
        table->sortByDeclared(kOwedColumn, Qt::DescendingOrder);
        const QString id = table->recordId(0);
        QStringList cells;
        for (int column = kOwedColumn; column < kOwedColumn + 6; ++column)
            cells.append(table->text(0, column));
        QVERIFY(cells.first().toDouble() > 0);
        m_run->app->router()->push(QStringLiteral("/client-details/") + id);
        ClientDetailsState *details = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (details = TestSupport::stateIn<ClientDetailsState>(m_run->window()->contentItem())) &&
                details->ageingPhase() == ClientDetailsState::AgeingReady,
            15000);
        QStringList shown{NumberText::fixed(details->owedTotal(), 2)};
        for (const QVariant &bucket : details->buckets())
            shown.append(NumberText::fixed(bucket.toMap().value("amount").toDouble(), 2));
        QCOMPARE(shown, cells);
        table->sortByDeclared(-1, Qt::AscendingOrder);
    }

    // Every figure column sorts by value both ways.
    void figureColumnsSortAsNumbers_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("descending");
        for (int column = kOwedColumn; column < kOwedColumn + 6; ++column)
            for (const bool descending : {false, true})
                QTest::addRow("%d-%s", column, descending ? "descending" : "ascending")
                    << column << descending;
    }
    void figureColumnsSortAsNumbers() {
        QFETCH(int, column);
        QFETCH(bool, descending);
        showTable(1280, 800);
        ListTableModel *table = customers()->table();
        table->sortByDeclared(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        for (int row = 1; row < table->count(); ++row) {
            const double before = table->text(row - 1, column).toDouble();
            const double after = table->text(row, column).toDouble();
            QVERIFY2(descending ? before >= after : before <= after, qPrintable(QString::number(row)));
        }
        // The export writes the figures as plain numbers.
        const QByteArray csv = table->csv();
        QVERIFY(!csv.contains(CustomersListState::noFigureText().toUtf8()));
        QVERIFY(csv.contains(("," + table->text(0, column) + ",").toUtf8()) ||
                csv.contains(("," + table->text(0, column) + "\r\n").toUtf8()));
        table->sortByDeclared(-1, Qt::AscendingOrder);
    }

    void pictures_data() { TestSupport::addLookRows(); }
    void pictures() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        TestSupport::setLook(language, dark);
        for (const QSize size : {QSize(1000, 760), QSize(1280, 800), QSize(1920, 1080)}) {
            showTable(size.width(), size.height());
            // Too narrow for every column: the table scrolls sideways, from its first column.
            QQuickItem *sideways = findVisibleItem(m_run->window()->contentItem(), "tableSideways");
            QVERIFY(sideways);
            const qreal overflow = sideways->property("contentWidth").toReal() - sideways->width();
            QCOMPARE(overflow > 0, size.width() < 1280);
            QTRY_COMPARE(sideways->property("contentX").toReal(),
                         language == "ar" ? qMax<qreal>(0, overflow) : 0.0);
            TALLYVANE_VERIFY_CONTROLS_NAMED(m_run->window()->contentItem());
            TestSupport::saveScreenshot(m_run->window(),
                                        QStringLiteral("customers-ageing-%1-%2")
                                            .arg(size.width())
                                            .arg(QString::fromLatin1(QTest::currentDataTag())));
        }
        TestSupport::setLook(QStringLiteral("ar"), false);
    }

    // The back end out of reach: the kept invoices and payments give the same figures.
    void offlineFromTheKeptInvoicesAndPayments() {
        showTable(1280, 800);
        CustomersListState *state = customers();
        const QHash<QString, QStringList> online = figuresByName(state);
        QVERIFY(!online.isEmpty());
        InvoicesList invoices;
        loadAndKeep(invoices);
        PaymentsList payments;
        loadAndKeep(payments);
        QVERIFY(m_server.setFault(QJsonObject{{"path", "/v1"}, {"drop", true}}));
        QSignalSpy aged(state, &CustomersListState::ageingChanged);
        state->markStale();
        QTRY_VERIFY_WITH_TIMEOUT(state->offline() && !aged.isEmpty() && state->ageingReady(), 20000);
        QCOMPARE(figuresByName(state), online);
        QVERIFY(m_server.clearFaults());
    }
};

TALLYVANE_TEST_MAIN(TestCustomersAgeing)
#include "tst_customers_ageing.moc"
