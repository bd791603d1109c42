/*
 * Loads one client, then ages what that client owes, and hands both to QML as maps and lists.
 * load() stores the client, reports Ready and goes on into loadAgeing(), which retryAgeing() can
 * run again by itself. setAgeing() replaces the figures and keeps the selected bucket consistent
 * with them. The member coroutines hold a QPointer to this object and test it after awaiting,
 * because the screen can be destroyed meanwhile.
 */
#include "client_details_state.h"

#include "core/errors/app_exception.h"
#include "core/errors/error_text.h"
#include "core/localization/app_localizations.h"
#include "core/logging/log_categories.h"
#include "core/utils/formatters.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/api_service.h"
#include "features/clients/data/clients_providers.h"
#include "features/invoices/presentation/state/receivable_records.h"
#include "presentation/transient_messenger.h"

namespace {

// Payments are requested only after every invoice has arrived; if either read throws, the
// exception passes on and no partial ageing comes out. The parameters are values, so they outlive
// the suspensions.
QCoro::Task<Receivables::Ageing> ageingOf(QString customerName, QDate today) {
    const QList<Invoice> invoices = co_await ReceivableRecords::everyInvoice();
    const QList<Payment> payments = co_await ReceivableRecords::everyPayment();
    co_return Receivables::ageing(customerName, invoices, payments, today);
}

// Request and decoding share one task, so the capture in load() catches an exception from either.
QCoro::Task<ClientModel> fetch(ApiService *api, QString id) {
    const QJsonObject json = co_await api->getClient(id);
    co_return ClientModel::fromJson(json);
}

// Whether the desktop took the call: none to take it, or it refused the link, is no call.
QCoro::Task<bool> dial(UrlLauncher *launcher, QUrl url) {
    const bool handler = co_await launcher->canLaunch(url);
    if (!handler)
        co_return false;
    const bool launched = co_await launcher->launch(url);
    co_return launched;
}

} // namespace

ClientDetailsState::ClientDetailsState(QObject *parent)
    : RecordScreenState(parent) {
    DateFormatter::prepareInBackground(); // the last purchase's date
}

QVariantMap ClientDetailsState::record() const {
    QVariantMap map;
    if (!m_client)
        return map;
    const ClientModel &c = *m_client;
    map.insert(QStringLiteral("id"), c.id);
    map.insert(QStringLiteral("name"), c.name);
    map.insert(QStringLiteral("phoneNumber"), c.phoneNumber);
    // Only a missing value drops the key; an optional that holds an empty string is still
    // inserted.
    auto put = [&map](const char *key, const std::optional<QString> &text) {
        if (text)
            map.insert(QLatin1String(key), *text);
    };
    put("email", c.email);
    put("address", c.address);
    put("city", c.city);
    put("company", c.company);
    put("notes", c.notes);
    if (c.totalPurchases)
        map.insert(QStringLiteral("totalPurchases"), *c.totalPurchases);
    if (c.outstandingBalance)
        map.insert(QStringLiteral("outstandingBalance"), *c.outstandingBalance);
    // The local calendar day of the instant, like every date the screens show.
    if (c.lastPurchaseDate)
        map.insert(QStringLiteral("lastPurchaseText"),
                   DateFormatter::formatDate(c.lastPurchaseDate->toLocalTime()));
    return map;
}

QString ClientDetailsState::initial() const {
    return initialOf(m_client ? m_client->name : QString());
}

QString ClientDetailsState::initialOf(const QString &name) {
    if (name.isEmpty())
        return QStringLiteral("?");
    return QString(name.at(0)).toUpper();
}

// For example "+49 (0)30 12-34" becomes "+490301234". The explicit range keeps out digits of other
// scripts, which QChar::isDigit would accept.
QString ClientDetailsState::dialText(const QString &phoneNumber) {
    QString out;
    for (const QChar c : phoneNumber)
        if ((c >= u'0' && c <= u'9') || c == u'+')
            out.append(c);
    return out;
}

QCoro::Task<> ClientDetailsState::load() {
    QPointer<ScreenState> self = guard();
    if (phase() != Ready)
        setLoading();
    ApiService *api = ProviderRegistry::current().read(apiServiceProvider);
    Captured<ClientModel> answer = co_await capture(fetch(api, recordId()));
    if (!self)
        co_return;
    if (!answer) {
        failLoad(answer.error());
        co_return;
    }
    // The client is in place and announced before the phase turns Ready, so whoever reacts to the
    // phase finds it. The ageing is awaited after that, so it delays the end of this task but not
    // the client.
    m_client = answer.takeValue();
    emit recordChanged();
    setPhase(Ready);
    co_await loadAgeing();
}

QCoro::Task<> ClientDetailsState::loadAgeing() {
    QPointer<ClientDetailsState> self(this);
    if (!m_client)
        co_return;
    // Overlapping loads are told apart by number: if a retry raises the counter from 1 to 2, the
    // first load comes back with 1, no longer matches and is dropped without touching the figures.
    const int generation = ++m_ageingGeneration;
    // Figures shown stay until the new ones come.
    if (m_ageingPhase != AgeingReady)
        setAgeing(AgeingLoading, {});
    const Captured<Receivables::Ageing> answer =
        co_await capture(ageingOf(m_client->name, QDate::currentDate()));
    // Only the newest load reports.
    if (!self || generation != self->m_ageingGeneration)
        co_return;
    if (!answer) {
        qCWarning(lcUi) << "the client's open invoices could not be loaded:" << errorText(answer.error());
        // A failed reload also clears the figures of an earlier success.
        setAgeing(AgeingFailed, {});
        co_return;
    }
    setAgeing(AgeingReady, answer.value());
}

void ClientDetailsState::retryAgeing() {
    loadAgeing();
}

void ClientDetailsState::setAgeing(AgeingPhase phase, Receivables::Ageing ageing) {
    m_ageingPhase = phase;
    m_ageing = std::move(ageing);
    // A reload keeps the chosen bucket while it still has invoices. Closing it must precede the
    // signals, or listeners would read a selection that no longer fits the figures.
    if (m_selectedBucket >= 0 && m_ageing.count[size_t(m_selectedBucket)] == 0)
        m_selectedBucket = -1;
    emit ageingChanged();
    // Sent even when the bucket number stays, because its invoices may have changed.
    emit selectionChanged();
}

QVariantList ClientDetailsState::buckets() const {
    QVariantList out;
    for (int b = 0; b < Receivables::kBucketCount; ++b) {
        out.append(QVariantMap{{QStringLiteral("bucket"), b},
                               {QStringLiteral("key"), Receivables::bucketKey(Receivables::Bucket(b))},
                               {QStringLiteral("amount"), m_ageing.outstanding[size_t(b)]},
                               {QStringLiteral("count"), m_ageing.count[size_t(b)]}});
    }
    return out;
}

QVariantList ClientDetailsState::selectedInvoices() const {
    QVariantList out;
    if (m_selectedBucket < 0)
        return out;
    // The due instant is turned to local time before its day is taken: 23:30 UTC is listed under
    // the next day at UTC+2.
    for (const Receivables::OpenInvoice &invoice : m_ageing.inBucket(Receivables::Bucket(m_selectedBucket)))
        out.append(QVariantMap{
            {QStringLiteral("id"), invoice.id},
            {QStringLiteral("invoiceNumber"), invoice.invoiceNumber},
            {QStringLiteral("dueText"), DateFormatter::numericDay(invoice.dueDate.toLocalTime().date())},
            {QStringLiteral("outstanding"), invoice.outstanding}});
    return out;
}

void ClientDetailsState::selectBucket(int bucket) {
    // The range is tested before the number indexes count. With bucket 2 listed, choosing 2 again
    // gives -1, as does an empty bucket or an out-of-range number.
    const bool listable = bucket >= 0 && bucket < Receivables::kBucketCount &&
                          m_ageing.count[size_t(bucket)] > 0 && bucket != m_selectedBucket;
    const int selected = listable ? bucket : -1;
    if (selected == m_selectedBucket)
        return;
    m_selectedBucket = selected;
    emit selectionChanged();
}

void ClientDetailsState::makePhoneCall(const QString &phoneNumber) {
    makePhoneCallAndWait(phoneNumber);
}

QCoro::Task<> ClientDetailsState::makePhoneCallAndWait(QString phoneNumber) {
    QPointer<ClientDetailsState> self(this);
    QUrl url;
    url.setScheme(QStringLiteral("tel"));
    url.setPath(dialText(phoneNumber));
    UrlLauncher *launcher = ProviderRegistry::current().read(urlLauncherProvider);
    m_calling = true;
    emit callingChanged();
    const Captured<bool> handled = co_await capture(dial(launcher, url));
    if (!self)
        co_return;
    m_calling = false;
    emit callingChanged();
    AppLocalizations *texts = AppLocalizations::instance();
    // An exception on the way and a plain refusal get different messages; a call the desktop took
    // shows none.
    if (!handled)
        TransientMessenger::instance()->failure(texts->translate(QStringLiteral("error_occurred")), "call",
                                                handled.error());
    else if (!handled.value())
        TransientMessenger::instance()->failure(texts->translate(QStringLiteral("cannot_make_call")));
}
