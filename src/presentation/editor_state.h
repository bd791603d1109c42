#pragma once

#include "screen_state.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <exception>
#include <memory>
#include <optional>

class ApiService;
class SyncService;

// Where a saved record goes in the local queue.
struct EditorQueueEntry {
    QString operation; // "create" or "update"
    QString table;
    QString recordId;
    QString data; // the record as JSON text
    // The back end holds this state already (an accepted edit): the record's pending entry is
    // settled with the answer instead of a new one being queued.
    bool settled = false;
};

// One save: the form as it was when the save began (the subclass's own copy, by value) and what
// to do with it. It belongs to the save, not to the screen, so a save the user walked away from
// still ends and queues what the back end accepted.
class EditorSave {
public:
    virtual ~EditorSave() = default;
    // The write; answers the record as the back end holds it. May throw before its first wait
    // (a form that cannot be written): that is a refusal like any other.
    virtual QCoro::Task<QJsonObject> send(ApiService *api) = 0;
    // Where the back end's answer goes in the queue.
    virtual EditorQueueEntry queueEntry(const QJsonObject &answer) const = 0;
    // The list showing such records reloads. Called once the back end holds the record, or may.
    virtual void markListStale() const {}
    // Sending it again does no harm (an update): a write whose answer was lost is then a failure
    // the user can retry instead of closing the screen.
    virtual bool repeatable() const { return false; }

    // The record as kept on this computer when the back end cannot be reached: a "create" under
    // `recordId` (the create key, so its later sending is the same create) carrying the
    // provisional `number` (ProvisionalNumber). Nothing (the default): the editor keeps no record offline and
    // the form stays as typed.
    virtual std::optional<EditorQueueEntry> offlineRecord(const QString &recordId,
                                                          const QString &number) const {
        Q_UNUSED(recordId);
        Q_UNUSED(number);
        return std::nullopt;
    }
    // An edit of a record made on this computer and not sent yet: the "create" that takes the
    // place of its queue entry (same record id, so the same create key). Such a save sends
    // nothing; it is refused once a sync carried that create. Nothing (the default): the save
    // goes to the back end.
    virtual std::optional<EditorQueueEntry> unsentEdit() const { return std::nullopt; }

    // The key a create goes out with (ApiService::createInvoice): made by the screen before the
    // record's first sending and the same for every later one, so the back end makes it once.
    const QString &createKey() const { return m_createKey; }

private:
    friend class EditorState;
    QString m_createKey;
};

// The state of an editor screen: a ScreenState with one save protocol for every editor.
//
// `save()` checks the form (`validate()`, which shows its own field errors and messages), takes
// the save with its copy of the form (`prepareSave()`) before anything waits, sends it, queues the
// back end's answer for the synchroniser, and tells the user how it went:
//  - saved and queued: `savedText()` as a success, the list is stale, `finished(Saved)`;
//  - the back end unreachable, for a save that keeps its record offline (`offlineRecord()`):
//    queued as a create under its create key with a provisional number, `saved_offline`, the
//    list is stale, `finished(Saved)`; an edit of such a record (`unsentEdit()`) replaces its
//    queue entry the same way without sending anything, unless a sync carried that entry (the
//    back end may hold it): then `unsent_may_be_held` as a failure and the form keeps all;
//  - refused, or the back end unreachable: `failureText()` as a failure; the form keeps all;
//  - accepted but not kept here (the queue failed), or accepted with an answer that cannot be
//    read: `saved_not_kept_locally`; sent with no answer at all, `may_have_been_saved` (unless the
//    save is repeatable). Saving again could make a second record, so the list is stale and the
//    screen closes: `finished(ClosedWithWarning)`.
// A screen closed mid-save hears nothing (no message, no signal); the save still ends and queues.
// Its list is then marked stale only for a record the back end may hold without a queue entry.
class EditorState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("An editor state is created by its page as a subclass")
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

public:
    enum Result {
        Saved,             // saved and queued
        ClosedWithWarning, // the back end holds it or may, but it is not queued here
    };
    Q_ENUM(Result)

    explicit EditorState(QObject *parent = nullptr);
    ~EditorState() override;

    bool saving() const { return m_saving; }

    Q_INVOKABLE void save();
    // The same as a task; true when the record was saved and queued.
    QCoro::Task<bool> saveAndWait();

    // The queue's record id from the back end's answer: the first of `keys` that is present and
    // not null, as text; `fallback` when none is, or its text is empty.
    static QString recordId(const QJsonObject &answer, const QList<QLatin1StringView> &keys,
                            const QString &fallback);
    // The time now in milliseconds since the epoch, as text (ids and numbers made here).
    static QString nowMillisText();

signals:
    void savingChanged();
    // The save is over and the screen leaves.
    void finished(EditorState::Result result);

protected:
    // Whether the form can be saved; shows why not (field errors, a message).
    virtual bool validate() = 0;
    virtual std::unique_ptr<EditorSave> prepareSave() const = 0;
    // The success message.
    virtual QString savedText() const = 0;
    // The message of a save that failed and keeps the form: the connection wording when the back
    // end is unreachable, else "Error: " and the failure's text.
    virtual QString failureText(const std::exception_ptr &error) const;
    static QString connectionErrorText();

private:
    void setSaving(bool saving);

    bool m_saving = false;
    // This screen's record's create key (see EditorSave::createKey).
    QString m_createKey;
};
