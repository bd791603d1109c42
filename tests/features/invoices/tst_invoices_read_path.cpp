// The read path without the network: queued rows and their normalisation, the merge by id
// and date order, the repository's failure rules, and the list state's transitions.
#include "core/errors/app_exception.h"
#include "core/theme/status_chip_colors.h"
#include "data/models/json_fields.h"
#include "data/services/database_service.h"
#include "features/invoices/data/datasources/invoices_local_data_source.h"
#include "features/invoices/data/datasources/invoices_remote_data_source.h"
#include "features/invoices/data/datasources/queued_invoices.h"
#include "features/invoices/data/invoices_providers.h"
#include "features/invoices/data/repositories/invoices_repository_impl.h"
#include "features/invoices/domain/usecases/get_invoices_use_case.h"
#include "features/invoices/presentation/state/invoices_list.h"
#include "test_support.h"

#include <QAbstractItemModelTester>
#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Turns an object into the compact JSON string that a queue row carries in its "data" field. The
// reader expects text there: the same object put in unserialised is skipped, as the "data not
// text" case shows.
QString text(const QJsonObject &o) {
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Builds one raw queue row. `data` is a QJsonValue rather than a string so that a test can also
// pass a payload of the wrong type. The row's own id is fixed at 1; the record id is the separate
// argument.
QJsonObject row(const QString &table, const QString &operation, const QString &recordId,
                const QJsonValue &data) {
    return {
        {"id", 1}, {"table_name", table}, {"operation", operation}, {"record_id", recordId}, {"data", data}};
}

// Builds a server-side invoice through the real JSON reader. The date doubles as the due date, and
// an empty number becomes "INV-" plus the id, so model("2", d) is numbered INV-2. The status is
// "sent", which lets a test tell it from a queued invoice, whose status defaults to "draft".
InvoiceModel model(const QString &id, const QString &date, const QString &number = {}) {
    return InvoiceModel::fromJson({{"id", id},
                                   {"invoice_number", number.isEmpty() ? "INV-" + id : number},
                                   {"customer_name", "C"},
                                   {"date", date},
                                   {"due_date", date},
                                   {"items", QJsonArray{}},
                                   {"subtotal", 1},
                                   {"tax_rate", 15},
                                   {"tax_amount", 0},
                                   {"discount", 0},
                                   {"total", 1},
                                   {"status", "sent"}});
}

// Sets just the id, number and status; the other fields keep the defaults of Invoice, so tests
// that use this must not depend on dates or amounts.
Invoice entity(const QString &id, const QString &number = {}) {
    Invoice invoice;
    invoice.id = id;
    invoice.invoiceNumber = number.isEmpty() ? "INV-" + id : number;
    invoice.status = QStringLiteral("draft");
    return invoice;
}

// Keeps the order of the input, so comparing the result checks both which invoices are present and
// how they are sorted.
QStringList ids(const QList<Invoice> &invoices) {
    QStringList out;
    for (const Invoice &i : invoices)
        out << i.id;
    return out;
}

// Data sources with fixed answers; the remote one may fail with a given error.
class FixedRemote : public InvoicesRemoteDataSource {
public:
    QList<InvoiceModel> invoices;
    // Null means success. Holding an exception_ptr keeps the thrown object's real type, which the
    // repository needs in order to report an AppException and a JsonTypeError differently.
    std::exception_ptr error;
    int calls = 0;
    // The page argument is ignored. Because this is a coroutine, an error thrown here is stored in
    // the task and reaches the caller when the task is awaited, as a failed request would.
    QCoro::Task<QList<InvoiceModel>> getInvoices(int) override {
        ++calls;
        if (error)
            std::rethrow_exception(error);
        co_return QList<InvoiceModel>(invoices);
    }
};
class FixedQueue : public InvoicesLocalDataSource {
public:
    // Raw rows, not finished models: they pass through QueuedInvoices::fromRows, so tests using
    // this source also exercise the real filtering and normalisation.
    QList<QJsonObject> rows;
    bool fails = false;
    // Counted before the failure check, so a value of 0 proves that the queue was not consulted at
    // all.
    int calls = 0;
    QCoro::Task<QList<InvoiceModel>> getPendingInvoices() override {
        ++calls;
        if (fails)
            throw AppException(QStringLiteral("database is locked"));
        co_return QueuedInvoices::fromRows(rows);
    }
};

// A separate QObject because qCoro() waits on a signal, and the repository that owns it is not a
// QObject itself.
class Gate : public QObject {
    Q_OBJECT
signals:
    void opened();
};

// A repository whose answer the test sets, held back until release() while `gated`.
class ScriptedRepository : public InvoicesRepository {
public:
    // Must hold a value by the time a call gets past the gate, since it is dereferenced without a
    // check. It is read after the wait, so a held call returns what is set at release, not what
    // was set when it began.
    std::optional<InvoicesResult> next;
    bool gated = false;
    QCoro::Task<InvoicesResult> getInvoices(int) override {
        while (gated)
            co_await qCoro(&m_gate, &Gate::opened);
        // A copy: QCoro moves from an lvalue given to co_return.
        co_return InvoicesResult(*next);
    }
    // The flag has to drop before the signal goes out. A waiting call tests `gated` again when it
    // resumes; if it still saw true it would wait for another signal that nobody sends.
    void release() {
        gated = false;
        emit m_gate.opened();
    }

private:
    Gate m_gate;
};

} // namespace

// Lets an exception_ptr travel through a QVariant, which QTest::addColumn and QFETCH need for the
// "error" column further down.
Q_DECLARE_METATYPE(std::exception_ptr)

class TestInvoicesReadPath : public QObject {
    Q_OBJECT

private slots:
    void queueRowsThatAreSkipped_data() {
        QTest::addColumn<QJsonObject>("queueRow");
        QTest::addColumn<bool>("kept");
        // A well-formed payload, so the rows that share it with another table or operation can be
        // rejected for that reason alone.
        const QString payload = text({{"id", "q1"}, {"date", "2026-03-01T10:00:00Z"}});
        QTest::newRow("create invoice") << row("invoices", "create", "q1", payload) << true;
        QTest::newRow("update invoice") << row("invoices", "update", "q1", payload) << true;
        QTest::newRow("other table") << row("payments", "create", "q1", payload) << false;
        QTest::newRow("delete") << row("invoices", "delete", "q1", payload) << false;
        QTest::newRow("blank data") << row("invoices", "create", "q1", " \n\t ") << false;
        QTest::newRow("empty data") << row("invoices", "create", "q1", "") << false;
        QTest::newRow("not JSON") << row("invoices", "create", "q1", "{id: q1") << false;
        // Valid JSON, but the top level is a list; a payload must be an object even if the list
        // holds one.
        QTest::newRow("a JSON list") << row("invoices", "create", "q1", "[{\"id\":\"q1\"}]") << false;
        QTest::newRow("data not text") << row("invoices", "create", "q1", QJsonObject{{"id", "q1"}}) << false;
        // One malformed line drops the whole invoice, not just that line.
        QTest::newRow("line not an object")
            << row("invoices", "create", "q1", text({{"id", "q1"}, {"items", QJsonArray{1}}})) << false;
        // A date that is present but unreadable drops the row, whereas a missing date is filled in
        // with the current time.
        QTest::newRow("date not ISO")
            << row("invoices", "create", "q1", text({{"date", "yesterday"}})) << false;
    }
    // Each case passes a single row, so the result holds one invoice or none. A bad row must
    // vanish quietly: an exception from fromRows would fail the case too.
    void queueRowsThatAreSkipped() {
        QFETCH(QJsonObject, queueRow);
        QFETCH(bool, kept);
        QCOMPARE(QueuedInvoices::fromRows({queueRow}).size(), kept ? 1 : 0);
    }

    void skippedRowsDoNotStopTheOthers() {
        const QList<InvoiceModel> read = QueuedInvoices::fromRows(
            {row("invoices", "create", "a", "{}"), row("invoices", "create", "b", "nope"),
             row("invoices", "update", "c", text({{"invoice_number", "X-1"}}))});
        QCOMPARE(read.size(), 2);
        // The payload "{}" has no id, so this one comes from the row's record_id. The middle row
        // "nope" is dropped, which moves the third row to index 1.
        QCOMPARE(read[0].id, "a");
        QCOMPARE(read[1].invoiceNumber, "X-1");
    }

    // Runs the same filtering against a real database file instead of hand-made rows, including
    // what happens after an entry is acknowledged.
    void pendingInvoicesFromTheLocalStore() {
        QTemporaryDir dir;
        // Declared after the directory and therefore destroyed before it, so the database object
        // is gone when the temporary folder is removed.
        DatabaseService database(dir.filePath("tallyvane.db"));
        const QString payload =
            text({{"id", "q1"}, {"invoice_number", "Q-1"}, {"date", "2026-03-01T10:00:00Z"}});
        // The argument order here is operation, then table, the reverse of the row() helper. Both
        // are plain strings, so the compiler will not notice a swap.
        TestSupport::finish(database.addToSyncQueue("create", "invoices", "q1", payload));
        TestSupport::finish(database.addToSyncQueue("create", "payments", "p1", payload));
        TestSupport::finish(database.addToSyncQueue("update", "invoices", "q2", "not json"));
        TestSupport::finish(database.addToSyncQueue("update", "invoices", "q3", "{}"));
        InvoicesLocalDataSourceImpl local(&database);
        QList<InvoiceModel> pending = TestSupport::finish(local.getPendingInvoices());
        // Four entries went in and two come out: p1 belongs to another table and q2 is not JSON.
        // The empty object of q3 is enough, with its id taken from the record id.
        QCOMPARE(pending.size(), 2);
        QCOMPARE(pending[0].invoiceNumber, "Q-1");
        QCOMPARE(pending[1].id, "q3");
        // Once acknowledged, a queued invoice is no longer merged in.
        const QList<SyncQueueEntry> entries = TestSupport::finish(database.getPendingCachedTransactions());
        // Takes the id of the queue entry, not the record id. The first entry has to be q1, the
        // earliest one added, for q3 to be the one left below.
        TestSupport::finish(database.markAsSynced(entries.first().id));
        pending = TestSupport::finish(local.getPendingInvoices());
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending[0].id, "q3");
    }

    void normalisationDefaults() {
        // A fixed clock makes the generated dates and line ids predictable. It is local time,
        // which is why the dates expected further down carry no zone suffix.
        const QDateTime now(QDate(2026, 3, 1), QTime(9, 30), Qt::LocalTime);
        const QJsonObject out = QueuedInvoices::_normalizeInvoicePayload(
            {{"date", "2026-02-01T08:00:00Z"}, {"items", QJsonArray{QJsonObject{}}}}, "77", now);
        // The ten text and list fields plus amounts that make up a normalised invoice: 16 keys,
        // present even when the payload had just two. Adding an output key means changing this
        // number.
        QCOMPARE(out.keys().size(), 16);
        QCOMPARE(out["id"].toString(), "77");
        QCOMPARE(out["invoice_number"].toString(), "INV-77");
        QCOMPARE(out["customer_name"].toString(), "");
        // isNull() is true for an explicit null and false for an absent key, so this also proves
        // that the key was written.
        QVERIFY(out["customer_phone"].isNull());
        QVERIFY(out["customer_email"].isNull());
        // A missing due date copies the invoice's own date, not the clock: it is 1 February here
        // although `now` is 1 March.
        QCOMPARE(out["due_date"].toString(), "2026-02-01T08:00:00Z");
        QCOMPARE(out["status"].toString(), "draft");
        QVERIFY(out["notes"].isNull());
        QVERIFY(out["payment_terms"].isNull());
        for (const char *key : {"subtotal", "tax_rate", "tax_amount", "discount", "total"})
            QCOMPARE(out[key].toDouble(), 0.0);
        const QJsonObject line = out["items"].toArray().first().toObject();
        // A line without an id gets the clock's milliseconds since the epoch as text. Its quantity
        // defaults to 1, while its price defaults to 0.
        QCOMPARE(line["id"].toString(), QString::number(now.toMSecsSinceEpoch()));
        QCOMPARE(line["description"].toString(), "");
        QCOMPARE(line["quantity"].toInt(), 1);
        QCOMPARE(line["unit_price"].toDouble(), 0.0);

        // With no date in the payload, both dates come from the clock, written with milliseconds.
        // No "items" gives an empty list, unlike the single empty object above, which became a
        // line filled with defaults.
        const QJsonObject dated = QueuedInvoices::_normalizeInvoicePayload({}, "8", now);
        QCOMPARE(dated["date"].toString(), "2026-03-01T09:30:00.000");
        QCOMPARE(dated["due_date"].toString(), "2026-03-01T09:30:00.000");
        QVERIFY(dated["items"].toArray().isEmpty());
    }

    void normalisationPrefersTheFirstPresentKey_data() {
        QTest::addColumn<QJsonObject>("payload");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("number");
        QTest::newRow("id and invoice_number")
            << QJsonObject{{"id", "a"}, {"invoice_id", "b"}, {"invoice_number", "N"}, {"number", "M"}} << "a"
            << "N";
        QTest::newRow("invoice_id and number") << QJsonObject{{"invoice_id", "b"}, {"number", "M"}} << "b"
                                               << "M";
        // A null counts as absent, so the id comes from invoice_id. The number is then built from
        // the record id "r" that the test passes, not from the id just found: INV-r, not INV-b.
        QTest::newRow("null id falls through")
            << QJsonObject{{"id", QJsonValue::Null}, {"invoice_id", "b"}} << "b"
            << "INV-r";
        QTest::newRow("numbers become text") << QJsonObject{{"id", 42}, {"number", 7}} << "42"
                                             << "7";
    }
    void normalisationPrefersTheFirstPresentKey() {
        QFETCH(QJsonObject, payload);
        QFETCH(QString, id);
        QFETCH(QString, number);
        // The clock argument is left to its default because these cases look at neither dates nor
        // line ids.
        const QJsonObject out = QueuedInvoices::_normalizeInvoicePayload(payload, "r");
        QCOMPARE(out["id"].toString(), id);
        QCOMPARE(out["invoice_number"].toString(), number);
    }

    // The two readers fall back differently: the whole-number one to 1, which suits a quantity,
    // and the decimal one to 0. Neither reports an error for input it cannot read.
    void lenientNumbers_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<int>("asInt");
        QTest::addColumn<double>("asNum");
        QTest::newRow("text 3") << QJsonValue("3") << 3 << 3.0;
        // Text must be a whole number for _asInt, so "2.5" falls back to 1. A real JSON number is
        // truncated toward zero instead: 2.9 gives 2 and -2.9 gives -2.
        QTest::newRow("text 2.5") << QJsonValue("2.5") << 1 << 2.5;
        QTest::newRow("number 2.9") << QJsonValue(2.9) << 2 << 2.9;
        QTest::newRow("number -2.9") << QJsonValue(-2.9) << -2 << -2.9;
        QTest::newRow("padded text") << QJsonValue(" 12 ") << 12 << 12.0;
        QTest::newRow("words") << QJsonValue("abc") << 1 << 0.0;
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << 1 << 0.0;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << 1 << 0.0;
        // A boolean is not read as a number: true gives 0.0 from _asNum, and the 1 from _asInt is
        // its fallback, as for null.
        QTest::newRow("boolean") << QJsonValue(true) << 1 << 0.0;
    }
    void lenientNumbers() {
        QFETCH(QJsonValue, value);
        QFETCH(int, asInt);
        QFETCH(double, asNum);
        QCOMPARE(QueuedInvoices::_asInt(value), asInt);
        QCOMPARE(QueuedInvoices::_asNum(value), asNum);
    }

    void queuedLinesAreReadLeniently() {
        const QJsonArray lines{
            QJsonObject{{"id", 5}, {"quantity", "3"}, {"unit_price", "x"}, {"total", "10.5"}},
            QJsonObject{{"quantity", 2.9}}};
        const QList<InvoiceModel> read =
            QueuedInvoices::fromRows({row("invoices", "create", "r", text({{"items", lines}}))});
        QCOMPARE(read.size(), 1);
        QCOMPARE(read[0].items.size(), 2);
        // The stored total of 10.5 is kept although quantity times price is 3 × 0.0; it is not
        // recalculated. The extra parentheses keep the commas inside the braces from splitting the
        // macro's arguments.
        QCOMPARE(read[0].items[0], (InvoiceItem{"5", "", 3, 0.0, 10.5}));
        QCOMPARE(read[0].items[1].quantity, 2);
    }

    void mergeReplacesInPlaceAndSortsNewestFirst() {
        const QList<InvoiceModel> remote{model("1", "2026-03-01T10:00:00Z"),
                                         model("2", "2026-03-02T10:00:00Z")};
        QList<InvoiceModel> queued{model("1", "2026-03-03T10:00:00Z", "QUEUED-1")};
        // The queued copy replaces remote invoice 1 and brings its date of 3 March, which is later
        // than invoice 2's 2 March. The sort runs on the merged dates, so 1 now leads.
        QList<Invoice> merged = InvoicesRepositoryImpl::merge(remote, queued);
        QCOMPARE(ids(merged), QStringList({"1", "2"}));
        QCOMPARE(merged[0].invoiceNumber, "QUEUED-1");

        // An older queued copy keeps its own date: the order follows it.
        queued = {model("1", "2026-02-01T10:00:00Z", "QUEUED-1"), model("3", "2026-03-05T00:00:00+03:00")};
        merged = InvoicesRepositoryImpl::merge(remote, queued);
        QCOMPARE(ids(merged), QStringList({"3", "2", "1"}));
        QCOMPARE(merged[2].invoiceNumber, "QUEUED-1");

        // A later queued copy of the same record replaces an earlier one.
        merged =
            InvoicesRepositoryImpl::merge({}, {model("9", "2026-01-01", "A"), model("9", "2026-01-01", "B")});
        // Two queued entries for one record, such as a create followed by an update, collapse into
        // one invoice, and the later entry in the list wins even when the dates are equal.
        QCOMPARE(merged.size(), 1);
        QCOMPARE(merged[0].invoiceNumber, "B");
        QVERIFY(InvoicesRepositoryImpl::merge({}, {}).isEmpty());
    }

    void repositoryMergesTheQueue() {
        FixedRemote remote;
        FixedQueue queue;
        remote.invoices = {model("1", "2026-03-01T10:00:00Z"), model("2", "2026-03-02T10:00:00Z")};
        // The payload leaves out the status on purpose for the last check of this test, and its
        // date of 09:00 keeps invoice 1 behind invoice 2.
        queue.rows = {row("invoices", "update", "1",
                          text({{"id", "1"}, {"invoice_number", "Q"}, {"date", "2026-03-01T09:00:00Z"}}))};
        InvoicesRepositoryImpl repository(&remote, &queue);
        GetInvoicesUseCase useCase(&repository);
        const InvoicesResult result = TestSupport::finish(useCase.call(GetInvoicesParams{}));
        QVERIFY(result.hasValue());
        QCOMPARE(ids(result.value()), QStringList({"2", "1"}));
        QCOMPARE(result.value()[1].invoiceNumber, "Q");
        // The remote copy was "sent". A queued row replaces the whole invoice rather than patching
        // fields, so the missing status shows as the normalised default.
        QCOMPARE(result.value()[1].status, "draft");
    }

    void repositoryFailureSkipsTheQueue_data() {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("failure");
        // This case and "server answer" throw the same type with the same prefix, so it is the
        // message text that decides: "Connection refused" becomes a network failure, "Server
        // error" stays unknown.
        QTest::newRow("connection") << std::make_exception_ptr(
                                           AppException("Failed to fetch invoices: Connection refused"))
                                    << "Failure.network(message: No internet connection)";
        QTest::newRow("bad element")
            << std::make_exception_ptr(JsonTypeError("'id' must be text, got a number"))
            << "Failure.unknown(message: TypeError: 'id' must be text, got a number)";
        QTest::newRow("server answer")
            << std::make_exception_ptr(AppException("Failed to fetch invoices: Server error"))
            << "Failure.unknown(message: Exception: Failed to fetch invoices: Server error)";
    }
    void repositoryFailureSkipsTheQueue() {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, failure);
        FixedRemote remote;
        FixedQueue queue;
        remote.error = error;
        InvoicesRepositoryImpl repository(&remote, &queue);
        const InvoicesResult result = TestSupport::finish(repository.getInvoices(1));
        QVERIFY(result.isFailure());
        QCOMPARE(result.failure().toString(), failure);
        // After a remote failure the queue is not read, so queued invoices are not shown on their
        // own in place of the server's list.
        QCOMPARE(queue.calls, 0);
    }

    // In contrast to a remote error, a queue error is not turned into a failed result. It leaves
    // the repository as an exception, and callers must be ready for that.
    void queueFailurePropagates() {
        FixedRemote remote;
        FixedQueue queue;
        queue.fails = true;
        InvoicesRepositoryImpl repository(&remote, &queue);
        QVERIFY_THROWS_EXCEPTION(AppException, TestSupport::finish(repository.getInvoices(1)));
    }

    // ---- The list state ----

    void buildThenData() {
        // Declared before the list so that the override is in place when the list is used, and so
        // that the registry is destroyed after it.
        Fixture f;
        f.repository->next = InvoicesResult(QList<Invoice>{entity("a"), entity("b")});
        InvoicesList list;
        QCOMPARE(list.phase(), ScreenState::Loading);
        TestSupport::finish(list.reloadAndWait());
        QCOMPARE(list.phase(), ScreenState::Ready);
        QCOMPARE(ids(list.invoices()), QStringList({"a", "b"}));
        QCOMPARE(list.items()->rowCount(), 2);
    }

    void buildThenFailure() {
        Fixture f;
        f.repository->next = InvoicesResult(Failure::network());
        InvoicesList list;
        TestSupport::finish(list.reloadAndWait());
        QCOMPARE(list.phase(), ScreenState::Error);
        QCOMPARE(list.failure(), Failure::network());
    }

    void reloadKeepsThePreviousContent() {
        Fixture f;
        f.repository->next = InvoicesResult(QList<Invoice>{entity("a")});
        InvoicesList list;
        TestSupport::finish(list.reloadAndWait());
        // The gate must close before reload() is called; otherwise the answer could arrive before
        // the in-between state is checked.
        f.repository->gated = true;
        f.repository->next = InvoicesResult(QList<Invoice>{entity("b"), entity("c")});
        QSignalSpy refreshing(&list, &ScreenState::refreshingChanged);
        list.reload();
        QVERIFY(list.busy());
        QVERIFY(list.refreshing());
        // While refreshing, the phase stays Ready and the old rows stay visible; busy() and
        // refreshing() are what reveal the reload.
        QCOMPARE(list.phase(), ScreenState::Ready);
        QCOMPARE(ids(list.invoices()), QStringList({"a"}));
        f.repository->release();
        // The QTRY macros run the event loop while they wait, which gives the resumed coroutine
        // the chance to finish and publish the new list.
        QTRY_VERIFY(!list.refreshing());
        QVERIFY(!list.busy());
        QCOMPARE(list.phase(), ScreenState::Ready);
        QCOMPARE(ids(list.invoices()), QStringList({"b", "c"}));

        // A reload after an error keeps showing the error view until it ends.
        f.repository->next = InvoicesResult(Failure::server("Server error", 500));
        TestSupport::finish(list.reloadAndWait());
        QCOMPARE(list.phase(), ScreenState::Error);
        f.repository->gated = true;
        f.repository->next = InvoicesResult(QList<Invoice>{entity("d")});
        list.reload();
        QCOMPARE(list.phase(), ScreenState::Error);
        f.repository->release();
        QTRY_COMPARE(list.phase(), ScreenState::Ready);
    }

    void upsertInEachState_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("data, new id goes first") << "data"
                                                 << "z" << QStringList({"z", "a", "b", "c"});
        QTest::newRow("data, known id replaced in place") << "data"
                                                          << "b" << QStringList({"a", "b", "c"});
        QTest::newRow("error") << "error"
                               << "b" << QStringList({"b"});
        QTest::newRow("loading without data") << "loading"
                                              << "b" << QStringList({"b"});
        QTest::newRow("loading with previous data") << "refreshing"
                                                    << "z" << QStringList({"z", "a", "b", "c"});
    }
    void upsertInEachState() {
        QFETCH(QString, state);
        QFETCH(QString, id);
        QFETCH(QStringList, expected);
        Fixture f;
        InvoicesList list;
        // Set once and left alone, so a reload released at the end of the test delivers the same
        // a, b, c again.
        f.repository->next = state == "error"
                                 ? InvoicesResult(Failure::auth())
                                 : InvoicesResult(QList<Invoice>{entity("a"), entity("b"), entity("c")});
        // Closing the gate before the first load gives "loading" with nothing to show. The
        // "refreshing" case finishes one load first and then holds the second, so the earlier data
        // is still there.
        if (state == "loading") {
            f.repository->gated = true;
            list.reload();
        } else {
            TestSupport::finish(list.reloadAndWait());
        }
        if (state == "refreshing") {
            f.repository->gated = true;
            list.reload();
        }
        // The number differs from the INV- default, so the later check can tell a replaced "b"
        // from the one that was loaded.
        const Invoice saved = entity(id, "SAVED");
        list.upsertInvoice(saved);
        // An upsert leads to Ready from each of the four states. From an error or a first load,
        // the saved invoice becomes the entire list.
        QCOMPARE(list.phase(), ScreenState::Ready);
        QCOMPARE(ids(list.invoices()), expected);
        QCOMPARE(list.invoices()[expected.indexOf(id)].invoiceNumber, "SAVED");
        // A reload under way overwrites it when it ends.
        if (f.repository->gated) {
            // The held answer knows nothing of the saved invoice, so an upserted "z" disappears
            // again when the reload ends.
            f.repository->release();
            QTRY_VERIFY(!list.busy());
            QCOMPARE(list.errorMessage(), QString());
            QTRY_COMPARE(ids(list.invoices()), QStringList({"a", "b", "c"}));
        }
    }

    // Overrides the two data sources rather than using Fixture, which replaces the repository
    // itself and would bypass the path where the queue's exception escapes.
    void queueFailureEndsInTheErrorState() {
        ProviderRegistry registry;
        auto remote = std::make_shared<FixedRemote>();
        auto queue = std::make_shared<FixedQueue>();
        queue->fails = true;
        registry.overrideWith<InvoicesRemoteDataSource>(invoicesRemoteDataSourceProvider, remote);
        registry.overrideWith<InvoicesLocalDataSource>(invoicesLocalDataSourceProvider, queue);
        InvoicesList list;
        TestSupport::finish(list.reloadAndWait());
        QCOMPARE(list.phase(), ScreenState::Error);
        // The exception never became a Failure, so there is none to return; the screen has just
        // the message text to show.
        QVERIFY(!list.failure());
        QCOMPARE(list.errorMessage(), "Exception: database is locked");
        // A second failing reload must also come to an end: the refreshing flag is cleared even
        // when the load throws.
        TestSupport::finish(list.reloadAndWait());
        QCOMPARE(list.phase(), ScreenState::Error);
        QVERIFY(!list.refreshing());
    }

    // The watch names no list before one is created and must forget it on destruction. The inner
    // block ends the list's life early, so the last check would catch a dangling pointer.
    void watchNamesTheListOfTheScreen() {
        Fixture f;
        f.repository->next = InvoicesResult(QList<Invoice>{});
        InvoicesListWatch *watch = f.registry.read(invoicesListProvider);
        QVERIFY(!watch->list());
        {
            auto list = std::make_unique<InvoicesList>();
            QCOMPARE(watch->list(), list.get());
        }
        QVERIFY(!watch->list());
    }

    // ---- The cards ----

    void searchByNumberOnly_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty shows all") << "" << QStringList({"a", "b", "c"});
        QTest::newRow("lower case matches upper") << "inv-2026" << QStringList({"a", "b"});
        QTest::newRow("middle of the number") << "6-00" << QStringList({"a", "b"});
        // The search text is not trimmed: with its blank, " INV" is not a substring of
        // INV-2026-001, so nothing matches.
        QTest::newRow("leading blank is kept") << " INV" << QStringList();
        QTest::newRow("customer name is not searched") << "Acme" << QStringList();
        QTest::newRow("other") << "x" << QStringList({"c"});
    }
    void searchByNumberOnly() {
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        Fixture f;
        QList<Invoice> all{entity("a", "INV-2026-001"), entity("b", "INV-2026-002"), entity("c", "X-9")};
        for (Invoice &i : all)
            i.customerName = QStringLiteral("Acme");
        f.repository->next = InvoicesResult(all);
        InvoicesList list;
        // Attached before the first load so that it watches the model's signals through the
        // reload, the filtering and the final emptying, and reports inconsistencies as test
        // failures.
        QAbstractItemModelTester tester(list.items(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        TestSupport::finish(list.reloadAndWait());
        list.setSearchText(search);
        QStringList shown;
        // Reads ids through the model's role because the filter is judged by the rows a view would
        // show.
        for (int r = 0; r < list.items()->rowCount(); ++r)
            shown << list.items()->index(r, 0).data(InvoiceCardsModel::IdRole).toString();
        QCOMPARE(shown, expected);
        // Nothing matching is "no results"; nothing loaded at all is "empty".
        QCOMPARE(list.phase(), expected.isEmpty() ? ScreenState::NoResults : ScreenState::Ready);
        // The search text is still set at this point. An empty list must give Empty even for a
        // search that matched nothing before, so having no data takes precedence over having no
        // matches.
        f.repository->next = InvoicesResult(QList<Invoice>{});
        TestSupport::finish(list.reloadAndWait());
        QCOMPARE(list.phase(), ScreenState::Empty);
    }

    void badgeKinds() {
        QCOMPARE(InvoiceCardsModel::statusKind("paid"), int(StatusChipType::Success));
        QCOMPARE(InvoiceCardsModel::statusKind("draft"), int(StatusChipType::Neutral));
        QCOMPARE(InvoiceCardsModel::statusKind("overdue"), int(StatusChipType::Info));
        // An unknown status gets the same kind as "overdue" instead of an error, so a new status
        // needs its own mapping to look different.
        QCOMPARE(InvoiceCardsModel::statusKind("archived"), int(StatusChipType::Info));
    }

private:
    // Puts the scripted repository behind the provider the list reads from. The pointer is shared
    // with the registry, so changing `next` or `gated` through it affects the object the list is
    // calling.
    struct Fixture {
        ProviderRegistry registry;
        std::shared_ptr<ScriptedRepository> repository = std::make_shared<ScriptedRepository>();
        Fixture() { registry.overrideWith<InvoicesRepository>(invoicesDomainRepositoryProvider, repository); }
    };
};

// Supplies the program's entry point. The .moc file included after it holds the meta-object code
// for Gate and the test class, which is needed because both use Q_OBJECT inside a source file.
TALLYVANE_TEST_MAIN(TestInvoicesReadPath)
#include "tst_invoices_read_path.moc"
