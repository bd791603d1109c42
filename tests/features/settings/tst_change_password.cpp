// The change-password checks and the change itself against the development back end: success
// only when the back end accepts; a refusal or an unreachable back end reports the failure
// without the passwords.
#include "core/localization/app_localizations.h"
#include "core/security/secure_storage_service.h"
#include "core/security/session_event_controller.h"
#include "data/repositories/repositories_providers.h"
#include "data/services/api_service.h"
#include "devserver_process.h"
#include "features/auth/data/repositories/auth_repository_impl.h"
#include "features/settings/presentation/change_password_form.h"
#include "memory_secret_store.h"
#include "presentation/transient_messenger.h"
#include "signed_in_registry.h"
#include "test_support.h"

#include <QSignalSpy>
#include <QTcpServer>

// Runs ChangePasswordForm without any window: first its checks as a pure function over a table,
// then whole submissions whose effects are read from the form, from its changed signal and from
// the messages sent to TransientMessenger. Accepted and refused changes go to the shared
// development server and are matched with its request log. The last two tests use a local port
// where nothing listens, so the request has to fail. Each test that submits keeps a Context alive
// around the form for as long as the submission runs.
class TestChangePassword : public QObject {
    Q_OBJECT
    DevServerProcess m_server;

    // A signed-in registry for the base URL it is given, with a shortcut to the API service read
    // from that same registry.
    struct Context : SignedInRegistry {
        using SignedInRegistry::SignedInRegistry;
        ApiService *api() { return registry->read(apiServiceProvider); }
    };

private slots:
    void initTestCase() {
        QVERIFY2(m_server.start({"--single-session-policy", "replace"}), qPrintable(m_server.errorString()));
        // Set once for the class, because the messages below are compared with literal English
        // text.
        AppLocalizations::instance()->setLanguage(QStringLiteral("en"));
    }

    // Each row holds three inputs and the error key expected for each field, in the same order as
    // the inputs. An empty key means that the field has no error.
    void checks_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QStringList>("errors"); // current, new, confirm
        QTest::newRow("8 characters, matching") << "x"
                                                << "12345678"
                                                << "12345678" << QStringList{"", "", ""};
        // The two empty new passwords equal each other, so the confirmation has no error of its
        // own.
        QTest::newRow("all empty") << ""
                                   << ""
                                   << "" << QStringList{"password_required", "password_required", ""};
        // An empty new password is reported as missing only, not as too short as well.
        QTest::newRow("empty new") << "x"
                                   << ""
                                   << "" << QStringList{"", "password_required", ""};
        // One below the minimum; the first row, with exactly 8, passes. The two sides of the limit
        // are covered by these rows.
        QTest::newRow("7 characters") << "x"
                                      << "1234567"
                                      << "1234567" << QStringList{"", "password_too_short", ""};
        // The two differ in the last character alone, and the error belongs to the confirmation,
        // not to the new password.
        QTest::newRow("mismatch") << "x"
                                  << "12345678"
                                  << "12345679" << QStringList{"", "", "passwords_not_match"};
        // The three checks do not stop one another: the current password is empty, "123" has 3
        // characters of the 8 needed, and the empty confirmation differs from "123".
        QTest::newRow("short and mismatch")
            << ""
            << "123"
            << "" << QStringList{"password_required", "password_too_short", "passwords_not_match"};
        // Length in UTF-16 code units: four characters outside the BMP are eight units.
        QTest::newRow("surrogate pairs")
            << "x" << QString::fromUtf8("😀😀😀😀") << QString::fromUtf8("😀😀😀😀") << QStringList{"", "", ""};
        // Eight spaces pass as they are. Trimming before the check would leave nothing and turn
        // this row into a missing password.
        QTest::newRow("blanks count") << "x"
                                      << "        "
                                      << "        " << QStringList{"", "", ""};
    }
    void checks() {
        QFETCH(QString, current);
        QFETCH(QString, next);
        QFETCH(QString, confirm);
        QFETCH(QStringList, errors);
        const ChangePasswordForm::Checks checks = ChangePasswordForm::check(current, next, confirm);
        QCOMPARE((QStringList{checks.current, checks.next, checks.confirm}), errors);
        // Ties passed() to the three errors: it must be true exactly when all of them are empty.
        QCOMPARE(checks.passed(), errors == QStringList({"", "", ""}));
    }

    // The three submissions go through one form and the counters are never reset, so each expected
    // count includes what the earlier steps did. Their order matters.
    void changeAcceptedAndRefused() {
        Context c(m_server.baseUrl());
        AuthRepositoryImpl repository(c.api(), c.storage.get());
        // The change needs a signed-in account, so the login comes first and must succeed.
        QVERIFY(TestSupport::finish(repository.login({"demo2", "demo1234"}), 15000).hasValue());
        ChangePasswordForm form;
        QSignalSpy changed(&form, &ChangePasswordForm::changed);
        QSignalSpy shown(TransientMessenger::instance(), &TransientMessenger::showRequested);

        // Checks fail: nothing is sent.
        m_server.clearRequests();
        // The request log was emptied just above, after the login, so any entry in it would come
        // from this submission. "short" has 5 characters and fails the check for 8.
        QVERIFY(!TestSupport::finish(form.submit("demo1234", "short", "short")));
        QCOMPARE(form.newError(), "password_too_short");
        QCOMPARE(m_server.requests().size(), 0);

        // Wrong current password: refused, reported, not confirmed.
        QVERIFY(
            !TestSupport::finish(form.submit("wrong-current", "new-password-1", "new-password-1"), 15000));
        // The error left by the too short attempt is cleared once a new attempt passes the checks.
        QCOMPARE(form.newError(), QString());
        QCOMPARE(changed.count(), 0);
        // One message after two attempts: the failed check reported itself through newError()
        // alone.
        QCOMPARE(shown.count(), 1);
        const QString refusal = shown[0][0].toString();
        QVERIFY2(refusal.startsWith("An error occurred: Exception: "), qPrintable(refusal));
        // The user has to learn which password was wrong, so the reason must be part of the
        // message. Case is ignored because the wording is not fixed here.
        QVERIFY2(refusal.contains("current password", Qt::CaseInsensitive), qPrintable(refusal));
        // Neither the password that was refused nor the one that was wanted may appear on screen.
        QVERIFY(!refusal.contains("wrong-current") && !refusal.contains("new-password-1"));
        QCOMPARE(shown[0][1].toInt(), int(TransientMessenger::Failure));

        // Accepted: confirmed on green, and the new password now signs in.
        const bool accepted =
            TestSupport::finish(form.submit("demo1234", "new-password-1", "new-password-1"), 15000);
        // If the change is refused after all, the last message shown holds the reason and becomes
        // the failure text.
        QVERIFY2(accepted, qPrintable(shown.last()[0].toString()));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(shown.count(), 2);
        QCOMPARE(shown[1][0].toString(), "Password changed successfully");
        QCOMPARE(shown[1][1].toInt(), int(TransientMessenger::Success));
        // The log still holds the refused change as well, so the accepted one is the last entry.
        const QJsonArray requests = m_server.requests();
        QCOMPARE(requests.last()["path"].toString(), "/v1/auth/change-password");
        // The log holds a fingerprint in place of the password, so the expected value is made with
        // the same function.
        QCOMPARE(requests.last()["body"]["new_password"].toString(),
                 DevServerProcess::fingerprint("new-password-1"));
        // From here on demo2 has the new password on this server. A test added after this one
        // cannot sign in as demo2 with demo1234.
        TestSupport::finish(c.api()->login("demo2", "new-password-1"), 15000);
    }

    void unreachableBackEndIsNoSuccess() {
        QTcpServer probe;
        // Without a port argument the system picks a free one, so no fixed number can clash with
        // another program.
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
        // Closing leaves an address where nobody listens, and a connection to it is refused. The
        // port must be read before this, since a closed server reports 0.
        probe.close();
        Context c(base);
        ChangePasswordForm form;
        QSignalSpy changed(&form, &ChangePasswordForm::changed);
        QSignalSpy shown(TransientMessenger::instance(), &TransientMessenger::showRequested);
        // The new password has 11 characters and matches its confirmation, so the checks pass and
        // the failure comes from the connection.
        QVERIFY(!TestSupport::finish(form.submit("current-secret", "next-secret", "next-secret"), 15000));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(shown.count(), 1);
        const QString text = shown[0][0].toString();
        QVERIFY2(text.startsWith("An error occurred: "), qPrintable(text));
        QVERIFY(!text.contains("current-secret") && !text.contains("next-secret"));
        // A failed change must release the form, or the next attempt could not start.
        QVERIFY(!form.busy());
    }

    // The dialog closed while the change ran: its outcome is shown to nobody and closes nothing,
    // and the next opening can save at once.
    void abandonedChangeReportsNothing() {
        // A dead address again: the change is bound to fail, and the test above shows that such a
        // failure normally produces a message. Silence here is therefore the effect of abandon().
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
        probe.close();
        Context c(base);
        ChangePasswordForm form;
        QSignalSpy changed(&form, &ChangePasswordForm::changed);
        QSignalSpy shown(TransientMessenger::instance(), &TransientMessenger::showRequested);
        // A QCoro task starts running when it is called and returns at its first wait, so the form
        // is already busy on the next line.
        QCoro::Task<bool> running = form.submit("current-secret", "next-secret", "next-secret");
        QVERIFY(form.busy());
        // Frees the form at once, while the request is still under way.
        form.abandon();
        QVERIFY(!form.busy());
        (void)TestSupport::finish(std::move(running), 15000);
        // The task was run to its end just above, so these zeros cover its outcome and not only
        // the time before it.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(shown.count(), 0);
        // The late end of the abandoned task must not change the state of a form that may be in
        // use again.
        QVERIFY(!form.busy());
    }
};

TALLYVANE_TEST_MAIN(TestChangePassword)
#include "tst_change_password.moc"
