#include "editor_state.h"

#include "core/errors/error_text.h"
#include "core/localization/app_localizations.h"
#include "core/logging/log_categories.h"
#include "core/registry/provider_registry.h"
#include "core/utils/capture.h"
#include "core/utils/number_text.h"
#include "core/utils/provisional_number.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/api_service.h"
#include "data/services/sync_service.h"
#include "presentation/transient_messenger.h"

#include <QDateTime>
#include <QPointer>
#include <stdexcept>

namespace {

QString translate(const char *key) {
    return AppLocalizations::instance()->translate(QLatin1StringView(key));
}

// The send as a task of its own, so that a form failing before its first wait is captured like
// any refusal.
QCoro::Task<QJsonObject> sendOnce(EditorSave *save, ApiService *api, SyncService *sync) {
    if (!api || !sync)
        throw std::runtime_error("Exception: the back end is not set up");
    co_return co_await save->send(api);
}

QCoro::Task<> keepLocally(SyncService *sync, const EditorSave *save, QJsonObject answer) {
    const EditorQueueEntry entry = save->queueEntry(answer);
    QCoro::Task<> kept = entry.settled
                             ? sync->settle(entry.table, entry.recordId, answer)
                             : sync->enqueue(entry.operation, entry.table, entry.recordId, entry.data);
    co_await std::move(kept);
}

// Keeps the save's record offline when the back end could not be reached and the editor keeps
// such records; true when it is queued.
QCoro::Task<bool> keptOffline(SyncService *sync, const EditorSave *save, std::exception_ptr error) {
    if (!sync || !ApiService::isConnectionError(error) ||
        ApiService::writeOutcomeOf(error) != ApiService::WriteOutcome::notApplied)
        co_return false;
    const QString key = save->createKey();
    const std::optional<EditorQueueEntry> entry = save->offlineRecord(key, ProvisionalNumber::fromKey(key));
    if (!entry)
        co_return false;
    QCoro::Task<> queueing = sync->enqueue(entry->operation, entry->table, entry->recordId, entry->data);
    const Captured<void> queued = co_await capture(std::move(queueing));
    if (!queued)
        qCWarning(lcUi) << "a record could not be kept on this computer:" << errorText(queued.error());
    co_return queued.ok();
}

// Puts `entry` in place of the queued create of its record made here (SyncService::changeUnsent);
// nothing when the store failed.
QCoro::Task<std::optional<UnsentChange>> changedUnsent(SyncService *sync, EditorQueueEntry entry) {
    QCoro::Task<UnsentChange> changing = sync->changeUnsent(entry.table, entry.recordId, entry.data);
    const Captured<UnsentChange> changed = co_await capture(std::move(changing));
    if (!changed) {
        qCWarning(lcUi) << "a record not sent yet could not be changed here:" << errorText(changed.error());
        co_return std::nullopt;
    }
    co_return changed.value();
}

} // namespace

EditorState::EditorState(QObject *parent)
    : ScreenState(parent) {}

EditorState::~EditorState() = default;

void EditorState::save() {
    saveAndWait();
}

QCoro::Task<bool> EditorState::saveAndWait() {
    if (m_saving || !validate())
        co_return false;
    // Everything the save needs once the screen may be gone is taken now.
    const std::unique_ptr<EditorSave> save = prepareSave();
    if (m_createKey.isEmpty())
        m_createKey = ApiService::newCreateKey();
    save->m_createKey = m_createKey;
    ApiService *api = nullptr;
    SyncService *sync = nullptr;
    if (ProviderRegistry::hasCurrent()) {
        ProviderRegistry &registry = ProviderRegistry::current();
        api = registry.read(apiServiceProvider);
        sync = registry.read(syncServiceProvider);
    }
    const QPointer<EditorState> self(this);
    setSaving(true);

    const std::optional<EditorQueueEntry> edit = save->unsentEdit();
    if (edit && sync) {
        // Still only on this computer: its create changes, nothing goes to the back end. Once a
        // sync carried that create the back end may hold it and would take the changed create as
        // already applied: refused, the form keeps everything. Sent and acknowledged since the
        // screen opened (`none`): the change goes to the back end like any edit.
        QCoro::Task<std::optional<UnsentChange>> changing = changedUnsent(sync, *edit);
        const std::optional<UnsentChange> change = co_await std::move(changing);
        if (change != UnsentChange::none) {
            const bool kept = change == UnsentChange::changed;
            if (kept)
                save->markListStale();
            if (!self)
                co_return kept;
            if (kept)
                TransientMessenger::instance()->success(translate("saved_offline"));
            else if (change == UnsentChange::carried)
                TransientMessenger::instance()->failure(translate("unsent_may_be_held"));
            else
                TransientMessenger::instance()->failure(translate("unsent_change_not_kept"));
            setSaving(false);
            if (kept)
                emit finished(Saved);
            co_return kept;
        }
    }

    Captured<QJsonObject> answer = co_await capture(sendOnce(save.get(), api, sync));
    const bool accepted = answer.ok();
    std::exception_ptr error = answer.error();
    if (accepted) {
        // The back end holds the record now: it is queued even when the screen has gone.
        QCoro::Task<> keeping = keepLocally(sync, save.get(), answer.takeValue());
        const Captured<void> kept = co_await capture(std::move(keeping));
        error = kept.error();
    }

    if (error && !accepted) {
        QCoro::Task<bool> keeping = keptOffline(sync, save.get(), error);
        const bool offline = co_await std::move(keeping);
        if (offline) {
            save->markListStale();
            if (!self)
                co_return true;
            TransientMessenger::instance()->success(translate("saved_offline"));
            setSaving(false);
            emit finished(Saved);
            co_return true;
        }
    }

    if (error) {
        using Outcome = ApiService::WriteOutcome;
        const Outcome outcome = accepted ? Outcome::applied : ApiService::writeOutcomeOf(error);
        if (outcome == Outcome::applied || (outcome == Outcome::unknown && !save->repeatable())) {
            // The back end holds the record, or may: saving again could make a second one. The
            // screen closes and the list, reloaded, shows what the back end holds.
            qCWarning(lcUi) << "a sent record was not kept here:" << errorText(error);
            save->markListStale();
            if (!self)
                co_return false;
            TransientMessenger::instance()->failure(
                outcome == Outcome::applied ? savedButNotKeptText(error) : translate("may_have_been_saved"));
            setSaving(false);
            emit finished(ClosedWithWarning);
            co_return false;
        }
        if (!self)
            co_return false;
        // Nothing was queued; the form keeps everything typed.
        TransientMessenger::instance()->failure(failureText(error));
        setSaving(false);
        co_return false;
    }
    if (!self)
        co_return true;
    save->markListStale();
    TransientMessenger::instance()->success(savedText());
    setSaving(false);
    emit finished(Saved);
    co_return true;
}

QString EditorState::failureText(const std::exception_ptr &error) const {
    return ApiService::isConnectionError(error) ? connectionErrorText()
                                                : QStringLiteral("Error: ") + errorText(error);
}

QString EditorState::connectionErrorText() {
    return translate("connection_error");
}

QString EditorState::recordId(const QJsonObject &answer, const QList<QLatin1StringView> &keys,
                              const QString &fallback) {
    for (const QLatin1StringView key : keys) {
        const QJsonValue value = answer.value(key);
        if (value.isUndefined() || value.isNull())
            continue;
        const QString text = NumberText::jsonText(value).value_or(QString());
        return text.isEmpty() ? fallback : text;
    }
    return fallback;
}

QString EditorState::nowMillisText() {
    return QString::number(QDateTime::currentMSecsSinceEpoch());
}

void EditorState::setSaving(bool saving) {
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingChanged();
}
