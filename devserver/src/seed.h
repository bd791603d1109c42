#pragma once

#include "store.h"

#include <QString>

namespace devserver {

// The seed accounts: "demo" and "demo2" (for single-session tests).
void seedAccounts(Store &store, const QString &password);
// Resets the seed accounts' password (when --demo-password is given on an existing database).
void resetSeedPasswords(Store &store, const QString &password);
// Bilingual sample data: clients 1001..1032, items, invoices of every status, payments,
// journal entries.
void seedRecords(Store &store);

} // namespace devserver
