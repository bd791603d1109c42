#pragma once

#include <QStringList>

// Screens the route table names that are not built yet: their routes show the placeholder page.
// Take a file off this list when its screen is built (the router test fails until then).
inline const QStringList kPlannedScreens = {
    QStringLiteral("features/invoices/presentation/pages/AddEditInvoicePage.qml"),
    QStringLiteral("features/invoices/presentation/pages/InvoiceDetailsPage.qml"),
    QStringLiteral("features/payments/presentation/pages/PaymentsListPage.qml"),
    QStringLiteral("features/payments/presentation/pages/PaymentDetailsPage.qml"),
    QStringLiteral("features/payments/presentation/pages/AddPaymentPage.qml"),
    QStringLiteral("features/journal_entries/presentation/pages/AddJournalEntryPage.qml"),
    QStringLiteral("features/journal_entries/presentation/pages/JournalEntryDetailsPage.qml"),
    QStringLiteral("features/clients/presentation/pages/ClientDetailsPage.qml"),
};
