#include "sync_batch.h"

#include "core/utils/iso8601.h"
#include "core/utils/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The queued text as a JSON value of any kind, or the text itself when it is not JSON.
QJsonValue decodeData(const QString &text) {
    return JsonText::decodeAny(text.toUtf8()).value_or(QJsonValue(text));
}

// The record as sent: a provisional create without its provisional number (see kProvisional).
QJsonValue wireData(const SyncQueueEntry &entry) {
    QJsonValue data = decodeData(entry.data);
    if (entry.operation != QLatin1String("create") || !data.isObject() ||
        data[SyncBatches::kProvisional] != QJsonValue(true))
        return data;
    QJsonObject record = data.toObject();
    record.remove(SyncBatches::kProvisional);
    record.remove(QLatin1String("invoice_number"));
    record.remove(QLatin1String("payment_number"));
    return record;
}

QByteArray compact(const QJsonObject &object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

SyncBatch SyncBatches::encode(const QList<SyncQueueEntry> &pending, qsizetype from,
                              std::optional<QDateTime> lastSync, int maxEntries, qsizetype maxBytes) {
    // The body is the object {"last_sync"?, "operations"} written compactly; its members come
    // in key order, so it is the head below, the operations joined by commas, and "]}". Built
    // piece by piece, each operation's size is known before it is added.
    QByteArray head;
    if (lastSync) {
        const QByteArray stamp =
            compact(QJsonObject{{QStringLiteral("last_sync"), Iso8601::format(*lastSync)}});
        head = stamp.left(stamp.size() - 1) + ",";
    } else {
        head = "{";
    }
    head += "\"operations\":[";
    static const QByteArray tail = "]}";

    SyncBatch batch;
    batch.from = from;
    batch.end = from;
    batch.body = head;
    for (qsizetype i = from; i < pending.size() && batch.count() < maxEntries; ++i) {
        const SyncQueueEntry &entry = pending[i];
        const QByteArray operation = compact(QJsonObject{{QStringLiteral("id"), entry.id},
                                                         {QStringLiteral("operation"), entry.operation},
                                                         {QStringLiteral("table"), entry.tableName},
                                                         {QStringLiteral("record_id"), entry.recordId},
                                                         {QStringLiteral("data"), wireData(entry)}});
        const qsizetype separator = batch.count() > 0 ? 1 : 0;
        const qsizetype size = batch.body.size() + separator + operation.size() + tail.size();
        if (batch.count() > 0 && size > maxBytes)
            break;
        if (separator)
            batch.body += ',';
        batch.body += operation;
        batch.end = i + 1;
        batch.oversized = size > maxBytes;
    }
    if (batch.count() == 0) { // nothing left from `from` on
        batch.body.clear();
        return batch;
    }
    batch.body += tail;
    return batch;
}
