// The invoice document: time to render one page (first render, which loads the fonts, and the
// median of later ones), its size with the fonts subset, and the UI thread's longest stall while
// the document renders and saves on the worker thread (probe: event_loop_probe.h).
//
//   bench_invoice_document [RUNS]     (default 30; run with QT_QPA_PLATFORM=offscreen)
#include "event_loop_probe.h"
#include "features/invoices/presentation/document/invoice_document.h"
#include "tallyvane_app.h"
#include "test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

Q_IMPORT_QML_PLUGIN(TallyvanePlugin)

namespace {

InvoiceModel invoice() {
    InvoiceModel m;
    m.id = QStringLiteral("inv-1");
    m.invoiceNumber = QStringLiteral("INV-2026-001");
    m.customerName = QStringLiteral("شركة التقنية الحديثة");
    m.customerPhone = QStringLiteral("+966501234567");
    m.customerEmail = QStringLiteral("billing@example.test");
    m.date = QDateTime(QDate(2026, 1, 4), QTime(21, 0), Qt::UTC);
    m.dueDate = m.date.addDays(30);
    for (int i = 1; i <= 8; ++i)
        m.items.append({QString::number(i),
                        i % 2 ? QStringLiteral("خدمة استشارات مالية") : QStringLiteral("Audit"), i, 500.0,
                        500.0 * i});
    m.subtotal = 18000;
    m.taxRate = 15;
    m.taxAmount = 2700;
    m.discount = 100;
    m.total = 20600;
    m.status = QStringLiteral("sent");
    m.notes = QStringLiteral("شكراً لتعاملكم معنا");
    return m;
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    TestSupport::prepareApplication();
    TallyvaneApp::loadFonts();
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    const InvoiceModel m = invoice();
    const QPageLayout layout = InvoiceDocument::a4Layout();

    QElapsedTimer first;
    first.start();
    const QByteArray bytes = InvoiceDocument::render(m, layout);
    const double firstMs = first.nsecsElapsed() / 1e6;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        (void)InvoiceDocument::render(m, layout);
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());

    // The UI thread while the document renders and saves off it, beside the idle loop's floor.
    QTemporaryDir dir;
    UiStallProbe probe;
    const double idleFloor = probe.idleFloorMs();
    probe.start();
    for (int i = 0; i < 5; ++i)
        TestSupport::finish(InvoiceDocument::renderAndSave(m, layout, dir.path()));
    probe.stop();

    std::printf("one page: first render %.1f ms, median of %d %.1f ms (min %.1f, max %.1f)\n", firstMs, runs,
                times[times.size() / 2], times.front(), times.back());
    std::printf("size: %.1f KB\n", bytes.size() / 1024.0);
    probe.print("rendering and saving the invoice PDF 5 times", idleFloor);
    return 0;
}
