// A scan at the counter: with a catalogue of N items, how long the Enter that ends a scanned code
// takes until the next swapped frame (the line added or counted, the sums following), and the
// lookup and line change alone. Offscreen or under Xvfb; no back end is needed.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_invoice_scan [ITEMS] [SCANS]   (defaults 10000, 40)
#include "core/localization/app_localizations.h"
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
    width: 1280; height: 800; visible: true
    font.family: AppTheme.fontFamily
    property alias page: page
    AddEditInvoicePage { id: page; anchors.fill: parent }
}
)";

QQuickItem *named(QQuickItem *root, const QString &name) {
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = named(child, name))
            return found;
    }
    return nullptr;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QString barcode(int n) {
    return QStringLiteral("62810%1").arg(n, 8, 10, QLatin1Char('0'));
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    const int count = argc > 1 ? std::max(10, atoi(argv[1])) : 10000;
    const int scans = argc > 2 ? std::max(2, atoi(argv[2])) : 40;
    TallyvaneApp::loadFonts();
    AppLocalizations::instance()->setLanguage(QStringLiteral("en"));
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.loadData(kScene, QUrl(QStringLiteral("qrc:/BenchScan.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    auto *page = window->property("page").value<QQuickItem *>();
    auto *editor = page->findChild<InvoiceEditor *>();
    if (!QTest::qWaitForWindowExposed(window) || !editor)
        return 1;

    QList<ItemModel> catalogue;
    catalogue.reserve(count);
    for (int n = 0; n < count; ++n)
        catalogue.append(ItemModel({.itmID = QStringLiteral("ITM-%1").arg(n),
                                    .itmBarcode = barcode(n),
                                    .itmName = QStringLiteral("Item %1").arg(n),
                                    .itmPrice = 1.5 + n,
                                    .itmQty = 5}));
    InvoiceEditor bare;
    bare.setAutoLoad(false);
    bare.setChoices({}, catalogue);
    QElapsedTimer built;
    built.start();
    editor->setChoices({}, std::move(catalogue));
    const double buildMs = built.nsecsElapsed() / 1e6;
    QQuickItem *field = named(window->contentItem(), QStringLiteral("codeField"));
    if (!field)
        return 2;
    field->forceActiveFocus();
    QTest::qWait(50);

    std::vector<double> toFrame; // scans that add a line
    std::vector<double> counted; // scans that count again on a line
    std::vector<double> alone;
    for (int i = 0; i < scans; ++i) {
        // Every other scan repeats the one before (a count on its line), the others add a line.
        const QString code = barcode((i / 2) * 97 % count);
        for (const QChar ch : code)
            QTest::keyClick(window, ch.toLatin1());
        QTest::qWait(5);
        bool swapped = false;
        const auto c = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { swapped = true; });
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(window, Qt::Key_Return);
        window->update();
        while (!swapped)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        (i % 2 == 0 ? toFrame : counted).push_back(timer.nsecsElapsed() / 1e6);
        QObject::disconnect(c);
        // The same scan on an editor without a page: the lookup and the line change alone.
        QElapsedTimer call;
        call.start();
        bare.addByCode(code);
        alone.push_back(call.nsecsElapsed() / 1e6);
    }
    std::printf(
        "invoice scan, %d items (code hash built in %.1f ms), %d scans, Enter to the next swapped "
        "frame: a new line %.2f ms (median) %.2f ms (worst), a count %.2f ms (median) %.2f ms (worst); "
        "addByCode alone %.3f ms (median); %d lines\n",
        count, buildMs, scans, median(toFrame), *std::max_element(toFrame.begin(), toFrame.end()),
        median(counted), *std::max_element(counted.begin(), counted.end()), median(alone),
        editor->lines()->count());
    return 0;
}
