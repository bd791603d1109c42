/*
 * Prints and hashes any struct that has a payment's member names, so two unrelated types can share
 * the code without a common base class. A field added to such a struct has to be added to both
 * templates by hand, while the defaulted equality of Payment takes it in by itself.
 */
#pragma once

#include "core/utils/record_text.h"

#include <QHashFunctions>
#include <QLatin1StringView>
#include <QString>

// The wire record and the domain entity of a payment carry the same fourteen fields; their
// textual forms ("Name(id: ..., ...)") and hashes are written once here.
namespace PaymentFields {

template <typename Payment>
QString text(QLatin1StringView name, const Payment &m) {
    QString out = name + QLatin1Char('(');
    RecordText::append(out, "id", m.id);
    RecordText::append(out, "paymentNumber", m.paymentNumber);
    RecordText::append(out, "type", m.type);
    out += QStringLiteral(", amount: ") + RecordText::realText(m.amount);
    RecordText::append(out, "date", m.date);
    RecordText::append(out, "customerName", m.customerName);
    RecordText::append(out, "supplierName", m.supplierName);
    RecordText::append(out, "reference", m.reference);
    RecordText::append(out, "paymentMethod", m.paymentMethod);
    RecordText::append(out, "bankAccount", m.bankAccount);
    RecordText::append(out, "checkNumber", m.checkNumber);
    RecordText::append(out, "notes", m.notes);
    RecordText::append(out, "status", m.status);
    RecordText::append(out, "invoiceId", m.invoiceId);
    return out + QLatin1Char(')');
}

template <typename Payment>
size_t hash(const Payment &m, size_t seed) {
    size_t h = qHashMulti(seed, m.id, m.paymentNumber, m.type, m.amount, m.date, m.paymentMethod, m.status);
    // The seven members share one type, so a braced list of pointers can hold them. Each step
    // takes the hash so far as its seed, which makes the order of the list part of the result.
    for (const auto *optional : {&m.customerName, &m.supplierName, &m.reference, &m.bankAccount,
                                 &m.checkNumber, &m.notes, &m.invoiceId})
        h = RecordText::hashOptional(*optional, h);
    return h;
}

} // namespace PaymentFields
