/*
 * Builds account movements from rows of a statement file and writes them as JSON. The date is read
 * in two layers: readDateDDMMYYYY reports failure, and parseDateDDMMYYYY replaces it with the
 * current time. fromCsv uses the second, so a bad date does not reject the row.
 */
#include "journal_model.h"

#include "core/utils/iso8601.h"
#include "core/utils/number_text.h"

#include <QDate>
#include <QTime>

namespace {

// Floor division, so negative months roll back into earlier years.
qint64 floorDiv(qint64 a, qint64 b) {
    // C++ division truncates toward zero, so -1 / 12 is 0; the remainder and differing signs
    // subtract one to give -1.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

std::optional<QDateTime> readDateDDMMYYYY(QStringView text) {
    const QList<QStringView> parts = text.split(u'-');
    if (parts.size() == 3) {
        const std::optional<qint64> day = NumberText::parseInt(parts[0]);
        const std::optional<qint64> month = NumberText::parseInt(parts[1]);
        const std::optional<qint64> year = NumberText::parseInt(parts[2]);
        // Far beyond any calendar QDate can hold: treated like a text that does not parse.
        constexpr qint64 kLimit = 1'000'000;
        if (day && month && year && std::abs(*day) < 100 * kLimit && std::abs(*month) < kLimit &&
            std::abs(*year) < kLimit) {
            // Counting months from zero makes the quotient the year carry. Month 14 of 2024 gives
            // index 13, carry 1 and February 2025; month 0 gives index -1, carry -1 and December
            // 2023.
            const qint64 monthIndex = *month - 1;
            const qint64 years = floorDiv(monthIndex, 12);
            const int normalisedMonth = int(monthIndex - years * 12) + 1;
            const QDate first(int(*year + years), normalisedMonth, 1);
            // Days are counted from the first of the month, so 31-02-2024 becomes 2 March 2024 and
            // day 0 is the last day of the month before.
            const QDate date = first.addDays(*day - 1);
            // QDate has no year 0, and adding days to an invalid date leaves it invalid, so this
            // one check covers both steps.
            if (date.isValid())
                return QDateTime(date, QTime(0, 0));
        }
    }
    return std::nullopt;
}

QDateTime parseDateDDMMYYYY(QStringView text) {
    if (std::optional<QDateTime> date = readDateDDMMYYYY(text))
        return std::move(*date);
    return QDateTime::currentDateTime();
}

JournalModel JournalModel::fromCsv(const QStringList &row) {
    Fields f;
    f.jourDate = parseDateDDMMYYYY(row.value(0));
    f.joursCustID = NumberText::parseInt(row.value(1)).value_or(0);
    f.jourDesc = row.value(2);
    f.jourDoc = row.value(3);
    f.jourAmt = NumberText::parseReal(row.value(4)).value_or(0);
    // The row carries no creation or change time, so both are the time of import; the columns not
    // set here keep their defaults.
    f.jourCreatedDateTime = QDateTime::currentDateTime();
    f.jourModifiedDateTime = QDateTime::currentDateTime();
    return JournalModel(std::move(f));
}

QJsonObject JournalModel::toJson() const {
    return QJsonObject{
        {"JourLicNbr", m.jourLicNbr},
        {"JourDataName", m.jourDataName},
        {"JourPointID", m.jourPointID},
        {"JourRowID", m.jourRowID},
        {"JourDate", Iso8601::format(m.jourDate)},
        {"JoursCustID", m.joursCustID},
        {"JourDesc", m.jourDesc},
        {"JourDoc", m.jourDoc},
        {"JourAmt", m.jourAmt},
        {"JourCreatedBy", m.jourCreatedBy},
        {"JourCreatedDateTime", Iso8601::format(m.jourCreatedDateTime)},
        {"JourModifiedBy", m.jourModifiedBy},
        {"JourModifiedDateTime", Iso8601::format(m.jourModifiedDateTime)},
    };
}
