/*
 * Writes a customer to JSON, reads it back, and gives it a printable text and a hash. Reading does
 * no type checking of its own: a member that is missing or of another JSON type takes an empty,
 * zero or invalid value, and the rest of the record is still read. The key names stand once in
 * toJson and once in fromJson and must stay identical, because a key that differs would read as
 * empty without any error.
 */
#include "customer_model.h"

#include "core/utils/iso8601.h"
#include "core/utils/record_text.h"

#include <QJsonValue>

QJsonObject CustomerModel::toJson() const {
    // The 64-bit ids are stored as JSON integers, which toInteger in fromJson can return without
    // going through a double.
    return QJsonObject{
        {"CustLicNbr", m.custLicNbr},
        {"CustDataName", m.custDataName},
        {"CustPointID", m.custPointID},
        {"CustRowID", m.custRowID},
        {"CustID", m.custID},
        {"CustBarcode", m.custBarcode},
        {"CustName", m.custName},
        {"CustPhones", m.custPhones},
        {"CustAddress", m.custAddress},
        {"CustBalance", m.custBalance},
        {"CustRemarks", m.custRemarks ? QJsonValue(*m.custRemarks) : QJsonValue(QJsonValue::Null)},
        {"CustCreatedBy", m.custCreatedBy},
        {"CustCreatedDateTime", Iso8601::format(m.custCreatedDateTime)},
        {"CustModifiedBy", m.custModifiedBy},
        {"CustModifiedDateTime", Iso8601::format(m.custModifiedDateTime)},
    };
}

CustomerModel CustomerModel::fromJson(const QJsonObject &json) {
    // Text that is missing or does not parse gives an invalid QDateTime, so a caller that needs
    // the date has to test isValid().
    const auto instant = [&](const char *key) {
        return Iso8601::parse(json.value(QLatin1String(key)).toString()).value_or(QDateTime());
    };
    Fields f;
    // toInteger gives 0 for a member that is missing, is not a number or has a fraction: 12 reads
    // as 12, but 12.5 and the text "12" both read as 0.
    f.custLicNbr = json.value(QLatin1String("CustLicNbr")).toInteger();
    f.custDataName = json.value(QLatin1String("CustDataName")).toString();
    f.custPointID = json.value(QLatin1String("CustPointID")).toInteger();
    f.custRowID = json.value(QLatin1String("CustRowID")).toInteger();
    f.custID = json.value(QLatin1String("CustID")).toInteger();
    f.custBarcode = json.value(QLatin1String("CustBarcode")).toString();
    f.custName = json.value(QLatin1String("CustName")).toString();
    f.custPhones = json.value(QLatin1String("CustPhones")).toString();
    f.custAddress = json.value(QLatin1String("CustAddress")).toString();
    f.custBalance = json.value(QLatin1String("CustBalance")).toDouble();
    const QJsonValue remarks = json.value(QLatin1String("CustRemarks"));
    // Only a string sets the remarks. Null leaves them unset, which keeps "no remarks" distinct
    // from an empty remark through a write and a read.
    if (remarks.isString())
        f.custRemarks = remarks.toString();
    f.custCreatedBy = json.value(QLatin1String("CustCreatedBy")).toString();
    f.custCreatedDateTime = instant("CustCreatedDateTime");
    f.custModifiedBy = json.value(QLatin1String("CustModifiedBy")).toString();
    f.custModifiedDateTime = instant("CustModifiedDateTime");
    return CustomerModel(std::move(f));
}

QString CustomerModel::toString() const {
    using RecordText::append;
    QString out = QStringLiteral("CustomerModel(");
    append(out, "custLicNbr", m.custLicNbr);
    append(out, "custDataName", m.custDataName);
    append(out, "custPointID", m.custPointID);
    append(out, "custRowID", m.custRowID);
    append(out, "custID", m.custID);
    append(out, "custBarcode", m.custBarcode);
    append(out, "custName", m.custName);
    append(out, "custPhones", m.custPhones);
    append(out, "custAddress", m.custAddress);
    append(out, "custBalance", m.custBalance);
    append(out, "custRemarks", m.custRemarks);
    append(out, "custCreatedBy", m.custCreatedBy);
    append(out, "custCreatedDateTime", m.custCreatedDateTime);
    append(out, "custModifiedBy", m.custModifiedBy);
    append(out, "custModifiedDateTime", m.custModifiedDateTime);
    return out + u')';
}

size_t qHash(const CustomerModel &customer, size_t seed) {
    const CustomerModel::Fields &f = customer.fields();
    // The optional remarks need their own hashing step, so the fifteen fields are hashed in three
    // steps, with the seed carried from one to the next in field order.
    seed = qHashMulti(seed, f.custLicNbr, f.custDataName, f.custPointID, f.custRowID, f.custID, f.custBarcode,
                      f.custName, f.custPhones, f.custAddress, f.custBalance);
    seed = RecordText::hashOptional(f.custRemarks, seed);
    return qHashMulti(seed, f.custCreatedBy, f.custCreatedDateTime, f.custModifiedBy, f.custModifiedDateTime);
}
