// The reading of queued invoices (QueuedInvoices): sync queue rows and the lenient
// normalisation of their payloads. An input that is a JSON array is a list of queue rows (as
// SyncQueueEntry::toJson gives them); anything else is the "data" text of one queued invoice.
//
// Invariants: reading rows raises nothing; a normalised payload has the record's 16 keys; an
// invoice read from the queue and queued again (toJsonText, as the editor queues it) reads back
// equal.
#include "fuzz_support.h"

#include "core/errors/app_exception.h"
#include "features/invoices/data/datasources/queued_invoices.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

TALLYVANE_FUZZ_INIT

namespace {

using FuzzSupport::check;

const QDateTime kNow(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);

QJsonObject row(const QString &recordId, const QString &data) {
    return QJsonObject{{QStringLiteral("id"), 1},
                       {QStringLiteral("operation"), QStringLiteral("create")},
                       {QStringLiteral("table_name"), QStringLiteral("invoices")},
                       {QStringLiteral("record_id"), recordId},
                       {QStringLiteral("data"), data}};
}

QList<InvoiceModel> read(const QList<QJsonObject> &rows) {
    try {
        return QueuedInvoices::fromRows(rows, kNow);
    } catch (const std::exception &e) {
        FuzzSupport::fail("reading queue rows raised", QString::fromUtf8(e.what()));
    }
}

void queuedAgainReadsEqual(const QList<InvoiceModel> &invoices) {
    for (const InvoiceModel &invoice : invoices) {
        const QList<InvoiceModel> again = read({row(invoice.id, QString::fromUtf8(invoice.toJsonText()))});
        check(again.size() == 1 && again.first() == invoice, "an invoice queued again reads back equal",
              invoice.toString());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray input = FuzzSupport::bytes(data, size);
    const QJsonDocument document = QJsonDocument::fromJson(input);

    if (document.isArray()) {
        QList<QJsonObject> rows;
        for (const QJsonValue &element : document.array())
            rows.append(element.toObject());
        queuedAgainReadsEqual(read(rows));
        return 0;
    }

    queuedAgainReadsEqual(read({row(QStringLiteral("inv-1"), QString::fromUtf8(input))}));
    if (document.isObject()) {
        try {
            const QJsonObject normalised =
                QueuedInvoices::_normalizeInvoicePayload(document.object(), QStringLiteral("inv-1"), kNow);
            check(normalised.size() == 16, "a normalised payload has the record's 16 keys");
        } catch (const AppException &) {
            // A line that is not an object: the row is left out.
        }
    }
    return 0;
}
