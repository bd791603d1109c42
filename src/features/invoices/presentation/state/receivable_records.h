#pragma once

#include "features/invoices/domain/entities/invoice.h"
#include "features/payments/domain/entities/payment.h"

#include <QCoroTask>
#include <QList>

// What Receivables ages, loaded from the back end: every page of the invoices (page 1 with the
// queued ones merged in, as the invoices list shows them) and of the payments. A page that fails
// fails the load; so does an application closed meanwhile.
namespace ReceivableRecords {

QCoro::Task<QList<Invoice>> everyInvoice();
QCoro::Task<QList<Payment>> everyPayment();

} // namespace ReceivableRecords
