#pragma once

#include "data/models/payment_model.h"
#include "features/payments/domain/entities/payment.h"

// The wire form to the domain form: every field copied unchanged.
namespace PaymentModelMapper {
Payment toEntity(const PaymentModel &model);
// The way back, for payments kept on this computer.
PaymentModel toModel(const Payment &payment);
} // namespace PaymentModelMapper
