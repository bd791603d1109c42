// A damaged local store (the file is not a database) leaves the lists working from the
// development back end, the store's banner saying why queued records are missing; on the user's
// word the file is moved aside, kept byte for byte, and a fresh queue starts.
#include "core/localization/app_localizations.h"
#include "data/services/database_service.h"
#include "features/invoices/presentation/state/invoices_list.h"
#include "presentation/sync_status.h"
#include "presentation/transient_messenger.h"
#include "signed_in_registry.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

class TestDamagedStore : public QObject {
    Q_OBJECT

    DevServerProcess m_server;

private slots:
    void initTestCase() {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        AppLocalizations::instance()->setLanguage(QStringLiteral("en"));
    }

    void listsWorkAndTheFileIsSetAside() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tallyvane.db"));
        const QByteArray damaged = QByteArray("SQLite format 3", 16) + QByteArray(8192 - 16, '\x07');
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(damaged);
        }
        SignedInRegistry signedIn(m_server.baseUrl());
        auto db = std::make_shared<DatabaseService>(path);
        signedIn.registry->overrideWith(databaseServiceProvider, db);
        signedIn.signIn();

        SyncStatus *status = signedIn.registry->read(syncStatusProvider);
        QTRY_VERIFY(status->storeDamaged());

        // The list shows what the back end has, as with a sound store.
        InvoicesList invoices;
        TestSupport::finish(invoices.reloadAndWait());
        TestSupport::finish(invoices.pagesSettled());
        QCOMPARE(invoices.phase(), ScreenState::Ready);
        QVERIFY(invoices.loadedCount() > 0);
        QCOMPARE(invoices.moreError(), QString());

        QSignalSpy messages(TransientMessenger::instance(), &TransientMessenger::showRequested);
        TestSupport::finish(status->setAsideStoreAndWait());
        QVERIFY(!status->storeDamaged());
        QCOMPARE(messages.count(), 1);
        const QString said = messages.first().first().toString();
        QVERIFY2(said.startsWith(QStringLiteral("The damaged file was kept as ") + path + ".damaged-"),
                 qPrintable(said));

        // The damaged file is kept as it was; the fresh queue is empty and takes entries.
        const QStringList kept =
            QDir(dir.path()).entryList({QStringLiteral("tallyvane.db.damaged-*")}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QFile keptFile(dir.filePath(kept.first()));
        QVERIFY(keptFile.open(QIODevice::ReadOnly));
        QCOMPARE(keptFile.readAll(), damaged);
        TestSupport::finish(status->settled());
        QCOMPARE(status->pendingCount(), 0);
        TestSupport::finish(db->addToSyncQueue(QStringLiteral("create"), QStringLiteral("invoices"),
                                               QStringLiteral("fresh"), QStringLiteral("{}")));
        QTRY_COMPARE(status->pendingCount(), 1);
    }
};

TALLYVANE_TEST_MAIN(TestDamagedStore)
#include "tst_damaged_store.moc"
