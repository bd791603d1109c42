/*
 * Builds a payment's text and hash through templates that also fit the wire record.
 */
#include "payment.h"

#include "features/payments/domain/entities/payment_fields.h"

QString Payment::toString() const {
    return PaymentFields::text(QLatin1StringView("Payment"), *this);
}

size_t qHash(const Payment &m, size_t seed) {
    return PaymentFields::hash(m, seed);
}
