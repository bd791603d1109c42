/*
 * Carries out the changes and deletions of one record and keeps the local sync queue in step with
 * the answers. Each request is awaited through capture(), so a failure comes back as a value. An
 * accepted change is settled in the queue with the record as answered, an accepted deletion with
 * no record. Records that still wait in the queue take their own path: unsentRecord() finds them
 * and keptHereOnly() serves as the request of their deletion.
 */
#include "record_screen_state.h"

#include "core/errors/app_exception.h"
#include "core/errors/error_text.h"
#include "core/localization/app_localizations.h"
#include "core/registry/provider_registry.h"
#include "core/utils/capture.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/sync_batch.h"
#include "data/services/sync_service.h"
#include "presentation/transient_messenger.h"

#include <QJsonDocument>

RecordScreenState::RecordScreenState(QObject *parent)
    : ScreenState(parent) {}

RecordScreenState::~RecordScreenState() = default;

void RecordScreenState::setRecordId(const QString &id) {
    if (id == m_recordId)
        return;
    m_recordId = id;
    emit recordIdChanged();
}

// The record is emptied and announced before the phase turns to Error, so a page reacting to the
// error no longer finds the old record.
void RecordScreenState::failLoad(const std::exception_ptr &error) {
    clearRecord();
    emit recordChanged();
    setError(errorText(error));
}

// The books are read before the request is answered (a coroutine runs up to its first wait at
// once): the entry settled is the one of the books the change was made in.
QCoro::Task<Captured<QJsonObject>> RecordScreenState::change(QCoro::Task<QJsonObject> request, QString table,
                                                             QString id) {
    SyncService *sync = ProviderRegistry::current().read(syncServiceProvider);
    Captured<QJsonObject> answer = co_await capture(std::move(request));
    // A failed request leaves the queue entry untouched; the caller finds the error in the
    // returned answer.
    if (answer) {
        const std::optional<QJsonObject> held = answer.value();
        co_await sync->settle(table, id, held);
    }
    co_return answer;
}

QCoro::Task<std::optional<QJsonObject>> RecordScreenState::unsentRecord(QString table, QString id) {
    if (!ProviderRegistry::hasCurrent())
        co_return std::nullopt;
    SyncService *sync = ProviderRegistry::current().read(syncServiceProvider);
    if (!sync)
        co_return std::nullopt;
    QCoro::Task<QList<SyncQueueEntry>> reading = sync->pendingEntries();
    const Captured<QList<SyncQueueEntry>> entries = co_await capture(std::move(reading));
    // A queue that cannot be read gives the same answer as one without the record.
    if (!entries)
        co_return std::nullopt;
    for (const SyncQueueEntry &entry : entries.value()) {
        if (entry.tableName != table || entry.recordId != id || entry.operation != QLatin1String("create"))
            continue;
        // Malformed text parses to an empty object, and a missing key never equals true, so such
        // entries are passed over.
        const QJsonObject data = QJsonDocument::fromJson(entry.data.toUtf8()).object();
        if (data.value(SyncBatches::kProvisional) == QJsonValue(true))
            co_return data;
    }
    co_return std::nullopt;
}

namespace {

// A deletion of a record made here refused because a sync carried its create.
class UnsentMayBeHeld : public AppException {
public:
    UnsentMayBeHeld()
        : AppException(QStringLiteral("the record's create has been sent; the back end may hold it")) {}
};

} // namespace

QCoro::Task<> RecordScreenState::keptHereOnly(QString table, QString id,
                                              std::function<QCoro::Task<>()> otherwise) {
    SyncService *sync = ProviderRegistry::current().read(syncServiceProvider);
    QCoro::Task<UnsentChange> removing = sync->changeUnsent(table, id, std::nullopt);
    const UnsentChange removed = co_await std::move(removing);
    if (removed == UnsentChange::carried)
        throw UnsentMayBeHeld();
    // Any result other than carried or none ends the task normally without a request, which
    // removeRecordAndWait() then treats as an accepted deletion.
    if (removed == UnsentChange::none) {
        QCoro::Task<> request = otherwise();
        co_await std::move(request);
    }
}

void RecordScreenState::removeRecord() {
    removeRecordAndWait();
}

QCoro::Task<bool> RecordScreenState::removeRecordAndWait() {
    // A second call during a running deletion ends here, so one record is not deleted twice at
    // once.
    if (m_deleting || !hasRecord())
        co_return false;
    std::optional<Removal> job = removal();
    if (!job)
        co_return false;
    QPointer<RecordScreenState> self(this);
    // What is needed after the wait is held in the coroutine's own locals, since members may be
    // read again only once `self` has been checked.
    SyncService *sync = ProviderRegistry::current().read(syncServiceProvider);
    const QString table = job->table;
    const QString id = job->id;
    const QString doneKey = job->doneKey;
    const std::function<void()> accepted = std::move(job->accepted);
    m_deleting = true;
    emit deletingChanged();
    const Captured<void> answer = co_await capture(std::move(job->request));
    if (answer) {
        // Settling and telling the list come before the check of `self`, because both must happen
        // even when the screen has closed.
        co_await sync->settle(table, id, std::nullopt);
        if (accepted)
            accepted();
    }
    if (!self)
        co_return answer.ok();
    m_deleting = false;
    emit deletingChanged();
    AppLocalizations *texts = AppLocalizations::instance();
    if (!answer) {
        // The refusal thrown by keptHereOnly() is recognised by its type and gets its own message;
        // other failures share the general one.
        const bool held = failureIs<UnsentMayBeHeld>(answer.error(), [](const UnsentMayBeHeld &) {});
        TransientMessenger::instance()->failure(
            texts->translate(held ? QStringLiteral("unsent_may_be_held") : QStringLiteral("error_occurred")),
            "delete", answer.error());
        emit deleteFailed(errorText(answer.error()));
        co_return false;
    }
    TransientMessenger::instance()->success(texts->translate(doneKey));
    emit deleted();
    co_return true;
}
