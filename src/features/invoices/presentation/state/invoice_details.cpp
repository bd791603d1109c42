#include "invoice_details.h"

#include "core/errors/app_exception.h"
#include "core/errors/error_text.h"
#include "core/errors/transport_exception.h"
#include "core/localization/app_localizations.h"
#include "core/registry/provider_registry.h"
#include "core/share/share_folder.h"
#include "core/share/share_request.h"
#include "data/models/json_fields.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/api_service.h"
#include "data/services/sync_service.h"
#include "features/invoices/data/invoices_providers.h"
#include "features/invoices/presentation/document/document_files.h"
#include "features/invoices/presentation/document/invoice_document.h"
#include "features/invoices/presentation/state/invoices_list.h"
#include "presentation/transient_messenger.h"

#include <QDir>
#include <QJsonObject>
#include <QStandardPaths>

namespace {

const QColor kGreen(0x4C, 0xAF, 0x50);
const QColor kBlue(0x21, 0x96, 0xF3);
const QColor kRed(0xF4, 0x43, 0x36);
const QColor kGrey(0x9E, 0x9E, 0x9E);
const QColor kOrange(0xFF, 0x98, 0x00);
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

} // namespace

InvoiceDetails::InvoiceDetails(QObject *parent)
    : ScreenState(parent)
    , m_api(privateApiService())
    , m_preferences(ProviderRegistry::current().read(preferenceStoreProvider)) {}

InvoiceDetails::~InvoiceDetails() = default;

void InvoiceDetails::setInvoiceId(const QString &id) {
    if (id == m_invoiceId)
        return;
    m_invoiceId = id;
    emit invoiceIdChanged();
}

void InvoiceDetails::setInvoice(std::optional<InvoiceModel> invoice) {
    m_invoice = std::move(invoice);
    emit invoiceChanged();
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
    if (status == QLatin1String("paid"))
        return kGreen;
    if (status == QLatin1String("sent"))
        return kBlue;
    if (status == QLatin1String("overdue"))
        return kRed;
    if (status == QLatin1String("cancelled"))
        return kOrange;
    return kGrey;
}

QString InvoiceDetails::dayMonthYear(const QDateTime &dateTime) {
    // The day the user lives in: a day picked in the editor travels as local midnight in UTC.
    const QDate day = dateTime.toLocalTime().date();
    if (!day.isValid())
        return QString();
    return QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year());
}

QString InvoiceDetails::amount(double value) {
    return QString::number(value, 'f', 2);
}

QString InvoiceDetails::userFriendlyErrorMessage(const std::exception_ptr &error,
                                                 const QString &fallbackKey) {
    try {
        std::rethrow_exception(error);
    } catch (const TransportException &transport) {
        const TransportErrorKind kind = transport.kind();
        if (kind == TransportErrorKind::connectionTimeout || kind == TransportErrorKind::receiveTimeout ||
            kind == TransportErrorKind::connectionError)
            return text("connection_error");
        const QJsonValue body = transport.body();
        if (body.isObject()) {
            const QJsonObject object = body.toObject();
            for (const char *key : {"message", "error"}) {
                const QJsonValue value = object.value(QLatin1String(key));
                if (value.isString() && !value.toString().isEmpty())
                    return value.toString();
            }
        }
    } catch (...) {
    }
    return AppLocalizations::instance()->translate(fallbackKey);
}

QString InvoiceDetails::downloadFolder() const {
    return m_downloadFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)
                                      : m_downloadFolder;
}

QString InvoiceDetails::temporaryFolder() const {
    return m_temporaryFolder.isEmpty() ? ShareFolder::path() : m_temporaryFolder;
}

QCoro::Task<> InvoiceDetails::load() {
    QPointer<InvoiceDetails> self(this);
    setLoading();
    ApiService *api = m_api.get();
    const QString id = m_invoiceId;
    std::optional<InvoiceModel> invoice;
    std::exception_ptr failure;
    try {
        const QJsonObject answer = co_await api->getInvoice(id);
        invoice = InvoiceModel::fromJson(answer);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        // A failure stays a failure: no stand-in invoice that the actions would then act on.
        setInvoice(std::nullopt);
        setError(errorText(failure));
        co_return;
    }
    setInvoice(std::move(invoice));
    setPhase(Ready);
}

QCoro::Task<> InvoiceDetails::handleSendInvoice() {
    if (!m_invoice)
        co_return;
    QPointer<InvoiceDetails> self(this);
    const InvoiceModel invoice = *m_invoice;
    TransientMessenger::instance()->progress(text("sending_invoice"), kProgressMessageMs);
    std::unique_ptr<ApiService> api = privateApiService();
    InvoicesListWatch *const watch = listWatch();
    SyncService *const sync = ProviderRegistry::current().read(syncServiceProvider);
    std::exception_ptr failure;
    try {
        const QJsonObject held =
            co_await api->sendInvoice(invoice.id, invoice.customerEmail, invoice.customerPhone);
        QCoro::Task<> settled = sync->settle(QStringLiteral("invoices"), invoice.id, held);
        co_await settled;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        watch->markStale();
    if (!self)
        co_return;
    if (failure)
        TransientMessenger::instance()->failure(
            userFriendlyErrorMessage(failure, QStringLiteral("error_sending_invoice")));
    else
        TransientMessenger::instance()->success(text("invoice_sent_successfully"));
}

QCoro::Task<> InvoiceDetails::handleMarkAsPaid() {
    if (!m_invoice || isPaid())
        co_return;
    QPointer<InvoiceDetails> self(this);
    const QString id = m_invoice->id;
    std::unique_ptr<ApiService> api = privateApiService();
    InvoicesListWatch *const watch = listWatch();
    SyncService *const sync = ProviderRegistry::current().read(syncServiceProvider);
    std::exception_ptr failure;
    try {
        const QJsonObject changes{{QStringLiteral("status"), QStringLiteral("paid")}};
        const QJsonObject held = co_await api->updateInvoice(id, changes);
        QCoro::Task<> settled = sync->settle(QStringLiteral("invoices"), id, held);
        co_await settled;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        watch->markStale();
    if (!self)
        co_return;
    if (failure) {
        TransientMessenger::instance()->failure(
            userFriendlyErrorMessage(failure, QStringLiteral("error_marking_paid")));
        co_return;
    }
    TransientMessenger::instance()->success(text("invoice_marked_paid"));
    co_await reloadAndWait();
}

QCoro::Task<> InvoiceDetails::handleDelete() {
    if (!m_invoice)
        co_return;
    QPointer<InvoiceDetails> self(this);
    const QString id = m_invoice->id;
    std::unique_ptr<ApiService> api = privateApiService();
    InvoicesListWatch *const watch = listWatch();
    SyncService *const sync = ProviderRegistry::current().read(syncServiceProvider);
    bool failed = false;
    try {
        co_await api->deleteInvoice(id);
        QCoro::Task<> settled = sync->settle(QStringLiteral("invoices"), id, std::nullopt);
        co_await settled;
    } catch (...) {
        failed = true;
    }
    if (!failed)
        watch->markStale();
    if (!self)
        co_return;
    if (failed) {
        TransientMessenger::instance()->failure(text("error_occurred"));
        co_return;
    }
    TransientMessenger::instance()->success(text("invoice_deleted"));
    emit deleted();
}

QString InvoiceDetails::documentFailure(const QString &key, const QString &reason) {
    return text(key).replace(QStringLiteral("{error}"), reason);
}

QCoro::Task<InvoiceDetails::Written> InvoiceDetails::writeDocument(PreferenceStore *preferences,
                                                                   InvoiceModel invoice, QString folder,
                                                                   bool privately) {
    Written result;
    try {
        // Unreadable preferences fail the document rather than drop its tax QR code unnoticed.
        const SellerProfile seller = co_await SellerProfile::read(preferences);
        const InvoiceDocument::Write write =
            privately ? InvoiceDocument::Write::Private : InvoiceDocument::Write::Replace;
        result.path = co_await InvoiceDocument::renderAndSave(invoice, InvoiceDocument::a4Layout(), folder,
                                                              seller, write);
    } catch (const DocumentFiles::Failure &e) {
        // Worded for the user, in the interface's language.
        result.error = text(e.key());
    } catch (const AppException &e) {
        result.error = e.message();
    } catch (const std::exception &e) {
        result.error = QString::fromUtf8(e.what());
    }
    co_return result;
}

QCoro::Task<> InvoiceDetails::handleDownload() {
    if (!m_invoice)
        co_return;
    QPointer<InvoiceDetails> self(this);
    const InvoiceModel invoice = *m_invoice;
    const QString folder = downloadFolder();
    TransientMessenger::instance()->progress(text("downloading"), kProgressMessageMs);
    const Written result = co_await writeDocument(m_preferences, invoice, folder, false);
    if (!self)
        co_return;
    if (!result.error.isEmpty()) {
        TransientMessenger::instance()->failure(
            documentFailure(QStringLiteral("download_failed"), result.error));
        co_return;
    }
    const QString written = result.path;
    m_lastWrittenFile = written;
    // "downloaded" has no text of its own: the key shows.
    TransientMessenger::instance()->success(text("downloaded"));
}

QCoro::Task<> InvoiceDetails::handleShare() {
    if (!m_invoice)
        co_return;
    QPointer<InvoiceDetails> self(this);
    const InvoiceModel invoice = *m_invoice;
    const QString folder = temporaryFolder();
    TransientMessenger::instance()->progress(text("sharing"), kProgressMessageMs);
    const Written result = co_await writeDocument(m_preferences, invoice, folder, true);
    if (!self)
        co_return;
    if (!result.error.isEmpty()) {
        TransientMessenger::instance()->failure(
            documentFailure(QStringLiteral("share_failed"), result.error));
        co_return;
    }
    const QString written = result.path;
    m_lastWrittenFile = written;
    // The request lives in this frame until the dialog closes it (or the page goes with it).
    ShareRequest request(written, QStringLiteral("Invoice ") + invoice.invoiceNumber);
    emit shareRequested(&request);
    co_await request.closed();
    if (!self)
        co_return;
    TransientMessenger::instance()->success(text("share_ready"));
}

QCoro::Task<> InvoiceDetails::handlePrint() {
    if (!m_invoice)
        co_return;
    QPointer<InvoiceDetails> self(this);
    const InvoiceModel invoice = *m_invoice;
    TransientMessenger::instance()->progress(text("printing"), kProgressMessageMs);
    QString error;
    bool printed = false;
    PreferenceStore *preferences = m_preferences;
    try {
        const SellerProfile seller = co_await SellerProfile::read(preferences);
        printed = co_await InvoiceDocument::print(invoice, QStringLiteral("Document"), seller);
    } catch (const DocumentFiles::Failure &e) {
        error = text(e.key());
    } catch (const AppException &e) {
        error = e.message();
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    if (!error.isEmpty()) {
        TransientMessenger::instance()->failure(documentFailure(QStringLiteral("print_failed"), error));
        co_return;
    }
    // A cancelled print needs no word.
    if (printed)
        TransientMessenger::instance()->success(text("print_ready"));
}
