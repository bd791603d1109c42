#pragma once

#include "data/models/invoice_model.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>

// Reading the invoices that wait in the sync queue. Queue rows are objects with the members
// "operation", "table_name", "record_id" and "data" (the record as JSON text, as queued).
// Payloads were written by several versions of the editor, so they are read leniently: missing
// values get defaults and numbers may arrive as text.
namespace QueuedInvoices {

// The invoices of the rows that create or update an invoice, in row order. A row whose data is
// blank, not JSON, not an object, or does not read as an invoice after normalisation is
// skipped without a message. `now` stands in for missing dates and line ids.
QList<InvoiceModel> fromRows(const QList<QJsonObject> &rows,
                             const QDateTime &now = QDateTime::currentDateTime());

// The 16 keys of InvoiceModel from a queued payload; raises when a line is not an object.
QJsonObject _normalizeInvoicePayload(const QJsonObject &payload, const QString &recordId,
                                     const QDateTime &now = QDateTime::currentDateTime());
// A list of line objects; anything that is not a list gives an empty list.
QJsonArray _normalizeItems(const QJsonValue &value, const QDateTime &now = QDateTime::currentDateTime());
// Number → itself; numeric text (blanks around allowed) → its value; anything else → 0.0.
double _asNum(const QJsonValue &value);
// Whole number → itself; other number → fraction dropped; decimal integer text → its value;
// anything else (text "2.5" included) → 1.
int _asInt(const QJsonValue &value);
// The textual form of a JSON value: text as is, a number as its decimal text.
QString _textOf(const QJsonValue &value);

} // namespace QueuedInvoices
