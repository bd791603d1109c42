// The invoices list's work per frame: merging, sorting and converting the back end's invoices
// with the queued ones, narrowing them by a search text, and a list of many cards creating only
// the delegates it shows; the UI thread's longest stall while the list is filtered, beside the
// idle loop's floor (probe: event_loop_probe.h).
//
//   bench_invoices [REMOTE] [QUEUED]     (defaults 10000 and 1000; run with QT_QPA_PLATFORM=offscreen)
#include "event_loop_probe.h"
#include "features/invoices/data/datasources/invoices_remote_data_source.h"
#include "features/invoices/data/datasources/queued_invoices.h"
#include "features/invoices/data/repositories/invoices_repository_impl.h"
#include "features/invoices/presentation/state/invoice_cards_model.h"
#include "features/invoices/presentation/state/invoices_list.h"
#include "presentation/list_screen_state.h"
#include "tallyvane_app.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(TallyvanePlugin)

namespace {

QJsonObject invoiceJson(int n, const QString &prefix, int dayOffset) {
    const QDateTime date =
        QDateTime(QDate(2026, 1, 1), QTime(10, 0), Qt::UTC).addSecs(qint64(dayOffset) * 3607);
    return {{"id", QStringLiteral("inv-%1").arg(n)},
            {"invoice_number", QStringLiteral("%1-%2").arg(prefix).arg(n, 5, 10, QChar('0'))},
            {"customer_name", QStringLiteral("شركة التقنية الحديثة")},
            {"customer_phone", "+966500000000"},
            {"date", date.toString(Qt::ISODateWithMs)},
            {"due_date", date.addDays(30).toString(Qt::ISODateWithMs)},
            {"items", QJsonArray{QJsonObject{{"id", "1"},
                                             {"description", "خدمة"},
                                             {"quantity", 2},
                                             {"unit_price", 500.0},
                                             {"total", 1000.0}}}},
            {"subtotal", 1000.0},
            {"tax_rate", 15.0},
            {"tax_amount", 150.0},
            {"discount", 0.0},
            {"total", 1150.0},
            {"status", n % 4 == 0 ? "draft" : "sent"}};
}

template <typename F>
double medianMs(int runs, F f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

int countCards(QQuickItem *root) {
    int n = 0;
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == QLatin1String("invoiceCard") && child->isVisible())
            ++n;
        n += countCards(child);
    }
    return n;
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    TestSupport::prepareApplication();
    const int remoteCount = argc > 1 ? atoi(argv[1]) : 10000;
    const int queuedCount = argc > 2 ? atoi(argv[2]) : 1000;

    // Remote invoices in a shuffled date order; half of the queued ones replace remote ones.
    QJsonArray remoteJson;
    for (int n = 0; n < remoteCount; ++n)
        remoteJson.append(invoiceJson(n, "INV", (n * 7919) % remoteCount));
    QList<QJsonObject> rows;
    for (int n = 0; n < queuedCount; ++n) {
        const int id = n % 2 == 0 ? n * 3 : remoteCount + n;
        rows.append({{"table_name", "invoices"},
                     {"operation", "update"},
                     {"record_id", QStringLiteral("inv-%1").arg(id)},
                     {"data", QString::fromUtf8(QJsonDocument(invoiceJson(id, "Q", n)).toJson())}});
    }

    QList<InvoiceModel> remote;
    const double readRemote =
        medianMs(5, [&] { remote = InvoicesRemoteDataSourceImpl::readList(remoteJson); });
    QList<InvoiceModel> queued;
    const double readQueue = medianMs(5, [&] { queued = QueuedInvoices::fromRows(rows); });
    QList<Invoice> merged;
    const double merge = medianMs(9, [&] { merged = InvoicesRepositoryImpl::merge(remote, queued); });
    std::printf("read %d remote invoices from JSON: %.2f ms\n", remoteCount, readRemote);
    std::printf("read %d queued invoices from rows: %.2f ms\n", queuedCount, readQueue);
    std::printf("merge + sort + convert %d remote and %d queued (%lld result): %.2f ms\n", remoteCount,
                queuedCount, static_cast<long long>(merged.size()), merge);

    // The list screen's filter: the cards behind the proxy the list state shows them through.
    InvoicesList shownList;
    InvoiceCardsModel &cards = *shownList.cards();
    cards.setInvoices(merged.mid(0, 10000));
    ListFilterModel &matching = *shownList.items();
    QStringList texts{"inv-0", "Q-", "00042", "zz", ""};
    int textIndex = 0;
    // The proxy filters when its rows are counted, as the list on screen does at once.
    const double filter = medianMs(25, [&] {
        shownList.setSearchText(texts[textIndex++ % texts.size()]);
        (void)matching.rowCount();
    });
    std::printf("filter %d invoices by a search text: %.2f ms\n", cards.rowCount(), filter);

    // The list screen's ListView with the real card delegate over 10,000 invoices.
    TallyvaneApp::loadFonts();
    shownList.setSearchText(QString());
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.rootContext()->setContextProperty("benchCards", &matching);
    engine.loadData(R"(
import QtQuick
import QtQuick.Controls
import Tallyvane
ApplicationWindow {
    width: 720; height: 800; visible: true
    ListView {
        objectName: "list"
        anchors.fill: parent
        model: benchCards
        reuseItems: true
        delegate: InvoiceCard { width: ListView.view.width }
    }
})",
                    QUrl(QStringLiteral("qrc:/BenchInvoices.qml")));
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return 1;
    QQuickItem *list = window->findChild<QQuickItem *>("list");
    QElapsedTimer shown;
    shown.start();
    while (countCards(list) == 0 && shown.elapsed() < 10000)
        QCoreApplication::processEvents();
    for (QElapsedTimer settle; !settle.isValid() || settle.elapsed() < 300;) {
        if (!settle.isValid())
            settle.start();
        QCoreApplication::processEvents();
    }
    const int atTop = countCards(list);
    double worstStep = 0;
    int most = atTop;
    for (int step = 0; step < 200; ++step) {
        QElapsedTimer t;
        t.start();
        list->setProperty("contentY", list->property("contentY").toReal() + 400);
        QCoreApplication::processEvents();
        worstStep = std::max(worstStep, t.nsecsElapsed() / 1e6);
        most = std::max(most, countCards(list));
    }
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    QCoreApplication::processEvents();
    std::printf("10000-card list: %d card delegates at the top, at most %d while scrolling 200 steps "
                "(worst step %.2f ms), %d at the end\n",
                atTop, most, worstStep, countCards(list));

    // Filtering with the list on screen, as a search does: each new text narrows the 10,000
    // cards from a turn of the event loop and the list follows (model reset, delegates made for
    // the rows now in view), while the probe ticks on the UI thread.
    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    UiStallProbe probe;
    const double idleFloor = probe.idleFloorMs();
    const QStringList searches{"inv-1", "inv-12", "inv-123", "", "Q-", "00042", "zz", "", "inv", ""};
    probe.start();
    for (int round = 0; round < 3; ++round) {
        for (const QString &text : searches) {
            QTimer::singleShot(0, [&, text] { shownList.setSearchText(text); });
            QElapsedTimer spin;
            spin.start();
            while (spin.elapsed() < 60)
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        }
    }
    probe.stop();
    probe.print(
        qPrintable(
            QStringLiteral("filtering %1 invoices, list on screen (30 searches)").arg(cards.rowCount())),
        idleFloor);
    return 0;
}
