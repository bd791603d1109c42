#include "invoice.h"

#include "core/utils/iso8601.h"
#include "data/models/json_fields.h"

#include <QHash>
#include <QStringList>

using JsonFields::optionalText;
using JsonFields::realText;

QString InvoiceLineItem::toString() const {
    return QStringLiteral("InvoiceLineItem(id: %1, description: %2, quantity: %3, unitPrice: %4, total: %5)")
        .arg(id, description, QString::number(quantity), realText(unitPrice), realText(total));
}

size_t qHash(const InvoiceLineItem &item, size_t seed) {
    return qHashMulti(seed, item.id, item.description, item.quantity, item.unitPrice, item.total);
}

QString Invoice::toString() const {
    QStringList lines;
    for (const InvoiceLineItem &item : items)
        lines.append(item.toString());
    return QStringLiteral("Invoice(id: ") + id + QStringLiteral(", invoiceNumber: ") + invoiceNumber +
           QStringLiteral(", customerName: ") + customerName + QStringLiteral(", customerPhone: ") +
           optionalText(customerPhone) + QStringLiteral(", customerEmail: ") + optionalText(customerEmail) +
           QStringLiteral(", date: ") + Iso8601::format(date) + QStringLiteral(", dueDate: ") +
           Iso8601::format(dueDate) + QStringLiteral(", items: [") + lines.join(QStringLiteral(", ")) +
           QStringLiteral("], subtotal: ") + realText(subtotal) + QStringLiteral(", taxRate: ") +
           realText(taxRate) + QStringLiteral(", taxAmount: ") + realText(taxAmount) +
           QStringLiteral(", discount: ") + realText(discount) + QStringLiteral(", total: ") +
           realText(total) + QStringLiteral(", status: ") + status + QStringLiteral(", notes: ") +
           optionalText(notes) + QStringLiteral(", paymentTerms: ") + optionalText(paymentTerms) +
           QLatin1Char(')');
}

size_t qHash(const Invoice &m, size_t seed) {
    size_t h = qHashMulti(seed, m.id, m.invoiceNumber, m.customerName, m.date, m.dueDate, m.subtotal,
                          m.taxRate, m.taxAmount, m.discount, m.total, m.status);
    for (const std::optional<QString> *text : {&m.customerPhone, &m.customerEmail, &m.notes, &m.paymentTerms})
        h = qHashMulti(h, text->has_value(), text->value_or(QString()));
    for (const InvoiceLineItem &item : m.items)
        h = qHash(item, h);
    return h;
}
