// The reports screen in a real window (Xvfb) against the development back end: reached by Ctrl+D
// and by the title bar's menu; every invoice and payment read (all pages); the blocks showing the
// state's figures; the periods; the chart's bars named for assistive technology with their
// values and mirrored right to left; the exports written where the dialog would put them; and
// pictures in Arabic and English, light and dark. Runs with TZ=Asia/Riyadh.
#include "app_window.h"
#include "core/localization/app_localizations.h"
#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "devserver_process.h"
#include "features/reports/presentation/document/report_sections.h"
#include "features/reports/presentation/state/reports_state.h"
#include "presentation/transient_messenger.h"

#include <QAccessible>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>

using TestSupport::Running;

namespace {

ReportsState *stateIn(QQuickItem *root) {
    return TestSupport::stateIn<ReportsState>(root);
}

QString accessibleName(QQuickItem *item) {
    QAccessibleInterface *iface = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return iface ? iface->text(QAccessible::Name) : QString();
}

QString look(const QString &language, bool dark) {
    return language + (dark ? "-dark" : "-light");
}

} // namespace

class TestReportsWindow : public QObject {
    Q_OBJECT

    DevServerProcess m_server;

    // Signed in on the clients tab, then the reports screen loaded.
    ReportsState *openReports(Running &r, bool byShortcut) {
        if (!QTest::qWaitFor([&] { return !r.app->router()->busy() && r.location() == "/clients"; }, 10000))
            return nullptr;
        r.waitForTransitions();
        if (byShortcut) {
            r.window()->requestActivate();
            (void)QTest::qWaitForWindowActive(r.window(), 2000);
            QTest::keyClick(r.window(), Qt::Key_D, Qt::ControlModifier);
        } else {
            r.app->router()->push("/reports");
        }
        ReportsState *state = nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    state = stateIn(r.window()->contentItem());
                    return state && state->phase() == ScreenState::Ready;
                },
                20000))
            return nullptr;
        r.waitForTransitions();
        return state;
    }

private slots:
    void initTestCase() {
        QCOMPARE(qgetenv("TZ"), QByteArray("Asia/Riyadh"));
        TallyvaneApp::loadFonts();
        QVERIFY2(m_server.start({"--single-session-policy", "replace"}), qPrintable(m_server.errorString()));
    }
    void cleanup() { TestSupport::setLook(QStringLiteral("ar"), false); }

    void screen_data() { TestSupport::addLookRows(); }
    void screen() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        TestSupport::setLook(language, dark);
        Running r(m_server.baseUrl(), QStringLiteral("demo"));
        QVERIFY(QTest::qWaitForWindowExposed(r.window()));
        ReportsState *state = openReports(r, language == "en" && !dark);
        QVERIFY(state);
        QCOMPARE(r.location(), QStringLiteral("/reports"));
        // Every record of the back end, past its first page (45 invoices, 10 payments seeded).
        QCOMPARE(state->invoiceRecords().size(), 45);
        QCOMPARE(state->paymentRecords().size(), 10);

        // This month: the blocks say what the figures are.
        state->choosePeriod(ReportsState::ThisMonth);
        QTRY_COMPARE(state->figures().period.kind, ReportPeriod::ThisMonth);
        const ReportFigures &f = state->figures();
        QVERIFY(f.invoiceCount > 0);
        const QString currency = AppLocalizations::instance()->translate(QStringLiteral("currency"));
        const auto shows = [&](const char *row, const QString &value) {
            QQuickItem *item = r.find(QString::fromLatin1(row));
            QVERIFY2(item, row);
            const QString name = accessibleName(item);
            QVERIFY2(name.endsWith(": " + value + " " + currency), qPrintable(name + " / " + value));
        };
        shows("salesTotal", ReportSections::amount(f.total));
        shows("salesVat", ReportSections::amount(f.vat));
        shows("net", ReportSections::amount(f.net));
        shows("receivedTotal", ReportSections::amount(f.receivedTotal));
        QVERIFY(accessibleName(r.find("salesCount")).endsWith(": " + QString::number(f.invoiceCount)));
        QCOMPARE(r.find("periodText")->property("text").toString(), BidiText::ltr(state->periodText()));

        TestSupport::saveScreenshot(r.window(), "reports-month-" + look(language, dark));
        // One bar per day of the month so far, each named with its label and values.
        QQuickItem *bars = r.find(QStringLiteral("chartBars"));
        QVERIFY(bars);
        QTRY_COMPARE(bars->property("count").toInt(), int(f.chart.size()));
        QQuickItem *first = nullptr;
        QTRY_VERIFY((first = r.find(QStringLiteral("chartBar_0"))));
        const ReportFigures::Bucket &b = f.chart.first();
        const QString label = ReportSections::bucketLabel(b);
        const QString barName = accessibleName(first);
        QVERIFY2(barName.startsWith(label + ": ") && barName.contains(ReportSections::amount(b.sales)) &&
                     barName.contains(ReportSections::amount(b.received)),
                 qPrintable(barName));
        QCOMPARE(QAccessible::queryAccessibleInterface(first)->role(), QAccessible::ListItem);
        if (f.chart.size() > 1) {
            QQuickItem *second = r.find(QStringLiteral("chartBar_1"));
            QVERIFY(second);
            // The first day at the start of the reading direction.
            QTRY_COMPARE(first->mapToScene(QPointF(0, 0)).x() > second->mapToScene(QPointF(0, 0)).x(),
                         language == "ar");
        }
        const QStringList unnamed = TestSupport::unnamedControls(r.window()->contentItem());
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));

        // The lower blocks: money, VAT, the top items.
        QQuickItem *content = r.find(QStringLiteral("reportContent"));
        QVERIFY(content);
        content->setProperty("contentY",
                             std::max(0.0, content->property("contentHeight").toReal() - content->height()));
        r.waitForTransitions();
        TestSupport::saveScreenshot(r.window(), "reports-month-lower-" + look(language, dark));
        content->setProperty("contentY", 0);

        // One day: 24 hours (the day of the newest sale, so the picture has bars).
        QDate newest;
        for (const Invoice &invoice : state->invoiceRecords())
            if (ReportFigures::isSale(invoice.status) && invoice.date.toLocalTime().date() > newest)
                newest = invoice.date.toLocalTime().date();
        state->choose(ReportPeriod::range(newest, newest));
        QTRY_COMPARE(bars->property("count").toInt(), 24);
        QTRY_VERIFY(r.find(QStringLiteral("period_date_range"))->property("checked").toBool());
        QVERIFY(state->figures().invoiceCount > 0);
        r.waitForTransitions();
        TestSupport::saveScreenshot(r.window(), "reports-day-" + look(language, dark));

        // Today by its button: the buttons show the choice.
        r.clickCentre(r.find(QStringLiteral("period_today")));
        QTRY_COMPARE(state->periodKind(), ReportsState::Today);
        QTRY_VERIFY(r.find(QStringLiteral("period_today"))->property("checked").toBool());
        QVERIFY(!r.find(QStringLiteral("period_date_range"))->property("checked").toBool());
        QCOMPARE(state->periodText(), DateFormatter::numericDay(QDate::currentDate()));
    }

    void menuEntryAndExports() {
        TestSupport::setLook(QStringLiteral("en"), false);
        Running r(m_server.baseUrl(), QStringLiteral("demo"));
        QVERIFY(QTest::qWaitForWindowExposed(r.window()));
        QTRY_VERIFY_WITH_TIMEOUT(!r.app->router()->busy() && r.location() == "/clients", 10000);
        r.waitForTransitions();
        QQuickItem *menuButton = nullptr;
        QTRY_VERIFY(
            (menuButton = findVisibleItem(r.window()->contentItem(), QStringLiteral("mainMenuButton"))));
        r.clickCentre(menuButton);
        QQuickItem *entry = nullptr;
        QTRY_VERIFY((entry = findVisibleItem(r.window()->contentItem(), QStringLiteral("menu_reports"))));
        QTRY_VERIFY(entry->isVisible() && entry->height() > 0);
        r.clickCentre(entry);
        QTRY_COMPARE_WITH_TIMEOUT(r.location(), QStringLiteral("/reports"), 5000);
        ReportsState *state = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (state = stateIn(r.window()->contentItem())) && state->phase() == ScreenState::Ready, 20000);
        r.waitForTransitions();

        // A range on the calendar: this year's first day is where the first picker opens; one day
        // back from it, then one day on in the second picker (which opens on the first day).
        QObject *firstPicker = r.window()->findChild<QObject *>(QStringLiteral("rangeFirstPicker"));
        QObject *lastPicker = r.window()->findChild<QObject *>(QStringLiteral("rangeLastPicker"));
        QVERIFY(firstPicker && lastPicker);
        // A click on a chip or a button. The first click after a popup (the main menu, the date
        // picker) has closed may be taken by its exit: click again while nothing changed.
        // A click lands once the popup that closed before it has gone and the chip is at rest.
        const auto clickUntil = [&](const char *name, const std::function<bool()> &done) {
            QQuickItem *target = r.find(QString::fromLatin1(name));
            if (!TestSupport::waitUntilSettled(r.window()) || !TestSupport::waitUntilAtRest(target))
                return false;
            r.clickCentre(target);
            return QTest::qWaitFor(done, 5000);
        };
        QVERIFY(
            clickUntil("period_this_year", [&] { return state->periodKind() == ReportsState::ThisYear; }));
        QVERIFY(clickUntil("period_date_range", [&] { return firstPicker->property("opened").toBool(); }));
        QTest::keyClick(r.window(), Qt::Key_Left);
        QTest::keyClick(r.window(), Qt::Key_Return);
        QTRY_VERIFY(lastPicker->property("opened").toBool());
        QTest::keyClick(r.window(), Qt::Key_Right);
        QTest::keyClick(r.window(), Qt::Key_Return);
        QTRY_COMPARE(state->periodKind(), ReportsState::Range);
        const QDate newYear(QDate::currentDate().year(), 1, 1);
        QCOMPARE(state->period().first, newYear.addDays(-1));
        QCOMPARE(state->period().last, newYear);
        QTRY_COMPARE(r.find(QStringLiteral("chartBars"))->property("count").toInt(), 2);
        QVERIFY(!r.find(QStringLiteral("cappedNote"))->isVisible());
        QTRY_VERIFY(!firstPicker->property("visible").toBool() && !lastPicker->property("visible").toBool());
        r.waitForTransitions();

        // The three files, where the save dialog would have put them, by the menu.
        QTemporaryDir folder;
        state->setSaveFolderForTesting(folder.path());
        QSignalSpy messages(TransientMessenger::instance(), &TransientMessenger::showRequested);
        const struct {
            const char *item;
            QString file;
            QByteArray start;
        } exports[] = {
            {"menu_export_csv", ReportDocument::fileName(ReportDocument::Kind::Csv, state->period()),
             "\xEF\xBB\xBF"},
            {"menu_export_pdf", ReportDocument::fileName(ReportDocument::Kind::Pdf, state->period()), "%PDF"},
            // The day-end summary of a longer period is today's.
            {"menu_day_end",
             ReportDocument::fileName(ReportDocument::Kind::DayEnd,
                                      ReportPeriod::of(ReportPeriod::Today, QDate::currentDate())),
             "%PDF"},
        };
        for (const auto &e : exports) {
            messages.clear();
            QQuickItem *item = nullptr;
            QVERIFY(clickUntil("exportButton", [&] {
                item = findVisibleItem(r.window()->contentItem(), QString::fromLatin1(e.item));
                return item && item->height() > 0;
            }));
            const QString path = folder.filePath(e.file);
            r.clickCentre(item);
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path) && !state->exporting(), 10000);
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.readAll().startsWith(e.start));
            QTRY_VERIFY(!messages.isEmpty());
            QCOMPARE(messages.last().at(0).toString(), QStringLiteral("Report saved: ") + path);
            QCOMPARE(messages.last().at(1).toInt(), int(TransientMessenger::Success));
            r.waitForTransitions();
        }

        // A folder that cannot be written: the reason in the interface's words, nothing written.
        state->setSaveFolderForTesting(folder.filePath(e_blocked()));
        QFile blocker(folder.filePath(e_blocked()));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        messages.clear();
        const QString written = TestSupport::finish(
            state->exportTo(ReportsState::Csv, folder.filePath(e_blocked()) + QStringLiteral("/r.csv")));
        QVERIFY(written.isEmpty());
        QTRY_VERIFY(!messages.isEmpty());
        QVERIFY2(messages.last().at(0).toString().startsWith(QStringLiteral("Export error: ")),
                 qPrintable(messages.last().at(0).toString()));
        QCOMPARE(messages.last().at(1).toInt(), int(TransientMessenger::Failure));
    }

private:
    static QString e_blocked() { return QStringLiteral("not-a-folder"); }
};

TALLYVANE_TEST_MAIN(TestReportsWindow)
#include "tst_reports_window.moc"
