/*
 * Copies payments field by field between the wire and domain structs, in both directions, without
 * checking or converting anything itself.
 */
#include "payment_mappers.h"

namespace PaymentModelMapper {

Payment toEntity(const PaymentModel &m) {
    // A field left out of this list still compiles and silently takes its default, so a new
    // payment field has to be added here and in toModel(). The order must follow the declaration
    // of the struct.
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

PaymentModel toModel(const Payment &e) {
    return PaymentModel{
        .id = e.id,
        .paymentNumber = e.paymentNumber,
        .type = e.type,
        .amount = e.amount,
        .date = e.date,
        .customerName = e.customerName,
        .supplierName = e.supplierName,
        .reference = e.reference,
        .paymentMethod = e.paymentMethod,
        .bankAccount = e.bankAccount,
        .checkNumber = e.checkNumber,
        .notes = e.notes,
        .status = e.status,
        .invoiceId = e.invoiceId,
    };
}

} // namespace PaymentModelMapper
