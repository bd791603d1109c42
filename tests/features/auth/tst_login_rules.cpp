// The sign-in screen's field rules, checked only when the button is pressed.
#include "features/auth/presentation/auth.h"
#include "test_support.h"

// Runs two static checks of Auth, isUsernameValid and isPasswordValid, over tables of texts, with
// no window and no back end. Each _data slot fills the rows for the slot it is named after, which
// Qt Test then runs once per row. Together the rows fix how the two differ: a user name is
// measured after trimming, 1 to 128 characters, a password exactly as typed, 6 to 128.
class TestLoginRules : public QObject {
    Q_OBJECT
private slots:
    void username_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("only blanks") << "   \t " << false;
        QTest::newRow("1") << "a" << true;
        QTest::newRow("128") << QString(128, 'u') << true;
        // 132 characters as typed, 128 once the blanks go: measuring before trimming would refuse
        // this row.
        QTest::newRow("128 after trimming") << "  " + QString(128, 'u') + "  " << true;
        QTest::newRow("129 after trimming") << " " + QString(129, 'u') + " " << false;
        QTest::newRow("e-mail") << "demo@tallyvane.test" << true;
    }
    void username() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(Auth::isUsernameValid(text), valid);
    }

    void password_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("5") << "12345" << false;
        QTest::newRow("6") << "123456" << true;
        QTest::newRow("6 blanks count") << "      " << true;
        QTest::newRow("5 with a blank") << "1234 " << false;
        QTest::newRow("128") << QString(128, 'p') << true;
        QTest::newRow("129") << QString(129, 'p') << false;
        QTest::newRow("128 with blanks around") << " " + QString(126, 'p') + " " << true;
        // 1 + 127 + 1 = 129, one too many, where trimming would leave an acceptable 127.
        QTest::newRow("129 with blanks around") << " " + QString(127, 'p') + " " << false;
    }
    void password() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(Auth::isPasswordValid(text), valid);
    }
};

TALLYVANE_TEST_MAIN(TestLoginRules)
#include "tst_login_rules.moc"
