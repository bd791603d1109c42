// The client side of the offline fault matrix, as a child process the test kills at random
// moments. It types records through the editors' own save path and runs the synchroniser, on the
// database file it is given, signed in with the tokens the test wrote.
//
//   offline_driver DB URL TOKENS make SEED I,J,...   types records I, J, ... (OfflineRecords) and
//                                                    prints "saving I", then "saved I" (the editor
//                                                    said it is saved), "warned I" (closed saying
//                                                    it may have been saved) or "refused I"
//   offline_driver DB URL TOKENS sync                one sync run: "syncing", then "synced N P"
//                                                    (acknowledged, still pending); then the
//                                                    invoices and payments lists load: "list NAME
//                                                    online|kept|error ROWS"
// Each mode prints "done" at the end and exits 0.
#include "core/localization/app_localizations.h"
#include "core/utils/iso8601.h"
#include "data/services/database_service.h"
#include "data/services/sync_service.h"
#include "features/invoices/presentation/state/invoice_editor.h"
#include "features/invoices/presentation/state/invoices_list.h"
#include "features/payments/presentation/state/payment_editor.h"
#include "features/payments/presentation/state/payments_list.h"
#include "offline_records.h"
#include "signed_in_registry.h"

#include <QApplication>
#include <QCoroSignal>
#include <QFile>
#include <QJsonDocument>
#include <QTimer>
#include <QtPlugin>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(TallyvanePlugin)

namespace {

void say(const QByteArray &line) {
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

QCoro::Task<> noWait(std::chrono::milliseconds) {
    co_return;
}

// One record typed and saved, saving again while the back end refuses (at most three tries).
QCoro::Task<QByteArray> type(OfflineRecords::Typed t) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::optional<EditorState::Result> result;
        if (t.invoice) {
            InvoiceEditor editor;
            editor.setAutoLoad(false);
            editor.setChoices(OfflineRecords::customers(), OfflineRecords::catalogue());
            editor.chooseCustomer(t.customer);
            editor.chooseCatalogItem(0, t.item);
            editor.setQuantityText(0, QString::number(t.quantity));
            editor.setNotes(t.marker);
            QObject::connect(&editor, &EditorState::finished, [&](EditorState::Result r) { result = r; });
            QCoro::Task<> saving = editor._saveInvoice(QStringLiteral("draft"));
            co_await std::move(saving);
        } else {
            PaymentEditor editor;
            editor.setProperty("paymentType", QStringLiteral("received"));
            editor.setProperty("paymentMethod", t.method);
            editor.setProperty("amountText", QString::number(t.amount));
            editor.setProperty("customerName", OfflineRecords::customers().at(t.customer).custName());
            editor.setProperty("reference", t.marker);
            QObject::connect(&editor, &EditorState::finished, [&](EditorState::Result r) { result = r; });
            QCoro::Task<bool> saving = editor.saveAndWait();
            co_await std::move(saving);
        }
        if (result == EditorState::Saved)
            co_return QByteArray("saved");
        if (result == EditorState::ClosedWithWarning)
            co_return QByteArray("warned");
    }
    co_return QByteArray("refused");
}

// A list loaded as its screen loads it: every page, kept on a complete load, or the kept rows.
QCoro::Task<> load(ListScreenState *list, QByteArray name) {
    QCoro::Task<> loading = list->reloadAndWait();
    co_await std::move(loading);
    while (list->loadingMore())
        co_await qCoro(list, &ListScreenState::pagingChanged);
    // The rows are kept once the walk has ended, after this turn of the loop.
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(0);
    co_await qCoro(&turn, &QTimer::timeout);
    QCoro::Task<> keeping = list->keepingSettled();
    co_await std::move(keeping);
    const QByteArray how = list->phase() == ScreenState::Error ? "error"
                           : list->offline()                   ? "kept"
                                                               : "online";
    say("list " + name + ' ' + how + ' ' + QByteArray::number(list->loadedCount()));
}

QCoro::Task<> run(SignedInRegistry *signedIn, QStringList args) {
    SyncService *sync = signedIn->registry->read(syncServiceProvider);
    sync->setDelayForTesting(noWait);
    if (args.value(4) == QLatin1String("make")) {
        const quint32 seed = args.value(5).toUInt();
        for (const QString &index : args.value(6).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            say("saving " + index.toLatin1());
            QCoro::Task<QByteArray> typing = type(OfflineRecords::typed(seed, index.toInt()));
            const QByteArray outcome = co_await std::move(typing);
            say(outcome + ' ' + index.toLatin1());
        }
    } else {
        say("syncing");
        QCoro::Task<SyncResult> running = sync->syncNow();
        const SyncResult result = co_await std::move(running);
        QCoro::Task<int> counting = sync->pendingCount();
        const int pending = co_await std::move(counting);
        say("synced " + QByteArray::number(result.syncedCount) + ' ' + QByteArray::number(pending));
        InvoicesList invoices;
        co_await load(&invoices, "invoices");
        PaymentsList payments;
        co_await load(&payments, "payments");
    }
    say("done");
    QCoreApplication::exit(0);
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    TestSupport::prepareApplication();
    AppLocalizations::instance()->setLanguage(QStringLiteral("en"));
    const QStringList args = app.arguments();
    if (args.size() < 5)
        return 2;
    QFile tokens(args[3]);
    if (!tokens.open(QIODevice::ReadOnly))
        return 2;
    const QJsonObject session = QJsonDocument::fromJson(tokens.readAll()).object();

    SignedInRegistry signedIn(args[2]);
    signedIn.registry->overrideWith(databaseServiceProvider, std::make_shared<DatabaseService>(args[1]));
    TestSupport::finish(
        signedIn.storage->saveAccessToken(session.value(QStringLiteral("access_token")).toString()));
    TestSupport::finish(
        signedIn.storage->saveRefreshToken(session.value(QStringLiteral("refresh_token")).toString()));
    TestSupport::finish(signedIn.storage->saveUserData(session.value(QStringLiteral("user")).toObject()));
    TestSupport::finish(signedIn.storage->saveAccessTokenExpiry(
        *Iso8601::parse(session.value(QStringLiteral("expires_at")).toString())));
    QTimer::singleShot(0, [&] { run(&signedIn, args); });
    return app.exec();
}
