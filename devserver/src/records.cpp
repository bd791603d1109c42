/*
 * Turns JSON input into complete invoice, payment and journal entry records, or into a Rejection
 * with the first problem found. Each builder reads through a Reader, which notes a failure and
 * lets reading go on with fallback values; a list element gets a Reader of its own, whose failure
 * is handed up to the record's. Amounts that can be derived are computed when missing. The
 * finished record is then checked again against a table of members and rules, which catches what
 * the computing may have spoiled, such as an overflow.
 */
#include "records.h"

#include "iso8601.h"

#include <QDateTime>
#include <QJsonArray>
#include <QSet>

#include <cmath>
#include <limits>
#include <optional>

namespace devserver {

namespace {

const QSet<QString> kInvoiceStatuses = {"draft", "sent", "paid", "overdue", "cancelled"};
const QSet<QString> kPaymentTypes = {"received", "issued"};
const QSet<QString> kPaymentMethods = {"cash", "bank_transfer", "check", "credit_card"};

std::optional<QDateTime> parseIso(const QString &text) {
    return Iso8601::parse(text);
}

// Both limits are exact in a double, so comparing with them involves no rounding.
constexpr double kIntMin = double(std::numeric_limits<int>::min());
constexpr double kIntMax = double(std::numeric_limits<int>::max());

// Reads members of one JSON object, remembering the first problem found.
class Reader {
public:
    Reader(const QJsonObject &object, QString where, QString path = {})
        : m_object(object)
        , m_where(std::move(where))
        , m_path(std::move(path)) {}

    bool failed() const { return m_failed.has_value(); }
    // Call it only after failed() has returned true, as there is nothing to return otherwise.
    Rejection rejection() const { return *m_failed; }
    // Later problems are dropped, so those caused by a fallback value cannot hide the real one.
    void fail(const QString &error, const QString &message, int status = 400, const QString &field = {}) {
        if (!m_failed)
            m_failed = Rejection{error, status, message, field};
    }
    // Takes over the failure of a line's Reader unchanged; its message and field already carry the
    // line's prefixes.
    void fail(const Rejection &r) { fail(r.error, r.message, r.status, r.field); }
    void invalid(const QString &key, const QString &message) {
        fail("validation_error", name(key) + message, 400, m_path + key);
    }

    // A null counts as absent, as it does in the reading methods below.
    bool present(const QString &key) const { return m_object.contains(key) && !m_object.value(key).isNull(); }

    // Blanks are trimmed for the test only, and the text is returned as sent. An optional text may
    // be empty.
    QString text(const QString &key, bool required, const QString &fallback = {}) {
        const QJsonValue v = m_object.value(key);
        if (v.isUndefined() || v.isNull()) {
            if (required)
                invalid(key, " is required.");
            return fallback;
        }
        if (!v.isString()) {
            invalid(key, " must be a text.");
            return fallback;
        }
        if (required && v.toString().trimmed().isEmpty())
            invalid(key, " must not be empty.");
        return v.toString();
    }

    // Absent becomes an explicit null, so the stored record holds the member either way.
    QJsonValue optionalText(const QString &key) {
        const QJsonValue v = m_object.value(key);
        if (v.isUndefined() || v.isNull())
            return QJsonValue::Null;
        if (!v.isString()) {
            invalid(key, " must be a text or null.");
            return QJsonValue::Null;
        }
        return v;
    }

    // Optional means that the member may be missing, not that it may be wrong: the text "5" is a
    // failure even when `required` is false.
    std::optional<double> number(const QString &key, bool required) {
        const QJsonValue v = m_object.value(key);
        if (v.isUndefined() || v.isNull()) {
            if (required)
                invalid(key, " is required.");
            return std::nullopt;
        }
        if (!v.isDouble() || !std::isfinite(v.toDouble())) {
            invalid(key, " must be a finite number.");
            return std::nullopt;
        }
        return v.toDouble();
    }

    // A number without a fraction that the client holds in an int.
    std::optional<double> whole(const QString &key, bool required) {
        // 2.0 passes and 2.5 does not. A failure in number comes back as nothing and skips the
        // range test, so one bad value gets one message.
        const std::optional<double> value = number(key, required);
        if (value && (*value != std::trunc(*value) || *value < kIntMin || *value > kIntMax)) {
            invalid(key, " must be a whole number from -2147483648 to 2147483647.");
            return std::nullopt;
        }
        return value;
    }

    QString date(const QString &key, bool required) {
        // An empty optional date passes and is returned empty, which lets buildInvoice fill in the
        // due date. A blank but not empty one goes to the parser.
        const QString t = text(key, required);
        if (!t.isEmpty() && !isIsoDateTime(t))
            invalid(key, " must be an ISO-8601 date or date-time the client can read "
                         "(year up to 9999, valid day, time and offset).");
        return t;
    }

    // The list is required in each use, but an empty one passes here; a minimum length is up to
    // the builder.
    QJsonArray list(const QString &key) {
        const QJsonValue v = m_object.value(key);
        if (!v.isArray()) {
            invalid(key, v.isUndefined() || v.isNull() ? " is required." : " must be a list.");
            return {};
        }
        return v.toArray();
    }

    QString name(const QString &key) const { return m_where + "'" + key + "'"; }

private:
    const QJsonObject &m_object;
    QString m_where;
    QString m_path;
    std::optional<Rejection> m_failed;
};

// Works on top-level members only, so a new "items" list replaces the old one whole. A null
// overrides the stored value and is then read as absent: changing "total" to null has it computed
// afresh.
QJsonObject merged(const QJsonObject &existing, const QJsonObject &changes) {
    QJsonObject result = existing;
    for (auto it = changes.begin(); it != changes.end(); ++it)
        result.insert(it.key(), it.value());
    return result;
}

// Keeps a text id, writes a number as digits (7 becomes "7") and otherwise uses the position
// counted from 1, so the first line without an id gets "1".
QString lineId(const QJsonValue &value, qsizetype index) {
    if (value.isString() && !value.toString().isEmpty())
        return value.toString();
    const double number = value.toDouble();
    // The limit stays below 2 to the power of 53, up to which a double holds each whole number,
    // and makes the cast to qint64 well defined.
    if (value.isDouble() && std::fabs(number) < 9.0e15) // exact in a double and in range
        return QString::number(qint64(number));
    return QString::number(index + 1);
}

// The client's strict readers, member by member: what each stored record must hold.
enum class Rule { Text, OptionalText, Real, Whole, Date, List };
// One row of the tables below. A member that a builder starts to store needs a row here too, or
// the final check passes over it.
struct Member {
    const char *key;
    Rule rule;
};
constexpr Member kInvoiceMembers[] = {{"id", Rule::Text},
                                      {"invoice_number", Rule::Text},
                                      {"customer_name", Rule::Text},
                                      {"customer_phone", Rule::OptionalText},
                                      {"customer_email", Rule::OptionalText},
                                      {"date", Rule::Date},
                                      {"due_date", Rule::Date},
                                      {"items", Rule::List},
                                      {"subtotal", Rule::Real},
                                      {"tax_rate", Rule::Real},
                                      {"tax_amount", Rule::Real},
                                      {"discount", Rule::Real},
                                      {"total", Rule::Real},
                                      {"status", Rule::Text},
                                      {"notes", Rule::OptionalText},
                                      {"payment_terms", Rule::OptionalText}};
constexpr Member kInvoiceLineMembers[] = {{"id", Rule::Text},
                                          {"description", Rule::Text},
                                          {"quantity", Rule::Whole},
                                          {"unit_price", Rule::Real},
                                          {"total", Rule::Real}};
constexpr Member kPaymentMembers[] = {{"id", Rule::Text},
                                      {"payment_number", Rule::Text},
                                      {"type", Rule::Text},
                                      {"amount", Rule::Real},
                                      {"date", Rule::Date},
                                      {"customer_name", Rule::OptionalText},
                                      {"supplier_name", Rule::OptionalText},
                                      {"reference", Rule::OptionalText},
                                      {"payment_method", Rule::Text},
                                      {"bank_account", Rule::OptionalText},
                                      {"check_number", Rule::OptionalText},
                                      {"notes", Rule::OptionalText},
                                      {"status", Rule::Text},
                                      {"invoice_id", Rule::OptionalText}};
constexpr Member kJournalMembers[] = {{"id", Rule::Text},           {"entry_number", Rule::Text},
                                      {"date", Rule::Date},         {"description", Rule::Text},
                                      {"lines", Rule::List},        {"total_debit", Rule::Real},
                                      {"total_credit", Rule::Real}, {"reference", Rule::OptionalText},
                                      {"status", Rule::Text},       {"notes", Rule::OptionalText}};
constexpr Member kJournalLineMembers[] = {{"id", Rule::Text},           {"account_code", Rule::Text},
                                          {"account_name", Rule::Text}, {"debit", Rule::Real},
                                          {"credit", Rule::Real},       {"description", Rule::OptionalText}};

// Checks the finished record, not the input. A missing member passes only under OptionalText,
// since an undefined value is neither a text, a number nor a list. The array is taken by reference
// so that its length N is deduced and the loop covers each row.
template <size_t N>
std::optional<Rejection> unreadable(const QJsonObject &object, const Member (&members)[N],
                                    const QString &where, const QString &path) {
    for (const Member &member : members) {
        const QJsonValue v = object.value(QLatin1String(member.key));
        bool ok = false;
        switch (member.rule) {
        case Rule::Text:
            ok = v.isString();
            break;
        case Rule::OptionalText:
            ok = v.isString() || v.isNull() || v.isUndefined();
            break;
        case Rule::Real:
            // Sums and products can overflow although each input was finite: a quantity of 2 at a
            // unit price of 1e308 is more than a double can hold.
            ok = v.isDouble() && std::isfinite(v.toDouble());
            break;
        case Rule::Whole:
            ok = v.isDouble() && v.toDouble() == std::trunc(v.toDouble()) && v.toDouble() >= kIntMin &&
                 v.toDouble() <= kIntMax;
            break;
        case Rule::Date:
            ok = v.isString() && isIsoDateTime(v.toString());
            break;
        case Rule::List:
            ok = v.isArray();
            break;
        }
        if (!ok)
            return Rejection{"validation_error", 400,
                             QString("%1'%2' would not be readable (out of range or not finite).")
                                 .arg(where, QLatin1String(member.key)),
                             path + QLatin1String(member.key)};
    }
    return std::nullopt;
}

template <size_t N, size_t L>
std::optional<Rejection> unreadableRecord(const QJsonObject &record, const Member (&members)[N],
                                          const char *linesKey, const Member (&lineMembers)[L],
                                          const QString &where, const QString &lineWhere) {
    // The record goes first, which also settles that `linesKey` holds a list before its lines are
    // read.
    if (auto problem = unreadable(record, members, where, {}))
        return problem;
    const QJsonArray lines = record.value(QLatin1String(linesKey)).toArray();
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (auto problem = unreadable(lines[i].toObject(), lineMembers, lineWhere.arg(i + 1),
                                      QString("%1[%2].").arg(QLatin1String(linesKey)).arg(i)))
            return problem;
    return std::nullopt;
}

bool nearlyEqual(double a, double b) {
    return std::fabs(a - b) < 0.005;
}

} // namespace

bool isIsoDateTime(const QString &text) {
    return parseIso(text).has_value();
}

// Converts to UTC in one fixed layout, so that comparing the keys as text orders them by time:
// 01:00 on 1 March 2024 at offset +02:00 becomes "2024-02-29T23:00:00.000Z". An unreadable date
// gives an empty key.
QString orderKeyForDate(const QString &isoDate) {
    const std::optional<QDateTime> date = parseIso(isoDate);
    return date ? date->toUTC().toString(Qt::ISODateWithMs) : QString();
}

// Builds the record from nothing, member by member, so unknown members of the input are dropped.
// The id comes from the argument, whatever the input says, while `invoiceNumber` is used only when
// the input holds none.
Checked buildInvoice(const QJsonObject &existing, const QJsonObject &changes, const QString &id,
                     const QString &invoiceNumber) {
    const QJsonObject in = merged(existing, changes);
    Reader r(in, "Invoice field ");
    QJsonObject out;
    out["id"] = id;
    out["invoice_number"] = r.present("invoice_number") ? r.text("invoice_number", true) : invoiceNumber;
    out["customer_name"] = r.text("customer_name", true);
    for (const char *key : {"customer_phone", "customer_email", "notes", "payment_terms"})
        out[key] = r.optionalText(key);
    const QString date = r.date("date", true);
    out["date"] = date;
    QString due = r.date("due_date", false);
    // The date is tested again because a bad one has only been noted so far, and parseIso would
    // return nothing to dereference. An invoice of 2024-01-01T00:00:00Z falls due on 2024-01-31.
    if (due.isEmpty() && isIsoDateTime(date))
        due = Iso8601::format(parseIso(date)->toUTC().addDays(30));
    out["due_date"] = due;

    QJsonArray items;
    double lineSum = 0;
    const QJsonArray inItems = r.list("items");
    // Stops at the first failure, including one found before the list, since the record is refused
    // anyway.
    for (qsizetype i = 0; i < inItems.size() && !r.failed(); ++i) {
        if (!inItems[i].isObject()) {
            r.fail("validation_error", QString("Invoice line %1 must be an object.").arg(i + 1), 400,
                   QString("items[%1]").arg(i));
            break;
        }
        const QJsonObject line = inItems[i].toObject();
        Reader lr(line, QString("Invoice line %1 field ").arg(i + 1), QString("items[%1].").arg(i));
        const QString description = lr.text("description", false);
        const double quantity = lr.whole("quantity", true).value_or(0);
        const double unitPrice = lr.number("unit_price", true).value_or(0);
        // A total that was sent is kept as it is; only a missing one becomes quantity times price,
        // so 3 at 20 gives 60.
        const double total = lr.number("total", false).value_or(quantity * unitPrice);
        if (lr.failed()) {
            r.fail(lr.rejection());
            break;
        }
        lineSum += total;
        items.append(QJsonObject{{"id", lineId(line.value("id"), i)},
                                 {"description", description},
                                 {"quantity", quantity},
                                 {"unit_price", unitPrice},
                                 {"total", total}});
    }
    out["items"] = items;
    // Each amount that was sent wins over the computed one, and the later ones build on it. Lines
    // adding up to 200 with a tax rate of 10 and a discount of 15 give a tax of 20 and a total of
    // 205. The order matters, as each step uses the results above it.
    const double subtotal = r.number("subtotal", false).value_or(lineSum);
    const double taxRate = r.number("tax_rate", false).value_or(0);
    const double taxAmount = r.number("tax_amount", false).value_or(subtotal * taxRate / 100.0);
    const double discount = r.number("discount", false).value_or(0);
    const double total = r.number("total", false).value_or(subtotal + taxAmount - discount);
    out["subtotal"] = subtotal;
    out["tax_rate"] = taxRate;
    out["tax_amount"] = taxAmount;
    out["discount"] = discount;
    out["total"] = total;
    const QString status = r.present("status") ? r.text("status", true) : QStringLiteral("draft");
    if (!r.failed() && !kInvoiceStatuses.contains(status))
        r.fail("validation_error", "Invoice status must be one of draft, sent, paid, overdue or cancelled.",
               400, "status");
    out["status"] = status;
    // Comes before the table check, because after a failure `out` holds fallback values and would
    // be refused for the wrong reason.
    if (r.failed())
        return r.rejection();
    if (auto problem = unreadableRecord(out, kInvoiceMembers, "items", kInvoiceLineMembers, "Invoice field ",
                                        "Invoice line %1 field "))
        return *problem;
    return out;
}

// Takes no stored record to merge with, so the input must hold all required members itself.
Checked buildPayment(const QJsonObject &in, const QString &id, const QString &paymentNumber) {
    Reader r(in, "Payment field ");
    QJsonObject out;
    out["id"] = id;
    out["payment_number"] = r.present("payment_number") ? r.text("payment_number", true) : paymentNumber;
    const QString type = r.text("type", true);
    if (!r.failed() && !kPaymentTypes.contains(type))
        r.fail("validation_error", "Payment type must be received or issued.", 400, "type");
    out["type"] = type;
    const double amount = r.number("amount", true).value_or(0);
    // The failure test keeps the fallback 0 of a missing amount from being judged as a real one.
    if (!r.failed() && amount <= 0)
        r.fail("validation_error", "The payment amount must be greater than zero.", 400, "amount");
    out["amount"] = amount;
    out["date"] = r.date("date", true);
    const QString method = r.text("payment_method", true);
    if (!r.failed() && !kPaymentMethods.contains(method))
        r.fail("validation_error", "Payment method must be cash, bank_transfer, check or credit_card.", 400,
               "payment_method");
    out["payment_method"] = method;
    // Any text that is not blank is accepted, unlike the type and the method, which must come from
    // the sets at the top.
    out["status"] = r.present("status") ? r.text("status", true) : QStringLiteral("completed");
    for (const char *key : {"customer_name", "supplier_name", "reference", "bank_account", "check_number",
                            "notes", "invoice_id"})
        out[key] = r.optionalText(key);
    if (r.failed())
        return r.rejection();
    // A payment has no lines, so the plain member check is enough.
    if (auto problem = unreadable(out, kPaymentMembers, "Payment field ", {}))
        return *problem;
    return out;
}

// Merges and numbers like buildInvoice, but the amounts must also agree with each other before the
// entry is accepted.
Checked buildJournalEntry(const QJsonObject &existing, const QJsonObject &changes, const QString &id,
                          const QString &entryNumber) {
    const QJsonObject in = merged(existing, changes);
    Reader r(in, "Journal entry field ");
    QJsonObject out;
    out["id"] = id;
    out["entry_number"] = r.present("entry_number") ? r.text("entry_number", true) : entryNumber;
    out["date"] = r.date("date", true);
    out["description"] = r.text("description", true);
    out["reference"] = r.optionalText("reference");
    out["notes"] = r.optionalText("notes");
    out["status"] = r.present("status") ? r.text("status", true) : QStringLiteral("posted");

    QJsonArray lines;
    double debits = 0;
    double credits = 0;
    const QJsonArray inLines = r.list("lines");
    for (qsizetype i = 0; i < inLines.size() && !r.failed(); ++i) {
        if (!inLines[i].isObject()) {
            r.fail("validation_error", QString("Journal line %1 must be an object.").arg(i + 1), 400,
                   QString("lines[%1]").arg(i));
            break;
        }
        const QJsonObject line = inLines[i].toObject();
        Reader lr(line, QString("Journal line %1 field ").arg(i + 1), QString("lines[%1].").arg(i));
        const QString code = lr.text("account_code", true);
        const QString name = lr.text("account_name", true);
        // A line usually fills one side only, so a missing side counts as 0.
        const double debit = lr.number("debit", false).value_or(0);
        const double credit = lr.number("credit", false).value_or(0);
        const QJsonValue description = lr.optionalText("description");
        if (lr.failed()) {
            r.fail(lr.rejection());
            break;
        }
        debits += debit;
        credits += credit;
        lines.append(QJsonObject{{"id", lineId(line.value("id"), i)},
                                 {"account_code", code},
                                 {"account_name", name},
                                 {"debit", debit},
                                 {"credit", credit},
                                 {"description", description}});
    }
    out["lines"] = lines;
    const double totalDebit = r.number("total_debit", false).value_or(debits);
    const double totalCredit = r.number("total_credit", false).value_or(credits);
    // Totals that were sent must match the lines: 60 and 40 allow 100 but not 100.01. Computed
    // totals equal the sums and pass unless the sums overflowed.
    if (!r.failed() && (!nearlyEqual(totalDebit, debits) || !nearlyEqual(totalCredit, credits)))
        r.fail("validation_error", "The entry totals do not match the sum of its lines.");
    // Needs two lines at least, so a single line with 100 on both sides is refused although its
    // sums agree. The status is 422, not 400, because the members are well formed and only their
    // sense is wrong.
    if (!r.failed() && (lines.size() < 2 || !nearlyEqual(debits, credits) || debits <= 0))
        r.fail("unbalanced_entry",
               "The entry is not balanced: debits and credits must be equal and above zero.", 422);
    out["total_debit"] = totalDebit;
    out["total_credit"] = totalCredit;
    if (r.failed())
        return r.rejection();
    if (auto problem = unreadableRecord(out, kJournalMembers, "lines", kJournalLineMembers,
                                        "Journal entry field ", "Journal line %1 field "))
        return *problem;
    return out;
}

} // namespace devserver
