// A real window while the back end stops answering, in both languages and looks: the invoices
// tab shows the kept invoices with the one made here first, its "Not sent yet" tag whole beside
// the number; the invoice editor opened then offers the kept customers and catalogue, and the
// invoice's details screen offers to edit it.
// Screenshots of the tab.
#include "app_window.h"
#include "core/localization/app_localizations.h"
#include "core/theme/app_theme.h"
#include "core/utils/iso8601.h"
#include "core/utils/provisional_number.h"
#include "data/services/connectivity_watch.h"
#include "data/services/sync_batch.h"
#include "data/services/sync_service.h"
#include "devserver_process.h"
#include "features/invoices/data/invoices_providers.h"
#include "features/invoices/presentation/state/invoice_cards_model.h"
#include "features/invoices/presentation/state/invoice_editor.h"
#include "features/invoices/presentation/state/invoices_list.h"
#include "features/mobile_point/presentation/state/customers_list_state.h"
#include "features/mobile_point/presentation/state/items_list_state.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>
#include <cmath>

namespace {

// Waits until `state` loaded every page and kept them; how many rows it has.
int keptCount(ListScreenState *state) {
    // A null state means stateOf timed out waiting for the page. That case and a list that has not
    // reached Ready within 15 seconds, such as one that ends in Empty or Error, both give -1, so
    // the callers' `> 0` checks fail on either.
    if (!state || !QTest::qWaitFor([state] { return state->phase() == ScreenState::Ready; }, 15000))
        return -1;
    // Ready comes as soon as page 1 shows, so the count has to wait for the rest of the walk and
    // then for the rows to be stored. Cutting the back end off before both are done could leave
    // fewer kept rows than the number returned here.
    TestSupport::finish(state->pagesSettled(), 30000);
    TestSupport::finish(state->keepingSettled());
    return state->loadedCount();
}

// WCAG contrast ratio of two opaque colours.
double contrast(const QColor &a, const QColor &b) {
    // Each channel arrives as 0 to 1, is turned from its encoded value to linear light, and is
    // weighted by how bright the eye finds it. The weights add up to 1, so black gives 0 and white
    // gives 1.
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double x = luminance(a);
    const double y = luminance(b);
    // The lighter colour is always on top, so the order of the arguments does not matter and the
    // result is never below 1. White on black gives 1.05 / 0.05 = 21; two equal colours give 1.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// Polls up to 10 seconds for the visible page, then searches its whole object tree once for the
// state. Null means that either was not found. The page's tree owns the result, so it must not be
// used after the page is gone.
template <typename State>
State *stateOf(QQuickWindow *window, const QString &pageName) {
    QQuickItem *page = nullptr;
    if (!QTest::qWaitFor([&] { return (page = findVisibleItem(window->contentItem(), pageName)) != nullptr; },
                         10000))
        return nullptr;
    return page->findChild<State *>();
}

} // namespace

// One back end serves all rows, while each row builds its own app and signs in again. Within a row
// the order matters: the lists are loaded online first, then the invoice is queued, then the
// connection is cut, and every later check reads what those steps left behind.
class TestOfflineTagWindow : public QObject {
    Q_OBJECT
    DevServerProcess m_server;

private slots:
    void initTestCase() {
        QVERIFY2(m_server.start({QStringLiteral("--single-session-policy"), QStringLiteral("replace")}),
                 qPrintable(m_server.errorString()));
    }
    // Runs after each row, even one that stopped at a failed check, because the dropped
    // connections would otherwise stay on the shared server for the next row.
    void cleanup() { m_server.clearFaults(); }

    void notSentTagAndKeptChoices_data() { TestSupport::addLookRows(); }
    void notSentTagAndKeptChoices() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        // Language and theme live in process-wide singletons that keep the previous row's values,
        // so both are set for every row before the window is built.
        AppLocalizations::instance()->setLanguage(language);
        AppTheme::instance()->setThemeMode(dark ? AppTheme::Dark : AppTheme::Light);
        Running r(TestSupport::AppSetup{
            .baseUrl = m_server.baseUrl(), .signInAs = QStringLiteral("demo"), .ownDatabase = true});
        QTRY_COMPARE(r.location(), QStringLiteral("/clients"));
        QVERIFY(QTest::qWaitForWindowExposed(r.window()));
        // Visiting the three lists while the back end answers is what fills the kept data. The
        // counts taken here are what the offline list and the editor are compared with later.
        const int customers = keptCount(stateOf<CustomersListState>(r.window(), "customersListPage"));
        QVERIFY(customers > 0);
        r.app->router()->go(QStringLiteral("/items-list"));
        const int items = keptCount(stateOf<ItemsListState>(r.window(), "itemsListPage"));
        QVERIFY(items > 0);
        r.app->router()->go(QStringLiteral("/invoices"));
        QVERIFY(stateOf<InvoicesList>(r.window(), "invoicesListPage"));
        InvoicesList *list = r.registry->read(invoicesListProvider)->list();
        const int invoices = keptCount(list);
        QVERIFY(invoices > 0);

        // An invoice made here while the back end could not be reached.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString now = Iso8601::format(QDateTime::currentDateTimeUtc());
        // The same id names the record and its queue entry and gives the provisional number. The
        // amounts agree with each other: 15% of 50.0 is 7.5, and the total is 57.5.
        const QJsonObject made{{"id", id},
                               {"invoice_number", ProvisionalNumber::fromKey(id)},
                               {"customer_name", QStringLiteral("مؤسسة البناء المتقدم")},
                               {"date", now},
                               {"due_date", now},
                               {"status", "draft"},
                               {"items", QJsonArray()},
                               {"subtotal", 50.0},
                               {"tax_rate", 15.0},
                               {"tax_amount", 7.5},
                               {"discount", 0.0},
                               {"total", 57.5},
                               {SyncBatches::kProvisional, true}};
        // The invoice enters the app only as a queued "create" whose payload is the whole record.
        // Waiting for the enqueue makes sure the entry exists before the list reads again.
        TestSupport::finish(
            r.registry->read(syncServiceProvider)
                ->enqueue(QStringLiteral("create"), QStringLiteral("invoices"), id,
                          QString::fromUtf8(QJsonDocument(made).toJson(QJsonDocument::Compact))));

        QVERIFY(m_server.setFault(QJsonObject{{"path", "/v1"}, {"drop", true}}));
        // Telling the watch directly spares the test from waiting for a request to fail first.
        r.registry->read(connectivityWatchProvider)->noteUnreachable();
        list->reload();
        // Being offline is not enough: while the reload is still busy, the count below could be
        // read too early.
        QTRY_VERIFY_WITH_TIMEOUT(list->offline() && !list->busy(), 15000);
        // Exactly one more than online: the queued invoice is added to the kept ones, neither
        // replacing one nor showing twice.
        QCOMPARE(list->loadedCount(), invoices + 1);
        QCOMPARE(list->items()->index(0, 0).data(InvoiceCardsModel::IdRole).toString(), id);
        QQuickItem *page = findVisibleItem(r.window()->contentItem(), QStringLiteral("invoicesListPage"));
        QQuickItem *tag = nullptr;
        QTRY_VERIFY((tag = findVisibleItem(page, QStringLiteral("notSentTag"))) != nullptr);
        // Widths and positions are measured below, and they would be wrong while the tag still
        // moves.
        QVERIFY(TestSupport::waitUntilAtRest(tag));
        // Whole: as wide as its words ask, beside a number that still shows.
        QVERIFY2(tag->width() >= tag->implicitWidth() - 0.5,
                 qPrintable(QStringLiteral("%1 < %2").arg(tag->width()).arg(tag->implicitWidth())));
        QQuickItem *number = findVisibleItem(tag->parentItem(), QStringLiteral("invoiceNumberLabel"));
        QVERIFY(number);
        QVERIFY(number->width() > 0);
        // The tag and its parent are both mapped to scene coordinates, as their own coordinates
        // start at different origins and could not be compared.
        const QRectF tagBox = tag->mapRectToScene(QRectF(0, 0, tag->width(), tag->height()));
        const QRectF card = tag->parentItem()->mapRectToScene(
            QRectF(0, 0, tag->parentItem()->width(), tag->parentItem()->height()));
        QVERIFY(card.contains(tagBox));
        // Readable: its words against its own background.
        QQuickItem *words = findItem(tag, QStringLiteral("statusChipLabel"));
        QVERIFY(words);
        const double ratio =
            contrast(words->property("color").value<QColor>(), tag->property("color").value<QColor>());
        // 4.5 is the WCAG AA minimum for text of normal size.
        QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio)));
        QVERIFY(TestSupport::unnamedControls(r.window()->contentItem()).isEmpty());
        TestSupport::saveScreenshot(r.window(), "offline-not-sent-" + language + (dark ? "-dark" : "-light"));

        // The editor offers what was kept.
        r.app->router()->push(QStringLiteral("/add-invoice"));
        InvoiceEditor *editor = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QQuickItem *save =
                    findVisibleItem(r.window()->contentItem(), QStringLiteral("saveDraftButton"));
                // Climbs from the save button and looks only at the direct children of each
                // ancestor. This finds the editor nearest the button, not one that belongs to
                // another screen under a shared root.
                for (QQuickItem *p = save; p && !editor; p = p->parentItem())
                    editor = p->findChild<InvoiceEditor *>(QString(), Qt::FindDirectChildrenOnly);
                return editor != nullptr;
            }(),
            10000);
        QTRY_COMPARE_WITH_TIMEOUT(editor->phase(), ScreenState::Ready, 15000);
        // Equal to the online counts, so no kept customer or item is lost on the way to the
        // editor's choices.
        QCOMPARE(editor->customers().size(), customers);
        QCOMPARE(editor->catalogue().size(), items);

        // Its details screen offers to edit it, and the editor opens with it, from the queue.
        r.app->router()->go(QStringLiteral("/invoice-details/") + id);
        QQuickItem *edit = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (edit = findVisibleItem(r.window()->contentItem(), "editInvoiceButton")) != nullptr, 10000);
        // The click point is computed once from the button's place, so the button must have
        // stopped moving.
        QVERIFY(TestSupport::waitUntilAtRest(edit));
        const QRectF box = edit->mapRectToScene(QRectF(0, 0, edit->width(), edit->height()));
        QTest::mouseClick(r.window(), Qt::LeftButton, {}, box.center().toPoint());
        QTRY_COMPARE(r.location(), QStringLiteral("/edit-invoice/") + id);
        // A new pointer, because the earlier editor belonged to the add screen, which navigation
        // has since left.
        InvoiceEditor *change = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QQuickItem *save =
                    findVisibleItem(r.window()->contentItem(), QStringLiteral("saveDraftButton"));
                for (QQuickItem *p = save; p && !change; p = p->parentItem())
                    change = p->findChild<InvoiceEditor *>(QString(), Qt::FindDirectChildrenOnly);
                return change != nullptr;
            }(),
            10000);
        // Ready alone would not tell which invoice was opened; the name shows that the queued
        // payload reached the editor.
        QTRY_COMPARE_WITH_TIMEOUT(change->customerName(), made["customer_name"].toString(), 15000);
    }
};

TALLYVANE_TEST_MAIN(TestOfflineTagWindow)
#include "tst_offline_tag_window.moc"
