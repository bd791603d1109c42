// The invoices tab's filter bar in a real window (Xvfb) over the development back end: the status
// drop-down, the first day on the calendar, both combined, "no results" when they hide every
// invoice, and clearing them; filtering asks the back end nothing. The bar in the four looks
// fits its row, names its controls, and is saved as a picture.
#include "app_window.h"
#include "core/localization/app_localizations.h"
#include "devserver_process.h"
#include "features/invoices/data/invoices_providers.h"
#include "features/invoices/presentation/state/invoices_list.h"

#include <QQuickItem>

namespace {

QString l10n(const QString &language, const char *key) {
    return AppLocalizations::lookup(language, QString::fromLatin1(key)).value_or(QString());
}

// A day as the chips show it: isolated left to right.
QString isolated(const QString &text) {
    return QChar(0x2066) + text + QChar(0x2069);
}

QRectF sceneRect(QQuickItem *item) {
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

} // namespace

class TestInvoiceFiltersWindow : public QObject {
    Q_OBJECT

    DevServerProcess m_server;
    QString m_accessToken;
    QString m_refreshToken;

    struct Running : TestSupport::Running {
        Running(const QString &baseUrl, const QString &access, const QString &refresh)
            : TestSupport::Running(TestSupport::AppSetup{.baseUrl = baseUrl,
                                                         .accessToken = access,
                                                         .refreshToken = refresh,
                                                         .accessTokenExpiry = "2999-01-01T00:00:00.000Z",
                                                         .ownDatabase = true}) {}
        InvoicesList *list() const { return registry->read(invoicesListProvider)->list(); }
        // Opens the invoices tab and waits for every page of the back end's list.
        bool openInvoices() {
            (void)QTest::qWaitFor(
                [&] { return !app->router()->busy() && app->router()->location() == "/clients"; }, 5000);
            app->router()->go("/invoices");
            return QTest::qWaitFor([&] { return list() && list()->phase() == ScreenState::Ready; }, 10000) &&
                   QTest::qWaitFor([&] { return list()->invoices().size() == 45 && !list()->loadingMore(); },
                                   10000) &&
                   TestSupport::waitUntilSettled(window());
        }
        // A click that lands once the popups before it have gone and the target is at rest.
        bool clickUntil(QQuickItem *target, const std::function<bool()> &done) {
            if (!target || !TestSupport::waitUntilSettled(window()) || !TestSupport::waitUntilAtRest(target))
                return false;
            clickCentre(target);
            return QTest::qWaitFor(done, 5000);
        }
        // Picks the entry shown as `text` in the drop-down `box`.
        bool choose(QQuickItem *box, const QString &text) {
            auto *popup = box ? box->property("popup").value<QObject *>() : nullptr;
            if (!popup || !clickUntil(box, [&] { return popup->property("opened").toBool(); }))
                return false;
            QQuickItem *entry = TestSupport::findByText(popup->property("contentItem").value<QQuickItem *>(), text);
            return clickUntil(entry, [&] { return !popup->property("visible").toBool(); });
        }
    };

    int countOf(InvoicesList *list, const std::function<bool(const Invoice &)> &rule) {
        return int(std::count_if(list->invoices().begin(), list->invoices().end(), rule));
    }

private slots:
    void initTestCase() {
        TallyvaneApp::loadFonts();
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        ApiService api(nullptr, nullptr, m_server.baseUrl());
        const QJsonObject answer = TestSupport::finish(api.login("demo", "demo1234"));
        m_accessToken = answer.value("access_token").toString();
        m_refreshToken = answer.value("refresh_token").toString();
    }
    void cleanup() { TestSupport::setLook(QStringLiteral("ar"), false); }

    void filtersTheShownInvoices() {
        TestSupport::setLook(QStringLiteral("en"), false);
        Running r(m_server.baseUrl(), m_accessToken, m_refreshToken);
        QVERIFY(QTest::qWaitForWindowExposed(r.window()));
        QVERIFY(r.openInvoices());
        InvoicesList *list = r.list();
        QVERIFY(m_server.clearRequests());

        // By status: only paid ones, each card's badge says so.
        QQuickItem *status = r.find(QStringLiteral("statusFilter"));
        QVERIFY(r.choose(status, QStringLiteral("Paid")));
        QCOMPARE(list->statusFilter(), QStringLiteral("paid"));
        const int paid = countOf(list, [](const Invoice &i) { return i.status == QLatin1String("paid"); });
        QVERIFY(paid > 0 && paid < 45);
        QTRY_COMPARE(list->shownCount(), paid);
        QCOMPARE(status->property("displayText").toString(), QStringLiteral("Paid"));
        QTRY_VERIFY(r.find(QStringLiteral("clearFiltersButton"))->isVisible());

        // From a week ago, picked on the calendar, combined with the status.
        QObject *fromPicker = r.window()->findChild<QObject *>(QStringLiteral("fromDayPicker"));
        QVERIFY(fromPicker);
        QQuickItem *fromButton = r.find(QStringLiteral("fromDayButton"));
        QVERIFY(r.clickUntil(fromButton, [&] { return fromPicker->property("opened").toBool(); }));
        QTest::keyClick(r.window(), Qt::Key_Up);
        QTest::keyClick(r.window(), Qt::Key_Return);
        const QDate weekAgo = QDate::currentDate().addDays(-7);
        QTRY_COMPARE(list->fromDay(), weekAgo.startOfDay());
        QCOMPARE(fromButton->property("text").toString(),
                 QStringLiteral("From: %1").arg(isolated(list->fromDayText())));
        const int recentPaid = countOf(list, [&](const Invoice &i) {
            return i.status == QLatin1String("paid") && i.date.toLocalTime().date() >= weekAgo;
        });
        QVERIFY(recentPaid > 0 && recentPaid < paid);
        QTRY_COMPARE(list->shownCount(), recentPaid);

        // Overdue invoices are all older: nothing is left, and the list says "no results".
        QVERIFY(r.choose(status, QStringLiteral("Overdue")));
        QTRY_COMPARE(list->phase(), ScreenState::NoResults);
        QTRY_VERIFY(r.find(QStringLiteral("noResultsView")));
        QCOMPARE(list->loadedCount(), 45);

        // Clearing shows every invoice again, and the controls say so.
        QVERIFY(r.clickUntil(r.find(QStringLiteral("clearFiltersButton")),
                             [&] { return list->shownCount() == 45; }));
        QCOMPARE(list->phase(), ScreenState::Ready);
        QCOMPARE(status->property("displayText").toString(), QStringLiteral("All"));
        QCOMPARE(fromButton->property("text").toString(), QStringLiteral("From: any day"));
        QTRY_VERIFY(!r.find(QStringLiteral("clearFiltersButton"))->isVisible());
        // Filtering is done on what was loaded: the back end was asked nothing.
        QCOMPARE(m_server.requests().size(), 0);
    }

    void theBarInEachLook_data() { TestSupport::addLookRows(); }
    void theBarInEachLook() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        TestSupport::setLook(language, dark);
        Running r(m_server.baseUrl(), m_accessToken, m_refreshToken);
        QVERIFY(QTest::qWaitForWindowExposed(r.window()));
        QVERIFY(r.openInvoices());
        InvoicesList *list = r.list();
        list->setStatusFilter(QStringLiteral("sent"));
        list->setFromDay(QDate(2026, 1, 5).startOfDay());
        list->setToDay(QDate(2026, 12, 25).startOfDay());
        QQuickItem *bar = r.find(QStringLiteral("filterBar"));
        QVERIFY(bar);
        QVERIFY(TestSupport::waitUntilSettled(r.window()));
        QCOMPARE(r.find(QStringLiteral("toDayButton"))->property("text").toString(),
                 l10n(language, "filter_to_day").replace("{day}", isolated("25/12/2026")));
        // Every control lies inside the bar and the bar inside the search field's column: nothing
        // is cut.
        const QRectF barRect = sceneRect(bar);
        const QRectF search = sceneRect(r.find(QStringLiteral("searchField")));
        QVERIFY(barRect.left() >= search.left() - 1 && barRect.right() <= search.right() + 1);
        for (const char *name : {"statusFilter", "fromDayButton", "toDayButton", "clearFiltersButton"}) {
            QQuickItem *control = r.find(QString::fromLatin1(name));
            QVERIFY2(control && control->isVisible(), name);
            const QRectF rect = sceneRect(control);
            QVERIFY2(barRect.adjusted(-1, -1, 1, 1).contains(rect), name);
            QVERIFY2(rect.top() >= search.bottom(), name);
            // A label wider than its chip would be cut.
            QVERIFY2(control->implicitWidth() <= control->width() + 0.5, name);
        }
        // The list starts under the bar.
        QQuickItem *view = r.find(QStringLiteral("invoiceList"));
        QVERIFY(view && sceneRect(view).top() >= barRect.bottom());
        TALLYVANE_VERIFY_CONTROLS_NAMED(r.window()->contentItem());
        TestSupport::saveScreenshot(r.window(),
                                    QStringLiteral("invoice-filters-%1-%2").arg(language, dark ? "dark" : "light"));
    }
};

TALLYVANE_TEST_MAIN(TestInvoiceFiltersWindow)
#include "tst_invoice_filters_window.moc"
