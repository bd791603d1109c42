/*
 * Supplies the text and hash functions of the domain invoice; the line writes its own, while the
 * invoice uses the shared templates.
 */
#include "invoice.h"

#include "core/utils/record_text.h"
#include "features/invoices/domain/entities/invoice_fields.h"

#include <QHash>

using RecordText::realText;

QString InvoiceLineItem::toString() const {
    // One arg() call fills all places in a single pass, so a "%1" inside a description is not
    // replaced.
    return QStringLiteral("InvoiceLineItem(id: %1, description: %2, quantity: %3, unitPrice: %4, total: %5)")
        .arg(id, description, QString::number(quantity), realText(unitPrice), realText(total));
}

size_t qHash(const InvoiceLineItem &item, size_t seed) {
    // These are the fields operator== compares, so equal lines hash alike.
    return qHashMulti(seed, item.id, item.description, item.quantity, item.unitPrice, item.total);
}

QString Invoice::toString() const {
    return InvoiceFields::text(QLatin1StringView("Invoice"), *this);
}

size_t qHash(const Invoice &m, size_t seed) {
    return InvoiceFields::hash(m, seed);
}
