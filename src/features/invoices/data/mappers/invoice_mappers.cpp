/*
 * Copies wire invoices into domain invoices, converting the lines first and then the record around
 * them.
 */
#include "invoice_mappers.h"

InvoiceLineItem InvoiceItemMapper::toEntity(const InvoiceItem &item) {
    return InvoiceLineItem{item.id, item.description, item.quantity, item.unitPrice, item.total};
}

Invoice InvoiceModelMapper::toEntity(const InvoiceModel &m) {
    QList<InvoiceLineItem> lines;
    lines.reserve(m.items.size());
    for (const InvoiceItem &item : m.items)
        lines.append(InvoiceItemMapper::toEntity(item));
    // Values are matched by position, so they must follow the declaration order of Invoice.
    // Swapping two neighbours of one type, such as taxRate and taxAmount, would still compile.
    return Invoice{m.id,      m.invoiceNumber,  m.customerName, m.customerPhone, m.customerEmail, m.date,
                   m.dueDate, std::move(lines), m.subtotal,     m.taxRate,       m.taxAmount,     m.discount,
                   m.total,   m.status,         m.notes,        m.paymentTerms};
}
