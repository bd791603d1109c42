/*
 * Checks a password change, sends it to the back end and reports the outcome. save() starts
 * submit() without waiting for it; submit() publishes the check results and holds the busy flag
 * while the request runs. Afterwards it compares the opening number it noted with the current one,
 * which abandon() advances, to learn whether its dialog is still the one open.
 */
#include "change_password_form.h"

#include "core/errors/error_text.h"
#include "core/localization/app_localizations.h"
#include "core/logging/log_categories.h"
#include "core/utils/capture.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/api_service.h"
#include "presentation/transient_messenger.h"

#include <QPointer>

ChangePasswordForm::ChangePasswordForm(QObject *parent)
    : QObject(parent)
    , m_api(ProviderRegistry::current().read(apiServiceProvider)) {}

ChangePasswordForm::Checks ChangePasswordForm::check(const QString &current, const QString &next,
                                                     const QString &confirm) {
    Checks checks;
    if (current.isEmpty())
        checks.current = QStringLiteral("password_required");
    if (next.isEmpty())
        checks.next = QStringLiteral("password_required");
    else if (next.size() < kMinLength)
        checks.next = QStringLiteral("password_too_short");
    // Compared whatever the new password's own result: "abc" typed twice is too short but matches,
    // so only the new field gets a message.
    if (confirm != next)
        checks.confirm = QStringLiteral("passwords_not_match");
    return checks;
}

// The request is not cancelled. Its submit() still resumes, finds another number and leaves the
// busy flag alone, which by then may belong to a newer save.
void ChangePasswordForm::abandon() {
    ++m_opening;
    setBusy(false);
}

void ChangePasswordForm::clear() {
    if (m_checks == Checks{})
        return;
    m_checks = {};
    emit errorsChanged();
}

void ChangePasswordForm::setBusy(bool busy) {
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void ChangePasswordForm::save(const QString &current, const QString &next, const QString &confirm) {
    submit(current, next, confirm);
}

// The texts are taken by value because the coroutine may outlive the call from save(), whose
// references need not last past the first suspension.
QCoro::Task<bool> ChangePasswordForm::submit(QString current, QString next, QString confirm) {
    // A second Save during a running one is dropped before the checks, so the messages shown stay
    // as they are.
    if (m_busy)
        co_return false;
    const Checks checks = check(current, next, confirm);
    if (!(checks == m_checks)) {
        m_checks = checks;
        emit errorsChanged();
    }
    if (!checks.passed())
        co_return false;

    // The form may be destroyed during the wait, so after it members are reached only through this
    // pointer, once tested.
    QPointer<ChangePasswordForm> self(this);
    ApiService *api = m_api;
    const int opening = m_opening;
    setBusy(true);
    const Captured<void> answer = co_await capture(api->changePassword(current, next));
    if (!self)
        co_return answer.ok(); // the dialog is gone: nothing to show
    if (self->m_opening != opening) {
        // The dialog that asked was closed meanwhile.
        qCWarning(lcUi) << "password change finished after its dialog closed; ok:" << answer.ok();
        co_return answer.ok();
    }
    self->setBusy(false);
    AppLocalizations *texts = AppLocalizations::instance();
    TransientMessenger *messenger = TransientMessenger::instance();
    if (!answer) {
        // The API client's texts carry the back end's sentence, never the passwords.
        messenger->failure(texts->translate(QStringLiteral("error_occurred")) + QStringLiteral(": ") +
                           errorText(answer.error()));
        co_return false;
    }
    emit self->changed();
    messenger->success(texts->translate(QStringLiteral("password_changed_success")));
    co_return true;
}
