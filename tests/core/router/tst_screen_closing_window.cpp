// The window over the development back end: a screen that closes itself after a slow save or
// delete closes only itself, whatever was opened meanwhile (Ctrl+J, a route handed over), and a
// list shows a change made on a details screen when the user comes back to it.
#include "app_window.h"
#include "core/localization/app_localizations.h"
#include "devserver_process.h"
#include "features/invoices/data/invoices_providers.h"
#include "features/invoices/presentation/state/invoice_cards_model.h"
#include "features/invoices/presentation/state/invoices_list.h"
#include "features/journal_entries/presentation/state/journal_entry_editor.h"
#include "features/payments/data/payments_providers.h"
#include "features/payments/presentation/state/payments_list.h"
#include "presentation/transient_messenger.h"

#include <QCborMap>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <algorithm>

namespace {

// How long, in milliseconds, the server holds back a save or a delete. The other screen has to
// open within this time, and both slow tests check that it did.
constexpr int kSlowMs = 1500;

// The state object (by class name) of the screen shown now, or null.
QObject *shownState(QQuickItem *root, const char *className) {
    // Walks the visual tree depth first. A hidden item is skipped with everything below it, so the
    // state of a screen that is in the stack but not visible is not found.
    for (QQuickItem *child : root->childItems()) {
        if (!child->isVisible())
            continue;
        // State objects are not visual items, so they are looked for among the plain QObject
        // children. The class name must match exactly; a derived class is not found under its
        // base's name.
        for (QObject *o : child->children())
            if (qstrcmp(o->metaObject()->className(), className) == 0)
                return o;
        if (QObject *found = shownState(child, className))
            return found;
    }
    return nullptr;
}

// The status of the invoice `id` as the list shows it; empty when the list does not show it.
QString listedStatus(InvoicesList *list, const QString &id) {
    // Reads through the model's roles, so the answer is what a view of the list would get at this
    // moment, not what the server holds.
    InvoiceCardsModel *cards = list->cards();
    for (int row = 0; row < cards->rowCount(); ++row) {
        const QModelIndex index = cards->index(row, 0);
        if (cards->data(index, InvoiceCardsModel::IdRole).toString() == id)
            return cards->data(index, InvoiceCardsModel::StatusRole).toString();
    }
    return {};
}

bool paymentListed(PaymentsList *list, const QString &id) {
    const QList<Payment> &payments = list->payments();
    return std::any_of(payments.cbegin(), payments.cend(), [&](const Payment &p) { return p.id == id; });
}

} // namespace

// One server process serves all the tests here, so records and logged requests can outlive the row
// that made them. Each row therefore works with a record of its own, found by its new id, or
// clears the request log before counting.
class TestScreenClosingWindow : public QObject {
    Q_OBJECT
    DevServerProcess m_server;

    // Counts the logged requests whose method and path both match exactly. Whatever was logged
    // since the last clearRequests() is included.
    int requestsTo(const QString &method, const QString &path) {
        int n = 0;
        for (const QJsonValue &v : m_server.requests()) {
            const QJsonObject request = v.toObject();
            if (request.value("method").toString() == method && request.value("path").toString() == path)
                ++n;
        }
        return n;
    }
    // Waits for the start-up to arrive on "/clients" and for the router to be idle before going
    // elsewhere, so that the two navigations do not overlap. A failed check returns only from this
    // helper: the test is marked as failed, but the caller runs on.
    static void signedInOn(Running &r, const QString &location) {
        QTRY_COMPARE_WITH_TIMEOUT(r.location(), QStringLiteral("/clients"), 15000);
        QTRY_VERIFY(!r.app->router()->busy());
        if (location != QLatin1String("/clients")) {
            r.app->router()->go(location);
            QTRY_COMPARE(r.location(), location);
        }
        r.waitForTransitions();
    }
    // Pushes `location` and waits until the state named `className` of its screen is loaded.
    static QObject *openOver(Running &r, const QString &location, const char *className) {
        r.app->router()->push(location);
        QObject *state = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                // Looked up anew on each try, because the screen and its state may not exist yet
                // right after the push.
                state = shownState(r.window()->contentItem(), className);
                return state && state->property("phase").toInt() != ScreenState::Loading;
            },
            15000);
        r.waitForTransitions();
        // The result of the wait is dropped, so after a timeout this can be null or a state that
        // is still loading. An error phase also ends the wait. Callers check the pointer, and the
        // phase where it matters.
        return state;
    }
    // Makes the record through the app's own API client, without any screen. The tests call it
    // before they open the list, so the list's first load can already contain it. A reply without
    // an id gives an empty string.
    QString createInvoice(Running &r, const QString &status) {
        const QJsonObject created = TestSupport::finish(r.api->createInvoice(QJsonObject{
            {"customer_name", "Acme"},
            {"date", "2026-01-05T09:00:00.000Z"},
            {"status", status},
            {"items", QJsonArray{QJsonObject{
                          {"description", "Box"}, {"quantity", 1}, {"unit_price", 5}, {"total", 5}}}}}));
        return created.value("id").toString();
    }
    QString createJournalEntry(Running &r) {
        // The two lines balance: 5 debit on one, 5 credit on the other, matching both totals. This
        // call takes a CBOR map, hence the conversion from JSON.
        const QJsonObject created =
            TestSupport::finish(r.api->createJournalEntry(QCborMap::fromJsonObject(QJsonObject{
                {"description", "To delete"},
                {"date", "2026-11-12T00:00:00"},
                {"lines",
                 QJsonArray{
                     QJsonObject{{"account_code", "a"}, {"account_name", "a"}, {"debit", 5}, {"credit", 0}},
                     QJsonObject{{"account_code", "b"}, {"account_name", "b"}, {"debit", 0}, {"credit", 5}}}},
                {"total_debit", 5},
                {"total_credit", 5}})));
        return created.value("id").toString();
    }
    QString createPayment(Running &r) {
        const QJsonObject created =
            TestSupport::finish(r.api->createPayment({{"type", "received"},
                                                      {"amount", 7.5},
                                                      {"date", "2026-11-11T21:30:00Z"},
                                                      {"payment_method", "cash"},
                                                      {"status", "completed"}}));
        return created.value("id").toString();
    }

private slots:
    void initTestCase() {
        // A failure here stops the whole run, since Qt Test runs no test function after a failed
        // initTestCase().
        QVERIFY2(m_server.start({"--single-session-policy", "replace"}), qPrintable(m_server.errorString()));
    }
    // Runs before each data row, not just once per test function. A delay that a failed row set up
    // but never used would otherwise hit a request of the next row.
    void init() {
        TestSupport::setLook(QStringLiteral("en"), false);
        QVERIFY(m_server.clearFaults());
    }
    void cleanupTestCase() { TestSupport::setLook(QStringLiteral("ar"), false); }

    // A journal entry saved slowly while another screen is opened over its editor: one entry, the
    // screen opened stays, and the filled editor never comes back.
    void slowSaveClosesOnlyTheEditor_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("shown");
        // This row opens the same route as the editor already there, so neither the location nor
        // the class name tells the two editors apart. The test compares the objects and their
        // descriptions instead.
        QTest::newRow("Ctrl+J") << "shortcut"
                                << "/journal-entries/add";
        // Here the screen on top is of another kind, so no visible editor may be found at all.
        QTest::newRow("route handed over") << "handed"
                                           << "/payments";
    }
    void slowSaveClosesOnlyTheEditor() {
        QFETCH(QString, how);
        QFETCH(QString, shown);
        Running r(m_server.baseUrl(), QStringLiteral("demo"));
        signedInOn(r, QStringLiteral("/clients"));
        auto *editor = qobject_cast<JournalEntryEditor *>(
            openOver(r, QStringLiteral("/journal-entries/add"), "JournalEntryEditor"));
        QVERIFY(editor);
        editor->setDescription(QStringLiteral("Slow rent"));
        editor->setAccount(0, QStringLiteral("Cash"));
        editor->setAccount(1, QStringLiteral("Rent"));
        // Debit 40 on the first line against credit 40 on the second makes the entry balanced,
        // which is checked before saving.
        editor->setDebitText(0, QStringLiteral("40"));
        editor->setCreditText(1, QStringLiteral("40"));
        QVERIFY(editor->isBalanced());
        // Both rows post to the same path, so the log is emptied to let the count of saves start
        // at zero.
        QVERIFY(m_server.clearRequests());
        // Delays just the save: the path must match exactly, the method must be POST, and the
        // delay is used up after one request.
        QVERIFY(m_server.setFault(QJsonObject{{"path", "/v1/journal-entries"},
                                              {"exact", true},
                                              {"method", "POST"},
                                              {"delay_ms", kSlowMs},
                                              {"times", 1}}));
        QQuickItem *save = findVisibleItem(r.window()->contentItem(), QStringLiteral("saveButton"));
        QVERIFY(save);
        // Emits the button's signal directly, so the click needs neither a mouse position nor an
        // active window.
        QVERIFY(QMetaObject::invokeMethod(save, "clicked"));
        // The other screen may only be opened once the save is under way; otherwise the row would
        // not test the overlap.
        QTRY_VERIFY(editor->saving());

        if (how == QLatin1String("shortcut")) {
            // A shortcut reaches only an active window, so the window must be exposed and
            // activated before the key is sent. The handed-over route needs no focus.
            QVERIFY(QTest::qWaitForWindowExposed(r.window()));
            r.window()->requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(r.window(), 5000));
            QTest::keyClick(r.window(), Qt::Key_J, Qt::ControlModifier);
        } else {
            r.app->openExternalRoute(shown);
        }
        QTRY_COMPARE_WITH_TIMEOUT(r.location(), shown, 10000);
        QVERIFY2(editor->saving(), "the other screen came after the save had ended");
        // Closing the editor may destroy it, so from here on it is watched through a QPointer,
        // which turns null instead of dangling.
        const QPointer<JournalEntryEditor> first(editor);

        // The save has ended when the editor is gone or no longer saving, whichever is seen first.
        QTRY_VERIFY_WITH_TIMEOUT(!first || !first->saving(), 10000);
        r.waitForTransitions();
        QCOMPARE(requestsTo("POST", "/v1/journal-entries"), 1);
        QCOMPARE(r.location(), shown);
        QObject *top = shownState(r.window()->contentItem(), "JournalEntryEditor");
        if (how == QLatin1String("shortcut")) {
            // The editor on top must be the second one: a different object, and with an empty
            // description where the first had "Slow rent". If the first is already destroyed, its
            // pointer is null and any editor found differs from it.
            QVERIFY(top && top != first);
            QCOMPARE(top->property("description").toString(), QString());
        } else {
            QVERIFY(!top);
        }
        // Back lands under where the editor was; the filled editor is gone for good.
        r.app->router()->pop();
        // The stack was "/clients", the editor, then the new screen. With the editor taken out
        // from the middle, a single pop must reach "/clients"; had it stayed, the pop would land
        // on the editor's route.
        QTRY_COMPARE(r.location(), QStringLiteral("/clients"));
        r.waitForTransitions();
        QVERIFY(!shownState(r.window()->contentItem(), "JournalEntryEditor"));
        // Nothing may be left below "/clients" either, so the editor's visit was removed and not
        // just moved.
        QVERIFY(!r.app->router()->canPop());
        // Counted again because going back could also have set off a second save.
        QCOMPARE(requestsTo("POST", "/v1/journal-entries"), 1);
    }

    // A slow delete while a route is handed over: the details screen goes, the route stays.
    void slowDeleteClosesOnlyTheDetails_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("under"); // where the details screen is opened from
        QTest::addColumn<QString>("stateClass");
        // The states are of unrelated classes, so the test calls them by method name and needs no
        // cast for each kind.
        QTest::addColumn<QString>("method");
        QTest::newRow("invoice") << "invoice"
                                 << "/invoices"
                                 << "InvoiceDetails"
                                 << "removeRecord";
        QTest::newRow("payment") << "payment"
                                 << "/payments"
                                 << "PaymentDetails"
                                 << "removeRecord";
        QTest::newRow("journal entry") << "journal"
                                       << "/clients"
                                       << "JournalEntryDetailsState"
                                       << "removeRecord";
    }
    void slowDeleteClosesOnlyTheDetails() {
        QFETCH(QString, kind);
        QFETCH(QString, under);
        QFETCH(QString, stateClass);
        QFETCH(QString, method);
        Running r(m_server.baseUrl(), QStringLiteral("demo"));
        // The route is the app's location and the path is the server's. For an id of 7, a payment
        // has "/payment-details/7" and "/v1/payments/7".
        QString route;
        QString path;
        if (kind == QLatin1String("invoice")) {
            const QString id = createInvoice(r, QStringLiteral("draft"));
            route = "/invoice-details/" + id;
            path = "/v1/invoices/" + id;
        } else if (kind == QLatin1String("payment")) {
            const QString id = createPayment(r);
            route = "/payment-details/" + id;
            path = "/v1/payments/" + id;
        } else {
            const QString id = createJournalEntry(r);
            route = "/journal-entries/" + id;
            path = "/v1/journal-entries/" + id;
        }
        signedInOn(r, under);
        // Kept in a variable because its character data is used again at the end of the test; a
        // temporary would be gone by then.
        const QByteArray className = stateClass.toLatin1();
        QObject *state = openOver(r, route, className.constData());
        QVERIFY(state);
        // openOver() also returns for a screen that failed to load, so the record must be shown as
        // ready before it is deleted.
        QCOMPARE(state->property("phase").toInt(), int(ScreenState::Ready));
        QVERIFY(m_server.setFault(QJsonObject{
            {"path", path}, {"exact", true}, {"method", "DELETE"}, {"delay_ms", kSlowMs}, {"times", 1}}));
        // The state is known only as a QObject, so the signal is named by its text form. The spy
        // is in place before the delete starts and cannot miss the signal.
        QSignalSpy deleted(state, SIGNAL(deleted()));
        QVERIFY(QMetaObject::invokeMethod(state, method.toLatin1().constData()));
        r.app->openExternalRoute(QStringLiteral("/journal-entries/add"));
        QTRY_COMPARE_WITH_TIMEOUT(r.location(), QStringLiteral("/journal-entries/add"), 10000);
        // Proves that the route arrived during the delay. Without this check a late route would
        // let the row pass without testing the overlap.
        QVERIFY2(deleted.isEmpty(), "the route came after the delete had ended");

        QTRY_COMPARE_WITH_TIMEOUT(deleted.size(), 1, 10000);
        // The path contains the new record's id, so earlier rows cannot add to this count and the
        // log needs no clearing.
        QCOMPARE(requestsTo("DELETE", path), 1);
        // The details' visit leaves the stack (the payment's after the next frame).
        const auto onStack = [&] {
            // Asks the router for its pages on each call, since the wait below repeats this until
            // the visit has gone.
            const QVariantList pages = r.app->router()->pages();
            return std::any_of(pages.cbegin(), pages.cend(),
                               [&](const QVariant &page) { return page.toMap().value("location") == route; });
        };
        QTRY_VERIFY(!onStack());
        r.waitForTransitions();
        // The details screen left from below the top, so the location the user sees must not have
        // changed.
        QCOMPARE(r.location(), QStringLiteral("/journal-entries/add"));
        QVERIFY(shownState(r.window()->contentItem(), "JournalEntryEditor"));
        r.app->router()->pop();
        // One pop is enough only if the details visit is really gone. Otherwise it would land on
        // the deleted record's route instead of the screen it was opened from.
        QTRY_COMPARE(r.location(), under);
        r.waitForTransitions();
        QVERIFY(!shownState(r.window()->contentItem(), className.constData()));
    }

    // A change made on a details screen shows in the list when the user comes back to it.
    void listShowsTheOwnChange_data() {
        QTest::addColumn<QString>("kind");
        // Empty for a payment, because createPayment() takes no status.
        QTest::addColumn<QString>("created"); // the invoice's status when made
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("doneKey");  // the message that tells the back end accepted it
        QTest::addColumn<QString>("expected"); // the listed status; empty: no longer listed
        QTest::newRow("invoice marked paid") << "invoice"
                                             << "sent"
                                             << "markAsPaid"
                                             << "invoice_marked_paid"
                                             << "paid";
        QTest::newRow("invoice sent") << "invoice"
                                      << "draft"
                                      << "sendInvoice"
                                      << "invoice_sent_successfully"
                                      << "sent";
        QTest::newRow("invoice deleted") << "invoice"
                                         << "draft"
                                         << "removeRecord"
                                         << "invoice_deleted"
                                         << "";
        QTest::newRow("payment deleted") << "payment"
                                         << ""
                                         << "removeRecord"
                                         << "payment_deleted"
                                         << "";
    }
    void listShowsTheOwnChange() {
        QFETCH(QString, kind);
        QFETCH(QString, created);
        QFETCH(QString, method);
        QFETCH(QString, doneKey);
        QFETCH(QString, expected);
        Running r(m_server.baseUrl(), QStringLiteral("demo"));
        const bool invoice = kind == QLatin1String("invoice");
        const QString id = invoice ? createInvoice(r, created) : createPayment(r);
        const QString list = invoice ? QStringLiteral("/invoices") : QStringLiteral("/payments");
        signedInOn(r, list);
        // Filled in by the wait below. The lambdas capture both by reference, so they see the list
        // as soon as it exists.
        InvoicesList *invoices = nullptr;
        PaymentsList *payments = nullptr;
        // Gives one string for both kinds: the status of an invoice, or "listed" for a payment. It
        // is empty when the record is not shown or there is no list yet, so one comparison covers
        // changes and deletions.
        const auto listed = [&]() -> QString {
            if (invoice)
                return invoices ? listedStatus(invoices, id) : QString();
            return payments && paymentListed(payments, id) ? QStringLiteral("listed") : QString();
        };
        // Used for the failure message only. Both pointers are cast to their common base so that
        // the conditional has one type; a null pointer stays null through the cast.
        const auto describe = [&] {
            ListScreenState *shown =
                invoice ? static_cast<ListScreenState *>(invoices) : static_cast<ListScreenState *>(payments);
            return shown ? QStringLiteral("phase %1, %2 loaded, %3 %4")
                               .arg(shown->phase())
                               .arg(shown->loadedCount())
                               .arg(shown->errorMessage(), shown->moreError())
                         : QStringLiteral("no list");
        };
        // The assignments inside the condition are intended: the provider may have no list at
        // first, so it is read again on each try. The right-hand side runs only once the pointer
        // is set, and then waits for the new record to appear.
        QTRY_VERIFY2_WITH_TIMEOUT((invoice
                                       ? bool(invoices = r.registry->read(invoicesListProvider)->list())
                                       : bool(payments = r.registry->read(paymentsListProvider)->list())) &&
                                      !listed().isEmpty(),
                                  qPrintable(describe()), 15000);
        // Confirms the starting status, so that the final one is known to come from the action.
        // "draft" must turn into "sent", for example.
        if (invoice)
            QCOMPARE(listed(), created);

        const QString route = (invoice ? "/invoice-details/" : "/payment-details/") + id;
        QObject *state = openOver(r, route, invoice ? "InvoiceDetails" : "PaymentDetails");
        QVERIFY(state);
        QCOMPARE(state->property("phase").toInt(), int(ScreenState::Ready));
        // Translated in the language that init() has set, so it can be compared with the text the
        // messenger is asked to show.
        const QString done = AppLocalizations::instance()->translate(doneKey);
        // Connected before the action starts, so that a message shown at once is recorded too.
        QSignalSpy shown(TransientMessenger::instance(), &TransientMessenger::showRequested);
        QVERIFY(QMetaObject::invokeMethod(state, method.toLatin1().constData()));
        // Other messages may be shown as well, so all recorded ones are searched. Going back
        // before this message could leave the list with the old data for a good reason.
        QTRY_VERIFY_WITH_TIMEOUT(
            std::any_of(shown.cbegin(), shown.cend(),
                        [&](const QList<QVariant> &m) { return m.at(0).toString() == done; }),
            10000);
        // Back by hand after a change; a deletion leaves by itself.
        if (!expected.isEmpty()) {
            r.waitForTransitions();
            r.app->router()->pop();
        }
        // After a deletion nothing here pops the details screen, so reaching the list shows that
        // it closed itself.
        QTRY_COMPARE_WITH_TIMEOUT(r.location(), list, 10000);
        r.waitForTransitions();
        // Reads through the list pointer taken before the change, so that same list object must
        // have been updated. The check is repeated because the update may arrive after the screen
        // is shown.
        QTRY_COMPARE_WITH_TIMEOUT(listed(), expected, 10000);
    }
};

TALLYVANE_TEST_MAIN(TestScreenClosingWindow)
#include "tst_screen_closing_window.moc"
