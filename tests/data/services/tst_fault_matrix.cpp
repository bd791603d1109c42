// The fault matrix: every way the back end, the network or the local store can fail, met through
// what the user does (saving an invoice, opening a statement), in one table. Each row ends with
// the exact message the user is shown, no crash, and nothing committed lost: an entry an earlier
// run queued is still there, a refused save keeps its form and queues nothing, and an invoice the
// back end accepted is never reported as not created.
//
// The mechanics behind several rows are tested on their own elsewhere and not repeated here:
// transport error kinds and the 20-call refresh at the client's level (tst_api_service), the
// size and deadline bounds (tst_api_bounds), the store under kills, a folder without write
// access and a file size limit at the store's level (tst_storage_crash, tst_database_service),
// session renewal and pending sign-outs (tst_session_recovery).
//
// Time-outs use ApiService::setTimeoutsForTesting, so no row waits 15 s. The full disk is a file
// size limit (RLIMIT_FSIZE, with SIGXFSZ ignored) lowered in this process around the save only
// (SQLite words the refused write "disk I/O error"; a full file system, "database or disk is
// full": the same path either way);
// the read-only folder is a folder without write permission, and when the test runs as root
// (whom permissions do not stop) its effective user becomes nobody, owner of the folder's files,
// around the save. Both work without mounting anything.
#include "black_hole.h"
#include "core/localization/app_localizations.h"
#include "data/services/database_service.h"
#include "features/invoices/presentation/state/invoice_editor.h"
#include "features/journal_entries/presentation/state/journal_entry_editor.h"
#include "features/mobile_point/presentation/state/customer_statement_state.h"
#include "presentation/transient_messenger.h"
#include "signed_in_registry.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

enum class Fault {
    connectionRefused,
    hostNotFound,
    connectHang,
    answerHang,
    serverErrorWithBody,
    serverErrorWithoutBody,
    malformedJson,
    truncatedBody,
    tooLargeAnswer,
    tooLargeCompressed,
    trickle,
    unauthorizedStorm,
    refreshRefused,
    sessionRevokedMidSave,
    untrustedCertificate,
    diskFull,
    diskFullJournalEntry,
    readOnlyFolder,
    corruptDatabase,
    missingStatement,
};

// How the user's action ends.
enum class Outcome {
    refused,        // the form stays as typed, nothing queued
    createdNotKept, // the back end holds the invoice; the editor closes, the queue is unchanged
    // The request went out and the answer (a fault's, in place of the back end's) tells nothing
    // usable: the back end holds the invoice or may; the editor closes, the queue is unchanged.
    closedUnconfirmed,
    saved,          // created and queued
    savedOffline,   // the back end unreachable: kept here as a create, nothing sent
    statementError, // the statement screen shows its error view
};

const QString kEarlierData = QStringLiteral(R"({"id":"pay-earlier","amount":12.5})");
const QString kCustomer = QStringLiteral("Acme Trading");

QString text(const char *key) {
    return AppLocalizations::instance()->translate(QString::fromLatin1(key));
}

QString notCreated(const QString &reason) {
    return text("error_creating_invoice") + QLatin1Char(' ') + reason;
}

QString notKept(const QString &reason) {
    return text("saved_not_kept_locally").replace(QLatin1String("{error}"), reason);
}

// A loopback address where nobody listens.
QString closedAddress() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

using TestSupport::BlackHole;

// No file of this process may grow beyond `bytes` while it lives: writes past it fail as on a
// full disk. Only the soft limit is lowered, so it can be raised again without privileges.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit lowered{bytes, m_saved.rlim_max};
        m_active = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool active() const { return m_active; }

private:
    rlimit m_saved{};
    void (*m_handler)(int) = SIG_DFL;
    bool m_active = false;
};

// `folder` cannot be written to while this lives. Root passes any permission, so as root the
// folder and its files are handed to nobody and the process acts as nobody (every thread: the
// store's too) until the end.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString &folder)
        : m_folder(QFile::encodeName(folder)) {
        m_asNobody = geteuid() == 0;
        if (m_asNobody) {
            // The way down to the folder must stay open to nobody.
            ::chmod(QFile::encodeName(QFileInfo(folder).path()).constData(), 0755);
            chownAll(kNobody);
        }
        ::chmod(m_folder.constData(), 0555);
        if (m_asNobody)
            m_active = ::setegid(kNobody) == 0 && ::seteuid(kNobody) == 0;
        else
            m_active = true;
    }
    ~ReadOnlyFolder() {
        if (m_asNobody) {
            ::seteuid(0);
            ::setegid(0);
            chownAll(0);
        }
        ::chmod(m_folder.constData(), 0700);
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;
    bool active() const { return m_active; }

private:
    static constexpr uid_t kNobody = 65534;
    void chownAll(uid_t owner) {
        [[maybe_unused]] const int folderChown = ::chown(m_folder.constData(), owner, owner);
        const QDir dir(QFile::decodeName(m_folder));
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
            [[maybe_unused]] const int fileChown =
                ::chown(QFile::encodeName(dir.filePath(name)).constData(), owner, owner);
    }
    QByteArray m_folder;
    bool m_asNobody = false;
    bool m_active = false;
};

QList<SyncQueueEntry> pendingIn(const QString &path) {
    DatabaseService db(path);
    return TestSupport::finish(db.getPendingCachedTransactions());
}

} // namespace

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Outcome)

class TestFaultMatrix : public QObject {
    Q_OBJECT

    DevServerProcess m_server;

    QStringList seen() { return m_server.requestLines(); }

    // The statement of customer 1001 read from a file that is not there.
    void missingStatementFile(const QString &message) {
        SignedInRegistry signedIn(m_server.baseUrl());
        signedIn.signIn();
        QTemporaryDir dir;
        CustomerStatementState state;
        state.setJournalPath(dir.filePath(QStringLiteral("Journal.csv")));
        state.setCustomerId(1001);
        TestSupport::finish(state.reloadAndWait(), 20000);
        QCOMPARE(state.phase(), ScreenState::Error);
        QCOMPARE(state.errorMessage(), message);
        QVERIFY(state.found()); // the customer is known; only the lines are missing
        QCOMPARE(state.lineCount(), 0);
    }

    // A journal entry the back end accepts while the disk is full: told so, the editor leaves,
    // the entry is held by the back end once and the queue keeps what it had.
    void journalEntryOnFullDisk(const QString &message) {
        QTemporaryDir dir;
        const QString dbPath = dir.filePath(QStringLiteral("tallyvane.db"));
        SignedInRegistry signedIn(m_server.baseUrl());
        auto db = std::make_shared<DatabaseService>(dbPath);
        signedIn.registry->overrideWith(databaseServiceProvider, db);
        signedIn.signIn();
        TestSupport::finish(db->addToSyncQueue(QStringLiteral("create"), QStringLiteral("payments"),
                                               QStringLiteral("pay-earlier"), kEarlierData));
        QVERIFY(m_server.clearRequests());
        JournalEntryEditor editor;
        TestSupport::finish(editor.reloadAndWait());
        while (editor.lineCount() < 2)
            editor.addLine();
        const QString description = QString::fromLatin1(QTest::currentDataTag());
        editor.setDescription(description);
        editor.setAccount(0, QStringLiteral("Cash"));
        editor.setDebitText(0, QStringLiteral("100"));
        editor.setAccount(1, QStringLiteral("Sales"));
        editor.setCreditText(1, QStringLiteral("100"));
        QSignalSpy finished(&editor, &JournalEntryEditor::finished);
        QSignalSpy messages(TransientMessenger::instance(), &TransientMessenger::showRequested);
        {
            FileSizeLimit fullDisk(4096);
            QVERIFY(fullDisk.active());
            TestSupport::finish(editor.saveAndWait(), 30000);
        }
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(), message);
        QCOMPARE(finished.size(), 1);
        const QList<SyncQueueEntry> pending = pendingIn(dbPath);
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending.first().data, kEarlierData);
        int held = 0;
        for (const QJsonValue &r : m_server.requests())
            held += r[QStringLiteral("path")].toString() == QStringLiteral("/v1/journal-entries") &&
                    r[QStringLiteral("method")].toString() == QStringLiteral("POST");
        QCOMPARE(held, 1);
    }

private slots:
    void initTestCase() {
        // "replace": each row signs in afresh and takes the session over.
        QVERIFY2(m_server.start({"--single-session-policy", "replace"}), qPrintable(m_server.errorString()));
        AppLocalizations::instance()->setLanguage(QStringLiteral("en"));
    }

    void cleanup() { QVERIFY(m_server.clearFaults()); }

    void matrix_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("message");
        const QString offline = text("saved_offline");
        QTest::newRow("connection refused") << Fault::connectionRefused << Outcome::savedOffline << offline;
        QTest::newRow("host not found") << Fault::hostNotFound << Outcome::savedOffline << offline;
        QTest::newRow("connect hang") << Fault::connectHang << Outcome::savedOffline << offline;
        QTest::newRow("answer hang") << Fault::answerHang << Outcome::closedUnconfirmed
                                     << text("may_have_been_saved");
        QTest::newRow("500 with body")
            << Fault::serverErrorWithBody << Outcome::refused << notCreated(QStringLiteral("It broke."));
        QTest::newRow("500 without body") << Fault::serverErrorWithoutBody << Outcome::refused
                                          << notCreated(QStringLiteral("Request failed (500)"));
        // A 2xx status whose answer cannot be used: accepted, never "could not create".
        QTest::newRow("malformed JSON")
            << Fault::malformedJson << Outcome::closedUnconfirmed
            << notKept(QStringLiteral("Invalid response: expected a JSON object, got String"));
        QTest::newRow("truncated body")
            << Fault::truncatedBody << Outcome::closedUnconfirmed
            << notKept(
                   QStringLiteral("TransportException [connection error]: The connection closed before the "
                                  "whole answer arrived"));
        QTest::newRow("too-large answer")
            << Fault::tooLargeAnswer << Outcome::closedUnconfirmed
            << notKept(QStringLiteral("TransportException [answer too large]: ") + text("answer_too_large"));
        QTest::newRow("too-large answer, compressed and unannounced")
            << Fault::tooLargeCompressed << Outcome::closedUnconfirmed
            << notKept(QStringLiteral("TransportException [bad answer]: The answer could not be read: "
                                      "Decompression failed: "));
        QTest::newRow("trickle") << Fault::trickle << Outcome::closedUnconfirmed
                                 << notKept(QStringLiteral(
                                        "TransportException [receive time-out]: The answer did "
                                        "not complete within 1 s"));
        QTest::newRow("401 storm") << Fault::unauthorizedStorm << Outcome::saved << text("invoice_created");
        QTest::newRow("refresh refused") << Fault::refreshRefused << Outcome::refused
                                         << notCreated(QStringLiteral("The access token is not valid."));
        QTest::newRow("session revoked mid-save")
            << Fault::sessionRevokedMidSave << Outcome::refused
            << notCreated(QStringLiteral("Your session was ended because the account signed in elsewhere."));
        QTest::newRow("untrusted certificate")
            << Fault::untrustedCertificate << Outcome::refused
            << notCreated(QStringLiteral("TransportException [bad certificate]: SSL handshake failed: The "
                                         "certificate is self-signed, and untrusted"));
        QTest::newRow("disk full") << Fault::diskFull << Outcome::createdNotKept
                                   << notKept(QStringLiteral("disk I/O error"));
        QTest::newRow("disk full, journal entry") << Fault::diskFullJournalEntry << Outcome::createdNotKept
                                                  << notKept(QStringLiteral("disk I/O error"));
        QTest::newRow("read-only data folder")
            << Fault::readOnlyFolder << Outcome::createdNotKept
            << notKept(QStringLiteral("attempt to write a readonly database"));
        QTest::newRow("corrupt database") << Fault::corruptDatabase << Outcome::createdNotKept
                                          << notKept(QStringLiteral("file is not a database"));
        QTest::newRow("missing statement file")
            << Fault::missingStatement << Outcome::statementError << text("statement_unreadable");
    }

    void matrix() {
        QFETCH(Fault, fault);
        QFETCH(Outcome, outcome);
        QFETCH(QString, message);
        if (fault == Fault::diskFullJournalEntry) {
            journalEntryOnFullDisk(message);
            return;
        }
        if (fault == Fault::missingStatement) {
            missingStatementFile(message);
            return;
        }

        // What an earlier run committed to the store.
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(folder));
        const QString dbPath = folder + QStringLiteral("/tallyvane.db");
        {
            DatabaseService earlier(dbPath);
            TestSupport::finish(earlier.addToSyncQueue(QStringLiteral("create"), QStringLiteral("payments"),
                                                       QStringLiteral("pay-earlier"), kEarlierData));
        }
        QByteArray damaged;
        if (fault == Fault::corruptDatabase) {
            QFile file(dbPath);
            QVERIFY(file.open(QIODevice::ReadWrite));
            damaged = QByteArray(8192, 'z');
            file.write(damaged);
            file.resize(damaged.size());
        }

        // Where the client goes.
        QString base = m_server.baseUrl();
        BlackHole hole;
        DevServerProcess tls;
        if (fault == Fault::connectionRefused)
            base = closedAddress();
        else if (fault == Fault::hostNotFound)
            base = QStringLiteral("https://no-such-host.invalid");
        else if (fault == Fault::connectHang)
            base = hole.address();
        else if (fault == Fault::untrustedCertificate) {
            QVERIFY2(tls.start({"--tls"}), qPrintable(tls.errorString()));
            base = tls.baseUrl();
        }
        SignedInRegistry signedIn(base);
        auto db = std::make_shared<DatabaseService>(dbPath);
        signedIn.registry->overrideWith(databaseServiceProvider, db);
        if (base == m_server.baseUrl())
            signedIn.signIn();
        ApiService *api = signedIn.registry->read(apiServiceProvider);
        QVERIFY(m_server.clearRequests());

        const auto setFault = [&](QJsonObject shape) {
            shape.insert(QStringLiteral("path"), QStringLiteral("/v1/invoices"));
            shape.insert(QStringLiteral("exact"), true);
            shape.insert(QStringLiteral("method"), QStringLiteral("POST"));
            return m_server.setFault(shape);
        };
        switch (fault) {
        case Fault::connectHang:
            api->setTimeoutsForTesting(300ms, 5s);
            break;
        case Fault::answerHang:
            QVERIFY(setFault({{"delay_ms", 1500}, {"times", 1}}));
            api->setTimeoutsForTesting(5s, 300ms);
            break;
        case Fault::serverErrorWithBody:
            QVERIFY(setFault({{"status", 500}, {"body", R"({"error":"boom","message":"It broke."})"}}));
            break;
        case Fault::serverErrorWithoutBody:
            QVERIFY(setFault({{"status", 500}, {"body", ""}}));
            break;
        case Fault::malformedJson:
            QVERIFY(setFault({{"status", 201}, {"body", R"({"id": "inv-9", "items": [)"}}));
            break;
        case Fault::truncatedBody:
            QVERIFY(setFault({{"status", 201},
                              {"body", R"({"id":"inv-cut","invoice_number":"INV-CUT"})"},
                              {"truncate_at", 12}}));
            break;
        case Fault::tooLargeAnswer:
            QVERIFY(setFault({{"status", 201},
                              {"body", "{}"},
                              {"pad_bytes", int(ApiService::kMaxAnswerBytes + 1024 * 1024)}}));
            break;
        case Fault::tooLargeCompressed:
            // Sent chunked and compressed: Qt's own check refuses the unpacking before the size
            // limit is reached. Either way the answer is refused, never read as a shorter one.
            QVERIFY(setFault({{"status", 201},
                              {"body", "{}"},
                              {"pad_bytes", int(ApiService::kMaxAnswerBytes + 1024 * 1024)},
                              {"announce_length", false}}));
            break;
        case Fault::trickle:
            // Every byte arrives well within the receive limit; the request's deadline ends it.
            QVERIFY(setFault({{"status", 201},
                              {"body", R"({"id":"inv-slow"})"},
                              {"pad_bytes", 2000},
                              {"piece_bytes", 1},
                              {"piece_delay_ms", 50}}));
            api->setTimeoutsForTesting(5s, 5s, 1s);
            break;
        case Fault::unauthorizedStorm:
            // The refresh answers late, so every 401 arrives while it runs.
            TestSupport::finish(signedIn.storage->saveAccessToken(QStringLiteral("stale-token")));
            QVERIFY(m_server.setFault(
                QJsonObject{{"path", "/v1/auth/refresh"}, {"delay_ms", 800}, {"times", 1}}));
            break;
        case Fault::refreshRefused:
            TestSupport::finish(signedIn.storage->saveAccessToken(QStringLiteral("stale-token")));
            TestSupport::finish(signedIn.storage->saveRefreshToken(QStringLiteral("not-a-refresh-token")));
            break;
        case Fault::sessionRevokedMidSave:
            QVERIFY(setFault({{"delay_ms", 800}, {"times", 1}}));
            break;
        case Fault::diskFull:
            // Opened (and read) before the disk fills up: only the write meets the full disk.
            QCOMPARE(TestSupport::finish(db->getPendingCachedTransactions()).size(), 1);
            break;
        default:
            break;
        }

        // The user fills in the form and saves (20 users at once in the storm).
        const int count = fault == Fault::unauthorizedStorm ? 20 : 1;
        const QString notes = QString::fromLatin1(QTest::currentDataTag());
        std::vector<std::unique_ptr<InvoiceEditor>> editors;
        int finished = 0;
        QList<EditorState::Result> results;
        for (int i = 0; i < count; ++i) {
            auto editor = std::make_unique<InvoiceEditor>();
            editor->setAutoLoad(false);
            editor->setChoices(
                {CustomerModel({.custID = 7, .custBarcode = QStringLiteral("7"), .custName = kCustomer})},
                {ItemModel(
                    {.itmID = QStringLiteral("Desk"), .itmName = QStringLiteral("Desk"), .itmPrice = 100})});
            editor->chooseCustomer(0);
            editor->chooseCatalogItem(0, 0);
            editor->setQuantityText(0, QStringLiteral("3"));
            editor->setNotes(notes);
            connect(editor.get(), &InvoiceEditor::finished, this, [&](EditorState::Result result) {
                results.append(result);
                ++finished;
            });
            editors.push_back(std::move(editor));
        }
        QSignalSpy messages(TransientMessenger::instance(), &TransientMessenger::showRequested);
        std::vector<QCoro::Task<>> saves;
        {
            std::optional<FileSizeLimit> fullDisk;
            std::optional<ReadOnlyFolder> readOnly;
            if (fault == Fault::diskFull) {
                fullDisk.emplace(4096);
                QVERIFY(fullDisk->active());
            } else if (fault == Fault::readOnlyFolder) {
                readOnly.emplace(folder);
                QVERIFY(readOnly->active());
            }
            for (auto &editor : editors)
                saves.push_back(editor->_saveInvoice(QStringLiteral("draft")));
            if (fault == Fault::sessionRevokedMidSave) {
                // The invoice is on its way (the back end holds it back); the session ends now.
                QTRY_VERIFY(seen().contains(QStringLiteral("POST /v1/invoices")));
                QVERIFY(m_server.revokeSession(QStringLiteral("demo")));
            }
            for (auto &save : saves)
                TestSupport::finish(std::move(save), 30000);
        }

        // What the user is told.
        QCOMPARE(messages.size(), count);
        for (const QList<QVariant> &shown : messages)
            QCOMPARE(shown.first().toString(), message);

        // Nothing committed is lost.
        switch (outcome) {
        case Outcome::refused:
            QCOMPARE(finished, 0);
            QVERIFY(!editors.front()->saving());
            QCOMPARE(editors.front()->customerName(), kCustomer);
            QCOMPARE(editors.front()->lines()->lines().first().item.quantity, 3);
            QCOMPARE(editors.front()->notes(), notes);
            break;
        case Outcome::createdNotKept: {
            QCOMPARE(finished, 1);
            QCOMPARE(results, QList<EditorState::Result>{EditorState::ClosedWithWarning});
            // The back end holds it: saving again would have made a second invoice.
            const QJsonArray invoices = TestSupport::finish(api->getInvoices());
            const auto held = std::count_if(invoices.begin(), invoices.end(), [&](const QJsonValue &invoice) {
                return invoice[QStringLiteral("notes")].toString() == notes;
            });
            QCOMPARE(held, 1);
            break;
        }
        case Outcome::closedUnconfirmed:
            QCOMPARE(finished, 1);
            QCOMPARE(results, QList<EditorState::Result>{EditorState::ClosedWithWarning});
            QCOMPARE(seen().count(QStringLiteral("POST /v1/invoices")), 1);
            break;
        case Outcome::saved:
            QCOMPARE(finished, count);
            QCOMPARE(results, QList<EditorState::Result>(count, EditorState::Saved));
            break;
        case Outcome::savedOffline:
            QCOMPARE(finished, count);
            QCOMPARE(results, QList<EditorState::Result>(count, EditorState::Saved));
            QCOMPARE(seen().count(QStringLiteral("POST /v1/invoices")), 0);
            break;
        case Outcome::statementError:
            break;
        }
        if (fault == Fault::corruptDatabase) {
            // Never deleted or recreated.
            QFile file(dbPath);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), damaged);
        } else {
            const QList<SyncQueueEntry> pending = pendingIn(dbPath);
            const bool kept = outcome == Outcome::saved || outcome == Outcome::savedOffline;
            QCOMPARE(pending.size(), 1 + (kept ? count : 0));
            QCOMPARE(pending.first().recordId, QStringLiteral("pay-earlier"));
            QCOMPARE(pending.first().data, kEarlierData);
            for (qsizetype i = 1; i < pending.size(); ++i)
                QCOMPARE(pending.at(i).tableName, QStringLiteral("invoices"));
        }

        // Row by row, what else must hold.
        if (fault == Fault::unauthorizedStorm) {
            const QStringList lines = seen();
            QCOMPARE(lines.count(QStringLiteral("POST /v1/auth/refresh")), 1);
            QCOMPARE(lines.count(QStringLiteral("POST /v1/invoices")), 2 * count); // each retried once
        }
        if (fault == Fault::sessionRevokedMidSave) {
            QVERIFY(signedIn.secrets->values.isEmpty());
            const std::optional<SessionTerminationEvent> event = signedIn.events->consumePendingEvent();
            QVERIFY(event && event->message);
            QCOMPARE(*event->message,
                     QStringLiteral("Your session was ended because the account signed in elsewhere."));
        }
        if (fault == Fault::untrustedCertificate)
            QCOMPARE(tls.requests().size(), 0); // nothing crossed the untrusted connection
    }
};

TALLYVANE_TEST_MAIN(TestFaultMatrix)
#include "tst_fault_matrix.moc"
