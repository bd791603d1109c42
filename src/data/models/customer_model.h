#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// A customer in the layout of the desktop accounting program's customer table. Built by the
// loader from the back end's clients; written to JSON, and read back from that JSON only where this
// computer kept it (the customers list kept for offline reading).
class CustomerModel {
public:
    struct Fields {
        qint64 custLicNbr = 0;
        QString custDataName{};
        qint64 custPointID = 0;
        qint64 custRowID = 0;
        qint64 custID = 0;
        // The back end's client identifier as text; its integer value also keys statement lines.
        QString custBarcode{};
        QString custName{};
        QString custPhones{};
        QString custAddress{};
        double custBalance = 0;
        std::optional<QString> custRemarks{};
        QString custCreatedBy{};
        QDateTime custCreatedDateTime{};
        QString custModifiedBy{};
        QDateTime custModifiedDateTime{};

        bool operator==(const Fields &) const = default;
    };

    CustomerModel() = default;
    explicit CustomerModel(Fields fields)
        : m(std::move(fields)) {}

    qint64 custLicNbr() const { return m.custLicNbr; }
    const QString &custDataName() const { return m.custDataName; }
    qint64 custPointID() const { return m.custPointID; }
    qint64 custRowID() const { return m.custRowID; }
    qint64 custID() const { return m.custID; }
    const QString &custBarcode() const { return m.custBarcode; }
    const QString &custName() const { return m.custName; }
    const QString &custPhones() const { return m.custPhones; }
    const QString &custAddress() const { return m.custAddress; }
    double custBalance() const { return m.custBalance; }
    const std::optional<QString> &custRemarks() const { return m.custRemarks; }
    const QString &custCreatedBy() const { return m.custCreatedBy; }
    const QDateTime &custCreatedDateTime() const { return m.custCreatedDateTime; }
    const QString &custModifiedBy() const { return m.custModifiedBy; }
    const QDateTime &custModifiedDateTime() const { return m.custModifiedDateTime; }
    const Fields &fields() const { return m; }

    QJsonObject toJson() const;
    // The customer of a toJson() object (missing members read as empty).
    static CustomerModel fromJson(const QJsonObject &json);
    QString toString() const;

    bool operator==(const CustomerModel &) const = default;

private:
    Fields m;
};

size_t qHash(const CustomerModel &customer, size_t seed = 0);
