#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

// One line of an invoice as the list and its screens hold it.
struct InvoiceLineItem {
    QString id;
    QString description;
    int quantity = 0;
    double unitPrice = 0.0;
    double total = 0.0;

    QString toString() const;
    bool operator==(const InvoiceLineItem &) const = default;
};
size_t qHash(const InvoiceLineItem &item, size_t seed = 0);

// An invoice of the domain: the fields of the wire form, without a JSON form.
struct Invoice {
    QString id;
    QString invoiceNumber;
    QString customerName;
    std::optional<QString> customerPhone;
    std::optional<QString> customerEmail;
    QDateTime date;
    QDateTime dueDate;
    QList<InvoiceLineItem> items;
    double subtotal = 0.0;
    double taxRate = 0.0;
    double taxAmount = 0.0;
    double discount = 0.0;
    double total = 0.0;
    QString status;
    std::optional<QString> notes;
    std::optional<QString> paymentTerms;

    QString toString() const;
    bool operator==(const Invoice &) const = default;
};
size_t qHash(const Invoice &invoice, size_t seed = 0);

Q_DECLARE_METATYPE(Invoice)
