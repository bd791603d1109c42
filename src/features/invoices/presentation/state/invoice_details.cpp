/*
 * Holds one invoice for its detail screen and carries out the actions on it. load() fills the
 * invoice, its payment standing and whether it is still unsent; the getters and record() read from
 * these, and the handlers refuse to start without an invoice. Changes to the back end go through
 * applyChange(), which also marks the invoices list as stale. Document work is done by helpers
 * that get what they need as arguments. As the screen may be destroyed during an await, the
 * coroutines that use members afterwards check a QPointer to it first.
 */
#include "invoice_details.h"

#include "core/errors/error_text.h"
#include "core/localization/app_localizations.h"
#include "core/logging/log_categories.h"
#include "core/registry/provider_registry.h"
#include "core/share/share_folder.h"
#include "core/share/share_request.h"
#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "data/models/json_fields.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/api_service.h"
#include "features/invoices/data/invoices_providers.h"
#include "features/invoices/presentation/document/document_files.h"
#include "features/invoices/presentation/document/invoice_document.h"
#include "features/invoices/presentation/document/receipt_document.h"
#include "features/invoices/presentation/state/invoices_list.h"
#include "features/settings/data/receipt_paper.h"
#include "presentation/transient_messenger.h"

#include <QDir>
#include <QJsonObject>
#include <QStandardPaths>

namespace {

// How long progress messages and the waiting notice stay, in milliseconds.
constexpr int kProgressMessageMs = 2000;

QString text(const QString &key) {
    return AppLocalizations::instance()->translate(key);
}

QString text(const char *key) {
    return text(QString::fromLatin1(key));
}

// The invoices list to tell of an accepted change; taken before the request, as the screen may
// be gone when the answer comes.
InvoicesListWatch *listWatch() {
    return ProviderRegistry::current().read(invoicesListProvider);
}

// The client is kept until the answer: the screen may be gone by then.
QCoro::Task<> deleteWith(std::shared_ptr<ApiService> api, QString id) {
    // `api` is a parameter held by value, so this coroutine's frame shares ownership of the client
    // until the request has ended.
    co_await api->deleteInvoice(id);
}

QCoro::Task<InvoiceModel> fetch(ApiService *api, QString id) {
    const QJsonObject answer = co_await api->getInvoice(id);
    co_return InvoiceModel::fromJson(answer);
}

// The local calendar day of the instant: a day picked in the editor travels as local midnight
// in UTC.
QString dayOf(const QDateTime &dateTime) {
    // With the clock at UTC+3, 5 January picked in the editor arrives as 21:00 UTC on 4 January;
    // taking the date without toLocalTime() would show the 4th.
    return DateFormatter::numericDay(dateTime.toLocalTime().date());
}

} // namespace

InvoiceDetails::InvoiceDetails(QObject *parent)
    : RecordScreenState(parent)
    , m_api(privateApiService())
    , m_preferences(ProviderRegistry::current().read(preferenceStoreProvider)) {}

InvoiceDetails::~InvoiceDetails() = default;

QString InvoiceDetails::dateText() const {
    return m_invoice ? dayOf(m_invoice->date) : QString();
}

QString InvoiceDetails::dueDateText() const {
    return m_invoice ? dayOf(m_invoice->dueDate) : QString();
}

// The whole invoice as one map for the page, empty until one is loaded. Some keys are present only
// when their value is known, so a reader must cope with their absence.
QVariantMap InvoiceDetails::record() const {
    if (!m_invoice)
        return {};
    const InvoiceModel &i = *m_invoice;
    QVariantMap map{
        {QStringLiteral("id"), i.id},
        {QStringLiteral("invoiceNumber"), i.invoiceNumber},
        {QStringLiteral("customerName"), i.customerName},
        {QStringLiteral("customerPhone"), customerPhone()},
        {QStringLiteral("customerEmail"), customerEmail()},
        {QStringLiteral("dateText"), dateText()},
        {QStringLiteral("dueDateText"), dueDateText()},
        {QStringLiteral("items"), items()},
        {QStringLiteral("subtotal"), i.subtotal},
        {QStringLiteral("taxRateText"), taxRateText()},
        {QStringLiteral("taxAmount"), i.taxAmount},
        {QStringLiteral("discount"), i.discount},
        {QStringLiteral("total"), i.total},
        {QStringLiteral("status"), i.status},
        {QStringLiteral("isPaid"), isPaid()},
        {QStringLiteral("statusIcon"), statusIcon()},
        {QStringLiteral("statusColor"), statusColor()},
        {QStringLiteral("editable"), editable()},
        {QStringLiteral("takesPayment"), takesPayment()},
    };
    // Left out when the payments did not load or the invoice is unsent: a 0 here would claim that
    // nothing had been paid.
    if (m_standing) {
        map.insert(QStringLiteral("paidSoFar"), m_standing->paid);
        map.insert(QStringLiteral("outstanding"), m_standing->outstanding);
    }
    if (i.notes)
        map.insert(QStringLiteral("notes"), *i.notes);
    return map;
}

QVariantList InvoiceDetails::items() const {
    QVariantList out;
    if (!m_invoice)
        return out;
    for (const InvoiceItem &item : m_invoice->items)
        out.append(QVariantMap{{QStringLiteral("description"), item.description},
                               {QStringLiteral("quantity"), item.quantity},
                               {QStringLiteral("unitPrice"), item.unitPrice},
                               {QStringLiteral("total"), item.total}});
    return out;
}

QString InvoiceDetails::taxRateText() const {
    return m_invoice ? JsonFields::realText(m_invoice->taxRate) : QString();
}

// Statuses are compared exactly, lower case included; one not listed gets the neutral "info" icon.
QString InvoiceDetails::statusIconFor(const QString &status) {
    if (status == QLatin1String("paid"))
        return QStringLiteral("check_circle");
    if (status == QLatin1String("sent"))
        return QStringLiteral("send");
    if (status == QLatin1String("overdue"))
        return QStringLiteral("warning");
    if (status == QLatin1String("draft"))
        return QStringLiteral("edit");
    if (status == QLatin1String("cancelled"))
        return QStringLiteral("cancel");
    return QStringLiteral("info");
}

QColor InvoiceDetails::statusColorFor(const QString &status) {
    const AppTheme *theme = AppTheme::instance();
    if (status == QLatin1String("paid"))
        return theme->fixedGreen();
    if (status == QLatin1String("sent"))
        return theme->fixedBlue();
    if (status == QLatin1String("overdue"))
        return theme->fixedRed();
    if (status == QLatin1String("cancelled"))
        return theme->fixedOrange();
    // "draft" has no branch above and shares this grey with unknown statuses, though its icon
    // differs from theirs.
    return theme->fixedGrey();
}

// Two decimals with a point and no grouping, whatever the locale: 1150 gives "1150.00".
QString InvoiceDetails::amount(double value) {
    return QString::number(value, 'f', 2);
}

QString InvoiceDetails::downloadFolder() const {
    return m_downloadFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)
                                      : m_downloadFolder;
}

QString InvoiceDetails::temporaryFolder() const {
    return m_temporaryFolder.isEmpty() ? ShareFolder::path() : m_temporaryFolder;
}

// Looks for an unsent record first, then asks the back end for the invoice and after that for the
// payments. The members are set only once the answers are in, so the page does not show a new
// invoice beside the standing of an earlier one. `self` is checked after each await, before any
// member is used.
QCoro::Task<> InvoiceDetails::load() {
    QPointer<InvoiceDetails> self(this);
    setLoading();
    // One made here and not sent yet is shown as kept; the back end does not know it.
    QCoro::Task<std::optional<QJsonObject>> reading = unsentRecord(QStringLiteral("invoices"), recordId());
    const std::optional<QJsonObject> unsent = co_await std::move(reading);
    if (!self)
        co_return;
    // No payments are requested for such an invoice, so a standing from an earlier load is
    // dropped. m_unsent then holds back sending and marking as paid, and makes removal() take its
    // local route.
    if (unsent) {
        m_invoice = InvoiceModel::fromJson(*unsent);
        m_standing.reset();
        m_unsent = true;
        emit recordChanged();
        setPhase(Ready);
        co_return;
    }
    // Cleared on each load, so an invoice that has reached the back end since the last one gets
    // its actions back.
    m_unsent = false;
    Captured<InvoiceModel> answer = co_await capture(fetch(m_api.get(), recordId()));
    if (!self)
        co_return;
    if (!answer) {
        // A failure stays a failure: no stand-in invoice that the actions would then act on.
        failLoad(answer.error());
        co_return;
    }
    QCoro::Task<QList<PaymentModel>> paymentsTask = InvoicePayments::loadAll(m_api.get());
    Captured<QList<PaymentModel>> payments = co_await capture(std::move(paymentsTask));
    if (!self)
        co_return;
    m_invoice = answer.takeValue();
    // The payments are an extra: if they fail to load, the invoice is still shown as Ready, only
    // without its standing, and the reason goes to the log.
    if (payments)
        m_standing = InvoicePayments::of(*m_invoice, payments.value());
    else
        m_standing.reset();
    if (!payments)
        qCWarning(lcUi) << "the invoice's payments did not load:" << errorText(payments.error());
    emit recordChanged();
    setPhase(Ready);
}

// Awaits a request that changes the invoice and reports its outcome with one of the two message
// keys. Needs a loaded invoice, as its id is read without a check. False means either that the
// change was refused or that the screen has gone; in both cases the caller must not go on to touch
// the screen.
QCoro::Task<bool> InvoiceDetails::applyChange(QCoro::Task<QJsonObject> request, QString doneKey,
                                              QString failedKey) {
    QPointer<InvoiceDetails> self(this);
    InvoicesListWatch *const watch = listWatch();
    const Captured<QJsonObject> answer =
        co_await change(std::move(request), QStringLiteral("invoices"), m_invoice->id);
    // Comes before the check of `self`: an accepted change makes the list out of date even when
    // this screen has been closed meanwhile.
    if (answer)
        watch->markStale();
    if (!self)
        co_return false;
    if (!answer) {
        TransientMessenger::instance()->failure(actionFailureText(answer.error(), failedKey));
        co_return false;
    }
    TransientMessenger::instance()->success(text(doneKey));
    co_return true;
}

// More than a question: it tells the user why nothing happens. Callers therefore ask it last, so a
// missing or already paid invoice brings up no notice.
bool InvoiceDetails::waitsForConnection() const {
    if (m_unsent)
        TransientMessenger::instance()->show(text("waits_for_connection"), TransientMessenger::Neutral,
                                             kProgressMessageMs);
    return m_unsent;
}

QCoro::Task<> InvoiceDetails::handleSendInvoice() {
    if (!m_invoice || waitsForConnection())
        co_return;
    // A copy, so a load finishing in the meantime cannot change what this action works with.
    const InvoiceModel invoice = *m_invoice;
    TransientMessenger::instance()->progress(text("sending_invoice"), kProgressMessageMs);
    // A client of its own, kept in this frame until the answer (the screen may go meanwhile).
    const std::unique_ptr<ApiService> api = privateApiService();
    QCoro::Task<QJsonObject> request =
        api->sendInvoice(invoice.id, invoice.customerEmail, invoice.customerPhone);
    co_await applyChange(std::move(request), QStringLiteral("invoice_sent_successfully"),
                         QStringLiteral("error_sending_invoice"));
}

QCoro::Task<> InvoiceDetails::handleMarkAsPaid() {
    if (!m_invoice || isPaid() || waitsForConnection())
        co_return;
    QPointer<InvoiceDetails> self(this);
    const std::unique_ptr<ApiService> api = privateApiService();
    // Only the status is sent; the other fields are not part of the request.
    const QJsonObject changes{{QStringLiteral("status"), QStringLiteral("paid")}};
    QCoro::Task<QJsonObject> request = api->updateInvoice(m_invoice->id, changes);
    const bool accepted = co_await applyChange(std::move(request), QStringLiteral("invoice_marked_paid"),
                                               QStringLiteral("error_marking_paid"));
    // After an accepted change the invoice is read again instead of being edited here, which also
    // refreshes the payment standing. A refusal has already been reported by applyChange().
    if (!self || !accepted)
        co_return;
    co_await reloadAndWait();
}

// Describes the deletion for the base class: the record's table and id, the request, the message
// key and what to do afterwards. Without an invoice there is nothing to remove. The closing step
// captures only the list's watch and not this screen, so it does not depend on the screen still
// being there.
std::optional<RecordScreenState::Removal> InvoiceDetails::removal() {
    if (!m_invoice)
        return std::nullopt;
    InvoicesListWatch *const watch = listWatch();
    const QString id = m_invoice->id;
    std::shared_ptr<ApiService> api = privateApiService();
    // For an unsent invoice the request is wrapped in a function, so deleteInvoice() is called
    // only if keptHereOnly() runs it.
    if (m_unsent)
        return Removal{
            QStringLiteral("invoices"), id,
            keptHereOnly(QStringLiteral("invoices"), id, [api, id] { return deleteWith(api, id); }),
            QStringLiteral("invoice_deleted"), [watch] { watch->markStale(); }};
    // QCoro starts a Task as soon as its coroutine is called, so building this value already calls
    // deleteInvoice(). Call removal() only when the deletion is really wanted, not to find out
    // whether it is possible.
    return Removal{QStringLiteral("invoices"), id, deleteWith(api, id), QStringLiteral("invoice_deleted"),
                   [watch] { watch->markStale(); }};
}

// The message's text with its "{error}" replaced by a readable reason; a text without that
// placeholder is shown unchanged.
QString InvoiceDetails::documentFailure(const QString &key, const std::exception_ptr &error) {
    return text(key).replace(QStringLiteral("{error}"), DocumentFiles::reasonText(error));
}

// Works from its arguments alone and touches no member, so it can run to its end after the screen
// has gone. The seller and the document language are read anew for each document, so a changed
// setting counts from the next one.
QCoro::Task<QString> InvoiceDetails::writeDocument(PreferenceStore *preferences, InvoiceModel invoice,
                                                   QString folder, bool privately) {
    // Unreadable preferences fail the document rather than drop its tax QR code unnoticed.
    const SellerProfile seller = co_await SellerProfile::read(preferences);
    const DocumentLanguage language = co_await DocumentLanguages::read(preferences);
    // Sharing asks for a private file and downloading for one that replaces its predecessor.
    const InvoiceDocument::Write write =
        privately ? InvoiceDocument::Write::Private : InvoiceDocument::Write::Replace;
    const QString path = co_await InvoiceDocument::renderAndSave(invoice, InvoiceDocument::a4Layout(), folder,
                                                                 seller, write, language);
    co_return path;
}

// Like writeDocument(), independent of the screen's members. The result is that of the print call:
// false is a cancelled print, and a failure arrives as an exception.
QCoro::Task<bool> InvoiceDetails::printWithSeller(PreferenceStore *preferences, InvoiceModel invoice) {
    const SellerProfile seller = co_await SellerProfile::read(preferences);
    const DocumentLanguage language = co_await DocumentLanguages::read(preferences);
    const bool printed =
        co_await InvoiceDocument::print(invoice, QStringLiteral("Document"), seller, language);
    co_return printed;
}

QCoro::Task<> InvoiceDetails::handleDownload() {
    if (!m_invoice)
        co_return;
    QPointer<InvoiceDetails> self(this);
    const InvoiceModel invoice = *m_invoice;
    // Read before the await, because it depends on a member and the screen may not outlast the
    // writing.
    const QString folder = downloadFolder();
    TransientMessenger::instance()->progress(text("downloading"), kProgressMessageMs);
    const Captured<QString> written = co_await capture(writeDocument(m_preferences, invoice, folder, false));
    // If the screen has gone, the file may still have been written, but no message is shown and
    // its path is not kept.
    if (!self)
        co_return;
    if (!written) {
        TransientMessenger::instance()->failure(
            documentFailure(QStringLiteral("download_failed"), written.error()));
        co_return;
    }
    // Set only after a successful write, so a failed attempt leaves the previous path in place.
    m_lastWrittenFile = written.value();
    // "downloaded" has no text of its own: the key shows.
    TransientMessenger::instance()->success(text("downloaded"));
}

// Writes the invoice privately into the temporary folder, then hands the file to the page through
// a ShareRequest and waits until that is closed.
QCoro::Task<> InvoiceDetails::handleShare() {
    if (!m_invoice)
        co_return;
    QPointer<InvoiceDetails> self(this);
    const InvoiceModel invoice = *m_invoice;
    const QString folder = temporaryFolder();
    TransientMessenger::instance()->progress(text("sharing"), kProgressMessageMs);
    const Captured<QString> written = co_await capture(writeDocument(m_preferences, invoice, folder, true));
    if (!self)
        co_return;
    if (!written) {
        TransientMessenger::instance()->failure(
            documentFailure(QStringLiteral("share_failed"), written.error()));
        co_return;
    }
    const QString path = written.value();
    m_lastWrittenFile = path;
    // The request lives in this frame until the dialog closes it (or the page goes with it).
    ShareRequest request(path, QStringLiteral("Invoice ") + invoice.invoiceNumber);
    // The signal passes the address of a local object, so this coroutine must not return before
    // closed() has answered; receivers must not keep the pointer beyond that.
    emit shareRequested(&request);
    co_await request.closed();
    if (!self)
        co_return;
    TransientMessenger::instance()->success(text("share_ready"));
}

// Shared by both print actions. An exception becomes a failure message, true a success message,
// and false stays silent.
void InvoiceDetails::sayPrinted(const Captured<bool> &printed) {
    if (!printed)
        TransientMessenger::instance()->failure(
            documentFailure(QStringLiteral("print_failed"), printed.error()));
    else if (printed.value()) // a cancelled print needs no word
        TransientMessenger::instance()->success(text("print_ready"));
}

QCoro::Task<> InvoiceDetails::handlePrint() {
    if (!m_invoice)
        co_return;
    QPointer<InvoiceDetails> self(this);
    const InvoiceModel invoice = *m_invoice;
    TransientMessenger::instance()->progress(text("printing"), kProgressMessageMs);
    const Captured<bool> printed = co_await capture(printWithSeller(m_preferences, invoice));
    if (self)
        sayPrinted(printed);
}

QCoro::Task<QString> InvoiceDetails::saveReceiptAt(PreferenceStore *preferences, InvoiceModel invoice,
                                                   QString path) {
    const SellerProfile seller = co_await SellerProfile::read(preferences);
    const ReceiptPaper paper = co_await ReceiptPapers::read(preferences);
    // A receipt follows the interface's language, unlike the A4 document, which follows the
    // DocumentLanguages preference.
    const QString language = AppLocalizations::instance()->languageCode();
    const QString written = co_await ReceiptDocument::save(invoice, seller, language, paper, path);
    co_return written;
}

QCoro::Task<bool> InvoiceDetails::printReceiptWith(PreferenceStore *preferences, InvoiceModel invoice,
                                                   QString printerName) {
    const SellerProfile seller = co_await SellerProfile::read(preferences);
    const ReceiptPaper paper = co_await ReceiptPapers::read(preferences);
    const QString language = AppLocalizations::instance()->languageCode();
    const QString jobName = text("print_receipt") + u' ' + invoice.invoiceNumber;
    // With a printer named, the receipt goes straight to it. printOn() has no result and throws on
    // failure, so getting past it counts as printed; with an empty name the system dialog decides.
    if (!printerName.isEmpty()) {
        co_await ReceiptDocument::printOn(printerName, invoice, seller, language, paper, jobName);
        co_return true;
    }
    const bool printed = co_await ReceiptDocument::print(invoice, seller, language, paper, jobName);
    co_return printed;
}

QCoro::Task<> InvoiceDetails::handlePrintReceipt() {
    if (!m_invoice)
        co_return;
    QPointer<InvoiceDetails> self(this);
    const InvoiceModel invoice = *m_invoice;
    TransientMessenger::instance()->progress(text("printing"), kProgressMessageMs);
    const Captured<bool> printed =
        co_await capture(printReceiptWith(m_preferences, invoice, m_receiptPrinter));
    if (self)
        sayPrinted(printed);
}

// Settles the path first and only then shows progress and renders, so a user who cancels the file
// dialog sees no message and no work is done.
QCoro::Task<> InvoiceDetails::handleSaveReceipt() {
    if (!m_invoice)
        co_return;
    QPointer<InvoiceDetails> self(this);
    const InvoiceModel invoice = *m_invoice;
    const QString name = ReceiptDocument::fileName(invoice);
    // The final path when a folder has been set; otherwise just the dialog's suggestion, in the
    // Downloads folder.
    QString path = QDir(downloadFolder()).filePath(name);
    // Tests name the folder; the user picks the file.
    if (m_downloadFolder.isEmpty()) {
        QCoro::Task<QString> asking = DocumentFiles::chooseSavePath(
            text("save_receipt_pdf"), path, QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"));
        const Captured<QString> chosen = co_await capture(std::move(asking));
        if (!self)
            co_return;
        if (!chosen) {
            TransientMessenger::instance()->failure(
                documentFailure(QStringLiteral("download_failed"), chosen.error()));
            co_return;
        }
        // An empty path is a cancelled dialog, not a failure, so it ends without a message.
        if (chosen.value().isEmpty())
            co_return;
        path = chosen.value();
    }
    // Shown only now: started before the dialog, the two-second message could run out while the
    // user was still choosing.
    TransientMessenger::instance()->progress(text("downloading"), kProgressMessageMs);
    const Captured<QString> written = co_await capture(saveReceiptAt(m_preferences, invoice, path));
    if (!self)
        co_return;
    if (!written) {
        TransientMessenger::instance()->failure(
            documentFailure(QStringLiteral("download_failed"), written.error()));
        co_return;
    }
    // The path returned by the writing is kept and shown, rather than the one asked for. For
    // display it gets the platform's separators, backslashes on Windows, while the member keeps
    // Qt's form.
    m_lastWrittenFile = written.value();
    TransientMessenger::instance()->success(
        text("receipt_saved").replace(QStringLiteral("{path}"), QDir::toNativeSeparators(written.value())));
}
