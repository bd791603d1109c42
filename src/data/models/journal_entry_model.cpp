/*
 * Reads journal entries and their lines strictly from JSON, writes them out again, and compares
 * money in whole cents. toCbor is the one place where the output is laid down: toJson converts its
 * map and toJsonText encodes it, so a key changed there changes in both. The entry's methods call
 * the line's counterparts for each element. Reading throws at the first bad value, so no
 * half-filled record escapes, and the totals are taken as given without being checked against the
 * lines.
 */
#include "journal_entry_model.h"

#include "core/utils/number_text.h"

#include "core/utils/iso8601.h"
#include "core/utils/json_text.h"
#include "core/utils/record_text.h"
#include "data/models/json_fields.h"

#include <QCborArray>
#include <QHashFunctions>
#include <QStringList>
#include <cmath>
#include <limits>

using namespace JsonFields;

namespace {

// Null keeps the key in the output; optionalString reads it back as no value.
QCborValue optionalCbor(const std::optional<QString> &text) {
    return text ? QCborValue(*text) : QCborValue(QCborValue::Null);
}

} // namespace

// Braced initialisers run in written order, so when several fields are bad the error names the
// first one listed here.
JournalEntryLine JournalEntryLine::fromJson(const QJsonObject &json) {
    return JournalEntryLine{
        .id = requireString(json, QLatin1StringView("id")),
        .accountCode = requireString(json, QLatin1StringView("account_code")),
        .accountName = requireString(json, QLatin1StringView("account_name")),
        .debit = requireReal(json, QLatin1StringView("debit")),
        .credit = requireReal(json, QLatin1StringView("credit")),
        .description = optionalString(json, QLatin1StringView("description")),
    };
}

QCborMap JournalEntryLine::toCbor() const {
    QCborMap map;
    map.insert(QStringLiteral("id"), id);
    map.insert(QStringLiteral("account_code"), accountCode);
    map.insert(QStringLiteral("account_name"), accountName);
    // Stored as a double even when the amount is whole, which lets toJsonText write 100.0 instead
    // of 100.
    map.insert(QStringLiteral("debit"), QCborValue(debit));
    map.insert(QStringLiteral("credit"), QCborValue(credit));
    map.insert(QStringLiteral("description"), optionalCbor(description));
    return map;
}

QJsonObject JournalEntryLine::toJson() const {
    return toCbor().toJsonObject();
}

QString JournalEntryLine::toString() const {
    QString out = QStringLiteral("JournalEntryLine(");
    RecordText::append(out, "id", id);
    RecordText::append(out, "accountCode", accountCode);
    RecordText::append(out, "accountName", accountName);
    RecordText::append(out, "debit", realText(debit));
    RecordText::append(out, "credit", realText(credit));
    RecordText::append(out, "description", description);
    return out + u')';
}

// The required fields are hashed first and their result seeds the hash of the description.
size_t qHash(const JournalEntryLine &line, size_t seed) {
    return RecordText::hashOptional(line.description, qHashMulti(seed, line.id, line.accountCode,
                                                                 line.accountName, line.debit, line.credit));
}

JournalEntryModel JournalEntryModel::fromJson(const QJsonObject &json) {
    QList<JournalEntryLine> lines;
    // The lines are read before the other fields, so a bad line is reported ahead of a missing
    // "id". An empty list is accepted and gives an entry without lines.
    const QJsonArray elements = requireArray(json, QLatin1StringView("lines"));
    lines.reserve(elements.size());
    // An element that is not an object is reported under the label "lines[]", without its
    // position.
    for (const QJsonValue &element : elements)
        lines.append(JournalEntryLine::fromJson(requireObject(element, QLatin1StringView("lines[]"))));
    return JournalEntryModel{
        .id = requireString(json, QLatin1StringView("id")),
        .entryNumber = requireString(json, QLatin1StringView("entry_number")),
        .date = requireDateTime(json, QLatin1StringView("date")),
        .description = requireString(json, QLatin1StringView("description")),
        .lines = std::move(lines),
        .totalDebit = requireReal(json, QLatin1StringView("total_debit")),
        .totalCredit = requireReal(json, QLatin1StringView("total_credit")),
        .reference = optionalString(json, QLatin1StringView("reference")),
        .status = requireString(json, QLatin1StringView("status")),
        .notes = optionalString(json, QLatin1StringView("notes")),
    };
}

QCborMap JournalEntryModel::toCbor() const {
    // The array is built in list order, which matters because two entries with the same lines in
    // another order are not equal.
    QCborArray lineArray;
    for (const JournalEntryLine &line : lines)
        lineArray.append(line.toCbor());
    QCborMap map;
    map.insert(QStringLiteral("id"), id);
    map.insert(QStringLiteral("entry_number"), entryNumber);
    map.insert(QStringLiteral("date"), Iso8601::format(date));
    map.insert(QStringLiteral("description"), description);
    map.insert(QStringLiteral("lines"), lineArray);
    map.insert(QStringLiteral("total_debit"), QCborValue(totalDebit));
    map.insert(QStringLiteral("total_credit"), QCborValue(totalCredit));
    map.insert(QStringLiteral("reference"), optionalCbor(reference));
    map.insert(QStringLiteral("status"), status);
    map.insert(QStringLiteral("notes"), optionalCbor(notes));
    return map;
}

// QJsonObject keeps its keys sorted, so the order of insertion is lost here; use toJsonText where
// field order counts.
QJsonObject JournalEntryModel::toJson() const {
    return toCbor().toJsonObject();
}

QByteArray JournalEntryModel::toJsonText() const {
    return JsonText::encode(toCbor());
}

QString JournalEntryModel::toString() const {
    QStringList lineTexts;
    for (const JournalEntryLine &line : lines)
        lineTexts.append(line.toString());
    QString out = QStringLiteral("JournalEntryModel(");
    RecordText::append(out, "id", id);
    RecordText::append(out, "entryNumber", entryNumber);
    RecordText::append(out, "date", date);
    RecordText::append(out, "description", description);
    // Two lines appear as "[JournalEntryLine(...), JournalEntryLine(...)]", and no lines as "[]".
    RecordText::append(out, "lines", u'[' + lineTexts.join(QStringLiteral(", ")) + u']');
    RecordText::append(out, "totalDebit", realText(totalDebit));
    RecordText::append(out, "totalCredit", realText(totalCredit));
    RecordText::append(out, "reference", reference);
    RecordText::append(out, "status", status);
    RecordText::append(out, "notes", notes);
    return out + u')';
}

size_t qHash(const JournalEntryModel &e, size_t seed) {
    size_t h =
        qHashMulti(seed, e.id, e.entryNumber, e.date, e.description, e.totalDebit, e.totalCredit, e.status);
    h = RecordText::hashOptional(e.reference, h);
    h = RecordText::hashOptional(e.notes, h);
    // Folding each line into the running hash makes the order count, in keeping with list
    // equality. An entry without lines keeps the hash of its own fields.
    for (const JournalEntryLine &line : e.lines)
        h = qHash(line, h);
    return h;
}

namespace JournalMoney {

// Rounding absorbs binary noise: 0.1 + 0.2 scales to slightly more than 30 and still gives 30, the
// same as 0.3.
qint64 cents(double amount) {
    const double scaled = amount * 100.0;
    if (const std::optional<qint64> whole = NumberText::roundedInt64(scaled))
        return *whole;
    // Beyond the 64-bit range the amount saturates; NaN counts as nothing.
    if (std::isnan(scaled))
        return 0;
    return scaled > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

bool sameAmount(double a, double b) {
    // These values skip cents(), which would make different amounts look alike: 1e300 and 2e300
    // both saturate to the maximum, and NaN would equal 0. Compared directly, NaN equals nothing,
    // not even itself. Within the limit, 9e15 scales to 9e17, well inside 64 bits.
    if (!std::isfinite(a) || !std::isfinite(b) || std::fabs(a) > 9e15 || std::fabs(b) > 9e15)
        return a == b;
    // 10.00 and 10.01 become 1000 and 1001 and differ; 0.1 + 0.2 and 0.3 both become 30 and match.
    return cents(a) == cents(b);
}

} // namespace JournalMoney
