#include "records.h"

#include <QDateTime>
#include <QJsonArray>
#include <QSet>

#include <cmath>
#include <optional>

namespace devserver {

namespace {

const QSet<QString> kInvoiceStatuses = {"draft", "sent", "paid", "overdue", "cancelled"};
const QSet<QString> kPaymentTypes = {"received", "issued"};
const QSet<QString> kPaymentMethods = {"cash", "bank_transfer", "check", "credit_card"};

QDateTime parseIso(const QString &text) {
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid()) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (date.isValid())
            dt = date.startOfDay();
    }
    return dt;
}

// Reads members of one JSON object, remembering the first problem found.
class Reader {
public:
    Reader(const QJsonObject &object, QString where)
        : m_object(object)
        , m_where(std::move(where)) {}

    bool failed() const { return m_failed.has_value(); }
    Rejection rejection() const { return *m_failed; }
    void fail(const QString &error, const QString &message, int status = 400) {
        if (!m_failed)
            m_failed = Rejection{error, status, message};
    }

    bool present(const QString &key) const { return m_object.contains(key) && !m_object.value(key).isNull(); }

    QString text(const QString &key, bool required, const QString &fallback = {}) {
        const QJsonValue v = m_object.value(key);
        if (v.isUndefined() || v.isNull()) {
            if (required)
                fail("validation_error", name(key) + " is required.");
            return fallback;
        }
        if (!v.isString()) {
            fail("validation_error", name(key) + " must be a text.");
            return fallback;
        }
        if (required && v.toString().trimmed().isEmpty())
            fail("validation_error", name(key) + " must not be empty.");
        return v.toString();
    }

    QJsonValue optionalText(const QString &key) {
        const QJsonValue v = m_object.value(key);
        if (v.isUndefined() || v.isNull())
            return QJsonValue::Null;
        if (!v.isString()) {
            fail("validation_error", name(key) + " must be a text or null.");
            return QJsonValue::Null;
        }
        return v;
    }

    std::optional<double> number(const QString &key, bool required) {
        const QJsonValue v = m_object.value(key);
        if (v.isUndefined() || v.isNull()) {
            if (required)
                fail("validation_error", name(key) + " is required.");
            return std::nullopt;
        }
        if (!v.isDouble() || !std::isfinite(v.toDouble())) {
            fail("validation_error", name(key) + " must be a number.");
            return std::nullopt;
        }
        return v.toDouble();
    }

    QString date(const QString &key, bool required) {
        const QString t = text(key, required);
        if (!t.isEmpty() && !isIsoDateTime(t))
            fail("validation_error", name(key) + " must be an ISO-8601 date or date-time.");
        return t;
    }

    QJsonArray list(const QString &key) {
        const QJsonValue v = m_object.value(key);
        if (!v.isArray()) {
            fail("validation_error",
                 name(key) + (v.isUndefined() || v.isNull() ? " is required." : " must be a list."));
            return {};
        }
        return v.toArray();
    }

    QString name(const QString &key) const { return m_where + "'" + key + "'"; }

private:
    const QJsonObject &m_object;
    QString m_where;
    std::optional<Rejection> m_failed;
};

QJsonObject merged(const QJsonObject &existing, const QJsonObject &changes) {
    QJsonObject result = existing;
    for (auto it = changes.begin(); it != changes.end(); ++it)
        result.insert(it.key(), it.value());
    return result;
}

QString lineId(const QJsonValue &value, qsizetype index) {
    if (value.isString() && !value.toString().isEmpty())
        return value.toString();
    if (value.isDouble())
        return QString::number(qint64(value.toDouble()));
    return QString::number(index + 1);
}

bool nearlyEqual(double a, double b) {
    return std::fabs(a - b) < 0.005;
}

} // namespace

bool isIsoDateTime(const QString &text) {
    return parseIso(text).isValid();
}

QString orderKeyForDate(const QString &isoDate) {
    return parseIso(isoDate).toUTC().toString(Qt::ISODateWithMs);
}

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
    if (due.isEmpty() && isIsoDateTime(date))
        due = parseIso(date).toUTC().addDays(30).toString(Qt::ISODateWithMs);
    out["due_date"] = due;

    QJsonArray items;
    double lineSum = 0;
    const QJsonArray inItems = r.list("items");
    for (qsizetype i = 0; i < inItems.size() && !r.failed(); ++i) {
        if (!inItems[i].isObject()) {
            r.fail("validation_error", QString("Invoice line %1 must be an object.").arg(i + 1));
            break;
        }
        const QJsonObject line = inItems[i].toObject();
        Reader lr(line, QString("Invoice line %1 field ").arg(i + 1));
        const QString description = lr.text("description", false);
        const double quantity = lr.number("quantity", true).value_or(0);
        const double unitPrice = lr.number("unit_price", true).value_or(0);
        const double total = lr.number("total", false).value_or(std::trunc(quantity) * unitPrice);
        if (lr.failed()) {
            const Rejection rej = lr.rejection();
            r.fail(rej.error, rej.message, rej.status);
            break;
        }
        lineSum += total;
        items.append(QJsonObject{{"id", lineId(line.value("id"), i)},
                                 {"description", description},
                                 {"quantity", qint64(std::trunc(quantity))},
                                 {"unit_price", unitPrice},
                                 {"total", total}});
    }
    out["items"] = items;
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
        r.fail("validation_error", "Invoice status must be one of draft, sent, paid, overdue or cancelled.");
    out["status"] = status;
    if (r.failed())
        return r.rejection();
    return out;
}

Checked buildPayment(const QJsonObject &in, const QString &id, const QString &paymentNumber) {
    Reader r(in, "Payment field ");
    QJsonObject out;
    out["id"] = id;
    out["payment_number"] = r.present("payment_number") ? r.text("payment_number", true) : paymentNumber;
    const QString type = r.text("type", true);
    if (!r.failed() && !kPaymentTypes.contains(type))
        r.fail("validation_error", "Payment type must be received or issued.");
    out["type"] = type;
    const double amount = r.number("amount", true).value_or(0);
    if (!r.failed() && amount <= 0)
        r.fail("validation_error", "The payment amount must be greater than zero.");
    out["amount"] = amount;
    out["date"] = r.date("date", true);
    const QString method = r.text("payment_method", true);
    if (!r.failed() && !kPaymentMethods.contains(method))
        r.fail("validation_error", "Payment method must be cash, bank_transfer, check or credit_card.");
    out["payment_method"] = method;
    out["status"] = r.present("status") ? r.text("status", true) : QStringLiteral("completed");
    for (const char *key : {"customer_name", "supplier_name", "reference", "bank_account", "check_number",
                            "notes", "invoice_id"})
        out[key] = r.optionalText(key);
    if (r.failed())
        return r.rejection();
    return out;
}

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
            r.fail("validation_error", QString("Journal line %1 must be an object.").arg(i + 1));
            break;
        }
        const QJsonObject line = inLines[i].toObject();
        Reader lr(line, QString("Journal line %1 field ").arg(i + 1));
        const QString code = lr.text("account_code", true);
        const QString name = lr.text("account_name", true);
        const double debit = lr.number("debit", false).value_or(0);
        const double credit = lr.number("credit", false).value_or(0);
        const QJsonValue description = lr.optionalText("description");
        if (lr.failed()) {
            const Rejection rej = lr.rejection();
            r.fail(rej.error, rej.message, rej.status);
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
    if (!r.failed() && (!nearlyEqual(totalDebit, debits) || !nearlyEqual(totalCredit, credits)))
        r.fail("validation_error", "The entry totals do not match the sum of its lines.");
    if (!r.failed() && (lines.size() < 2 || !nearlyEqual(debits, credits) || debits <= 0))
        r.fail("unbalanced_entry",
               "The entry is not balanced: debits and credits must be equal and above zero.", 422);
    out["total_debit"] = totalDebit;
    out["total_credit"] = totalCredit;
    if (r.failed())
        return r.rejection();
    return out;
}

} // namespace devserver
