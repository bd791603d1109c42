#pragma once

#include <QByteArray>
#include <QCborMap>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// A payment in its wire form: the 14 keys of the back end, in this order.
struct PaymentModel {
    QString id;
    QString paymentNumber;
    QString type; // "received" (from a customer) or "issued" (to a supplier)
    double amount = 0.0;
    QDateTime date;
    std::optional<QString> customerName;
    std::optional<QString> supplierName;
    std::optional<QString> reference;
    QString paymentMethod; // "cash", "bank_transfer", "check", "credit_card"
    std::optional<QString> bankAccount;
    std::optional<QString> checkNumber;
    std::optional<QString> notes;
    QString status;
    std::optional<QString> invoiceId;

    // Strict reading: a missing, null or mistyped required value raises JsonTypeError, a date
    // that is not ISO-8601 JsonFormatError. Numbers given as text are refused.
    static PaymentModel fromJson(const QJsonObject &json);
    // All 14 keys, the optional ones as null when absent, the date as ISO-8601 with milliseconds.
    QJsonObject toJson() const;
    QCborMap toCbor() const;
    // JSON text with reals written with a fraction (100.0), keys in field order.
    QByteArray toJsonText() const;
    // "PaymentModel(id: ..., paymentNumber: ..., ...)"
    QString toString() const;

    bool operator==(const PaymentModel &) const = default;
};
size_t qHash(const PaymentModel &model, size_t seed = 0);
