#pragma once

#include "data/models/invoice_model.h"
#include "features/invoices/domain/entities/invoice.h"

// The wire form to the domain form: every field copied unchanged, lines in order.
namespace InvoiceModelMapper {
Invoice toEntity(const InvoiceModel &model);
// The way back, for invoices kept on this computer.
InvoiceModel toModel(const Invoice &invoice);
} // namespace InvoiceModelMapper
namespace InvoiceItemMapper {
InvoiceLineItem toEntity(const InvoiceItem &item);
}
