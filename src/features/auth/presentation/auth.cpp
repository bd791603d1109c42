/*
 * Takes a sign-in from the field checks to navigation or an error message. submit() starts
 * handleLogin(), which validates and awaits login(); login() reports through the state, which
 * handleLogin() then reads to choose the next step. The page can go away during the wait, so both
 * coroutines check a QPointer before they touch members again.
 */
#include "auth.h"

#include "core/config/app_config.h"
#include "core/config/server_address.h"
#include "core/localization/app_localizations.h"
#include "core/router/app_router.h"
#include "core/security/auth_service.h"
#include "core/utils/validation.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/api_service.h"
#include "features/auth/data/auth_providers.h"
#include "features/auth/domain/usecases/login_usecase.h"
#include "features/auth/presentation/auth_wording.h"
#include "presentation/transient_messenger.h"

Auth::Auth(QObject *parent)
    : QObject(parent)
    , m_loginUseCase(ProviderRegistry::current().read(loginUseCaseProvider))
    , m_router(ProviderRegistry::current().read(routerProvider)) {
    // Decided once, as the property is constant. The build's address goes through addressFor()
    // before the comparison, and the host stays empty when both match.
    const QString server = ProviderRegistry::current().read(apiServiceProvider)->baseAddress();
    if (server != ApiService::addressFor(AppConfig::buildApiBaseUrl()))
        m_serverHost = ServerAddress::hostOf(server);
}

QString Auth::headerImageUrl() const {
    return AppConfig::loginHeaderImageUrl();
}

bool Auth::isUsernameValid(const QString &text) {
    return Validation::username(text).has_value();
}

// Both limits are included: lengths 6 and 128 pass, 5 and 129 fail.
bool Auth::isPasswordValid(const QString &text) {
    return text.size() >= kPasswordMinLength && text.size() <= kPasswordMaxLength;
}

// Leaving out the message clears the previous one, which keeps it empty outside Error. Both
// members are set before the signal, so handlers read the new values.
void Auth::setState(State state, QString errorMessage) {
    if (state == m_state && errorMessage == m_errorMessage)
        return;
    m_state = state;
    m_errorMessage = std::move(errorMessage);
    emit stateChanged();
}

void Auth::reset() {
    setState(Idle);
}

// The task is dropped on purpose: a QCoro task starts at once and runs on without its handle, so
// this returns at the first suspension.
void Auth::submit(const QString &username, const QString &password) {
    handleLogin(username, password);
}

QCoro::Task<> Auth::handleLogin(QString username, QString password) {
    if (busy())
        co_return;
    const bool usernameInvalid = !isUsernameValid(username);
    const bool passwordInvalid = !isPasswordValid(password);
    // Both flags change before the single signal. With both false, an empty name and "secret" set
    // only the name's flag.
    if (usernameInvalid != m_usernameInvalid || passwordInvalid != m_passwordInvalid) {
        m_usernameInvalid = usernameInvalid;
        m_passwordInvalid = passwordInvalid;
        emit fieldsChanged();
    }
    if (usernameInvalid || passwordInvalid)
        co_return;

    QPointer<Auth> self(this);
    co_await login(username.trimmed(), std::move(password), AppLocalizations::instance());
    // The page owns this state: when it is gone, so is the screen.
    if (!self || !AuthService::isShown(self->parent()))
        co_return;
    // login() returns nothing, so its outcome is read from the state; any other state leads to no
    // action.
    if (self->m_state == Success) {
        self->m_router->go(QStringLiteral("/clients"));
    } else if (self->m_state == Error) {
        TransientMessenger::instance()->failure(self->m_errorMessage);
    }
}

// `localizations` is used after the wait, so it must stay valid until the answer arrives.
QCoro::Task<> Auth::login(QString username, QString password, const AppLocalizations *localizations) {
    QPointer<Auth> self(this);
    setState(Loading);
    LoginUseCase *useCase = m_loginUseCase;
    // The credentials and the task get statements of their own: g++ 12 destroys a braced
    // temporary of a co_await expression twice.
    AuthCredentials credentials{std::move(username), std::move(password)};
    QCoro::Task<Result<AuthSession>> pending = useCase->call(std::move(credentials));
    const Result<AuthSession> result = co_await pending;
    if (!self)
        co_return;
    if (result.isFailure())
        self->setState(Error, AuthWording::messageFromFailure(result.failure(), localizations));
    else
        self->setState(Success); // the tokens are in the secure storage, nothing is kept here
}
