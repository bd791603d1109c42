/*
 * Reads an item from JSON, writes it back, and gives it a printable text and a hash. Integers and
 * texts are checked: null or missing gives a default, but any other JSON type raises JsonTypeError
 * and no item is returned. Price, quantity, VAT rate and dates are read leniently and do not
 * refuse the item for a value that does not parse. Because an unreadable date becomes the current
 * time, reading the same object twice can give two items that are not equal.
 */
#include "item_model.h"

#include "core/utils/iso8601.h"
#include "core/utils/number_text.h"
#include "core/utils/record_text.h"
#include "json_type_error.h"

#include <cmath>
#include <limits>

namespace {

// Accepts a number, null or nothing: 12.9 gives 12 and -12.9 gives -12, while the text "12" raises
// JsonTypeError.
qint64 integerOrZero(const QJsonObject &json, const char *key) {
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isNull() || value.isUndefined())
        return 0;
    if (!value.isDouble())
        throw JsonTypeError::forField(QLatin1String(key), QStringLiteral("num?"), value);
    const double number = value.toDouble();
    // Truncated toward zero; out-of-range values saturate rather than overflow.
    if (std::isnan(number))
        return 0;
    // Converting a double outside the 64-bit range is undefined in C++, so the limits sit just
    // inside it (the largest value is about 9.22e18). NaN has to be handled before this, since it
    // fails both comparisons and would reach the cast.
    if (number >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (number <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(std::trunc(number));
}

// An empty string counts as a value and stays distinct from null or missing; textOrEmpty is the
// variant that merges them.
std::optional<QString> optionalText(const QJsonObject &json, const char *key) {
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    if (!value.isString())
        throw JsonTypeError::forField(QLatin1String(key), QStringLiteral("String?"), value);
    return value.toString();
}

QString textOrEmpty(const QJsonObject &json, const char *key) {
    return optionalText(json, key).value_or(QString());
}

// Unlike integerOrZero, this does not raise on another JSON type: what does not read as a finite
// number is simply no value.
std::optional<double> realOrNone(const QJsonObject &json, const char *key) {
    return NumberText::finiteReal(json.value(QLatin1String(key)));
}

// A date that parses keeps its instant but is expressed in local time: 22:00 UTC becomes 00:00 of
// the next day on a machine two hours ahead.
QDateTime dateTimeOrNow(const QJsonObject &json, const char *key) {
    if (const std::optional<QString> text = NumberText::jsonText(json.value(QLatin1String(key)))) {
        if (const std::optional<QDateTime> parsed = Iso8601::parse(*text))
            return parsed->toLocalTime();
    }
    // Reached when the text is missing or does not parse. The clock is read on each call, so an
    // item lacking both dates can get slightly different creation and modification times.
    return QDateTime::currentDateTime();
}

} // namespace

ItemModel ItemModel::fromJson(const QJsonObject &json) {
    Fields f;
    f.itmLicNbr = integerOrZero(json, "ItmLicNbr");
    f.itmDataName = textOrEmpty(json, "ItmDataName");
    f.itmPointID = integerOrZero(json, "ItmPointID");
    f.itmRowID = integerOrZero(json, "ItmRowID");
    f.itmID = textOrEmpty(json, "ItmID");
    f.itmBarcode = textOrEmpty(json, "ItmBarcode");
    f.itmName = textOrEmpty(json, "ItmName");
    f.itmPrice = realOrNone(json, "ItmPrice").value_or(0);
    f.itmQty = realOrNone(json, "ItmQty").value_or(0);
    // No default here, unlike price and quantity: an item without a VAT rate stays distinct from
    // one whose rate is 0, and toJson writes null for the first and 0 for the second.
    f.itmVATPctg = realOrNone(json, "ItmVATPctg");
    f.itmRemarks = optionalText(json, "ItmRemarks");
    f.itmAttFileName = optionalText(json, "ItmAttFileName");
    f.itmCreatedBy = textOrEmpty(json, "ItmCreatedBy");
    f.itmCreatedDateTime = dateTimeOrNow(json, "ItmCreatedDateTime");
    f.itmModifiedBy = textOrEmpty(json, "ItmModifiedBy");
    f.itmModifiedDateTime = dateTimeOrNow(json, "ItmModifiedDateTime");
    return ItemModel(std::move(f));
}

QJsonObject ItemModel::toJson() const {
    // Generic because it serves both the optional number and the optional texts.
    auto optional = [](const auto &value) {
        return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
    };
    return QJsonObject{
        {"ItmLicNbr", m.itmLicNbr},
        {"ItmDataName", m.itmDataName},
        {"ItmPointID", m.itmPointID},
        {"ItmRowID", m.itmRowID},
        {"ItmID", m.itmID},
        {"ItmBarcode", m.itmBarcode},
        {"ItmName", m.itmName},
        {"ItmPrice", m.itmPrice},
        {"ItmQty", m.itmQty},
        {"ItmVATPctg", optional(m.itmVATPctg)},
        {"ItmRemarks", optional(m.itmRemarks)},
        {"ItmAttFileName", optional(m.itmAttFileName)},
        {"ItmCreatedBy", m.itmCreatedBy},
        {"ItmCreatedDateTime", Iso8601::format(m.itmCreatedDateTime)},
        {"ItmModifiedBy", m.itmModifiedBy},
        {"ItmModifiedDateTime", Iso8601::format(m.itmModifiedDateTime)},
    };
}

QString ItemModel::toString() const {
    using RecordText::append;
    QString out = QStringLiteral("ItemModel(");
    append(out, "itmLicNbr", m.itmLicNbr);
    append(out, "itmDataName", m.itmDataName);
    append(out, "itmPointID", m.itmPointID);
    append(out, "itmRowID", m.itmRowID);
    append(out, "itmID", m.itmID);
    append(out, "itmBarcode", m.itmBarcode);
    append(out, "itmName", m.itmName);
    append(out, "itmPrice", m.itmPrice);
    append(out, "itmQty", m.itmQty);
    append(out, "itmVATPctg", m.itmVATPctg);
    append(out, "itmRemarks", m.itmRemarks);
    append(out, "itmAttFileName", m.itmAttFileName);
    append(out, "itmCreatedBy", m.itmCreatedBy);
    append(out, "itmCreatedDateTime", m.itmCreatedDateTime);
    append(out, "itmModifiedBy", m.itmModifiedBy);
    append(out, "itmModifiedDateTime", m.itmModifiedDateTime);
    return out + u')';
}

size_t qHash(const ItemModel &item, size_t seed) {
    const ItemModel::Fields &f = item.fields();
    seed = qHashMulti(seed, f.itmLicNbr, f.itmDataName, f.itmPointID, f.itmRowID, f.itmID, f.itmBarcode,
                      f.itmName, f.itmPrice, f.itmQty);
    // The three optional members are hashed one at a time, each result seeding the next, and the
    // last call mixes in the remaining four fields.
    seed = RecordText::hashOptional(f.itmVATPctg, seed);
    seed = RecordText::hashOptional(f.itmRemarks, seed);
    seed = RecordText::hashOptional(f.itmAttFileName, seed);
    return qHashMulti(seed, f.itmCreatedBy, f.itmCreatedDateTime, f.itmModifiedBy, f.itmModifiedDateTime);
}
