// Password fields give assistive technology the masked text only: the sign-in field and the
// three fields of the change-password dialog, read through QAccessible's text interface with a
// password in them, show the mask characters and carry the password state.
#include "app_window.h"
#include "devserver_process.h"

#include <QAccessible>

// Both tests use the one back end started in initTestCase, but each builds its own Running, so
// neither depends on the other's window.
class TestSecretFields : public QObject {
    Q_OBJECT

    DevServerProcess m_server;

    // A failed check returns from this helper only; the caller carries on, so the dialog test
    // still goes on to its other fields.
    static void checkMasked(QQuickItem *field, const QString &secret) {
        QVERIFY(field);
        field->setProperty("text", secret);
        QCOMPARE(field->property("text").toString(), secret); // the field itself still holds it
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(field);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::EditableText);
        QVERIFY(iface->state().passwordEdit);
        QVERIFY(!iface->text(QAccessible::Name).isEmpty());
        QAccessibleTextInterface *text = iface->textInterface();
        QVERIFY(text);
        const QString read = text->text(0, text->characterCount());
        // The mask keeps the length: demo1234 must be read as 8 characters.
        QCOMPARE(read.size(), secret.size());
        QVERIFY2(!read.contains(secret.left(3)), qPrintable(read));
        QVERIFY(!iface->text(QAccessible::Value).contains(secret.left(3)));
        // Compares position by position, which catches a single character left readable that the
        // three-character prefix check would miss. The secret must not itself contain the mask
        // character.
        for (int i = 0; i < secret.size(); ++i)
            QVERIFY(text->text(i, i + 1) != secret.mid(i, 1));
    }

private slots:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorString())); }

    void signInField() {
        Running r(m_server.baseUrl());
        r.waitForLogin();
        checkMasked(r.find(QStringLiteral("passwordField")), QStringLiteral("demo1234"));
    }

    void changePasswordFields() {
        Running r(m_server.baseUrl(), QStringLiteral("demo"));
        QTRY_COMPARE(r.location(), QStringLiteral("/clients"));
        r.app->router()->go(QStringLiteral("/user-settings"));
        QTRY_VERIFY(r.find(QStringLiteral("changePasswordRow")));
        // The click aims at the row's centre, so the row has to stop moving first.
        QVERIFY(TestSupport::waitUntilAtRest(r.find(QStringLiteral("changePasswordRow"))));
        r.clickCentre(r.find(QStringLiteral("changePasswordRow")));
        for (const char *name : {"currentPasswordField", "newPasswordField", "confirmPasswordField"}) {
            // The lookup gives null until the dialog has its fields, so null is ruled out before
            // isVisible is called.
            QTRY_VERIFY(r.find(QString::fromLatin1(name)) && r.find(QString::fromLatin1(name))->isVisible());
            checkMasked(r.find(QString::fromLatin1(name)),
                        QStringLiteral("s3cret-%1").arg(QLatin1String(name)));
        }
    }
};

TALLYVANE_TEST_MAIN(TestSecretFields)
#include "tst_secret_fields.moc"
