#pragma once

#include "core/utils/capture.h"
#include "presentation/screen_state.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

// The one shape of a details screen's state: one record, by the id from the route.
//
// The page sets `recordId` (DetailsScreen reads it from the route) and shows `record`, a map of
// what the screen shows of the loaded record (empty before a load and after a failed one; keys of
// absent optional fields are left out), so every text reads the same snapshot. `hasRecord` tells
// whether one is loaded.
//
// Deleting: the page confirms and calls `removeRecord()`. While the request runs `deleting` is
// true. When the back end accepts it, the record's queue entry is settled, the subclass's list
// is told, a success message shows and `deleted()` asks the page to leave; when it refuses,
// "An error occurred" shows, `deleteFailed()` is emitted and the screen stays.
// A screen closed meanwhile shows nothing, but the queue and the list still learn of the change.
//
// The queue-alignment rule lives here: after the back end accepted a change (`change()`) or a
// deletion of the record, its pending entry is settled in the same step with what the back end
// now holds (SyncService::settle), so no later sync sends an older state.
class RecordScreenState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A record screen's state is created by its page as a subclass")
    Q_PROPERTY(QString recordId READ recordId WRITE setRecordId NOTIFY recordIdChanged)
    Q_PROPERTY(QVariantMap record READ record NOTIFY recordChanged)
    Q_PROPERTY(bool hasRecord READ hasRecord NOTIFY recordChanged)
    Q_PROPERTY(bool deleting READ deleting NOTIFY deletingChanged)

public:
    explicit RecordScreenState(QObject *parent = nullptr);
    ~RecordScreenState() override;

    QString recordId() const { return m_recordId; }
    void setRecordId(const QString &id);
    virtual QVariantMap record() const = 0;
    virtual bool hasRecord() const = 0;
    bool deleting() const { return m_deleting; }

    // Deletes the shown record at the back end (after the page's confirmation).
    Q_INVOKABLE void removeRecord();
    // The same as a task: true when the back end accepted the deletion.
    QCoro::Task<bool> removeRecordAndWait();

    // Runs `request`, a change of record `id` of `table` that the back end answers with the
    // record as it now holds it; once accepted, the record's queue entry is settled with that
    // answer in the same step. Runs to its end whether or not the screen is still there.
    static QCoro::Task<Captured<QJsonObject>> change(QCoro::Task<QJsonObject> request, QString table,
                                                     QString id);

    // The record `id` of `table` as it was made on this computer and waits, not sent yet, in the
    // sync queue (a create marked provisional); nothing when there is none or no queue.
    static QCoro::Task<std::optional<QJsonObject>> unsentRecord(QString table, QString id);

signals:
    void recordIdChanged();
    void recordChanged();
    void deletingChanged();
    // The record is gone: the page leaves the screen.
    void deleted();
    // The back end did not delete it: the screen and the record stay.
    void deleteFailed(const QString &error);

protected:
    // What a deletion needs, taken before the request (the screen may be gone at its answer).
    struct Removal {
        QString table;                  // the queue's table of the record
        QString id;                     // the loaded record's id
        QCoro::Task<> request;          // the DELETE
        QString doneKey;                // the success message's key
        std::function<void()> accepted; // tells the list; called even when the screen has gone
    };
    // The deletion of the loaded record; none for a screen that cannot delete or has no record.
    // A record not sent yet is deleted with `request` = keptHereOnly(): its queue entry goes, and
    // nothing reaches the back end.
    virtual std::optional<Removal> removal() { return std::nullopt; }
    // The request of a Removal of a record not sent yet (unsentRecord): its queued create goes
    // and nothing is sent. Refused (the screen stays, `unsent_may_be_held`) once a sync carried
    // that create; `otherwise` (the DELETE) runs when the create was acknowledged meanwhile.
    static QCoro::Task<> keptHereOnly(QString table, QString id, std::function<QCoro::Task<>()> otherwise);
    // A failed load: no stand-in record, the failure's text with a retry.
    void failLoad(const std::exception_ptr &error);
    // Drops the record (a failed load); the subclass clears what it holds.
    virtual void clearRecord() = 0;

private:
    QString m_recordId;
    bool m_deleting = false;
};
