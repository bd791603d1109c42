#pragma once

#include <QByteArray>
#include <QCborMap>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// One line of a journal entry: an account debited or credited.
struct JournalEntryLine {
    QString id;
    QString accountCode;
    QString accountName;
    double debit = 0.0;
    double credit = 0.0;
    std::optional<QString> description;

    // Strict: texts must be texts, amounts JSON numbers (integers become reals); "description"
    // is text or null. Anything else raises JsonTypeError.
    static JournalEntryLine fromJson(const QJsonObject &json);
    // The six keys, "description" null when absent.
    QJsonObject toJson() const;
    QCborMap toCbor() const;
    // "JournalEntryLine(id: 1, accountCode: 1101, accountName: ..., debit: 100.0, credit: 0.0,
    // description: null)"
    QString toString() const;

    bool operator==(const JournalEntryLine &) const = default;
};
size_t qHash(const JournalEntryLine &line, size_t seed = 0);

// A journal entry in its wire form. The totals are the back end's, never recomputed.
struct JournalEntryModel {
    QString id;
    QString entryNumber;
    QDateTime date; // UTC when the text had a zone designator, local time otherwise
    QString description;
    QList<JournalEntryLine> lines;
    double totalDebit = 0.0;
    double totalCredit = 0.0;
    std::optional<QString> reference;
    QString status;
    std::optional<QString> notes;

    // Strict reading: a missing, null or mistyped required value or a bad line raises
    // JsonTypeError, a date that is not ISO-8601 JsonFormatError.
    static JournalEntryModel fromJson(const QJsonObject &json);
    // Every key, optional ones as null, the date as ISO-8601 of the same instant.
    QJsonObject toJson() const;
    QCborMap toCbor() const;
    // JSON text in field order with reals kept as reals ("100.0").
    QByteArray toJsonText() const;
    QString toString() const;

    bool operator==(const JournalEntryModel &) const = default;
};
size_t qHash(const JournalEntryModel &entry, size_t seed = 0);

// Money as the user types and sees it: whole cents.
namespace JournalMoney {
// The amount rounded to two decimals, as a count of cents.
qint64 cents(double amount);
// Whether two totals are the same amount of money (equal once rounded to cents).
bool sameAmount(double a, double b);
} // namespace JournalMoney
