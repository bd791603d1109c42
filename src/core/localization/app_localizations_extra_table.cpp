// Screen texts kept apart from the generated table, which stays as approved.
#include "app_localizations_table.h"

namespace AppLocalizationsTable {

// Hands out a fixed table of interface texts, each row holding a lookup key, the English wording
// and the Arabic wording, in that order. The rows live in one static array inside the function, so
// every call gives a read-only view of the same storage and nothing is copied or allocated for the
// caller. No lookup, language choice or placeholder filling happens here: names in braces such as
// {error} leave as plain text. Rows come out in the order written, grouped by screen or task and
// not sorted by key, so a reader of the span cannot binary-search it.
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
        // The show/hide toggle of a password field, before the field's label.
        {u"show_text", u"Show", u"\u0625\u0638\u0647\u0627\u0631"},
        {u"hide_text", u"Hide", u"\u0625\u062e\u0641\u0627\u0621"},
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
        // A document action that failed, and the reasons a file could not be written.
        {u"file_error_disk_full", u"The disk is full",
         u"\u0627\u0644\u0642\u0631\u0635 \u0645\u0645\u062a\u0644\u0626"},
        {u"file_error_read_only", u"The folder is read-only",
         u"\u0627\u0644\u0645\u062c\u0644\u062f \u0644\u0644\u0642\u0631\u0627\u0621\u0629 "
         u"\u0641\u0642\u0637"},
        {u"file_error_no_folder", u"The folder cannot be found or created",
         u"\u062a\u0639\u0630\u0651\u0631 \u0627\u0644\u0639\u062b\u0648\u0631 \u0639\u0644\u0649 "
         u"\u0627\u0644\u0645\u062c\u0644\u062f \u0623\u0648 \u0625\u0646\u0634\u0627\u0624\u0647"},
        {u"file_error_name_too_long", u"The file name is too long",
         u"\u0627\u0633\u0645 \u0627\u0644\u0645\u0644\u0641 \u0637\u0648\u064a\u0644 "
         u"\u062c\u062f\u064b\u0627"},
        {u"file_error_not_written", u"The file could not be written",
         u"\u062a\u0639\u0630\u0651\u0631\u062a \u0643\u062a\u0627\u0628\u0629 "
         u"\u0627\u0644\u0645\u0644\u0641"},
        {u"tax_code_too_long", u"The seller's details are too long for the tax QR code",
         u"\u0628\u064a\u0627\u0646\u0627\u062a \u0627\u0644\u0628\u0627\u0626\u0639 "
         u"\u0623\u0637\u0648\u0644 \u0645\u0645\u0627 \u064a\u062a\u0633\u0639 \u0644\u0647 "
         u"\u0631\u0645\u0632 QR \u0627\u0644\u0636\u0631\u064a\u0628\u064a"},
        {u"download_failed", u"Download error: {error}",
         u"\u062e\u0637\u0623 \u0641\u064a \u0627\u0644\u062a\u0646\u0632\u064a\u0644: {error}"},
        {u"share_failed", u"Share error: {error}",
         u"\u062e\u0637\u0623 \u0641\u064a \u0627\u0644\u0645\u0634\u0627\u0631\u0643\u0629: {error}"},
        {u"print_failed", u"Print error: {error}",
         u"\u062e\u0637\u0623 \u0641\u064a \u0627\u0644\u0637\u0628\u0627\u0639\u0629: {error}"},
        {u"seller_info", u"Seller", u"\u0627\u0644\u0628\u0627\u0626\u0639"},
        {u"seller_name", u"Seller name", u"\u0627\u0633\u0645 \u0627\u0644\u0628\u0627\u0626\u0639"},
        {u"vat_number", u"VAT registration number",
         u"\u0627\u0644\u0631\u0642\u0645 "
         u"\u0627\u0644\u0636\u0631\u064a\u0628\u064a"},
        {u"seller_qr_hint", u"When both are set, invoice PDFs carry the tax QR code.",
         u"\u0639\u0646\u062f \u062a\u0639\u0628\u0626\u0629 "
         u"\u0627\u0644\u062d\u0642\u0644\u064a\u0646 \u064a\u062d\u0645\u0644 "
         u"\u0645\u0644\u0641 \u0627\u0644\u0641\u0627\u062a\u0648\u0631\u0629 "
         u"\u0631\u0645\u0632 "
         u"\u0627\u0644\u0627\u0633\u062a\u062c\u0627\u0628\u0629 "
         u"\u0627\u0644\u0633\u0631\u064a\u0639\u0629 "
         u"\u0627\u0644\u0636\u0631\u064a\u0628\u064a."},
        {u"vat_number_invalid", u"The VAT number must be 15 digits, starting and ending with 3",
         u"\u064a\u062c\u0628 \u0623\u0646 \u064a\u062a\u0643\u0648\u0646 "
         u"\u0627\u0644\u0631\u0642\u0645 "
         u"\u0627\u0644\u0636\u0631\u064a\u0628\u064a \u0645\u0646 15 "
         u"\u0631\u0642\u0645\u064b\u0627 \u064a\u0628\u062f\u0623 "
         u"\u0628\u0627\u0644\u0631\u0642\u0645 3 "
         u"\u0648\u064a\u0646\u062a\u0647\u064a \u0628\u0647"},
        {u"seller_name_too_long", u"The seller name is too long for the tax QR code (at most 255 bytes)",
         u"\u0627\u0633\u0645 \u0627\u0644\u0628\u0627\u0626\u0639 "
         u"\u0623\u0637\u0648\u0644 \u0645\u0645\u0627 \u064a\u062a\u0633\u0639 "
         u"\u0644\u0647 \u0631\u0645\u0632 "
         u"\u0627\u0644\u0627\u0633\u062a\u062c\u0627\u0628\u0629 "
         u"\u0627\u0644\u0633\u0631\u064a\u0639\u0629 "
         u"\u0627\u0644\u0636\u0631\u064a\u0628\u064a (255 "
         u"\u0628\u0627\u064a\u062a \u0639\u0644\u0649 "
         u"\u0627\u0644\u0623\u0643\u062b\u0631)"},
        {u"seller_saved", u"Seller details saved",
         u"\u062a\u0645 \u062d\u0641\u0638 \u0628\u064a\u0627\u0646\u0627\u062a "
         u"\u0627\u0644\u0628\u0627\u0626\u0639"},
        {u"seller_save_failed", u"Seller details could not be saved",
         u"\u062a\u0639\u0630\u0631 \u062d\u0641\u0638 "
         u"\u0628\u064a\u0627\u0646\u0627\u062a "
         u"\u0627\u0644\u0628\u0627\u0626\u0639"},
        {u"answer_too_large", u"The server's answer is too large to read (over 32 MiB).",
         u"\u0631\u062f\u0651 \u0627\u0644\u062e\u0627\u062f\u0645 \u0623\u0643\u0628\u0631 \u0645\u0646 "
         u"\u0623\u0646 \u064a\u064f\u0642\u0631\u0623 (\u0623\u0643\u062b\u0631 \u0645\u0646 32 "
         u"\u0645\u064a\u063a\u0627\u0628\u0627\u064a\u062a)."},
        {u"keyboard_shortcuts", u"Keyboard shortcuts",
         u"\u0627\u062e\u062a\u0635\u0627\u0631\u0627\u062a \u0644\u0648\u062d\u0629 "
         u"\u0627\u0644\u0645\u0641\u0627\u062a\u064a\u062d"},
        {u"shortcut_focus_search", u"Search the shown list",
         u"\u0627\u0644\u0628\u062d\u062b \u0641\u064a \u0627\u0644\u0642\u0627\u0626\u0645\u0629 "
         u"\u0627\u0644\u0645\u0639\u0631\u0648\u0636\u0629"},
        {u"shortcut_reload", u"Reload the shown list",
         u"\u0625\u0639\u0627\u062f\u0629 \u062a\u062d\u0645\u064a\u0644 "
         u"\u0627\u0644\u0642\u0627\u0626\u0645\u0629 \u0627\u0644\u0645\u0639\u0631\u0648\u0636\u0629"},
        {u"shortcut_new", u"New invoice or payment in the shown tab",
         u"\u0641\u0627\u062a\u0648\u0631\u0629 \u0623\u0648 \u062f\u0641\u0639\u0629 "
         u"\u062c\u062f\u064a\u062f\u0629 \u0641\u064a \u0627\u0644\u062a\u0628\u0648\u064a\u0628 "
         u"\u0627\u0644\u0645\u0639\u0631\u0648\u0636"},
        {u"shortcut_switch_tab", u"Go to tab 1 to 5",
         u"\u0627\u0644\u0627\u0646\u062a\u0642\u0627\u0644 \u0625\u0644\u0649 "
         u"\u0627\u0644\u062a\u0628\u0648\u064a\u0628 \u0645\u0646 1 \u0625\u0644\u0649 5"},
        {u"shortcut_back", u"Close a dialog or go back",
         u"\u0625\u063a\u0644\u0627\u0642 \u0646\u0627\u0641\u0630\u0629 "
         u"\u0627\u0644\u062d\u0648\u0627\u0631 \u0623\u0648 \u0627\u0644\u0631\u062c\u0648\u0639"},
        {u"shortcut_move_focus", u"Move to the next or previous control",
         u"\u0627\u0644\u0627\u0646\u062a\u0642\u0627\u0644 \u0625\u0644\u0649 "
         u"\u0627\u0644\u0639\u0646\u0635\u0631 \u0627\u0644\u062a\u0627\u0644\u064a \u0623\u0648 "
         u"\u0627\u0644\u0633\u0627\u0628\u0642"},
        {u"list_more_failed", u"Some records could not be loaded.",
         u"\u062a\u0639\u0630\u0631 \u062a\u062d\u0645\u064a\u0644 \u0628\u0642\u064a\u0629 "
         u"\u0627\u0644\u0633\u062c\u0644\u0627\u062a."},
        {u"amount_not_finite", u"This amount is too large or not a number",
         u"\u0647\u0630\u0627 \u0627\u0644\u0645\u0628\u0644\u063a \u0643\u0628\u064a\u0631 "
         u"\u062c\u062f\u064b\u0627 \u0623\u0648 \u0644\u064a\u0633 \u0631\u0642\u0645\u064b\u0627"},
        {u"store_damaged_banner",
         u"The local data file is damaged: changes waiting to be sent cannot be read. The lists show what "
         u"the server has.",
         u"\u0645\u0644\u0641 \u0627\u0644\u0628\u064a\u0627\u0646\u0627\u062a "
         u"\u0627\u0644\u0645\u062d\u0644\u064a \u062a\u0627\u0644\u0641: \u0644\u0627 "
         u"\u064a\u0645\u0643\u0646 \u0642\u0631\u0627\u0621\u0629 "
         u"\u0627\u0644\u062a\u063a\u064a\u064a\u0631\u0627\u062a \u0627\u0644\u062a\u064a "
         u"\u062a\u0646\u062a\u0638\u0631 \u0627\u0644\u0625\u0631\u0633\u0627\u0644. "
         u"\u062a\u0639\u0631\u0636 \u0627\u0644\u0642\u0648\u0627\u0626\u0645 \u0645\u0627 "
         u"\u0644\u062f\u0649 \u0627\u0644\u062e\u0627\u062f\u0645."},
        {u"store_set_aside", u"Move it aside and start afresh",
         u"\u0646\u0642\u0644\u0647 \u062c\u0627\u0646\u0628\u064b\u0627 "
         u"\u0648\u0627\u0644\u0628\u062f\u0621 \u0645\u0646 \u062c\u062f\u064a\u062f"},
        {u"store_set_aside_done", u"The damaged file was kept as {path}; a fresh one is in use.",
         u"\u062d\u064f\u0641\u0638 \u0627\u0644\u0645\u0644\u0641 \u0627\u0644\u062a\u0627\u0644\u0641 "
         u"\u0628\u0627\u0633\u0645 {path}\u060c \u0648\u064a\u064f\u0633\u062a\u062e\u062f\u0645 "
         u"\u0627\u0644\u0622\u0646 \u0645\u0644\u0641 \u062c\u062f\u064a\u062f."},
        {u"store_set_aside_failed", u"The damaged file could not be moved aside: {error}",
         u"\u062a\u0639\u0630\u0631 \u0646\u0642\u0644 \u0627\u0644\u0645\u0644\u0641 "
         u"\u0627\u0644\u062a\u0627\u0644\u0641 \u062c\u0627\u0646\u0628\u064b\u0627: {error}"},
        {u"list_more_not_shown", u"More records exist than are shown here.",
         u"\u062a\u0648\u062c\u062f \u0633\u062c\u0644\u0627\u062a \u0623\u0643\u062b\u0631 "
         u"\u0645\u0645\u0627 \u064a\u064f\u0639\u0631\u0636 \u0647\u0646\u0627."},
        {u"list_loading_more", u"Loading more...",
         u"\u062c\u0627\u0631\u064a \u062a\u062d\u0645\u064a\u0644 \u0627\u0644\u0645\u0632\u064a\u062f..."},
        {u"saved_not_kept_locally",
         u"Saved on the server, but this computer could not keep its copy: {error}",
         u"\u062d\u064f\u0641\u0638 \u0639\u0644\u0649 \u0627\u0644\u062e\u0627\u062f\u0645\u060c "
         u"\u0644\u0643\u0646 \u062a\u0639\u0630\u0651\u0631 "
         u"\u0627\u0644\u0627\u062d\u062a\u0641\u0627\u0638 \u0628\u0646\u0633\u062e\u062a\u0647 "
         u"\u0639\u0644\u0649 \u0647\u0630\u0627 \u0627\u0644\u062c\u0647\u0627\u0632: {error}"},
        // An editor's record kept on this computer while the back end cannot be reached.
        {u"saved_offline", u"Saved on this computer. It will be sent when the connection returns.",
         u"\u062a\u0645 \u0627\u0644\u062d\u0641\u0638 \u0639\u0644\u0649 \u0647\u0630\u0627 "
         u"\u0627\u0644\u062c\u0647\u0627\u0632. \u0633\u064a\u062a\u0645 "
         u"\u0625\u0631\u0633\u0627\u0644\u0647 \u0639\u0646\u062f \u0639\u0648\u062f\u0629 "
         u"\u0627\u0644\u0627\u062a\u0635\u0627\u0644."},
        // The tag of a record made on this computer that the back end does not hold yet.
        {u"not_sent_yet", u"Not sent yet", u"\u0644\u0645 \u064a\u0631\u0633\u0644 \u0628\u0639\u062f"},
        // Sending or marking paid a record the back end does not hold yet.
        {u"waits_for_connection", u"Not sent yet: this can be done once the connection returns.",
         u"\u0644\u0645 \u064a\u0631\u0633\u0644 \u0628\u0639\u062f: \u064a\u0645\u0643\u0646 "
         u"\u0627\u0644\u0642\u064a\u0627\u0645 \u0628\u0630\u0644\u0643 \u0639\u0646\u062f "
         u"\u0639\u0648\u062f\u0629 \u0627\u0644\u0627\u062a\u0635\u0627\u0644."},
        // Beside the number of a record made on this computer, on its document.
        {u"provisional", u"Provisional", u"\u0645\u0624\u0642\u062a"},
        {u"may_have_been_saved",
         u"The connection was lost after sending: the record may have been saved. "
         u"Check the list before saving it again.",
         u"\u0627\u0646\u0642\u0637\u0639 \u0627\u0644\u0627\u062a\u0635\u0627\u0644 "
         u"\u0628\u0639\u062f \u0627\u0644\u0625\u0631\u0633\u0627\u0644: "
         u"\u0631\u0628\u0645\u0627 \u062d\u064f\u0641\u0638 "
         u"\u0627\u0644\u0633\u062c\u0644. \u0631\u0627\u062c\u0639 "
         u"\u0627\u0644\u0642\u0627\u0626\u0645\u0629 \u0642\u0628\u0644 "
         u"\u062d\u0641\u0638\u0647 \u0645\u0631\u0629 \u0623\u062e\u0631\u0649."},
        {u"statement_unreadable", u"The statement file could not be read.",
         u"\u062a\u0639\u0630\u0651\u0631\u062a \u0642\u0631\u0627\u0621\u0629 \u0645\u0644\u0641 "
         u"\u0643\u0634\u0641 \u0627\u0644\u062d\u0633\u0627\u0628."},
        // What a customer owes: its open invoices by how long they are past due.
        {u"open_invoices", u"Open Invoices", u"الفواتير المفتوحة"},
        {u"owed_on_open_invoices", u"Owed on open invoices", u"المستحق على الفواتير المفتوحة"},
        {u"ageing_not_due", u"Not due yet", u"لم يحن استحقاقها"},
        {u"ageing_1_30", u"1–30 days overdue", u"متأخرة من 1 إلى 30 يومًا"},
        {u"ageing_31_60", u"31–60 days overdue", u"متأخرة من 31 إلى 60 يومًا"},
        {u"ageing_61_90", u"61–90 days overdue", u"متأخرة من 61 إلى 90 يومًا"},
        {u"ageing_over_90", u"Over 90 days overdue", u"متأخرة أكثر من 90 يومًا"},
        {u"no_open_invoices", u"No open invoices", u"لا توجد فواتير مفتوحة"},
        {u"open_invoices_failed", u"The open invoices could not be loaded.",
         u"تعذّر تحميل الفواتير المفتوحة."},
        {u"due_on", u"Due {date}", u"تستحق في {date}"},
        // The invoice document's language (settings) and the document's own labels.
        {u"document_language", u"Document language", u"لغة المستند"},
        {u"document_language_en", u"English", u"الإنجليزية"},
        {u"document_language_ar", u"Arabic", u"العربية"},
        {u"document_language_both", u"Arabic and English", u"العربية والإنجليزية"},
        {u"document_language_save_failed", u"The document language could not be saved",
         u"تعذّر حفظ لغة المستند"},
        {u"doc_accounting_system", u"Accounting System", u"نظام محاسبي"},
        {u"doc_po_box", u"P.O. Box", u"ص.ب"},
        {u"doc_city", u"Riyadh, Saudi Arabia", u"الرياض، المملكة العربية السعودية"},
        {u"doc_invoice", u"INVOICE", u"فاتورة"},
        {u"doc_tax_invoice", u"Simplified Tax Invoice", u"فاتورة ضريبية مبسطة"},
        {u"doc_vat_number", u"VAT Number", u"الرقم الضريبي"},
        {u"doc_invoice_number", u"Invoice #", u"رقم الفاتورة"},
        {u"doc_bill_to", u"Bill To", u"فاتورة إلى"},
        {u"doc_qty", u"Qty", u"الكمية"},
        {u"doc_tax", u"Tax ({rate}%)", u"الضريبة ({rate}%)"},
        {u"doc_thanks", u"Thank you for your business!", u"شكرًا لتعاملكم معنا!"},
        {u"doc_paid", u"PAID", u"مدفوعة"},
        // The session: tokens that cannot be kept, a session that could not be renewed, a start that stopped.
        {u"keyring_locked",
         u"Signed in, but the system keyring is locked or unavailable, so this "
         u"computer could not keep the session. Unlock the keyring, then sign in "
         u"again.",
         u"\u062a\u0645\u0651 \u062a\u0633\u062c\u064a\u0644 "
         u"\u0627\u0644\u062f\u062e\u0648\u0644\u060c "
         u"\u0644\u0643\u0646 \u062d\u0644\u0642\u0629 "
         u"\u0627\u0644\u0645\u0641\u0627\u062a\u064a\u062d "
         u"\u0641\u064a \u0627\u0644\u0646\u0638\u0627\u0645 "
         u"\u0645\u0642\u0641\u0644\u0629 \u0623\u0648 "
         u"\u063a\u064a\u0631 \u0645\u062a\u0627\u062d\u0629\u060c "
         u"\u0641\u062a\u0639\u0630\u0651\u0631 "
         u"\u0627\u0644\u0627\u062d\u062a\u0641\u0627\u0638 "
         u"\u0628\u0627\u0644\u062c\u0644\u0633\u0629 "
         u"\u0639\u0644\u0649 \u0647\u0630\u0627 "
         u"\u0627\u0644\u062c\u0647\u0627\u0632. "
         u"\u0627\u0641\u062a\u062d \u0642\u0641\u0644 "
         u"\u062d\u0644\u0642\u0629 "
         u"\u0627\u0644\u0645\u0641\u0627\u062a\u064a\u062d "
         u"\u062b\u0645 \u0633\u062c\u0651\u0644 "
         u"\u0627\u0644\u062f\u062e\u0648\u0644 \u0645\u0631\u0629 "
         u"\u0623\u062e\u0631\u0649."},
        {u"session_expired", u"Your session has ended. Please sign in again.",
         u"\u0627\u0646\u062a\u0647\u062a "
         u"\u062c\u0644\u0633\u062a\u0643. "
         u"\u064a\u064f\u0631\u062c\u0649 "
         u"\u062a\u0633\u062c\u064a\u0644 "
         u"\u0627\u0644\u062f\u062e\u0648\u0644 \u0645\u0631\u0629 "
         u"\u0623\u062e\u0631\u0649."},
        {u"keyring_start_blocked",
         u"The saved sign-in cannot be checked: the system keyring or the "
         u"settings could not be read. Unlock the keyring, then try again.",
         u"\u062a\u0639\u0630\u0651\u0631 "
         u"\u0627\u0644\u062a\u062d\u0642\u0642 \u0645\u0646 "
         u"\u062a\u0633\u062c\u064a\u0644 "
         u"\u0627\u0644\u062f\u062e\u0648\u0644 "
         u"\u0627\u0644\u0645\u062d\u0641\u0648\u0638: "
         u"\u062a\u0639\u0630\u0651\u0631\u062a "
         u"\u0642\u0631\u0627\u0621\u0629 \u062d\u0644\u0642\u0629 "
         u"\u0627\u0644\u0645\u0641\u0627\u062a\u064a\u062d "
         u"\u0641\u064a \u0627\u0644\u0646\u0638\u0627\u0645 "
         u"\u0623\u0648 "
         u"\u0627\u0644\u0625\u0639\u062f\u0627\u062f\u0627\u062a. "
         u"\u0627\u0641\u062a\u062d \u0642\u0641\u0644 "
         u"\u062d\u0644\u0642\u0629 "
         u"\u0627\u0644\u0645\u0641\u0627\u062a\u064a\u062d "
         u"\u062b\u0645 \u0623\u0639\u062f "
         u"\u0627\u0644\u0645\u062d\u0627\u0648\u0644\u0629."},
        // The reports screen, its exports and the day-end summary.
        {u"yesterday", u"Yesterday", u"\u0623\u0645\u0633"},
        {u"sales", u"Sales", u"\u0627\u0644\u0645\u0628\u064a\u0639\u0627\u062a"},
        {u"by_status", u"By status", u"\u062d\u0633\u0628 \u0627\u0644\u062d\u0627\u0644\u0629"},
        {u"count", u"Count", u"\u0627\u0644\u0639\u062f\u062f"},
        {u"net", u"Net", u"\u0627\u0644\u0635\u0627\u0641\u064a"},
        {u"vat_summary", u"VAT summary",
         u"\u0645\u0644\u062e\u0635 \u0636\u0631\u064a\u0628\u0629 \u0627\u0644\u0642\u064a\u0645\u0629 "
         u"\u0627\u0644\u0645\u0636\u0627\u0641\u0629"},
        {u"taxable_amount", u"Taxable amount",
         u"\u0627\u0644\u0645\u0628\u0644\u063a \u0627\u0644\u062e\u0627\u0636\u0639 "
         u"\u0644\u0644\u0636\u0631\u064a\u0628\u0629"},
        {u"vat", u"VAT",
         u"\u0636\u0631\u064a\u0628\u0629 \u0627\u0644\u0642\u064a\u0645\u0629 "
         u"\u0627\u0644\u0645\u0636\u0627\u0641\u0629"},
        {u"top_items_by_amount", u"Top items by amount",
         u"\u0627\u0644\u0623\u0635\u0646\u0627\u0641 \u0627\u0644\u0623\u0639\u0644\u0649 "
         u"\u0645\u0628\u0644\u063a\u064b\u0627"},
        {u"top_items_by_quantity", u"Top items by quantity",
         u"\u0627\u0644\u0623\u0635\u0646\u0627\u0641 \u0627\u0644\u0623\u0639\u0644\u0649 "
         u"\u0643\u0645\u064a\u0629"},
        {u"sales_per_hour", u"Sales per hour",
         u"\u0627\u0644\u0645\u0628\u064a\u0639\u0627\u062a \u0644\u0643\u0644 \u0633\u0627\u0639\u0629"},
        {u"sales_per_day", u"Sales per day",
         u"\u0627\u0644\u0645\u0628\u064a\u0639\u0627\u062a \u0644\u0643\u0644 \u064a\u0648\u0645"},
        {u"hour", u"Hour", u"\u0627\u0644\u0633\u0627\u0639\u0629"},
        {u"other_method", u"Other", u"\u0623\u062e\u0631\u0649"},
        {u"day_end", u"Day-end summary",
         u"\u0645\u0644\u062e\u0635 \u0646\u0647\u0627\u064a\u0629 \u0627\u0644\u064a\u0648\u0645"},
        {u"printed_at", u"Printed at {time}", u"\u0637\u064f\u0628\u0639 \u0641\u064a {time}"},
        {u"report_saved", u"Report saved: {path}",
         u"\u062d\u064f\u0641\u0638 \u0627\u0644\u062a\u0642\u0631\u064a\u0631: {path}"},
        {u"report_as_of", u"as of {time}", u"\u062d\u062a\u0649 {time}"},
        {u"range_first_day", u"First day of the range",
         u"\u0623\u0648\u0644 \u064a\u0648\u0645 \u0641\u064a \u0627\u0644\u0641\u062a\u0631\u0629"},
        {u"range_last_day", u"Last day of the range",
         u"\u0622\u062e\u0631 \u064a\u0648\u0645 \u0641\u064a \u0627\u0644\u0641\u062a\u0631\u0629"},
        {u"nothing_sold", u"Nothing was sold in this period",
         u"\u0644\u0645 \u064a\u064f\u0628\u0639 \u0634\u064a\u0621 \u0641\u064a \u0647\u0630\u0647 "
         u"\u0627\u0644\u0641\u062a\u0631\u0629"},
        {u"export_failed", u"Export error: {error}",
         u"\u062e\u0637\u0623 \u0641\u064a \u0627\u0644\u062a\u0635\u062f\u064a\u0631: {error}"},
        {u"invoice_status", u"Invoice status",
         u"\u062d\u0627\u0644\u0629 \u0627\u0644\u0641\u0627\u062a\u0648\u0631\u0629"},
        {u"print_day_end", u"Print the day-end summary",
         u"\u0637\u0628\u0627\u0639\u0629 \u0645\u0644\u062e\u0635 \u0646\u0647\u0627\u064a\u0629 "
         u"\u0627\u0644\u064a\u0648\u0645"},
        // An invoice's life after saving: corrected, duplicated, paid in parts.
        {u"duplicate", u"Duplicate", u"\u062a\u0643\u0631\u0627\u0631"},
        {u"paid_so_far", u"Paid so far",
         u"\u0627\u0644\u0645\u062f\u0641\u0648\u0639 \u062d\u062a\u0649 \u0627\u0644\u0622\u0646"},
        {u"outstanding", u"Outstanding", u"\u0627\u0644\u0645\u062a\u0628\u0642\u064a"},
        {u"view_invoice", u"View Invoice",
         u"\u0639\u0631\u0636 \u0627\u0644\u0641\u0627\u062a\u0648\u0631\u0629"},
        {u"error_loading_invoice", u"Could not load the invoice.",
         u"\u062a\u0639\u0630\u0631 \u062a\u062d\u0645\u064a\u0644 "
         u"\u0627\u0644\u0641\u0627\u062a\u0648\u0631\u0629."},
        {u"only_drafts_editable", u"Only a draft invoice can be edited.",
         u"\u064a\u0645\u0643\u0646 \u062a\u0639\u062f\u064a\u0644 \u0645\u0633\u0648\u062f\u0627\u062a "
         u"\u0627\u0644\u0641\u0648\u0627\u062a\u064a\u0631 \u0641\u0642\u0637."},
        {u"error_updating_invoice", u"Could not update invoice. Please try again.",
         u"\u062a\u0639\u0630\u0631 \u062a\u062d\u062f\u064a\u062b "
         u"\u0627\u0644\u0641\u0627\u062a\u0648\u0631\u0629. "
         u"\u064a\u0631\u062c\u0649 \u0627\u0644\u0645\u062d\u0627\u0648\u0644\u0629 \u0645\u0631\u0629 "
         u"\u0623\u062e\u0631\u0649."},
        // Reading and selling while the back end cannot be reached.
        {u"offline_banner", u"Offline: showing what was loaded at {time}",
         u"\u063a\u064a\u0631 \u0645\u062a\u0635\u0644: \u0639\u0631\u0636 \u0645\u0627 \u062a\u0645 "
         u"\u062a\u062d\u0645\u064a\u0644\u0647 \u0641\u064a {time}"},
        {u"connection_online", u"Online", u"\u0645\u062a\u0635\u0644"},
        {u"connection_offline", u"Offline", u"\u063a\u064a\u0631 \u0645\u062a\u0635\u0644"},
        {u"connection_offline_unsent", u"Offline \u00b7 {count} not sent",
         u"\u063a\u064a\u0631 \u0645\u062a\u0635\u0644 \u00b7 {count} \u0644\u0645 "
         u"\u062a\u064f\u0631\u0633\u0644"},
        {u"connection_sending", u"Sending\u2026",
         u"\u062c\u0627\u0631\u064d \u0627\u0644\u0625\u0631\u0633\u0627\u0644\u2026"},
        {u"connection_state_name", u"Connection: {state}",
         u"\u0627\u0644\u0627\u062a\u0635\u0627\u0644: {state}"},
        {u"sign_out_unsent_warning",
         u"{count} records are not sent yet. They stay on this computer and are sent when you sign in again "
         u"to this account.",
         u"{count} \u0633\u062c\u0644\u0627\u062a \u0644\u0645 \u062a\u064f\u0631\u0633\u0644 "
         u"\u0628\u0639\u062f. \u0633\u062a\u0628\u0642\u0649 \u0639\u0644\u0649 \u0647\u0630\u0627 "
         u"\u0627\u0644\u062d\u0627\u0633\u0648\u0628 \u0648\u062a\u064f\u0631\u0633\u0644 "
         u"\u0639\u0646\u062f \u062a\u0633\u062c\u064a\u0644 \u062f\u062e\u0648\u0644\u0643 "
         u"\u0645\u062c\u062f\u062f\u064b\u0627 \u0625\u0644\u0649 \u0647\u0630\u0627 "
         u"\u0627\u0644\u062d\u0633\u0627\u0628."},
        // The receipt on till paper.
        {u"print_receipt", u"Print receipt",
         u"\u0637\u0628\u0627\u0639\u0629 \u0627\u0644\u0625\u064a\u0635\u0627\u0644"},
        {u"save_receipt_pdf", u"Save receipt as PDF",
         u"\u062d\u0641\u0638 \u0627\u0644\u0625\u064a\u0635\u0627\u0644 \u0628\u0635\u064a\u063a\u0629 PDF"},
        {u"receipt_saved", u"Receipt saved: {path}",
         u"\u062a\u0645 \u062d\u0641\u0638 \u0627\u0644\u0625\u064a\u0635\u0627\u0644: {path}"},
        {u"receipt_paper_width", u"Receipt paper width",
         u"\u0639\u0631\u0636 \u0648\u0631\u0642 \u0627\u0644\u0625\u064a\u0635\u0627\u0644"},
        {u"receipt_paper_80", u"80 mm", u"80 \u0645\u0645"},
        {u"receipt_paper_58", u"58 mm", u"58 \u0645\u0645"},
        {u"receipt_paper_save_failed", u"The receipt paper width could not be saved",
         u"\u062a\u0639\u0630\u0631 \u062d\u0641\u0638 \u0639\u0631\u0636 \u0648\u0631\u0642 "
         u"\u0627\u0644\u0625\u064a\u0635\u0627\u0644"},
        // A change of a record not sent yet that the local store did not take.
        {u"unsent_change_not_kept", u"The change could not be kept on this computer. Try again.",
         u"\u062a\u0639\u0630\u0651\u0631 \u062d\u0641\u0638 \u0627\u0644\u062a\u063a\u064a\u064a\u0631 "
         u"\u0639\u0644\u0649 \u0647\u0630\u0627 \u0627\u0644\u062c\u0647\u0627\u0632. "
         u"\u062d\u0627\u0648\u0644 \u0645\u0631\u0629 \u0623\u062e\u0631\u0649."},
        // The lists' filters, under the search field.
        {u"all", u"All", u"\u0627\u0644\u0643\u0644"},
        {u"in_stock_only", u"In stock only",
         u"\u0627\u0644\u0645\u062a\u0648\u0641\u0631 \u0641\u064a "
         u"\u0627\u0644\u0645\u062e\u0632\u0648\u0646 \u0641\u0642\u0637"},
        {u"filter_from_any", u"From: any day", u"\u0645\u0646: \u0623\u064a \u064a\u0648\u0645"},
        {u"filter_to_any", u"To: any day", u"\u0625\u0644\u0649: \u0623\u064a \u064a\u0648\u0645"},
        {u"filter_from_day", u"From: {day}", u"\u0645\u0646: {day}"},
        {u"filter_to_day", u"To: {day}", u"\u0625\u0644\u0649: {day}"},
        {u"clear_filters", u"Clear filters",
         u"\u0645\u0633\u062d \u0627\u0644\u062a\u0635\u0641\u064a\u0629"},
        // The lists as tables on wide windows, and their export.
        {u"rows_count", u"{count} rows", u"{count} \u0635\u0641\u0648\u0641"},
        {u"column_number", u"Number", u"\u0627\u0644\u0631\u0642\u0645"},
        {u"column_code", u"Code", u"\u0627\u0644\u0631\u0645\u0632"},
        {u"barcode", u"Barcode", u"\u0627\u0644\u0628\u0627\u0631\u0643\u0648\u062f"},
        {u"balance", u"Balance", u"\u0627\u0644\u0631\u0635\u064a\u062f"},
        {u"column_status", u"Status", u"\u0627\u0644\u062d\u0627\u0644\u0629"},
        {u"column_counterparty", u"Customer / supplier",
         u"\u0627\u0644\u0639\u0645\u064a\u0644 / \u0627\u0644\u0645\u0648\u0631\u062f"},
        {u"sorted_ascending", u"{column}, sorted ascending",
         u"{column}\u060c \u0645\u0631\u062a\u0628 \u062a\u0635\u0627\u0639\u062f\u064a\u064b\u0627"},
        {u"sorted_descending", u"{column}, sorted descending",
         u"{column}\u060c \u0645\u0631\u062a\u0628 \u062a\u0646\u0627\u0632\u0644\u064a\u064b\u0627"},
        {u"export_saved", u"Exported: {path}",
         u"\u062a\u0645 \u0627\u0644\u062a\u0635\u062f\u064a\u0631: {path}"},
        {u"list_table", u"Table of {count} rows",
         u"\u062c\u062f\u0648\u0644 \u0645\u0646 {count} \u0635\u0641\u0648\u0641"},
        // The invoice editor's code field and stock warning.
        {u"scan_code", u"Scan or type a code",
         u"\u0627\u0645\u0633\u062d \u0627\u0644\u0631\u0645\u0632 \u0623\u0648 "
         u"\u0627\u0643\u062a\u0628\u0647"},
        {u"code_not_found", u"No item has the code {code}",
         u"\u0644\u0627 \u064a\u0648\u062c\u062f \u0635\u0646\u0641 \u0628\u0627\u0644\u0631\u0645\u0632 "
         u"{code}"},
        {u"over_stock", u"More than in stock ({stock} available)",
         u"\u0623\u0643\u062b\u0631 \u0645\u0646 \u0627\u0644\u0645\u062e\u0632\u0648\u0646 "
         u"(\u0627\u0644\u0645\u062a\u0648\u0641\u0631 {stock})"},
        // A change or deletion of a record made here whose create a sync has already carried.
        {u"unsent_may_be_held",
         u"This record may already be at the back end. Change it once the connection returns.",
         u"\u0642\u062f \u064a\u0643\u0648\u0646 \u0647\u0630\u0627 \u0627\u0644\u0633\u062c\u0644 "
         u"\u0644\u062f\u0649 "
         u"\u0627\u0644\u062e\u0627\u062f\u0645 \u0628\u0627\u0644\u0641\u0639\u0644. "
         u"\u063a\u064a\u0651\u0631\u0647 \u0639\u0646\u062f \u0639\u0648\u062f\u0629 "
         u"\u0627\u0644\u0627\u062a\u0635\u0627\u0644."},
        // The customers table's ageing columns (short forms of the ageing_* buckets).
        {u"ageing_column_not_due", u"Not due", u"\u063a\u064a\u0631 \u0645\u0633\u062a\u062d\u0642\u0629"},
        {u"ageing_column_1_30", u"1\u201330", u"1\u201330"},
        {u"ageing_column_31_60", u"31\u201360", u"31\u201360"},
        {u"ageing_column_61_90", u"61\u201390", u"61\u201390"},
        {u"ageing_column_over_90", u"Over 90", u"\u0623\u0643\u062b\u0631 \u0645\u0646 90"},
        // The settings card of the printed documents.
        {u"documents_heading", u"Documents", u"\u0627\u0644\u0645\u0633\u062a\u0646\u062f\u0627\u062a"},
    };
    // The array converts to a span that takes its length from the array type, so a row added above
    // is included with no count to update. The span holds just a pointer and that length and owns
    // nothing; it stays valid after the return because the array is static and lasts until the
    // program's static objects are destroyed. With an ordinary local array the same line would
    // return a view of dead storage. The const element type keeps callers from changing rows that
    // all of them share.
    return table;
}

} // namespace AppLocalizationsTable
