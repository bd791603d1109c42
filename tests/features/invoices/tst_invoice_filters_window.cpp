// The invoices tab's filter bar in a real window (Xvfb) over the development back end: the status
// drop-down, the first day on the calendar, both combined, "no results" when they hide every
// invoice, and clearing them; filtering asks the back end nothing. The bars of the invoices,
// payments and items in the four looks fit their row, name their controls, and are saved as
// pictures.
#include "app_window.h"
#include "core/localization/app_localizations.h"
#include "devserver_process.h"
#include "features/invoices/data/invoices_providers.h"
#include "features/invoices/presentation/state/invoices_list.h"
#include "features/mobile_point/presentation/state/items_list_state.h"
#include "features/payments/presentation/state/payments_list.h"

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
            QQuickItem *entry =
                TestSupport::findByText(popup->property("contentItem").value<QQuickItem *>(), text);
            return clickUntil(entry, [&] { return !popup->property("visible").toBool(); });
        }
    };

    // Every control lies inside the bar and the bar inside the search field's column, each as
    // wide as its content (nothing cut), and the list starts under the bar; all are named.
    void verifyBarFits(const Running &r, std::initializer_list<const char *> names, const char *listName) {
        QQuickItem *root = r.window()->contentItem();
        QQuickItem *bar = TestSupport::findVisibleItem(root, QStringLiteral("filterBar"));
        QQuickItem *search = TestSupport::findVisibleItem(root, QStringLiteral("searchField"));
        QVERIFY(bar && search);
        const QRectF barRect = sceneRect(bar);
        QVERIFY(barRect.left() >= sceneRect(search).left() - 1 &&
                barRect.right() <= sceneRect(search).right() + 1);
        for (const char *name : names) {
            QQuickItem *control = TestSupport::findVisibleItem(bar, QString::fromLatin1(name));
            QVERIFY2(control, name);
            const QRectF rect = sceneRect(control);
            QVERIFY2(barRect.adjusted(-1, -1, 1, 1).contains(rect), name);
            QVERIFY2(rect.top() >= sceneRect(search).bottom(), name);
            QVERIFY2(control->implicitWidth() <= control->width() + 0.5, name);
        }
        QQuickItem *view = TestSupport::findVisibleItem(root, QString::fromLatin1(listName));
        QVERIFY2(view && sceneRect(view).top() >= barRect.bottom(), listName);
        TALLYVANE_VERIFY_CONTROLS_NAMED(root);
    }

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

    void theBarsInEachLook_data() { TestSupport::addLookRows(); }
    void theBarsInEachLook() {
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
        verifyBarFits(r, {"statusFilter", "fromDayButton", "toDayButton", "clearFiltersButton"},
                      "invoiceList");
        TestSupport::saveScreenshot(
            r.window(), QStringLiteral("invoice-filters-%1-%2").arg(language, dark ? "dark" : "light"));

        // The payments' bar: the type and the days.
        r.app->router()->go("/payments");
        PaymentsList *payments = nullptr;
        QTRY_VERIFY((payments = TestSupport::stateIn<PaymentsList>(r.window()->contentItem())) &&
                    payments->phase() == ScreenState::Ready);
        payments->setTypeFilter(QStringLiteral("issued"));
        payments->setToDay(QDate(2026, 12, 25).startOfDay());
        QVERIFY(TestSupport::waitUntilSettled(r.window()));
        QCOMPARE(TestSupport::findVisibleItem(r.window()->contentItem(), QStringLiteral("typeFilter"))
                     ->property("displayText")
                     .toString(),
                 l10n(language, "payment_issued"));
        verifyBarFits(r, {"typeFilter", "fromDayButton", "toDayButton", "clearFiltersButton"}, "paymentList");
        TestSupport::saveScreenshot(
            r.window(), QStringLiteral("payment-filters-%1-%2").arg(language, dark ? "dark" : "light"));

        // The items' bar: in stock only, a toggle.
        r.app->router()->go("/items-list");
        ItemsListState *items = nullptr;
        QTRY_VERIFY((items = TestSupport::stateIn<ItemsListState>(r.window()->contentItem())) &&
                    items->phase() == ScreenState::Ready);
        QQuickItem *stock = nullptr;
        QTRY_VERIFY(
            (stock = TestSupport::findVisibleItem(r.window()->contentItem(), QStringLiteral("inStockOnly"))));
        QTRY_VERIFY(!items->loadingMore());
        QVERIFY(r.clickUntil(stock, [&] { return items->inStockOnly(); }));
        const QList<ItemModel> &catalogue = items->catalogue()->items();
        const auto inStock = std::count_if(catalogue.begin(), catalogue.end(),
                                           [](const ItemModel &item) { return item.itmQty() > 0; });
        QVERIFY(inStock > 0 && inStock < catalogue.size());
        QCOMPARE(items->shownCount(), inStock);
        QVERIFY(stock->property("checked").toBool());
        verifyBarFits(r, {"inStockOnly", "clearFiltersButton"}, "itemsList");
        TestSupport::saveScreenshot(
            r.window(), QStringLiteral("item-filters-%1-%2").arg(language, dark ? "dark" : "light"));
    }
};

TALLYVANE_TEST_MAIN(TestInvoiceFiltersWindow)
#include "tst_invoice_filters_window.moc"
