// The one save protocol of the editors, against the development back end: each editor, for each
// way a save can end, tells the user the same kind of thing, leaves or keeps the form, and
// queues only what the back end holds.
#include "core/localization/app_localizations.h"
#include "data/services/database_service.h"
#include "features/invoices/presentation/state/invoice_editor.h"
#include "features/journal_entries/presentation/state/journal_entry_editor.h"
#include "features/payments/presentation/state/payment_editor.h"
#include "presentation/transient_messenger.h"
#include "signed_in_registry.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// The two journal kinds share one editor class and one table; they differ in path, in HTTP method
// and in how the form is filled.
enum class Kind { payment, invoice, journalEntry, journalEntryEdit };

// An ending is staged in save() through the database file, the base URL, a fault set on the back
// end, or the destruction of the editor. A new value needs its setup there and a row in
// save_data().
enum class Ending {
    saved,       // created and queued
    refused,     // the back end answers with a refusal
    unreachable, // nobody listens
    notKept,     // created, but the queue cannot be written
    unreadable,  // created, with an answer that is not the record
    noAnswer,    // the back end commits, then closes the connection
    closedMidSave,
};

// The lookup uses the language set at the time of the call, so the expected texts in save_data()
// are English only because initTestCase() runs before the rows are built.
QString text(const char *key) {
    return AppLocalizations::instance()->translate(QString::fromLatin1(key));
}

// The saved_not_kept_locally text up to where the reason goes.
QString notKeptPrefix() {
    // If the text had no {error}, indexOf() would give -1 and left(-1) the whole text. save()
    // compares by prefix only when the message ends in ": ", so the translation has to keep that
    // ending before the placeholder.
    const QString full = text("saved_not_kept_locally");
    return full.left(full.indexOf(QLatin1String("{error}")));
}

// The seeded entry the edit row changes.
const QString kEditedEntry = QStringLiteral("je-1001");

// Serves both the fault and the count in sent(), so the two agree on the address. For the edit it
// includes the entry's id: /v1/journal-entries/je-1001.
QString pathOf(Kind kind) {
    switch (kind) {
    case Kind::payment:
        return QStringLiteral("/v1/payments");
    case Kind::invoice:
        return QStringLiteral("/v1/invoices");
    case Kind::journalEntryEdit:
        return QStringLiteral("/v1/journal-entries/") + kEditedEntry;
    case Kind::journalEntry:
        break;
    }
    return QStringLiteral("/v1/journal-entries");
}

QString tableOf(Kind kind) {
    switch (kind) {
    case Kind::payment:
        return QStringLiteral("payments");
    case Kind::invoice:
        return QStringLiteral("invoices");
    case Kind::journalEntry:
    case Kind::journalEntryEdit:
        break;
    }
    return QStringLiteral("journal_entries");
}

// A filled form of that editor: one text field holds "kept" (`keptField`).
std::unique_ptr<EditorState> filledEditor(Kind kind) {
    switch (kind) {
    case Kind::payment: {
        auto editor = std::make_unique<PaymentEditor>();
        // setProperty() with an undeclared name creates a dynamic property instead of failing, so
        // these names must match the editor's properties exactly.
        editor->setProperty("amountText", "25");
        editor->setProperty("notes", "kept");
        return editor;
    }
    case Kind::invoice: {
        auto editor = std::make_unique<InvoiceEditor>();
        // The choices are handed over below instead of being loaded, so index 0 is the one
        // customer and the one item given here.
        editor->setAutoLoad(false);
        editor->setChoices({CustomerModel({.custID = 7, .custName = QStringLiteral("Acme Trading")})},
                           {ItemModel({.itmID = "chair", .itmName = "Chair", .itmPrice = 50})});
        editor->chooseCustomer(0);
        editor->chooseCatalogItem(0, 0);
        editor->setNotes(QStringLiteral("kept"));
        return editor;
    }
    case Kind::journalEntry:
    case Kind::journalEntryEdit:
        break;
    }
    auto editor = std::make_unique<JournalEntryEditor>();
    if (kind == Kind::journalEntryEdit)
        editor->setEntryId(kEditedEntry);
    TestSupport::finish(editor->reloadAndWait()); // add mode: two empty lines; edit: the entry's
    editor->setDescription(QStringLiteral("kept"));
    if (kind == Kind::journalEntryEdit)
        return editor; // its lines as loaded, balanced
    // One debit of 10 against one credit of 10 keeps the new entry balanced.
    editor->setAccount(0, QStringLiteral("Cash"));
    editor->setDebitText(0, QStringLiteral("10"));
    editor->setAccount(1, QStringLiteral("Sales"));
    editor->setCreditText(1, QStringLiteral("10"));
    return editor;
}

const char *keptField(Kind kind) {
    return kind == Kind::journalEntry ? "description" : "notes";
}

} // namespace

// The macro specialises a Qt template, so it has to stand outside the anonymous namespace. The
// types can then be used as columns of the data tables.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Ending)

class TestEditorStates : public QObject {
    Q_OBJECT

    DevServerProcess m_server;

    // The writes of that editor the back end received.
    int sent(Kind kind) {
        // The method is part of the match because an edit's address can also be read: a GET of the
        // same entry must not count as a write.
        const QString method =
            kind == Kind::journalEntryEdit ? QStringLiteral("PUT") : QStringLiteral("POST");
        int n = 0;
        // The comparison yields a bool, so each matching request adds 1 and any other adds 0.
        for (const QJsonValue &r : m_server.requests())
            n += r["method"] == method && r["path"] == pathOf(kind);
        return n;
    }

private slots:
    void initTestCase() {
        // Every row signs in afresh; the newer session replaces the older one.
        QVERIFY2(m_server.start({"--single-session-policy", "replace"}), qPrintable(m_server.errorString()));
        AppLocalizations::instance()->setLanguage(QStringLiteral("en"));
    }
    // Runs before every row, so a fault left unspent by one row cannot hit the next, and sent()
    // counts the writes of the current row alone.
    void init() {
        QVERIFY(m_server.clearFaults());
        QVERIFY(m_server.clearRequests());
    }

    void save_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Ending>("ending");
        // The message shown; one ending in ": " is followed by the reason. Empty: none.
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("messageKind");
        // The screen leaves: -1 it stays, else the EditorState::Result.
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("queued"); // entries added to the queue

        // Plain ints, because a value streamed into a row must have exactly the type of its
        // column; the enumerators below are cast for the same reason.
        const int failure = TransientMessenger::Failure;
        const int stays = -1;
        // Only what differs between the editors stands here; the loop adds what they share. The
        // refusal text of the journal entry ends in ": " and is matched as a prefix, while the
        // other two are compared whole.
        const struct {
            const char *name;
            Kind kind;
            QString saved;
            QString refused;
            QString unreachable;
            bool keptOffline; // unreachable: kept here as a create instead
        } editors[] = {
            {"payment", Kind::payment, text("payment_created"),
             QStringLiteral("Error: Exception: Refused here"), text("saved_offline"), true},
            {"invoice", Kind::invoice, text("invoice_created"),
             text("error_creating_invoice") + " Refused here", text("saved_offline"), true},
            {"journal entry", Kind::journalEntry, text("entry_created"),
             QStringLiteral("Error: Exception: Failed to create journal entry: "), text("connection_error"),
             false},
        };
        // Seven rows for each of the three editors, and the edit row after the loop: 22 in all.
        for (const auto &e : editors) {
            QTest::addRow("%s, saved", e.name)
                << e.kind << Ending::saved << e.saved << int(TransientMessenger::Success)
                << int(EditorState::Saved) << 1;
            QTest::addRow("%s, refused", e.name)
                << e.kind << Ending::refused << e.refused << failure << stays << 0;
            if (e.keptOffline)
                QTest::addRow("%s, unreachable: saved offline", e.name)
                    << e.kind << Ending::unreachable << e.unreachable << int(TransientMessenger::Success)
                    << int(EditorState::Saved) << 1;
            else
                QTest::addRow("%s, unreachable", e.name)
                    << e.kind << Ending::unreachable << e.unreachable << failure << stays << 0;
            // The 0 for the queue is not compared in this row, since save() cannot read the queue
            // from the spoilt file.
            QTest::addRow("%s, accepted but not kept locally", e.name)
                << e.kind << Ending::notKept << notKeptPrefix() << failure
                << int(EditorState::ClosedWithWarning) << 0;
            // Same message and result as the row above, but here the queue is readable and is
            // checked to have gained nothing.
            QTest::addRow("%s, unreadable answer", e.name)
                << e.kind << Ending::unreadable << notKeptPrefix() << failure
                << int(EditorState::ClosedWithWarning) << 0;
            // The back end has committed the record, so the form neither stays open as after a
            // refusal nor queues a create as when offline.
            QTest::addRow("%s, sent without an answer", e.name)
                << e.kind << Ending::noAnswer << text("may_have_been_saved") << failure
                << int(EditorState::ClosedWithWarning) << 0;
            // With the editor gone, the message kind and the result are not compared. What counts
            // is that nothing is shown and that the save still queues its one entry.
            QTest::addRow("%s, screen closed mid-save", e.name)
                << e.kind << Ending::closedMidSave << QString() << 0 << stays << 1;
        }
        // An accepted edit settles the entry's pending state instead of queueing one.
        QTest::newRow("journal entry edit, saved")
            << Kind::journalEntryEdit << Ending::saved << text("entry_updated")
            << int(TransientMessenger::Success) << int(EditorState::Saved) << 0;
    }
    void save() {
        QFETCH(Kind, kind);
        QFETCH(Ending, ending);
        QFETCH(QString, message);
        QFETCH(int, messageKind);
        QFETCH(int, result);
        QFETCH(int, queued);

        // Declared first and so destroyed last: the directory outlives the registry and the
        // database service that use the file in it.
        QTemporaryDir dir;
        const QString dbPath = dir.filePath(QStringLiteral("tallyvane.db"));
        // Filled before the service gets the path, so it meets 8192 bytes of 'z' where its
        // database should be. The file is flushed and closed at the end of this block.
        if (ending == Ending::notKept) {
            QFile file(dbPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(8192, 'z'));
        }
        SignedInRegistry signedIn(ending == Ending::unreachable ? QStringLiteral("http://127.0.0.1:1")
                                                                : m_server.baseUrl());
        auto db = std::make_shared<DatabaseService>(dbPath);
        // The override comes before the sign-in and before the editor is built, so that the queue
        // inspected here is the one the editor writes to.
        signedIn.registry->overrideWith(databaseServiceProvider, db);
        if (ending != Ending::unreachable)
            signedIn.signIn();
        const auto queueSize = [&] { return TestSupport::finish(db->getPendingCachedTransactions()).size(); };
        // The queue is measured against this baseline, so entries already present do not matter.
        // The spoilt file cannot be read, hence the fixed 0.
        const qsizetype before = ending == Ending::notKept ? 0 : queueSize();

        // Limited to one POST on the exact path, so reads made while the form is filled do not use
        // the fault up. An ending that adds no key leaves the fault equal to this object, and none
        // is set.
        const QJsonObject onPost{{"path", pathOf(kind)}, {"exact", true}, {"method", "POST"}, {"times", 1}};
        QJsonObject fault = onPost;
        if (ending == Ending::refused) {
            fault.insert("status", 422);
            fault.insert("content_type", "application/json");
            fault.insert("body", R"({"error": "validation_error", "message": "Refused here"})");
        } else if (ending == Ending::unreadable) {
            fault.insert("status", 201);
            fault.insert("content_type", "text/plain");
            fault.insert("body", "created");
        } else if (ending == Ending::noAnswer) {
            fault.insert("commit_then_drop", true);
        } else if (ending == Ending::closedMidSave) {
            // Long enough for the editor to be destroyed while the answer is still pending, and
            // far below the time allowed for the save to finish.
            fault.insert("delay_ms", 400);
        }
        if (fault != onPost)
            QVERIFY(m_server.setFault(fault));

        std::unique_ptr<EditorState> editor = filledEditor(kind);
        // Both spies are connected before the save starts, so a signal emitted during the call
        // itself is caught too.
        QSignalSpy finished(editor.get(), &EditorState::finished);
        QSignalSpy messages(TransientMessenger::instance(), &TransientMessenger::showRequested);
        // A QCoro task starts at the call and runs to its first suspension, which is why saving()
        // can be checked on the next line without an event loop.
        QCoro::Task<bool> saving = editor->saveAndWait();
        QVERIFY(editor->saving());
        if (ending == Ending::closedMidSave)
            editor.reset(); // the user leaves while the back end takes its time
        const bool saved = TestSupport::finish(std::move(saving), 20000);
        // True means the record was saved and kept. A save whose screen closed also gives true
        // although its result column is -1; ClosedWithWarning gives false although the back end
        // may hold the record.
        QCOMPARE(saved, result == int(EditorState::Saved) || ending == Ending::closedMidSave);

        // What the user is told.
        if (message.isEmpty()) {
            QCOMPARE(messages.size(), 0);
        } else {
            QCOMPARE(messages.size(), 1);
            const QString shown = messages.first().at(0).toString();
            // The shown text must also be longer than the prefix, so a message with its reason
            // missing fails.
            if (message.endsWith(QLatin1String(": ")))
                QVERIFY2(shown.startsWith(message) && shown.size() > message.size(), qPrintable(shown));
            else
                QCOMPARE(shown, message);
            QCOMPARE(messages.first().at(1).toInt(), messageKind);
        }
        // Whether the screen leaves, and what it keeps when it stays.
        if (editor) {
            QVERIFY(!editor->saving());
            // A form that stays must not have announced an end, and its text must survive the
            // failed save.
            if (result < 0) {
                QCOMPARE(finished.size(), 0);
                QCOMPARE(editor->property(keptField(kind)).toString(), QStringLiteral("kept"));
            } else {
                QCOMPARE(finished.size(), 1);
                QCOMPARE(int(finished.first().at(0).value<EditorState::Result>()), result);
            }
        }
        // Sent once (never to a back end nobody reaches); queued only when kept here.
        QCOMPARE(sent(kind), ending == Ending::unreachable ? 0 : 1);
        if (ending != Ending::notKept) {
            QCOMPARE(queueSize(), before + queued);
            // Relies on the newest entry coming last in the list. Rows that queue nothing have no
            // entry of their own to look at.
            if (queued)
                QCOMPARE(TestSupport::finish(db->getPendingCachedTransactions()).last().tableName,
                         tableOf(kind));
        }
    }

    // The queue's record id of each editor: its own keys, in order, else the fallback.
    void recordIds_data() {
        // These rows call a static function on given answers and involve neither the back end nor
        // a queue.
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("id");
        // Both keys are present; the earlier one in the editor's list wins, so the id is "pay-9"
        // and not "x".
        QTest::newRow("payment id") << Kind::payment << QJsonObject{{"id", "pay-9"}, {"payment_id", "x"}}
                                    << "pay-9";
        // A JSON number is accepted and becomes text: 42 gives "42".
        QTest::newRow("invoice number only") << Kind::invoice << QJsonObject{{"number", 42}} << "42";
        QTest::newRow("journal entry_id after a null id")
            << Kind::journalEntry << QJsonObject{{"id", QJsonValue::Null}, {"entry_id", "je-7"}} << "je-7";
        QTest::newRow("journal entry_number")
            << Kind::journalEntry << QJsonObject{{"entry_number", "JE-1"}} << "JE-1";
        QTest::newRow("another editor's key")
            << Kind::journalEntry << QJsonObject{{"payment_id", "p-1"}} << "fallback";
        // Unlike a null, an empty string ends the search: invoice_id is not tried and the fallback
        // is used.
        QTest::newRow("empty id") << Kind::invoice << QJsonObject{{"id", ""}, {"invoice_id", "x"}}
                                  << "fallback";
    }
    void recordIds() {
        QFETCH(Kind, kind);
        QFETCH(QJsonObject, answer);
        QFETCH(QString, id);
        // Both journal kinds would take the last branch, as they share JournalEntryEditor.
        const QList<QLatin1StringView> &keys = kind == Kind::payment   ? PaymentEditor::kRecordIdKeys
                                               : kind == Kind::invoice ? InvoiceEditor::kRecordIdKeys
                                                                       : JournalEntryEditor::kRecordIdKeys;
        QCOMPARE(EditorState::recordId(answer, keys, QStringLiteral("fallback")), id);
    }
};

TALLYVANE_TEST_MAIN(TestEditorStates)
#include "tst_editor_states.moc"
