#pragma once

// Moved beside the payment entity; kept so that older includes still compile.
#include "features/payments/domain/entities/payment_fields.h"
