#include "client_details_state.h"

#include "core/errors/error_text.h"
#include "core/localization/app_localizations.h"
#include "core/utils/formatters.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/api_service.h"
#include "features/clients/data/clients_providers.h"
#include "presentation/transient_messenger.h"

#include <QColor>

ClientDetailsState::ClientDetailsState(QObject *parent)
    : ScreenState(parent) {
    DateFormatter::prepareInBackground(); // the last purchase's date
}

void ClientDetailsState::setClientId(const QString &id) {
    if (m_clientId == id)
        return;
    m_clientId = id;
    emit clientIdChanged();
}

QVariantMap ClientDetailsState::client() const {
    QVariantMap map;
    if (!m_client)
        return map;
    const ClientModel &c = *m_client;
    map.insert(QStringLiteral("id"), c.id);
    map.insert(QStringLiteral("name"), c.name);
    map.insert(QStringLiteral("phoneNumber"), c.phoneNumber);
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
    const QString id = m_clientId;
    ApiService *api = ProviderRegistry::current().read(apiServiceProvider);
    std::optional<ClientModel> loaded;
    std::exception_ptr error;
    try {
        const QJsonObject json = co_await api->getClient(id);
        if (self)
            loaded = ClientModel::fromJson(json);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error) {
        m_client.reset();
        emit clientChanged();
        setError(errorText(error));
        co_return;
    }
    m_client = std::move(loaded);
    emit clientChanged();
    setPhase(Ready);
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
    bool failed = false;
    bool handled = false;
    try {
        if (co_await launcher->canLaunch(url)) {
            // A handler that refuses the link (the desktop said no) is no call either.
            const bool launched = co_await launcher->launch(url);
            handled = launched;
        }
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    m_calling = false;
    emit callingChanged();
    if (failed)
        TransientMessenger::instance()->show(
            AppLocalizations::instance()->translate(QStringLiteral("error_occurred")),
            TransientMessenger::Failure);
    else if (!handled)
        TransientMessenger::instance()->show(
            AppLocalizations::instance()->translate(QStringLiteral("cannot_make_call")),
            TransientMessenger::Failure);
}
