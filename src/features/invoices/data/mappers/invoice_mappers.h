#pragma once

#include "data/models/invoice_model.h"
#include "features/invoices/domain/entities/invoice.h"

// The wire form to the domain form: every field copied unchanged, lines in order.
namespace InvoiceModelMapper {
Invoice toEntity(const InvoiceModel &model);
}
namespace InvoiceItemMapper {
InvoiceLineItem toEntity(const InvoiceItem &item);
}
