/*
 * Builds the text and the hash of an invoice from its members by name, for whichever record type
 * is passed in. The element type of items must offer toString() and a qHash overload, since both
 * functions hand the lines over to those. A field added to the records has to be added to each
 * function by hand.
 */
#pragma once

#include "core/utils/iso8601.h"
#include "core/utils/record_text.h"

#include <QHashFunctions>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>

// The wire record and the domain entity of an invoice carry the same fields; their textual forms
// ("Name(id: ..., ...)") and hashes are written once here.
namespace InvoiceFields {

template <typename Invoice>
QString text(QLatin1StringView name, const Invoice &m) {
    using RecordText::optionalText;
    using RecordText::realText;
    // Lines are joined separately, so an invoice without lines prints "items: []" with no stray
    // comma.
    QStringList lines;
    for (const auto &item : m.items)
        lines.append(item.toString());
    return name + QStringLiteral("(id: ") + m.id + QStringLiteral(", invoiceNumber: ") + m.invoiceNumber +
           QStringLiteral(", customerName: ") + m.customerName + QStringLiteral(", customerPhone: ") +
           optionalText(m.customerPhone) + QStringLiteral(", customerEmail: ") +
           optionalText(m.customerEmail) + QStringLiteral(", date: ") + Iso8601::format(m.date) +
           QStringLiteral(", dueDate: ") + Iso8601::format(m.dueDate) + QStringLiteral(", items: [") +
           lines.join(QStringLiteral(", ")) + QStringLiteral("], subtotal: ") + realText(m.subtotal) +
           QStringLiteral(", taxRate: ") + realText(m.taxRate) + QStringLiteral(", taxAmount: ") +
           realText(m.taxAmount) + QStringLiteral(", discount: ") + realText(m.discount) +
           QStringLiteral(", total: ") + realText(m.total) + QStringLiteral(", status: ") + m.status +
           QStringLiteral(", notes: ") + optionalText(m.notes) + QStringLiteral(", paymentTerms: ") +
           optionalText(m.paymentTerms) + QLatin1Char(')');
}

template <typename Invoice>
size_t hash(const Invoice &m, size_t seed) {
    // The seed goes in first and each later step takes the hash so far as its seed, so every field
    // affects the result and order matters.
    size_t h = qHashMulti(seed, m.id, m.invoiceNumber, m.customerName, m.date, m.dueDate, m.subtotal,
                          m.taxRate, m.taxAmount, m.discount, m.total, m.status);
    // The list holds pointers of a single type, so all four members must have the same optional
    // type; pointers also avoid copying the texts.
    for (const auto *optional : {&m.customerPhone, &m.customerEmail, &m.notes, &m.paymentTerms})
        h = RecordText::hashOptional(*optional, h);
    // Chaining makes the order of lines count, which matches the comparison of the lists. Without
    // lines the hash stays as it is.
    for (const auto &item : m.items)
        h = qHash(item, h);
    return h;
}

} // namespace InvoiceFields
