// Screen texts kept apart from the generated table, which stays as approved.
#include "app_localizations_table.h"

namespace AppLocalizationsTable {

std::span<const Entry> extraEntries() {
    static const Entry table[] = {
        {u"customer_not_found", u"Customer not found",
         u"\u0627\u0644\u0639\u0645\u064a\u0644 \u063a\u064a\u0631 \u0645\u0648\u062c\u0648\u062f"},
        {u"back", u"Back", u"\u0631\u062c\u0648\u0639"},
        {u"previous_month", u"Previous month",
         u"\u0627\u0644\u0634\u0647\u0631 \u0627\u0644\u0633\u0627\u0628\u0642"},
        {u"next_month", u"Next month",
         u"\u0627\u0644\u0634\u0647\u0631 \u0627\u0644\u062a\u0627\u0644\u064a"},
        {u"previous_year", u"Previous year",
         u"\u0627\u0644\u0633\u0646\u0629 \u0627\u0644\u0633\u0627\u0628\u0642\u0629"},
        {u"next_year", u"Next year",
         u"\u0627\u0644\u0633\u0646\u0629 \u0627\u0644\u062a\u0627\u0644\u064a\u0629"},
        {u"more_options", u"More options", u"\u062e\u064a\u0627\u0631\u0627\u062a \u0623\u062e\u0631\u0649"},
        {u"share_open_default", u"Open with default application",
         u"\u0641\u062a\u062d \u0628\u0627\u0644\u062a\u0637\u0628\u064a\u0642 "
         u"\u0627\u0644\u0627\u0641\u062a\u0631\u0627\u0636\u064a"},
        {u"share_by_email", u"Attach to a new e-mail",
         u"\u0625\u0631\u0641\u0627\u0642 \u0628\u0631\u0633\u0627\u0644\u0629 \u0628\u0631\u064a\u062f "
         u"\u0625\u0644\u0643\u062a\u0631\u0648\u0646\u064a \u062c\u062f\u064a\u062f\u0629"},
        {u"share_copy_path", u"Copy file path",
         u"\u0646\u0633\u062e \u0645\u0633\u0627\u0631 \u0627\u0644\u0645\u0644\u0641"},
        {u"share_show_in_folder", u"Show in folder",
         u"\u0625\u0638\u0647\u0627\u0631 \u0641\u064a \u0627\u0644\u0645\u062c\u0644\u062f"},
        {u"list_more_failed", u"Some records could not be loaded.",
         u"\u062a\u0639\u0630\u0631 \u062a\u062d\u0645\u064a\u0644 \u0628\u0642\u064a\u0629 "
         u"\u0627\u0644\u0633\u062c\u0644\u0627\u062a."},
        {u"list_loading_more", u"Loading more...",
         u"\u062c\u0627\u0631\u064a \u062a\u062d\u0645\u064a\u0644 \u0627\u0644\u0645\u0632\u064a\u062f..."},
    };
    return table;
}

} // namespace AppLocalizationsTable
