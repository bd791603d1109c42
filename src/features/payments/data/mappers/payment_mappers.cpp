/*
 * Copies a payment from its wire model into the domain entity, field by field, with no conversion
 * or check.
 */
#include "payment_mappers.h"

namespace PaymentModelMapper {

Payment toEntity(const PaymentModel &m) {
    // Designated initialisers must follow the declaration order of Payment, and a field left out
    // would silently take its default.
    return Payment{
        .id = m.id,
        .paymentNumber = m.paymentNumber,
        .type = m.type,
        .amount = m.amount,
        .date = m.date,
        .customerName = m.customerName,
        .supplierName = m.supplierName,
        .reference = m.reference,
        .paymentMethod = m.paymentMethod,
        .bankAccount = m.bankAccount,
        .checkNumber = m.checkNumber,
        .notes = m.notes,
        .status = m.status,
        .invoiceId = m.invoiceId,
    };
}

} // namespace PaymentModelMapper
