#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// An item of the catalogue in the layout of the desktop accounting program's item table.
class ItemModel {
public:
    struct Fields {
        qint64 itmLicNbr = 0;
        QString itmDataName{};
        qint64 itmPointID = 0;
        qint64 itmRowID = 0;
        QString itmID{}; // a code, not a number
        QString itmBarcode{};
        QString itmName{};
        double itmPrice = 0;
        double itmQty = 0;
        std::optional<double> itmVATPctg{}; // percent; absent when the item carries no VAT rate
        std::optional<QString> itmRemarks{};
        std::optional<QString> itmAttFileName{};
        QString itmCreatedBy{};
        QDateTime itmCreatedDateTime{};
        QString itmModifiedBy{};
        QDateTime itmModifiedDateTime{};

        bool operator==(const Fields &) const = default;
    };

    ItemModel() = default;
    explicit ItemModel(Fields fields)
        : m(std::move(fields)) {}

    // Reads the JSON form. A value of the wrong JSON type for a code, text or integer column
    // raises JsonTypeError; numbers and dates that do not parse fall back to 0, absent or now.
    static ItemModel fromJson(const QJsonObject &json);

    qint64 itmLicNbr() const { return m.itmLicNbr; }
    const QString &itmDataName() const { return m.itmDataName; }
    qint64 itmPointID() const { return m.itmPointID; }
    qint64 itmRowID() const { return m.itmRowID; }
    const QString &itmID() const { return m.itmID; }
    const QString &itmBarcode() const { return m.itmBarcode; }
    const QString &itmName() const { return m.itmName; }
    double itmPrice() const { return m.itmPrice; }
    double itmQty() const { return m.itmQty; }
    const std::optional<double> &itmVATPctg() const { return m.itmVATPctg; }
    const std::optional<QString> &itmRemarks() const { return m.itmRemarks; }
    const std::optional<QString> &itmAttFileName() const { return m.itmAttFileName; }
    const QString &itmCreatedBy() const { return m.itmCreatedBy; }
    const QDateTime &itmCreatedDateTime() const { return m.itmCreatedDateTime; }
    const QString &itmModifiedBy() const { return m.itmModifiedBy; }
    const QDateTime &itmModifiedDateTime() const { return m.itmModifiedDateTime; }
    const Fields &fields() const { return m; }

    bool hasAttachments() const { return m.itmAttFileName && !m.itmAttFileName->isEmpty(); }

    QJsonObject toJson() const;
    QString toString() const;

    bool operator==(const ItemModel &) const = default;

private:
    Fields m;
};

size_t qHash(const ItemModel &item, size_t seed = 0);
