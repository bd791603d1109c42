// Texts that must be stored exactly as approved, code point by code point (every non-ASCII
// character escaped).
#pragma once

// Holds the reference texts that the localization test compares with the program's key table, and
// the list of keys whose Arabic text must contain presentation forms. The test makes a data row of
// each entry, looks its key up in both languages and demands equality, for Arabic one code unit at
// a time. The key list works the other way round: the test walks the whole table and requires that
// exactly the listed keys have such forms. A changed text in the table for one of these entries
// therefore has to be repeated here.
struct TellingRow {
    // Serves both as the lookup key and as the name of the data row, so a failure report shows
    // which text differs. It is converted with QString::fromLatin1 and should stay plain ASCII;
    // the table test accepts only lower-case letters, digits and underscores, starting with a
    // letter. It points to a string literal, which lives for the whole run, so nothing has to free
    // it. Two keys may have the same texts, as login_error and invalid_credentials do, and each
    // still needs its own entry because the lookup goes by key.
    const char *key;
    // UTF-16 text ending in a zero: the test passes it to QString::fromUtf16 without a length, so
    // a zero inside the text would cut it short. It is the stored form, before anything is filled
    // in, so "{count} items pending sync" keeps its braces. Punctuation counts as well:
    // "Syncing..." ends in three full stops, and a single ellipsis character would not match. The
    // test compares it with an optional, so a key absent from the table fails instead of passing
    // as an empty text. English texts must have no Arabic presentation forms.
    const char16_t *en;
    // UTF-16 like the English text, in reading order and not in display order. Letters that look
    // alike on screen can be different characters here: delete_invoice_confirmation begins with
    // U+0647, while logout_confirmation begins with U+FEEB, the initial form of the same letter.
    // Compatibility normalisation (NFKC) would turn the second into the first, so do not run these
    // texts through it or retype them from the screen. Vowel marks count too: U+064F in
    // single_session_login_blocked is a code unit of its own, and leaving it out makes the
    // comparison fail.
    const char16_t *ar;
};

// A selection, not the whole table: keys without an entry here are still checked for being present
// and not empty. The order is free, since each entry is looked up by itself. Neighbouring literals
// are joined with nothing between them, so a space at a break has to be inside one of the pieces:
// without the one after "allowed per " the text would read "peraccount". An entry whose Arabic
// text has presentation forms, such as customers_list or total_balance, needs its key in the list
// below as well, or the test over the whole table fails.
inline constexpr TellingRow kTellingRows[] = {
    {"app_name", u"Tallyvane Tillmark",
     u"\u0645\u062D\u0627\u0633\u0628 \u062A\u0627\u0644\u064A\u0641\u064A\u0646"},
    {"single_session_login_blocked",
     u"This account is already signed in on another device. Only one session is allowed per account.",
     u"\u0647\u0630\u0627 \u0627\u0644\u062D\u0633\u0627\u0628 \u0645\u0633\u062A\u062E\u062F\u0645 "
     u"\u0628\u0627\u0644\u0641\u0639\u0644 \u0639\u0644\u0649 \u062C\u0647\u0627\u0632 \u0622\u062E\u0631. "
     u"\u064A\u064F\u0633\u0645\u062D \u0628\u062C\u0644\u0633\u0629 \u0648\u0627\u062D\u062F\u0629 "
     u"\u0641\u0642\u0637 \u0644\u0643\u0644 \u062D\u0633\u0627\u0628."},
    {"single_session_signed_out",
     u"You were signed out because this account was used on another device. Only one session is allowed per "
     u"account.",
     u"\u062A\u0645 \u062A\u0633\u062C\u064A\u0644 \u062E\u0631\u0648\u062C\u0643 \u0644\u0623\u0646 "
     u"\u0647\u0630\u0627 \u0627\u0644\u062D\u0633\u0627\u0628 \u0627\u0633\u062A\u064F\u062E\u062F\u0645 "
     u"\u0639\u0644\u0649 \u062C\u0647\u0627\u0632 \u0622\u062E\u0631. \u064A\u064F\u0633\u0645\u062D "
     u"\u0628\u062C\u0644\u0633\u0629 \u0648\u0627\u062D\u062F\u0629 \u0641\u0642\u0637 \u0644\u0643\u0644 "
     u"\u062D\u0633\u0627\u0628."},
    {"login_error", u"Invalid username or password",
     u"\u0627\u0633\u0645 \u0627\u0644\u0645\u0633\u062A\u062E\u062F\u0645 \u0623\u0648 "
     u"\u0643\u0644\u0645\u0629 \u0627\u0644\u0645\u0631\u0648\u0631 \u063A\u064A\u0631 "
     u"\u0635\u062D\u064A\u062D\u0629"},
    {"invalid_credentials", u"Invalid username or password",
     u"\u0627\u0633\u0645 \u0627\u0644\u0645\u0633\u062A\u062E\u062F\u0645 \u0623\u0648 "
     u"\u0643\u0644\u0645\u0629 \u0627\u0644\u0645\u0631\u0648\u0631 \u063A\u064A\u0631 "
     u"\u0635\u062D\u064A\u062D\u0629"},
    {"field_required", u"This field is required",
     u"\u0647\u0630\u0627 \u0627\u0644\u062D\u0642\u0644 \u0645\u0637\u0644\u0648\u0628"},
    {"fill_required_fields", u"Please fill all required fields",
     u"\u064A\u0631\u062C\u0649 \u0645\u0644\u0621 \u062C\u0645\u064A\u0639 "
     u"\u0627\u0644\u062D\u0642\u0648\u0644 \u0627\u0644\u0645\u0637\u0644\u0648\u0628\u0629"},
    {"email_required", u"Email is required",
     u"\u0627\u0644\u0628\u0631\u064A\u062F \u0627\u0644\u0625\u0644\u0643\u062A\u0631\u0648\u0646\u064A "
     u"\u0645\u0637\u0644\u0648\u0628"},
    {"email_invalid", u"Invalid email address",
     u"\u0627\u0644\u0628\u0631\u064A\u062F \u0627\u0644\u0625\u0644\u0643\u062A\u0631\u0648\u0646\u064A "
     u"\u063A\u064A\u0631 \u0635\u062D\u064A\u062D"},
    {"password_required", u"Password is required",
     u"\u0643\u0644\u0645\u0629 \u0627\u0644\u0645\u0631\u0648\u0631 \u0645\u0637\u0644\u0648\u0628\u0629"},
    {"password_too_short", u"Password must be at least 8 characters",
     u"\u0643\u0644\u0645\u0629 \u0627\u0644\u0645\u0631\u0648\u0631 \u064A\u062C\u0628 \u0623\u0646 "
     u"\u062A\u0643\u0648\u0646 8 \u0623\u062D\u0631\u0641 \u0639\u0644\u0649 "
     u"\u0627\u0644\u0623\u0642\u0644"},
    {"passwords_not_match", u"Passwords do not match",
     u"\u0643\u0644\u0645\u0627\u062A \u0627\u0644\u0645\u0631\u0648\u0631 \u063A\u064A\u0631 "
     u"\u0645\u062A\u0637\u0627\u0628\u0642\u0629"},
    {"password_changed_success", u"Password changed successfully",
     u"\u062A\u0645 \u062A\u063A\u064A\u064A\u0631 \u0643\u0644\u0645\u0629 "
     u"\u0627\u0644\u0645\u0631\u0648\u0631 \u0628\u0646\u062C\u0627\u062D"},
    {"delete_invoice_confirmation",
     u"Are you sure you want to delete this invoice? This action cannot be undone.",
     u"\u0647\u0644 \u0623\u0646\u062A \u0645\u062A\u0623\u0643\u062F \u0645\u0646 \u062D\u0630\u0641 "
     u"\u0647\u0630\u0647 \u0627\u0644\u0641\u0627\u062A\u0648\u0631\u0629\u061F \u0644\u0627 "
     u"\u064A\u0645\u0643\u0646 \u0627\u0644\u062A\u0631\u0627\u062C\u0639 \u0639\u0646 \u0647\u0630\u0627 "
     u"\u0627\u0644\u0625\u062C\u0631\u0627\u0621."},
    {"logout_confirmation", u"Are you sure you want to logout?",
     u"\uFEEB\u0644 \u0623\uFEE7\u062A \uFEE3\uFE97\uFE84\uFEDB\u062F \uFEE3\u0646 "
     u"\uFE97\uFEB3\uFE9F\uFBFE\u0644 \u0627\uFEDF\uFEA7\u0631\u0648\u062C\u061F"},
    {"error_occurred", u"An error occurred", u"\u062D\u062F\u062B \u062E\u0637\u0623"},
    {"connection_error", u"Please check your connection and try again.",
     u"\u064A\u0631\u062C\u0649 \u0627\u0644\u062A\u062D\u0642\u0642 \u0645\u0646 "
     u"\u0627\u0644\u0627\u062A\u0635\u0627\u0644 \u0648\u0627\u0644\u0645\u062D\u0627\u0648\u0644\u0629 "
     u"\u0645\u0631\u0629 \u0623\u062E\u0631\u0649."},
    {"error_creating_invoice", u"Could not create invoice. Please try again.",
     u"\u062A\u0639\u0630\u0631 \u0625\u0646\u0634\u0627\u0621 "
     u"\u0627\u0644\u0641\u0627\u062A\u0648\u0631\u0629. \u064A\u0631\u062C\u0649 "
     u"\u0627\u0644\u0645\u062D\u0627\u0648\u0644\u0629 \u0645\u0631\u0629 \u0623\u062E\u0631\u0649."},
    {"error_sending_invoice", u"Could not send invoice. Please try again.",
     u"\u062A\u0639\u0630\u0631 \u0625\u0631\u0633\u0627\u0644 "
     u"\u0627\u0644\u0641\u0627\u062A\u0648\u0631\u0629. \u064A\u0631\u062C\u0649 "
     u"\u0627\u0644\u0645\u062D\u0627\u0648\u0644\u0629 \u0645\u0631\u0629 \u0623\u062E\u0631\u0649."},
    {"error_marking_paid", u"Could not mark as paid. Please try again.",
     u"\u062A\u0639\u0630\u0631 \u062A\u0639\u0644\u064A\u0645\u0647\u0627 "
     u"\u0643\u0645\u062F\u0641\u0648\u0639\u0629. \u064A\u0631\u062C\u0649 "
     u"\u0627\u0644\u0645\u062D\u0627\u0648\u0644\u0629 \u0645\u0631\u0629 \u0623\u062E\u0631\u0649."},
    {"network_error", u"Network connection error",
     u"\u062E\u0637\u0623 \u0641\u064A \u0627\u0644\u0627\u062A\u0635\u0627\u0644 "
     u"\u0628\u0627\u0644\u0634\u0628\u0643\u0629"},
    {"auth_error", u"Authentication failed",
     u"\u0641\u0634\u0644 \u0627\u0644\u062A\u062D\u0642\u0642 \u0645\u0646 "
     u"\u0627\u0644\u0635\u0644\u0627\u062D\u064A\u0629"},
    {"permission_denied", u"Permission denied",
     u"\u062A\u0645 \u0631\u0641\u0636 \u0627\u0644\u0625\u0630\u0646"},
    {"sync_error", u"Synchronization failed",
     u"\u0641\u0634\u0644\u062A \u0627\u0644\u0645\u0632\u0627\u0645\u0646\u0629"},
    {"all_synced", u"All data synced to cloud",
     u"\u062A\u0645\u062A \u0645\u0632\u0627\u0645\u0646\u0629 \u062C\u0645\u064A\u0639 "
     u"\u0627\u0644\u0628\u064A\u0627\u0646\u0627\u062A \u0645\u0639 "
     u"\u0627\u0644\u0633\u062D\u0627\u0628\u0629"},
    {"items_pending_sync", u"{count} items pending sync",
     u"{count} \u0639\u0646\u0627\u0635\u0631 \u0628\u0627\u0646\u062A\u0638\u0627\u0631 "
     u"\u0627\u0644\u0645\u0632\u0627\u0645\u0646\u0629"},
    {"pending_sync_banner", u"{count} items pending cloud sync",
     u"{count} \u0639\u0646\u0627\u0635\u0631 \u0628\u0627\u0646\u062A\u0638\u0627\u0631 "
     u"\u0627\u0644\u0645\u0632\u0627\u0645\u0646\u0629 \u0645\u0639 "
     u"\u0627\u0644\u0633\u062D\u0627\u0628\u0629"},
    {"never_synced", u"Never synced",
     u"\u0644\u0645 \u062A\u062A\u0645 \u0627\u0644\u0645\u0632\u0627\u0645\u0646\u0629 "
     u"\u0623\u0628\u062F\u0627\u064B"},
    {"synced_just_now", u"Synced just now",
     u"\u062A\u0645\u062A \u0627\u0644\u0645\u0632\u0627\u0645\u0646\u0629 \u0644\u0644\u062A\u0648"},
    {"syncing", u"Syncing...",
     u"\u062C\u0627\u0631\u064A \u0627\u0644\u0645\u0632\u0627\u0645\u0646\u0629..."},
    {"sync_success", u"Sync completed successfully",
     u"\u062A\u0645\u062A \u0627\u0644\u0645\u0632\u0627\u0645\u0646\u0629 \u0628\u0646\u062C\u0627\u062D"},
    {"sync_partial", u"Some items could not be synced",
     u"\u0644\u0645 \u064A\u062A\u0645 \u0645\u0632\u0627\u0645\u0646\u0629 \u0628\u0639\u0636 "
     u"\u0627\u0644\u0639\u0646\u0627\u0635\u0631"},
    {"sync_failed_message", u"Sync failed. Data will sync when the connection is available.",
     u"\u0641\u0634\u0644\u062A \u0627\u0644\u0645\u0632\u0627\u0645\u0646\u0629. \u0633\u062A\u062A\u0645 "
     u"\u0627\u0644\u0645\u0632\u0627\u0645\u0646\u0629 \u0639\u0646\u062F \u062A\u0648\u0641\u0631 "
     u"\u0627\u0644\u0627\u062A\u0635\u0627\u0644."},
    {"currency", u"SAR", u"\u0631\u064A\u0627\u0644"},
    {"theme_mode", u"Appearance", u"\u0627\u0644\u0645\u0638\u0647\u0631"},
    {"dark_theme", u"Dark mode", u"\u0627\u0644\u0648\u0636\u0639 \u0627\u0644\u062F\u0627\u0643\u0646"},
    {"light", u"Light", u"\u0641\u0627\u062A\u062D"},
    {"dark", u"Dark", u"\u062F\u0627\u0643\u0646"},
    {"system", u"System", u"\u0627\u0644\u0646\u0638\u0627\u0645"},
    {"customers_list", u"Customers List",
     u"\uFE9F\u062F\u0648\u0644 \u0627\uFEDF\u0632\uFE91\uFE8E\uFE8B\u0646"},
    {"customer_statement", u"Customer Statement",
     u"\uFEDB\uFEB7\u0641 \uFEA3\uFEB3\uFE8E\u0628 \u0627\uFEDF\uFECC\uFEE3\uFBFE\u0644"},
    {"search_by", u"Search by", u"\u0627\uFEDF\uFE91\uFEA3\u062B \uFE91\u0648\u0627\uFEB3\u0637\uFE94"},
    {"no_results", u"No results match your search",
     u"\u0644\u0627 \u062A\u0648\u062C\u062F \u0646\u062A\u0627\u0626\u062C \u062A\u0637\u0627\u0628\u0642 "
     u"\u0627\u0644\u0628\u062D\u062B"},
    {"total_balance", u"Total Balance",
     u"\u0627\uFEDF\u0631\uFEBB\uFBFE\u062F \u0627\uFEF9\uFE9F\uFEE3\uFE8E\uFEDF\uFEF2"},
    {"price_with_vat", u"Price with VAT",
     u"\u0627\uFEDF\uFEB3\uFECC\u0631 \uFEE3\uFECA \u0627\uFEDF\uFEBF\u0631\uFBFE\uFE91\uFE94"},
    {"attachments_synced_from_desktop", u"Attachments are synced from the desktop app.",
     u"\u064A\u062A\u0645 \u0645\u0632\u0627\u0645\u0646\u0629 "
     u"\u0627\u0644\u0645\u0631\u0641\u0642\u0627\u062A \u0645\u0646 \u062A\u0637\u0628\u064A\u0642 "
     u"\u0633\u0637\u062D \u0627\u0644\u0645\u0643\u062A\u0628."},
    {"cannot_make_call", u"Cannot make phone call",
     u"\u0644\u0627 \u064A\u0645\u0643\u0646 \u0625\u062C\u0631\u0627\u0621 "
     u"\u0627\u0644\u0645\u0643\u0627\u0644\u0645\u0629"},
};

// Keys whose Arabic text mixes ordinary letters with presentation forms.
inline constexpr const char *kPresentationFormKeys[] = {
    "mobile_ac_point",
    "point_number",
    "cash_in_hand",
    "data_lists",
    "customers_list",
    "items_list",
    "vouchers",
    "receipt_voucher",
    "payment_voucher",
    "sales_invoice",
    "sales_return",
    "purchase_invoice",
    "purchase_return",
    "customer_statement",
    "search_by",
    "name",
    "remarks",
    "customer_id",
    "statement",
    "total_balance",
    "stock",
    "price",
    "price_with_vat",
    "viewing_attachments",
    "add",
    "retry",
    "security",
    "logout_confirmation",
};
