/*
 * Copies invoices between the wire form and the domain form, field by field, with the lines built
 * first and then moved into the result.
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
    // The values are matched by position, so they must follow the order in which Invoice declares
    // its members. Two neighbours of the same type would swap without a compile error.
    return Invoice{m.id,      m.invoiceNumber,  m.customerName, m.customerPhone, m.customerEmail, m.date,
                   m.dueDate, std::move(lines), m.subtotal,     m.taxRate,       m.taxAmount,     m.discount,
                   m.total,   m.status,         m.notes,        m.paymentTerms};
}

InvoiceModel InvoiceModelMapper::toModel(const Invoice &e) {
    QList<InvoiceItem> items;
    items.reserve(e.items.size());
    for (const InvoiceLineItem &line : e.items)
        items.append(InvoiceItem{line.id, line.description, line.quantity, line.unitPrice, line.total});
    // Positional as well, in the member order of InvoiceModel.
    return InvoiceModel{e.id,          e.invoiceNumber, e.customerName,   e.customerPhone, e.customerEmail,
                        e.date,        e.dueDate,       std::move(items), e.subtotal,      e.taxRate,
                        e.taxAmount,   e.discount,      e.total,          e.status,        e.notes,
                        e.paymentTerms};
}
