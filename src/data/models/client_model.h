#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// The back end's client record as the client details screen reads it.
struct ClientModel {
    QString id;
    QString name;
    QString phoneNumber;
    std::optional<QString> email;
    std::optional<QString> address;
    std::optional<QString> city;
    std::optional<QString> company;
    std::optional<double> totalPurchases;
    std::optional<double> outstandingBalance;
    std::optional<QDateTime> lastPurchaseDate;
    std::optional<QString> notes;

    // "id" must be text; "name" and "phone_number" are text, null or missing (empty); the other
    // texts are text or null. A value of another JSON type raises JsonTypeError. Amounts and the
    // last purchase date are read leniently (parseDoubleOrNull, parseDateTimeOrNull).
    static ClientModel fromJson(const QJsonObject &json);
    // All eleven keys in field order, absent values as null, the date as ISO-8601.
    QJsonObject toJson() const;
    // "ClientModel(id: 1001, name: ..., ...)"
    QString toString() const;

    // Null or missing: no value; otherwise the value's text read as a decimal number, no value
    // when it does not read or is too large for a double (JSON numbers and numeric texts both work).
    static std::optional<double> parseDoubleOrNull(const QJsonValue &value);
    // Null or missing: no value; otherwise the value's text read as ISO-8601, no value when it
    // does not read.
    static std::optional<QDateTime> parseDateTimeOrNull(const QJsonValue &value);

    bool operator==(const ClientModel &) const = default;
};
size_t qHash(const ClientModel &client, size_t seed = 0);
