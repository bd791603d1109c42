#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// One movement of a customer's account (a statement line) in the layout of the desktop
// accounting program's journal table. Built from a row of the exported statement file.
class JournalModel {
public:
    struct Fields {
        qint64 jourLicNbr = 0;
        QString jourDataName{};
        qint64 jourPointID = 0;
        qint64 jourRowID = 0;
        QDateTime jourDate{};
        qint64 joursCustID = 0; // the customer number (CustID) the line belongs to
        QString jourDesc{};
        QString jourDoc{};
        double jourAmt = 0; // signed
        QString jourCreatedBy{};
        QDateTime jourCreatedDateTime{};
        QString jourModifiedBy{};
        QDateTime jourModifiedDateTime{};
    };

    JournalModel() = default;
    explicit JournalModel(Fields fields)
        : m(std::move(fields)) {}

    // `row`: date as day-month-year, customer number, description, document, amount. Fields
    // that do not parse give the current time or 0; the row must hold at least five texts.
    static JournalModel fromCsv(const QStringList &row);

    qint64 jourLicNbr() const { return m.jourLicNbr; }
    const QString &jourDataName() const { return m.jourDataName; }
    qint64 jourPointID() const { return m.jourPointID; }
    qint64 jourRowID() const { return m.jourRowID; }
    const QDateTime &jourDate() const { return m.jourDate; }
    qint64 joursCustID() const { return m.joursCustID; }
    const QString &jourDesc() const { return m.jourDesc; }
    const QString &jourDoc() const { return m.jourDoc; }
    double jourAmt() const { return m.jourAmt; }
    const QString &jourCreatedBy() const { return m.jourCreatedBy; }
    const QDateTime &jourCreatedDateTime() const { return m.jourCreatedDateTime; }
    const QString &jourModifiedBy() const { return m.jourModifiedBy; }
    const QDateTime &jourModifiedDateTime() const { return m.jourModifiedDateTime; }
    const Fields &fields() const { return m; }

    QJsonObject toJson() const;

private:
    Fields m;
};

// "day-month-year" (hyphens, integers) as local midnight; out-of-range days and months roll over
// like calendar arithmetic (month 13 is January of the next year). Any other text gives now.
QDateTime parseDateDDMMYYYY(QStringView text);
// The same reading without the fallback: no value for a text that parseDateDDMMYYYY gives now for.
std::optional<QDateTime> readDateDDMMYYYY(QStringView text);
