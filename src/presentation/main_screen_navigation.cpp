/*
 * Two fixed tables translate between a location and a bottom-bar index, with no state kept between
 * calls. Two prefixes share index 0, so a round trip can change the location: "/customers-list"
 * gives 0, and 0 gives "/clients".
 */
#include "main_screen_navigation.h"

#include <array>
#include <utility>

int MainScreenNavigation::indexFromLocation(const QString &location) {
    static const std::array<std::pair<const char *, int>, 6> prefixes = {{{"/clients", 0},
                                                                          {"/customers-list", 0},
                                                                          {"/invoices", 1},
                                                                          {"/payments", 2},
                                                                          {"/items-list", 3},
                                                                          {"/user-settings", 4}}};
    // This is a plain prefix test: "/invoices/7" gives 1, but so does "/invoices-old".
    for (const auto &[prefix, index] : prefixes) {
        if (location.startsWith(QLatin1String(prefix)))
            return index;
    }
    return 0;
}

QString MainScreenNavigation::locationForIndex(int index) {
    static const std::array<const char *, 5> locations = {"/clients", "/invoices", "/payments", "/items-list",
                                                          "/user-settings"};
    // The range is checked before the cast to size_t, which would turn -1 into a huge subscript.
    if (index < 0 || index >= int(locations.size()))
        return QString::fromLatin1(locations[0]);
    return QString::fromLatin1(locations[size_t(index)]);
}
