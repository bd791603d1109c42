#pragma once

#include <QJsonObject>
#include <QString>

#include <variant>

namespace devserver {

// What a rejected write tells the caller: the error code, the HTTP status and a sentence.
struct Rejection {
    QString error;
    int status = 400;
    QString message;
    QString field; // the member at fault, as a path ("items[0].quantity"); empty when none
};

using Checked = std::variant<QJsonObject, Rejection>;

// Each builder merges `changes` over `existing` (empty for a new record), checks every
// member the client reads and returns the complete record with server-owned members
// (id, numbers, line ids) filled in. Only known members are kept. The finished record,
// derived members included, is checked once more with the client's strict readers' rules
// (texts, whole numbers in range, finite numbers, dates it can parse), so what is stored
// can always be read back.
Checked buildInvoice(const QJsonObject &existing, const QJsonObject &changes, const QString &id,
                     const QString &invoiceNumber);
Checked buildPayment(const QJsonObject &changes, const QString &id, const QString &paymentNumber);
Checked buildJournalEntry(const QJsonObject &existing, const QJsonObject &changes, const QString &id,
                          const QString &entryNumber);

// An ISO-8601 date or date-time as the client reads it (years up to 9999, hours up to 24:00,
// offsets up to 23:59).
bool isIsoDateTime(const QString &text);

// The order key of a dated record (its date as UTC text), so lists come newest first.
QString orderKeyForDate(const QString &isoDate);

} // namespace devserver
