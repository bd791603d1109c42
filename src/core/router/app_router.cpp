#include "app_router.h"

#include "core/security/secure_storage_service.h"
#include "core/security/session_event_controller.h"
#include "core/security/session_renewal.h"
#include "core/utils/capture.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QFile>
#include <QJSEngine>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <algorithm>

namespace {

const QString kModuleRoot = QStringLiteral(":/Tallyvane/");

const QString kShellUrl = QStringLiteral("qrc:/Tallyvane/presentation/MainScreen.qml");

QString pageUrlFor(const QString &pageFile) {
    // Screens that are not part of this build yet show a placeholder naming the route.
    if (QFile::exists(kModuleRoot + pageFile))
        return QStringLiteral("qrc") + kModuleRoot + pageFile;
    return QStringLiteral("qrc") + kModuleRoot + QStringLiteral("presentation/PlaceholderPage.qml");
}

QVariantMap toVariant(const RouteMatch &m) {
    return {{QStringLiteral("location"), m.location},  {QStringLiteral("path"), m.path},
            {QStringLiteral("name"), m.name},          {QStringLiteral("url"), m.pageUrl},
            {QStringLiteral("routeParams"), m.params}, {QStringLiteral("key"), QString::number(m.serial)}};
}

// "/a/:id" against "/a/42": the parameters, or no value when the path does not fit.
std::optional<QVariantMap> matchPattern(const QString &pattern, const QString &path) {
    const QStringList want = pattern.split(QLatin1Char('/'));
    const QStringList have = path.split(QLatin1Char('/'));
    if (want.size() != have.size())
        return std::nullopt;
    QVariantMap params;
    for (qsizetype i = 0; i < want.size(); ++i) {
        if (want[i].startsWith(QLatin1Char(':'))) {
            if (have[i].isEmpty())
                return std::nullopt;
            params.insert(want[i].mid(1), QUrl::fromPercentEncoding(have[i].toUtf8()));
        } else if (want[i] != have[i]) {
            return std::nullopt;
        }
    }
    return params;
}

} // namespace

// Counts a navigation as under way for as long as its coroutine runs.
struct AppRouter::InFlight {
    QPointer<AppRouter> router;
    explicit InFlight(AppRouter *r)
        : router(r) {
        ++r->m_inFlight;
    }
    ~InFlight() {
        if (router)
            --router->m_inFlight;
    }
};

AppRouter::AppRouter(SecureStorageService *storage, SessionEventController *sessionEvents, QObject *parent)
    : QObject(parent)
    , m_storage(storage) {
    if (sessionEvents)
        connect(sessionEvents, &SessionEventController::changed, this, &AppRouter::refresh);
}

// One push waiting for its visit to close. It is resumed from the event loop, never from inside
// the navigation that closed the visit, so what it does next cannot re-enter the router midway.
struct AppRouter::Waiter {
    QVariant result;
    std::coroutine_handle<> handle;
    bool done = false;

    void finish(const QVariant &value, const std::shared_ptr<Waiter> &self) {
        if (done)
            return;
        done = true;
        result = value;
        if (handle)
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [self] { self->handle.resume(); }, Qt::QueuedConnection);
    }
};

struct AppRouter::WaiterAwaitable {
    std::shared_ptr<Waiter> waiter;
    bool await_ready() const noexcept { return waiter->done; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { waiter->handle = handle; }
    QVariant await_resume() const { return waiter->result; }
};

void AppRouter::setSessionRenewal(SessionRenewal *renewal) {
    m_renewal = renewal;
    m_renewalObject = dynamic_cast<QObject *>(renewal);
    m_renewalIsObject = m_renewalObject != nullptr;
}

AppRouter::~AppRouter() {
    // Pushes still awaited end with no result rather than waiting forever.
    const QList<int> serials = m_waiters.keys();
    for (int serial : serials)
        finishWaiter(serial, QVariant());
}

const QList<RouteDefinition> &AppRouter::routes() {
    static const QList<RouteDefinition> table = {
        {"/splash", "splash", "presentation/SplashPage.qml"},
        {"/login", "login", "features/auth/presentation/pages/LoginPage.qml"},
        {"/client-details/:id", "client-details",
         "features/clients/presentation/pages/ClientDetailsPage.qml"},
        {"/add-invoice", "add-invoice", "features/invoices/presentation/pages/AddEditInvoicePage.qml"},
        {"/edit-invoice/:id", "edit-invoice", "features/invoices/presentation/pages/AddEditInvoicePage.qml"},
        {"/duplicate-invoice/:source", "duplicate-invoice",
         "features/invoices/presentation/pages/AddEditInvoicePage.qml"},
        {"/invoice-details/:id", "invoice-details",
         "features/invoices/presentation/pages/InvoiceDetailsPage.qml"},
        {"/add-payment", "add-payment", "features/payments/presentation/pages/AddPaymentPage.qml"},
        {"/invoice-payment/:invoice", "invoice-payment",
         "features/payments/presentation/pages/AddPaymentPage.qml"},
        {"/payment-details/:id", "payment-details",
         "features/payments/presentation/pages/PaymentDetailsPage.qml"},
        {"/journal-entries/add", "add-journal-entry",
         "features/journal_entries/presentation/pages/AddJournalEntryPage.qml"},
        {"/journal-entries/edit/:id", "edit-journal-entry",
         "features/journal_entries/presentation/pages/AddJournalEntryPage.qml"},
        {"/journal-entries/:id", "journal-entry-details",
         "features/journal_entries/presentation/pages/JournalEntryDetailsPage.qml"},
        {"/customer-statement/:id", "customer-statement",
         "features/mobile_point/presentation/pages/CustomerStatementPage.qml", false, true},
        {"/reports", "reports", "features/reports/presentation/pages/ReportsPage.qml"},
        {"/clients", "clients", "features/mobile_point/presentation/pages/CustomersListPage.qml", true},
        {"/customers-list", "customers-list",
         "features/mobile_point/presentation/pages/CustomersListPage.qml", true},
        {"/invoices", "invoices", "features/invoices/presentation/pages/InvoicesListPage.qml", true},
        {"/payments", "payments", "features/payments/presentation/pages/PaymentsListPage.qml", true},
        {"/items-list", "items-list", "features/mobile_point/presentation/pages/ItemsListPage.qml", true},
        {"/user-settings", "user-settings", "features/settings/presentation/pages/UserSettingsPage.qml",
         true},
    };
    return table;
}

RouteMatch AppRouter::match(const QString &location) {
    RouteMatch m;
    m.location = location;
    const qsizetype query = location.indexOf(QLatin1Char('?'));
    m.path = query < 0 ? location : location.left(query);
    for (const RouteDefinition &route : routes()) {
        std::optional<QVariantMap> params = matchPattern(route.pattern, m.path);
        if (!params)
            continue;
        if (route.integerId) {
            bool ok = false;
            const int id = params->value(QStringLiteral("id")).toString().toInt(&ok, 10);
            params->insert(QStringLiteral("id"), ok ? id : 0);
        }
        m.name = route.name;
        m.params = *params;
        m.inShell = route.inShell;
        m.found = true;
        m.pageUrl = pageUrlFor(route.pageFile);
        return m;
    }
    m.pageUrl = QStringLiteral("qrc") + kModuleRoot + QStringLiteral("presentation/RouteNotFoundPage.qml");
    m.params = {{QStringLiteral("path"), m.path}};
    return m;
}

QStringList AppRouter::screenUrls(const QString &location) {
    const RouteMatch m = match(location);
    return m.inShell ? QStringList{kShellUrl, m.pageUrl} : QStringList{m.pageUrl};
}

std::optional<QString> AppRouter::decideRedirect(const QString &location, const std::optional<QString> &token,
                                                 const std::optional<QDateTime> &expiry,
                                                 const QDateTime &now) {
    const bool expired = expiry.has_value() && now > *expiry;
    const bool signedIn = token.has_value() && !token->isEmpty() && !expired;
    const bool entry = location == QLatin1String("/login") || location == QLatin1String("/splash");
    if (!signedIn && !entry)
        return QStringLiteral("/login");
    if (signedIn && entry)
        return QString::fromLatin1(kSignedInLocation);
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> AppRouter::redirect(QString location) {
    std::optional<StoredSession> session;
    co_return co_await redirect(std::move(location), &session);
}

QCoro::Task<std::optional<QString>> AppRouter::redirect(QString location,
                                                        std::optional<StoredSession> *known) {
    QPointer<AppRouter> self(this);
    if (!*known) {
        StoredSession read;
        Captured<std::optional<QString>> token = co_await capture(m_storage->getAccessToken());
        bool unreadable = !token;
        if (token)
            read.token = token.takeValue();
        if (token && self) {
            Captured<std::optional<QDateTime>> expiry = co_await capture(m_storage->getAccessTokenExpiry());
            unreadable = !expiry;
            if (expiry)
                read.expiry = expiry.takeValue();
        }
        if (unreadable && self) {
            read = {};
            // The store is unusable; the user is treated as signed out all the same.
            co_await capture(m_storage->clearAll());
        }
        *known = read;
    }
    const std::optional<QString> token = (*known)->token;
    const std::optional<QDateTime> expiry = (*known)->expiry;
    const QDateTime now = QDateTime::currentDateTime();
    const bool entry = location == QLatin1String("/login") || location == QLatin1String("/splash");
    const bool expired = token && !token->isEmpty() && expiry && now > *expiry;
    // An hour away is no reason to sign in again: the stored refresh token may renew the session.
    // The sign-in screen never renews; the splash screen renews on its own.
    // Members only once the router is known to be alive (the store may have answered after it went).
    if (expired && !entry && self && m_renewal && !(m_renewalIsObject && !m_renewalObject)) {
        SessionRenewal *renewal = m_renewal;
        // A renewal that is a QObject may be destroyed while the store answers.
        const bool watched = m_renewalIsObject;
        QPointer<QObject> renewalObject = m_renewalObject;
        const Captured<std::optional<QString>> refresh = co_await capture(m_storage->getRefreshToken());
        const bool renewable = refresh && refresh.value() && !refresh.value()->isEmpty();
        if (renewable && (!watched || renewalObject)) {
            const SessionRenewal::Renewal renewed = co_await renewal->renewSession();
            // An unreachable back end keeps the session (offline); only a refusal ends it.
            if (renewed != SessionRenewal::Renewal::refused)
                co_return std::nullopt; // signed in, and not on an entry location
            co_return QStringLiteral("/login");
        }
    }
    co_return decideRedirect(location, token, expiry, now);
}

QString AppRouter::location() const {
    return m_stack.isEmpty() ? QString() : m_stack.last().location;
}

QVariantList AppRouter::pages() const {
    // Consecutive shell routes share one main screen, which shows the top one.
    QVariantList out;
    for (qsizetype i = 0; i < m_stack.size(); ++i) {
        const RouteMatch &m = m_stack[i];
        if (m.inShell) {
            if (i > 0 && m_stack[i - 1].inShell)
                continue;
            QVariantMap shell = toVariant(m);
            shell[QStringLiteral("url")] = kShellUrl;
            shell[QStringLiteral("key")] = QStringLiteral("shell");
            shell[QStringLiteral("shell")] = true;
            out.append(shell);
        } else {
            QVariantMap page = toVariant(m);
            page[QStringLiteral("shell")] = false;
            out.append(page);
        }
    }
    return out;
}

QVariantMap AppRouter::shellPage() const {
    for (auto it = m_stack.crbegin(); it != m_stack.crend(); ++it) {
        if (it->inShell)
            return toVariant(*it);
    }
    return {};
}

void AppRouter::go(const QString &location) {
    navigate(location, Mode::Go);
}

void AppRouter::push(const QString &location) {
    navigate(location, Mode::Push);
}

void AppRouter::pop(const QVariant &result) {
    if (m_stack.size() <= 1)
        return;
    ++m_generation; // a pending navigation no longer applies to what is shown
    const int serial = m_stack.last().serial;
    m_stack.removeLast();
    emit navigated();
    finishWaiter(serial, result);
}

void AppRouter::close(QObject *page, const QVariant &result) {
    closeVisit(visitOf(page), result);
}

bool AppRouter::closeVisit(int serial, const QVariant &result) {
    const auto found = std::find_if(m_stack.cbegin(), m_stack.cend(),
                                    [serial](const RouteMatch &m) { return m.serial == serial; });
    if (serial == 0 || found == m_stack.cend())
        return false;
    if (m_stack.size() == 1) {
        // The stack never empties: the start location replaces the visit (and closes it).
        finishWaiter(serial, result);
        go(QString::fromLatin1(kSignedInLocation));
        return true;
    }
    // A navigation under way is not cancelled: it is the user's, this close is not.
    m_stack.erase(found);
    emit navigated();
    finishWaiter(serial, result);
    return true;
}

int AppRouter::visitOf(const QObject *page) {
    const QLatin1String prefix("page:");
    for (const QObject *o = page; o;) {
        const QString name = o->objectName();
        if (name.startsWith(prefix)) {
            bool ok = false;
            const int serial = QStringView(name).mid(prefix.size()).toInt(&ok);
            return ok ? serial : 0; // "page:shell" is no visit of its own
        }
        const auto *item = qobject_cast<const QQuickItem *>(o);
        o = item && item->parentItem() ? item->parentItem() : o->parent();
    }
    return 0;
}

void AppRouter::finishWaiter(int serial, const QVariant &result) {
    const std::shared_ptr<Waiter> waiter = m_waiters.take(serial);
    if (waiter)
        waiter->finish(result, waiter);
}

QCoro::Task<QVariant> AppRouter::pushForResult(QString location) {
    QPointer<AppRouter> self(this);
    const int serial = co_await run(location, Mode::Push);
    if (!self || serial == 0)
        co_return QVariant();
    auto waiter = std::make_shared<Waiter>();
    m_waiters.insert(serial, waiter);
    WaiterAwaitable closed{waiter};
    // Nothing of the router is touched after this: it may be gone when the visit's end arrives.
    const QVariant result = co_await closed;
    co_return result;
}

void AppRouter::pushThen(const QString &location, QObject *watcher, const QJSValue &onClosed) {
    callWhenClosed(location, QPointer<QObject>(watcher), onClosed);
}

QCoro::Task<> AppRouter::callWhenClosed(QString location, QPointer<QObject> watcher, QJSValue onClosed) {
    const QVariant result = co_await pushForResult(location);
    // The screen that asked may have gone meanwhile: then nobody is told.
    if (!watcher || !onClosed.isCallable())
        co_return;
    QJSEngine *engine = qjsEngine(watcher);
    QJSValue value = result.isValid() && engine ? engine->toScriptValue(result) : QJSValue();
    onClosed.call({value});
}

void AppRouter::start() {
    // The splash screen is already shown: its decision is the first navigation.
    if (m_splashShown) {
        if (m_splashHeld) {
            m_splashHeld = false;
            emit splashReleased();
        }
        return;
    }
    go(QString::fromLatin1(kInitialLocation));
}

void AppRouter::showSplash(bool holdDecision) {
    if (!m_stack.isEmpty() || m_splashShown)
        return;
    m_splashShown = true;
    // Held only while nothing has navigated yet, that is before start().
    m_splashHeld = holdDecision && m_generation == 0;
    commit(match(QString::fromLatin1(kInitialLocation)), Mode::Go);
}

QCoro::Task<> AppRouter::splashDecisionAllowed() {
    if (!m_splashHeld)
        co_return;
    co_await qCoro(this, &AppRouter::splashReleased);
}

void AppRouter::refresh() {
    reevaluate();
}

QCoro::Task<> AppRouter::reevaluate() {
    if (m_stack.isEmpty())
        co_return;
    const InFlight inFlight(this);
    QPointer<AppRouter> self(this);
    const quint64 generation = m_generation;
    const QString current = m_stack.last().path;
    const std::optional<QString> next = co_await redirect(current);
    // Only when nothing has moved meanwhile; a newer navigation runs its own redirect.
    if (self && next && generation == m_generation)
        co_await navigate(*next, Mode::Go);
}

QCoro::Task<> AppRouter::navigate(QString location, Mode mode) {
    co_await run(location, mode);
}

QCoro::Task<int> AppRouter::run(QString location, Mode mode) {
    const InFlight inFlight(this);
    QPointer<AppRouter> self(this);
    const quint64 generation = ++m_generation;
    QString target = location;
    bool redirected = false;
    // Read once: where the first hop sends the navigation, the next hop decides from the same
    // session (the store is not asked again a few milliseconds later).
    std::optional<StoredSession> session;
    for (int hops = 0;; ++hops) {
        const RouteMatch candidate = match(target);
        const std::optional<QString> next = co_await redirect(candidate.path, &session);
        if (!self || generation != m_generation)
            co_return 0; // a newer navigation took over
        if (!next || *next == target)
            break;
        if (hops >= kRedirectLimit) {
            RouteMatch loop = match(QStringLiteral("/__redirect-limit"));
            loop.params = {{QStringLiteral("path"), location},
                           {QStringLiteral("message"), QStringLiteral("Too many redirects")}};
            commit(loop, Mode::Go);
            co_return 0;
        }
        target = *next;
        redirected = true;
    }
    // A redirected navigation replaces the stack: the user lands where the redirect says.
    // Going straight to the one screen already shown keeps that screen (and what the user typed
    // there), so a termination message over the sign-in screen does not wipe a sign-in under way.
    // A redirect always makes a new visit.
    const bool keep =
        !redirected && mode == Mode::Go && m_stack.size() == 1 && m_stack.first().location == target;
    commit(match(target), redirected ? Mode::Go : mode, keep);
    co_return redirected ? 0 : m_stack.last().serial;
}

void AppRouter::commit(RouteMatch match, Mode mode, bool keepScreen) {
    match.serial = keepScreen ? m_stack.first().serial : ++m_serial;
    QList<int> closed;
    if (mode == Mode::Go) {
        for (qsizetype i = m_stack.size() - 1; i >= 0; --i) {
            if (m_stack[i].serial != match.serial)
                closed.append(m_stack[i].serial);
        }
        m_stack.clear();
    }
    m_stack.append(std::move(match));
    emit navigated();
    for (int serial : closed)
        finishWaiter(serial, QVariant());
}
