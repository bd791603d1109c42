#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <optional>

// A payment as the screens hold it: the fields of the wire form, without a JSON form.
struct Payment {
    QString id;
    QString paymentNumber;
    QString type; // "received"; anything else is shown as issued
    double amount = 0.0;
    QDateTime date;
    std::optional<QString> customerName;
    std::optional<QString> supplierName;
    std::optional<QString> reference;
    QString paymentMethod;
    std::optional<QString> bankAccount;
    std::optional<QString> checkNumber;
    std::optional<QString> notes;
    QString status;
    std::optional<QString> invoiceId;

    bool isReceived() const { return type == QLatin1StringView("received"); }
    // "Payment(id: ..., paymentNumber: ..., ...)"
    QString toString() const;
    bool operator==(const Payment &) const = default;
};
size_t qHash(const Payment &payment, size_t seed = 0);

Q_DECLARE_METATYPE(Payment)
