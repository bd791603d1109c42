#pragma once

#include <QByteArray>
#include <QCborMap>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// One line of an invoice as the back end, the sync queue and the editor exchange it.
struct InvoiceItem {
    QString id;
    QString description;
    int quantity = 0;
    double unitPrice = 0.0;
    double total = 0.0;

    // Strict: every key present with its JSON type (JsonTypeError otherwise); "quantity" is any
    // number with the fraction dropped; "id" must be text.
    static InvoiceItem fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    // As toJson, keeping reals as reals and integers as integers (see JsonText).
    QCborMap toCbor() const;
    // "InvoiceItem(id: 1, description: ..., quantity: 2, unitPrice: 10.0, total: 20.0)"
    QString toString() const;

    bool operator==(const InvoiceItem &) const = default;
};
size_t qHash(const InvoiceItem &item, size_t seed = 0);

// An invoice in its wire form: the 16 keys of the back end, in this order.
struct InvoiceModel {
    QString id;
    QString invoiceNumber;
    QString customerName;
    std::optional<QString> customerPhone;
    std::optional<QString> customerEmail;
    QDateTime date;
    QDateTime dueDate;
    QList<InvoiceItem> items;
    double subtotal = 0.0;
    double taxRate = 0.0; // a percentage: 15 means 15 %
    double taxAmount = 0.0;
    double discount = 0.0; // an amount of money, not a percentage
    double total = 0.0;
    QString status; // "draft", "sent", "paid", "overdue", "cancelled" or anything the back end sends
    std::optional<QString> notes;
    std::optional<QString> paymentTerms;

    // Strict reading (JsonTypeError for a missing, null or mistyped required value,
    // JsonFormatError for a date that is not ISO-8601); every element of "items" must be an
    // object and is read with InvoiceItem::fromJson.
    static InvoiceModel fromJson(const QJsonObject &json);
    // All 16 keys, the optional ones as null when empty, dates as ISO-8601 with milliseconds.
    QJsonObject toJson() const;
    QCborMap toCbor() const;
    // JSON text with reals written with a fraction (100.0), for the sync queue.
    QByteArray toJsonText() const;
    QString toString() const;

    bool operator==(const InvoiceModel &) const = default;
};
size_t qHash(const InvoiceModel &model, size_t seed = 0);
