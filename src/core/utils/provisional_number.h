#pragma once

#include <QLatin1StringView>
#include <QString>

// The number a record made on this computer shows until the back end numbers it: "OFF-" and a
// short code from the record's create key. Such a record is not sent yet.
namespace ProvisionalNumber {

inline constexpr QLatin1StringView kPrefix{"OFF-"};

inline QString fromKey(const QString &createKey) {
    QString code = createKey;
    code.remove(QLatin1Char('-'));
    return kPrefix + code.left(8).toUpper();
}

inline bool isProvisional(const QString &number) {
    return number.startsWith(kPrefix);
}

} // namespace ProvisionalNumber
