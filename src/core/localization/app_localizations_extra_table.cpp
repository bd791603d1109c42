// Screen texts kept apart from the generated table, which stays as approved.
#include "app_localizations_table.h"

namespace AppLocalizationsTable {

const std::array<Entry, kExtraKeyCount> &extraEntries() {
    static const std::array<Entry, kExtraKeyCount> table = {{
        {u"customer_not_found", u"Customer not found",
         u"\u0627\u0644\u0639\u0645\u064a\u0644 \u063a\u064a\u0631 \u0645\u0648\u062c\u0648\u062f"},
        {u"back", u"Back", u"\u0631\u062c\u0648\u0639"},
    }};
    return table;
}

} // namespace AppLocalizationsTable
