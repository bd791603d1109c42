// The invoices list as a table of 10,000 rows (the real ListTable over the real InvoicesList):
// the time of a sort by each column both ways (the filter model's, layout change included), the
// steps of a scroll through the whole table that take longer than a 16 ms frame (from the move
// to the frame drawn), and how many rows the table made at the top, at most while scrolling
// and at the end.
//
//   bench_list_table [COUNT]     (default 10000; run with QT_QPA_PLATFORM=offscreen)
#include "core/localization/app_localizations.h"
#include "features/invoices/data/datasources/invoices_remote_data_source.h"
#include "features/invoices/data/repositories/invoices_repository_impl.h"
#include "features/invoices/presentation/state/invoices_list.h"
#include "tallyvane_app.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(TallyvanePlugin)

namespace {

const char *const kNames[] = {"شركة التقنية الحديثة", "Gulf Star Trading",    "مؤسسة البناء المتقدم",
                              "Horizon Logistics",    "مطعم الضيافة العربية", "Blue Palm Cafe"};
const char *const kStatuses[] = {"draft", "sent", "paid", "overdue", "cancelled"};

QJsonObject invoiceJson(int n) {
    const QDateTime date =
        QDateTime(QDate(2026, 1, 1), QTime(10, 0), Qt::UTC).addSecs(qint64((n * 7919) % 10007) * 3607);
    const double total = double((n * 104729) % 100000) / 4;
    return {{"id", QStringLiteral("inv-%1").arg(n)},
            {"invoice_number", QStringLiteral("INV-%1").arg(n, 5, 10, QChar('0'))},
            {"customer_name", QString::fromUtf8(kNames[n % 6])},
            {"date", date.toString(Qt::ISODateWithMs)},
            {"due_date", date.addDays(30).toString(Qt::ISODateWithMs)},
            {"items", QJsonArray{QJsonObject{{"id", "1"},
                                             {"description", "خدمة"},
                                             {"quantity", 1},
                                             {"unit_price", total},
                                             {"total", total}}}},
            {"subtotal", total},
            {"tax_rate", 0.0},
            {"tax_amount", 0.0},
            {"discount", 0.0},
            {"total", total},
            {"status", kStatuses[n % 5]}};
}

// The invoices list filled as a load would fill it, without a back end.
class BenchInvoices : public InvoicesList {
public:
    void fill(const QList<Invoice> &invoices) {
        QStringList ids;
        for (const Invoice &invoice : invoices)
            ids.append(invoice.id);
        showPage(1, ListPage(invoices, ids), QList<bool>(invoices.size(), true));
        finishLoad();
    }
};

int rowsMade(QQuickItem *root) {
    int n = 0;
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName().startsWith(QLatin1String("tableRow_")) && child->isVisible())
            ++n;
        n += rowsMade(child);
    }
    return n;
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    TestSupport::prepareApplication();
    AppLocalizations::instance()->setLanguage(QStringLiteral("ar"));
    const int count = argc > 1 ? atoi(argv[1]) : 10000;

    QJsonArray json;
    for (int n = 0; n < count; ++n)
        json.append(invoiceJson(n));
    const QList<Invoice> invoices =
        InvoicesRepositoryImpl::merge(InvoicesRemoteDataSourceImpl::readList(json), {});
    BenchInvoices list;
    list.fill(invoices);
    ListTableModel *table = list.table();

    TallyvaneApp::loadFonts();
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.rootContext()->setContextProperty("benchList", &list);
    engine.loadData(R"(
import QtQuick
import QtQuick.Controls
import Tallyvane
ApplicationWindow {
    width: 1280; height: 800; visible: true
    ListTable { anchors.fill: parent; listState: benchList }
})",
                    QUrl(QStringLiteral("qrc:/BenchListTable.qml")));
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return 1;
    QQuickItem *view = window->findChild<QQuickItem *>("tableView");
    if (!view)
        return 1;
    // Waits for the next frame drawn; answers how long it took.
    const auto nextFrame = [window] {
        QElapsedTimer t;
        t.start();
        bool drawn = false;
        const QMetaObject::Connection c =
            QObject::connect(window, &QQuickWindow::frameSwapped, [&drawn] { drawn = true; });
        window->update();
        while (!drawn && t.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QObject::disconnect(c);
        return t.nsecsElapsed() / 1e6;
    };
    for (int i = 0; i < 10; ++i)
        nextFrame();
    const int atTop = rowsMade(view);

    // Sorts: each column both ways from the back end's order, three runs each, the median.
    double worstSort = 0;
    for (int column = 0; column < table->columnCount(); ++column) {
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            std::vector<double> times;
            for (int run = 0; run < 3; ++run) {
                table->sortByDeclared(-1, Qt::AscendingOrder);
                QElapsedTimer t;
                t.start();
                table->sortByDeclared(column, order);
                times.push_back(t.nsecsElapsed() / 1e6);
            }
            std::sort(times.begin(), times.end());
            std::printf("sort %d rows by column %d %s: %.2f ms\n", table->count(), column,
                        order == Qt::AscendingOrder ? "ascending" : "descending", times[1]);
            worstSort = std::max(worstSort, times[1]);
        }
    }
    std::printf("slowest sort of %d rows: %.2f ms (target 16)\n", table->count(), worstSort);
    table->sortByDeclared(1, Qt::DescendingOrder);
    nextFrame();

    // A scroll to the end, 3 rows (132 px) a frame, then back up a page a frame.
    int steps = 0;
    int slow = 0;
    double worst = 0;
    int most = rowsMade(view);
    const auto step = [&](qreal y) {
        view->setProperty("contentY", y);
        const double ms = nextFrame();
        ++steps;
        slow += ms > 16;
        worst = std::max(worst, ms);
        most = std::max(most, rowsMade(view));
    };
    const qreal end = view->property("contentHeight").toReal() - view->height();
    for (qreal y = 0; y < end; y += 132)
        step(y);
    step(end);
    const int atEnd = rowsMade(view);
    for (qreal y = end; y > 0; y -= view->height())
        step(y);
    std::printf("scroll %d steps through %d rows: %d frames over 16 ms (worst %.2f ms)\n", steps,
                table->count(), slow, worst);
    std::printf("rows made: %d at the top, at most %d while scrolling, %d at the end (of %d)\n", atTop, most,
                atEnd, table->count());
    return 0;
}
