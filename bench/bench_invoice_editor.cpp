// The invoice editor with many lines: with N lines on screen, how long adding one more line takes
// until the next frame is swapped, and how long one keystroke in the last line's quantity takes
// until its frame (the line total and the summary follow). Offscreen or under Xvfb; no back end
// is needed (the lists stay empty). The UI thread's longest stall while the line is added, beside
// the idle loop's floor (probe: event_loop_probe.h).
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_invoice_editor [LINES] [ROUNDS]   (defaults 200, 20)
#include "core/localization/app_localizations.h"
#include "event_loop_probe.h"
#include "features/invoices/presentation/state/invoice_editor.h"
#include "tallyvane_app.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(TallyvanePlugin)

namespace {

const char *const kScene = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tallyvane

ApplicationWindow {
    width: 900; height: 800; visible: true
    font.family: AppTheme.fontFamily
    property alias page: page
    AddEditInvoicePage { id: page; anchors.fill: parent }
}
)";

QQuickItem *lastNamed(QQuickItem *root, const QString &name, QQuickItem *found = nullptr) {
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name)
            found = child;
        found = lastNamed(child, name, found);
    }
    return found;
}

// Milliseconds from `action` to the next swapped frame.
template <typename F>
double toNextFrame(QQuickWindow *window, F action) {
    bool swapped = false;
    const auto c = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { swapped = true; });
    QElapsedTimer timer;
    timer.start();
    action();
    window->update();
    while (!swapped)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double ms = timer.nsecsElapsed() / 1e6;
    QObject::disconnect(c);
    return ms;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    const int lines = argc > 1 ? std::max(2, atoi(argv[1])) : 200;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 20;
    TallyvaneApp::loadFonts();
    AppLocalizations::instance()->setLanguage(QStringLiteral("en"));
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.loadData(kScene, QUrl(QStringLiteral("qrc:/BenchEditor.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    auto *page = window->property("page").value<QQuickItem *>();
    auto *editor = page->findChild<InvoiceEditor *>();
    if (!QTest::qWaitForWindowExposed(window) || !editor)
        return 1;

    UiStallProbe probe;
    const double idleFloor = probe.idleFloorMs();
    std::vector<double> adds;
    std::vector<double> addStalls;
    std::vector<double> addBusy;
    std::vector<double> addCalls; // _addItem() alone: the model row and the card made for it
    std::vector<double> keys;
    for (int round = 0; round < rounds; ++round) {
        while (editor->lines()->count() > lines - 1)
            editor->_removeItem(editor->lines()->count() - 1);
        while (editor->lines()->count() < lines - 1)
            editor->_addItem();
        QTest::qWait(20);
        probe.start();
        adds.push_back(toNextFrame(window, [&] {
            QElapsedTimer call;
            call.start();
            editor->_addItem();
            addCalls.push_back(call.nsecsElapsed() / 1e6);
        }));
        probe.stop();
        addStalls.push_back(probe.longestStallMs());
        addBusy.push_back(probe.longestBusyMs());
        // The new line in view, then a key in its quantity.
        QQuickItem *form = lastNamed(window->contentItem(), QStringLiteral("invoiceForm"));
        QMetaObject::invokeMethod(form, "positionViewAtIndex", Q_ARG(int, lines - 1),
                                  Q_ARG(int, 1 /* End */));
        QTest::qWait(50);
        QQuickItem *quantity = nullptr;
        for (QQuickItem *card : form->property("contentItem").value<QQuickItem *>()->childItems())
            if (card->property("index").toInt() == lines - 1)
                quantity = lastNamed(card, QStringLiteral("quantityField"));
        if (!quantity)
            return 2;
        quantity->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_End);
        keys.push_back(toNextFrame(window, [&] { QTest::keyClick(window, char('1' + round % 9)); }));
    }
    std::printf("invoice editor, %d lines, %d rounds: add the last line %.2f ms, a key in its quantity "
                "%.2f ms (medians to the next swapped frame)\n",
                lines, rounds, median(adds), median(keys));
    probe.print(qPrintable(QStringLiteral("adding line %1 (median of %2 rounds)").arg(lines).arg(rounds)),
                median(addStalls), idleFloor, median(addBusy));
    std::printf(
        "worst round: longest stall %.1f ms, busy stretch %.1f ms; _addItem() alone (median) %.1f ms\n",
        *std::max_element(addStalls.begin(), addStalls.end()),
        *std::max_element(addBusy.begin(), addBusy.end()), median(addCalls));
    return 0;
}
